#include "platform/StopSignals.h"

#include <QtTest>

#include <csignal>

class TestStopSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A logout's SIGTERM, a closed terminal's SIGHUP and Ctrl+C reach the program as a call on
    // its main thread, where it can stop its workers in order; the process lives on.
    void signalsBecomeACallOnTheMainThread_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("kill or logout") << int(SIGTERM);
        QTest::newRow("terminal closed") << int(SIGHUP);
        QTest::newRow("Ctrl+C") << int(SIGINT);
    }
    void signalsBecomeACallOnTheMainThread()
    {
        QFETCH(int, signalNumber);
        QObject context;
        int calls = 0;
        QThread *calledOn = nullptr;
        QVERIFY(platform::CatchStopSignals(&context, [&] {
            ++calls;
            calledOn = QThread::currentThread();
        }));
        QCOMPARE(::raise(signalNumber), 0);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(calledOn, QCoreApplication::instance()->thread());
    }
};

QTEST_GUILESS_MAIN(TestStopSignals)
#include "test_StopSignals.moc"

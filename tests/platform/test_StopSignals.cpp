#include "platform/StopSignals.h"

#include <QTest>

#include <csignal>
#include <thread>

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
        QVERIFY(platform::catchStopSignals(&context, [&] {
            ++calls;
            calledOn = QThread::currentThread();
        }));
        QCOMPARE(::raise(signalNumber), 0);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(calledOn, QCoreApplication::instance()->thread());
    }

    // The terminal program's run: the signals stop it on the main thread, the first one is kept
    // for the program to die by afterwards, a thread started inside never takes them, and
    // whatever handled them before the run does so again after it.
    void terminalRunKeepsTheFirstSignalAndGivesThemBack()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before {};
        QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);

        int calls = 0;
        sigset_t workerMask;
        sigemptyset(&workerMask);
        {
            platform::TerminalStopSignals stopSignals([&] { ++calls; });
            QVERIFY(!platform::TerminalStopSignals::caught());
            stopSignals.withSignalsBlocked([&] {
                std::thread worker([&] { ::pthread_sigmask(SIG_BLOCK, nullptr, &workerMask); });
                worker.join();
            });
            QCOMPARE(::raise(SIGHUP), 0);
            QCOMPARE(::raise(SIGINT), 0);
            QTRY_VERIFY(calls >= 1);
        }
        for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
            QVERIFY(sigismember(&workerMask, signalNumber));
        QVERIFY(platform::TerminalStopSignals::caught());
        QCOMPARE(platform::TerminalStopSignals::firstSignal(), int(SIGHUP));

        struct sigaction after {};
        QCOMPARE(::sigaction(SIGHUP, &before, &after), 0);
        QVERIFY(after.sa_handler == SIG_IGN);
    }
};

QTEST_GUILESS_MAIN(TestStopSignals)
#include "test_StopSignals.moc"

#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/Thread.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <new>
#include <stdexcept>

namespace {

// A worker whose Execute is given by the test, and which records where and when it was freed.
class ProbeThread : public platform::TThread {
public:
    std::function<void(ProbeThread *)> body;
    std::function<void()> onDestroyed;
    QStringList failures; // what executeFailed was told, on the worker thread
    using platform::TThread::Synchronize;

    ~ProbeThread() override
    {
        if (onDestroyed)
            onDestroyed();
    }

protected:
    void Execute() override
    {
        if (body)
            body(this);
    }
    void executeFailed(const platform::Failure &why) override { failures << why.reasons(QStringLiteral(": ")); }
};

} // namespace

class TestThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void synchronizeRunsOnMainThreadWhileWorkerWaits()
    {
        ProbeThread worker;
        QThread *mainThread = QThread::currentThread();
        QThread *ranOn = nullptr;
        int seenAfterReturn = 0;
        worker.body = [&](ProbeThread *self) {
            int answer = 0;
            // A worker that ran on would read the answer before the main thread, busy in its
            // event loop, could even take the call.
            self->Synchronize([&] {
                ranOn = QThread::currentThread();
                answer = 42;
            });
            seenAfterReturn = answer;
        };
        worker.Resume();
        worker.waitFor();
        QCOMPARE(ranOn, mainThread);
        QCOMPARE(seenAfterReturn, 42);
    }

    void onTerminateRunsOnMainThreadAfterExecuteWhileWorkerWaits()
    {
        ProbeThread worker;
        std::atomic<bool> executeReturned{false};
        QThread *ranOn = nullptr;
        bool workerStillWaiting = false;
        platform::TThread *sender = nullptr;
        worker.body = [&](ProbeThread *) { executeReturned = true; };
        worker.OnTerminate = [&](platform::TThread *s) {
            ranOn = QThread::currentThread();
            sender = s;
            QVERIFY(executeReturned);
            workerStillWaiting = !worker.isFinished();
        };
        worker.Resume();
        worker.waitFor();
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(sender, static_cast<platform::TThread *>(&worker));
        QVERIFY(workerStillWaiting);
        QVERIFY(worker.isFinished());
    }

    void freeOnTerminateDeletesOnMainThreadAfterOnTerminate()
    {
        auto *worker = new ProbeThread;
        worker->FreeOnTerminate = true;
        QStringList order;
        QThread *deletedOn = nullptr;
        QEventLoop loop;
        worker->body = [&](ProbeThread *) {};
        worker->OnTerminate = [&](platform::TThread *) { order << QStringLiteral("OnTerminate"); };
        worker->onDestroyed = [&] {
            order << QStringLiteral("deleted");
            deletedOn = QThread::currentThread();
            loop.quit();
        };
        worker->Resume();
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(order, (QStringList{QStringLiteral("OnTerminate"), QStringLiteral("deleted")}));
        QCOMPARE(deletedOn, QThread::currentThread());
    }

    void terminateIsSeenByThePollingWorker()
    {
        ProbeThread worker;
        std::atomic<bool> started{false};
        worker.body = [&](ProbeThread *self) {
            started = true;
            while (!self->Terminated())
                QThread::msleep(1);
        };
        QVERIFY(!worker.Terminated());
        worker.Resume();
        QTRY_VERIFY(started);
        worker.Terminate();
        worker.waitFor();
        QVERIFY(worker.Terminated());
    }

    // Whatever escapes Execute is told of, in the system's words for a lack of memory, and the
    // completion handler still runs after it.
    void anExceptionInExecuteIsToldOfBeforeOnTerminate_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of memory") << 0 << platform::systemErrorText(ENOMEM);
        QTest::newRow("a standard exception") << 1 << QStringLiteral("disk gone");
        QTest::newRow("anything else") << 2 << QString();
    }
    void anExceptionInExecuteIsToldOfBeforeOnTerminate()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        ProbeThread worker;
        QStringList toldAtTerminate;
        worker.body = [kind](ProbeThread *) {
            if (kind == 0)
                throw std::bad_alloc();
            if (kind == 1)
                throw std::runtime_error("disk gone");
            throw 42;
        };
        worker.OnTerminate = [&](platform::TThread *) { toldAtTerminate = worker.failures; };
        worker.Resume();
        worker.waitFor();
        QCOMPARE(toldAtTerminate, QStringList{reason});
    }

    void waitForOutlastsAnApplicationExit()
    {
        // Last: an application exit stays in force for the rest of the run.
        // An exit asked for while we wait (a logout, say) ends every nested event loop; waitFor
        // must still not return before the worker has really ended.
        // The worker goes on only once the exit was asked for, and then needs the main thread
        // once more: a waitFor that gave up at the exit returns before it ends.
        ProbeThread worker;
        QSemaphore exitAsked;
        worker.body = [&](ProbeThread *self) {
            exitAsked.acquire();
            self->Synchronize([] {});
        };
        QTimer::singleShot(0, QCoreApplication::instance(), [&] {
            QCoreApplication::exit(0);
            exitAsked.release();
        });
        worker.Resume();
        worker.waitFor();
        const bool finishedOnReturn = worker.isFinished();
        // So that a failure here ends the worker instead of hanging the run.
        while (!worker.isFinished())
            QCoreApplication::processEvents();
        QVERIFY(finishedOnReturn);
    }
};

QTEST_GUILESS_MAIN(TestThread)
#include "test_Thread.moc"

#include "platform/Thread.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <stdexcept>

namespace {

// A worker whose Execute is given by the test, and which records where and when it was freed.
class ProbeThread : public platform::TThread {
public:
    std::function<void(ProbeThread *)> body;
    std::function<void()> onDestroyed;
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
            self->Synchronize([&] {
                ranOn = QThread::currentThread();
                // The worker must still be blocked: give it every chance to run ahead.
                QThread::msleep(50);
                answer = 42;
            });
            seenAfterReturn = answer;
        };
        worker.Resume();
        worker.WaitFor();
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
            workerStillWaiting = !worker.Finished();
        };
        worker.Resume();
        worker.WaitFor();
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(sender, static_cast<platform::TThread *>(&worker));
        QVERIFY(workerStillWaiting);
        QVERIFY(worker.Finished());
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
        worker.WaitFor();
        QVERIFY(worker.Terminated());
    }

    void anExceptionInExecuteStillReachesOnTerminate()
    {
        ProbeThread worker;
        bool reported = false;
        worker.body = [](ProbeThread *) { throw std::runtime_error("disk gone"); };
        worker.OnTerminate = [&](platform::TThread *) { reported = true; };
        worker.Resume();
        worker.WaitFor();
        QVERIFY(reported);
    }

    void waitForOutlastsAnApplicationExit()
    {
        // Last: an application exit stays in force for the rest of the run.
        // An exit asked for while we wait (a logout, say) ends every nested event loop; WaitFor
        // must still not return before the worker has really ended.
        ProbeThread worker;
        std::atomic<bool> release{false};
        worker.body = [&](ProbeThread *) {
            while (!release)
                QThread::msleep(1);
        };
        worker.Resume();
        QTimer::singleShot(20, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QTimer::singleShot(200, QCoreApplication::instance(), [&] { release = true; });
        worker.WaitFor();
        const bool finishedOnReturn = worker.Finished();
        release = true; // so a failure here ends the worker instead of hanging the run
        QVERIFY(finishedOnReturn);
    }
};

QTEST_GUILESS_MAIN(TestThread)
#include "test_Thread.moc"

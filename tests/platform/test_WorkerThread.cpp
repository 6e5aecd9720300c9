#include "platform/Failure.h"
#include "platform/Files.h"
#include "platform/WorkerThread.h"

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

// A worker whose run is given by the test, and which records where and when it was deleted.
class ProbeThread : public platform::WorkerThread {
public:
    std::function<void(ProbeThread *)> body;
    std::function<void()> onDestroyed;
    QStringList failures; // what runFailed was told, on the worker thread
    using platform::WorkerThread::runOnMainThread;

    ~ProbeThread() override
    {
        if (onDestroyed)
            onDestroyed();
    }

protected:
    void run() override
    {
        if (body)
            body(this);
    }
    void runFailed(const platform::Failure &why) override { failures << why.reasons(QStringLiteral(": ")); }
};

} // namespace

class TestWorkerThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runOnMainThreadRunsThereWhileWorkerWaits()
    {
        ProbeThread worker;
        QThread *mainThread = QThread::currentThread();
        QThread *ranOn = nullptr;
        int seenAfterReturn = 0;
        worker.body = [&](ProbeThread *self) {
            int answer = 0;
            // A worker that ran on would read the answer before the main thread, busy in its
            // event loop, could even take the call.
            self->runOnMainThread([&] {
                ranOn = QThread::currentThread();
                answer = 42;
            });
            seenAfterReturn = answer;
        };
        worker.start();
        worker.waitFor();
        QCOMPARE(ranOn, mainThread);
        QCOMPARE(seenAfterReturn, 42);
    }

    void finishedHandlerRunsOnMainThreadAfterRunWhileWorkerWaits()
    {
        ProbeThread worker;
        std::atomic<bool> runReturned{false};
        QThread *ranOn = nullptr;
        bool workerStillWaiting = false;
        platform::WorkerThread *sender = nullptr;
        worker.body = [&](ProbeThread *) { runReturned = true; };
        worker.setFinishedHandler([&](platform::WorkerThread *s) {
            ranOn = QThread::currentThread();
            sender = s;
            QVERIFY(runReturned);
            workerStillWaiting = !worker.isFinished();
        });
        worker.start();
        worker.waitFor();
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(sender, static_cast<platform::WorkerThread *>(&worker));
        QVERIFY(workerStillWaiting);
        QVERIFY(worker.isFinished());
    }

    void deleteWhenDoneDeletesOnMainThreadAfterTheFinishedHandler()
    {
        auto *worker = new ProbeThread;
        worker->setDeleteWhenDone(true);
        QStringList order;
        QThread *deletedOn = nullptr;
        QEventLoop loop;
        worker->body = [&](ProbeThread *) {};
        worker->setFinishedHandler([&](platform::WorkerThread *) { order << QStringLiteral("finished handler"); });
        worker->onDestroyed = [&] {
            order << QStringLiteral("deleted");
            deletedOn = QThread::currentThread();
            loop.quit();
        };
        worker->start();
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(order, (QStringList{QStringLiteral("finished handler"), QStringLiteral("deleted")}));
        QCOMPARE(deletedOn, QThread::currentThread());
    }

    void aStopRequestIsSeenByThePollingWorker()
    {
        ProbeThread worker;
        std::atomic<bool> started{false};
        worker.body = [&](ProbeThread *self) {
            started = true;
            while (!self->stopRequested())
                QThread::msleep(1);
        };
        QVERIFY(!worker.stopRequested());
        worker.start();
        QTRY_VERIFY(started);
        worker.requestStop();
        worker.waitFor();
        QVERIFY(worker.stopRequested());
    }

    // Whatever escapes run is told of, in the system's words for a lack of memory, and the
    // finished handler still runs after it.
    void anExceptionInRunIsToldOfBeforeTheFinishedHandler_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("out of memory") << 0 << platform::systemErrorText(ENOMEM);
        QTest::newRow("a standard exception") << 1 << QStringLiteral("disk gone");
        QTest::newRow("anything else") << 2 << QString();
    }
    void anExceptionInRunIsToldOfBeforeTheFinishedHandler()
    {
        QFETCH(int, kind);
        QFETCH(QString, reason);
        ProbeThread worker;
        QStringList toldAtFinish;
        worker.body = [kind](ProbeThread *) {
            if (kind == 0)
                throw std::bad_alloc();
            if (kind == 1)
                throw std::runtime_error("disk gone");
            throw 42;
        };
        worker.setFinishedHandler([&](platform::WorkerThread *) { toldAtFinish = worker.failures; });
        worker.start();
        worker.waitFor();
        QCOMPARE(toldAtFinish, QStringList{reason});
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
            self->runOnMainThread([] {});
        };
        QTimer::singleShot(0, QCoreApplication::instance(), [&] {
            QCoreApplication::exit(0);
            exitAsked.release();
        });
        worker.start();
        worker.waitFor();
        const bool finishedOnReturn = worker.isFinished();
        // So that a failure here ends the worker instead of hanging the run.
        while (!worker.isFinished())
            QCoreApplication::processEvents();
        QVERIFY(finishedOnReturn);
    }
};

QTEST_GUILESS_MAIN(TestWorkerThread)
#include "test_WorkerThread.moc"

#include "WorkerThread.h"

#include "Failure.h"
#include "Files.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <cerrno>
#include <exception>
#include <new>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

namespace {

// ThreadSanitizer sees the order only locks built for it give, and Qt's are not: a blocking
// queued call, and the queued word that a thread has ended, order our accesses through Qt's own
// locks, unseen. These two tell it of that order (what one thread did before handOver, another
// sees after takeOver at the same point), and are nothing in any other build.
void handOver([[maybe_unused]] void *point)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(point);
#endif
}

void takeOver([[maybe_unused]] void *point)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(point);
#endif
}

} // namespace

void runOnThreadOf(QObject *context, const std::function<void()> &method)
{
    if (QThread::currentThread() == context->thread()) {
        method();
        return;
    }
    int point = 0;
    handOver(&point);
    QMetaObject::invokeMethod(
        context,
        [&] {
            takeOver(&point);
            method();
            handOver(&point);
        },
        Qt::BlockingQueuedConnection);
    takeOver(&point);
}

class WorkerThread::Runner : public QThread {
public:
    explicit Runner(WorkerThread *owner) : m_owner(owner) {}

protected:
    void run() override { m_owner->runThenFinish(); }

private:
    WorkerThread *m_owner;
};

WorkerThread::WorkerThread() : m_runner(std::make_unique<Runner>(this))
{
    // The runner belongs to the thread that created the worker (the main thread), so this
    // queued call is served there once the system thread has really ended.
    QObject::connect(
        m_runner.get(), &QThread::finished, m_runner.get(), [this] { ended(); }, Qt::QueuedConnection);
}

WorkerThread::~WorkerThread()
{
    // Always: Qt's isRunning() turns false while the thread still finishes (it is still emitting
    // finished), and the runner must not go while its thread is inside it.
    m_runner->wait();
    takeOver(this);
}

void WorkerThread::start()
{
    m_runner->start();
}

void WorkerThread::runThenFinish()
{
    // A worker must never take the program down, nor fail without a word: whatever escapes run
    // is told of, and the finished handler still runs.
    try {
        run();
    } catch (const std::bad_alloc &) {
        runFailed(Failure{QString(), QString(), ENOMEM});
    } catch (const std::exception &error) {
        runFailed(Failure{QString(), QString(), 0, QString::fromLocal8Bit(error.what())});
    } catch (...) {
        runFailed(Failure());
    }
    if (m_finishedHandler)
        runOnMainThread([this] { m_finishedHandler(this); });
    // Whoever learns that the thread ended sees all it did.
    handOver(this);
}

void WorkerThread::runFailed(const Failure &why)
{
    qCritical("zorvik: a worker stopped on an exception: %s", qUtf8Printable(why.reasons(QStringLiteral(": "))));
}

void WorkerThread::ended()
{
    takeOver(this);
    m_finished.store(true);
    if (m_deleteWhenDone) {
        // Not from inside the runner's own event: deleting the runner there would pull the object
        // out from under the event delivery that is still on the stack.
        QObject::disconnect(m_runner.get(), nullptr, m_runner.get(), nullptr);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { delete this; }, Qt::QueuedConnection);
    }
}

void WorkerThread::runOnMainThread(const std::function<void()> &method)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        runOnThreadOf(app, method);
    else
        method();
}

void WorkerThread::waitFor()
{
    // Serve the worker's requests until it has ended. Not through a nested QEventLoop: an
    // application exit ends every nested loop at once (and any started after it), which would
    // let us return while the worker still runs. processEvents keeps serving regardless.
    while (!m_finished.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace platform

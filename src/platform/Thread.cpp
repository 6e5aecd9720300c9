#include "Thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

namespace platform {

class TThread::Runner : public QThread {
public:
    explicit Runner(TThread *owner) : m_owner(owner) {}

protected:
    void run() override { m_owner->run(); }

private:
    TThread *m_owner;
};

TThread::TThread() : m_runner(new Runner(this))
{
    // The runner belongs to the thread that created the worker (the main thread), so this
    // queued call is served there once the system thread has really ended.
    QObject::connect(m_runner, &QThread::finished, m_runner, [this] { ended(); }, Qt::QueuedConnection);
}

TThread::~TThread()
{
    if (m_runner->isRunning())
        m_runner->wait();
    delete m_runner;
}

void TThread::Resume() { m_runner->start(); }

void TThread::run()
{
    // A worker must never take the program down: whatever escapes Execute ends the run as it is,
    // and the completion handler still gets to report it.
    try {
        Execute();
    } catch (...) {
    }
    if (OnTerminate)
        Synchronize([this] { OnTerminate(this); });
}

void TThread::ended()
{
    m_finished.store(true);
    if (m_waitLoop) {
        m_waitLoop->quit();
        m_waitLoop = nullptr;
    }
    if (FreeOnTerminate) {
        // Not from inside the runner's own event: deleting the runner there would pull the object
        // out from under the event delivery that is still on the stack.
        QObject::disconnect(m_runner, nullptr, m_runner, nullptr);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { delete this; }, Qt::QueuedConnection);
    }
}

void TThread::Synchronize(const std::function<void()> &method)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        method();
        return;
    }
    QMetaObject::invokeMethod(app, method, Qt::BlockingQueuedConnection);
}

void TThread::WaitFor()
{
    if (m_finished.load())
        return;
    QEventLoop loop;
    m_waitLoop = &loop;
    loop.exec();
}

} // namespace platform

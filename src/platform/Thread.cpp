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
    // Deletion of a free-on-terminate worker happens on the main thread once the QThread has
    // really finished, so the destructor's wait never blocks.
    QObject::connect(m_runner, &QThread::finished, m_runner, [this] {
        m_finished.store(true);
        if (FreeOnTerminate)
            delete this;
    }, Qt::QueuedConnection);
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
    while (!m_finished.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!m_finished.load())
            QThread::msleep(1);
    }
}

} // namespace platform

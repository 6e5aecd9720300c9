#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

namespace platform {

struct Failure;

// Runs method on the thread context lives on and returns once it has run there; on that thread
// itself, at once. The one way work crosses to another thread and waits for it.
void runOnThreadOf(QObject *context, const std::function<void()> &method);

// A worker thread in the program's threading model:
// - created suspended; the creator fills its inputs, then calls Resume;
// - Execute runs on the worker thread and polls Terminated between its steps;
// - Synchronize runs a function on the main thread while the worker waits for it;
// - when Execute has returned, OnTerminate runs on the main thread while the worker waits;
// - then, with FreeOnTerminate, the object deletes itself on the main thread.
// An exception that escapes Execute ends the run where it stood: executeFailed tells of it on the
// worker thread, and OnTerminate still runs, so the front end winds the run down as usual.
// The main thread needs a running event loop for Synchronize and OnTerminate to be served.
class TThread {
public:
    TThread();
    virtual ~TThread();

    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    void Resume();
    void Terminate() { m_terminated.store(true, std::memory_order_relaxed); }
    bool Terminated() const { return m_terminated.load(std::memory_order_relaxed); }

    // Runs the main thread's event loop until Execute and OnTerminate are done and the thread
    // has ended. Main thread only, and only for threads that do not free themselves (tests, the
    // terminal front end): a freed thread could not be waited on.
    void waitFor();
    bool isFinished() const { return m_finished.load(); }

    bool FreeOnTerminate = false;
    std::function<void(TThread *sender)> OnTerminate;

protected:
    virtual void Execute() = 0;
    // On the worker thread, after an exception escaped Execute; why holds the system's reason
    // where there is one (out of memory), else the exception's own words, else nothing, and no
    // text or file: the worker knows what it was doing on which file. A worker shows it as its
    // other failures; this one leaves a line in the program's log.
    virtual void executeFailed(const Failure &why);
    void Synchronize(const std::function<void()> &method);

private:
    class Runner;
    friend class Runner;
    void run();

    void ended();

    std::unique_ptr<Runner> m_runner;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
};

} // namespace platform

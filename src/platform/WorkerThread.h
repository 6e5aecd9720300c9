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
// - made idle; the creator gives it its job, then calls start;
// - run does the work on the worker thread and looks at stopRequested between its steps;
// - runOnMainThread runs a function on the main thread while the worker waits for it;
// - when run has returned, the finished handler runs on the main thread while the worker waits;
// - then, when asked to delete itself when done, the object does so on the main thread.
// An exception that escapes run ends the run where it stood: runFailed tells of it on the worker
// thread, and the finished handler still runs, so the front end winds the run down as usual.
// The main thread needs a running event loop for runOnMainThread and the finished handler to be
// served.
class WorkerThread {
public:
    using FinishedHandler = std::function<void(WorkerThread *worker)>;

    WorkerThread();
    virtual ~WorkerThread();

    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    void start();
    // Asks run to stop at its next look; it decides where that is.
    void requestStop() { m_stopRequested.store(true, std::memory_order_relaxed); }
    bool stopRequested() const { return m_stopRequested.load(std::memory_order_relaxed); }

    // Runs the main thread's event loop until run and the finished handler are done and the
    // thread has ended. Main thread only, and only for workers that do not delete themselves
    // (tests, the terminal front end): a deleted worker could not be waited on.
    void waitFor();
    bool isFinished() const { return m_finished.load(); }

    // Set before start: once the finished handler has run, the object deletes itself on the main
    // thread (the window's workers, whom nobody waits for).
    void setDeleteWhenDone(bool deleteWhenDone) { m_deleteWhenDone = deleteWhenDone; }
    // Set before start: runs on the main thread after run, while the worker waits.
    void setFinishedHandler(FinishedHandler handler) { m_finishedHandler = std::move(handler); }

protected:
    virtual void run() = 0;
    // On the worker thread, after an exception escaped run; why holds the system's reason where
    // there is one (out of memory), else the exception's own words, else nothing, and no text or
    // file: the worker knows what it was doing on which file. A worker shows it as its other
    // failures; this one leaves a line in the program's log.
    virtual void runFailed(const Failure &why);
    void runOnMainThread(const std::function<void()> &method);

private:
    class Runner;
    friend class Runner;
    // The whole life of the worker thread: run, then the finished handler.
    void runThenFinish();

    void ended();

    std::unique_ptr<Runner> m_runner;
    FinishedHandler m_finishedHandler;
    bool m_deleteWhenDone = false;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
};

} // namespace platform

#pragma once

#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;

namespace platform {

// Turns the signals that end a session (SIGTERM from a logout or a kill, SIGHUP, SIGINT) into a
// call of stop on the main thread, through the event loop, so the program can wind down in
// order instead of dying between two writes. Lives as long as context; one at a time.
bool catchStopSignals(QObject *context, std::function<void()> stop);

// The first signal catchStopSignals caught, 0 while none came. A program that has wound down
// dies by it (dieBySignal), so whoever sent it sees that it was obeyed.
int caughtStopSignal();

// From now on the same three signals are ignored: for a run that has completed and only reports
// it, a stop comes too late to stop anything, and must not end it between its report and its
// status, which would then say two things.
void ignoreStopSignals();

// Ends the process by signalNumber as its default action would, without returning.
[[noreturn]] void dieBySignal(int signalNumber);

// The terminal program's form, for the span of one run: while it lives, the same three signals
// call stop on the main thread and also interrupt a read that waits on the terminal, so that a
// question being asked ends too. The first signal's number is kept after the run, for the
// program to die by it once it has cleaned up; the handlers from before come back when it goes.
class TerminalStopSignals {
public:
    explicit TerminalStopSignals(std::function<void()> stop);
    ~TerminalStopSignals();
    TerminalStopSignals(const TerminalStopSignals &) = delete;
    TerminalStopSignals &operator=(const TerminalStopSignals &) = delete;

    // Runs start with the signals blocked on this thread: a thread started inside inherits the
    // block and keeps it, so the signals keep coming here, where a question may be waiting.
    void withSignalsBlocked(const std::function<void()> &start);

    // Waits until the answers' input (Files.h) has something to read: false, at once, once one of the signals
    // came, also one that came before the wait began, which a plain read would sleep through
    // (the question after a stopped one would then wait for an answer nobody gives).
    static bool waitForAnswerInput();

    // Whether one of the signals came since the last TerminalStopSignals was made, and which
    // came first (0 when none did).
    static bool caught();
    static int firstSignal();

private:
    struct Previous;
    std::unique_ptr<Previous> m_previous;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace platform

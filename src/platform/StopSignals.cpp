#include "StopSignals.h"
#include "Files.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_first = 0;

int g_terminalPipe[2] = {-1, -1};
volatile sig_atomic_t g_terminalCaught = 0;
volatile sig_atomic_t g_terminalFirst = 0;

const int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Only async-signal-safe work in a handler: one byte into the pipe wakes the event loop.
void wake(int fd)
{
    const int saved = errno;
    if (fd >= 0)
        (void)!::write(fd, "s", 1);
    errno = saved;
}

extern "C" void onStopSignal(int signalNumber)
{
    if (!g_first)
        g_first = signalNumber;
    wake(g_pipe[1]);
}

extern "C" void onTerminalStopSignal(int signalNumber)
{
    g_terminalCaught = 1;
    if (!g_terminalFirst)
        g_terminalFirst = signalNumber;
    wake(g_terminalPipe[1]);
}

// Empties the pipe whenever a handler wrote to it and calls stop, on the thread of the event loop.
QSocketNotifier *listen(int readEnd, QObject *parent, std::function<void()> stop)
{
    auto *notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [readEnd, stop = std::move(stop)] {
        char drain[16];
        while (::read(readEnd, drain, sizeof drain) > 0) {
        }
        stop();
    });
    return notifier;
}

} // namespace

bool catchStopSignals(QObject *context, std::function<void()> stop)
{
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    listen(g_pipe[0], context, std::move(stop));
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kStopSignals)
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

int caughtStopSignal()
{
    return int(g_first);
}

void ignoreStopSignals()
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, SIG_IGN);
}

void dieBySignal(int signalNumber)
{
    std::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signalNumber);
    std::_Exit(128 + signalNumber); // not reached: the default action of these signals ends us
}

struct TerminalStopSignals::Previous {
    struct sigaction actions[3]{};
};

TerminalStopSignals::TerminalStopSignals(std::function<void()> stop) : m_previous(new Previous)
{
    g_terminalCaught = 0;
    g_terminalFirst = 0;
    if (::pipe2(g_terminalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_terminalPipe[0] = g_terminalPipe[1] = -1;
    // Without the pipe a signal is still noted, only the event loop does not hear of it.
    if (g_terminalPipe[0] >= 0)
        m_notifier.reset(listen(g_terminalPipe[0], nullptr, std::move(stop)));
    struct sigaction action {};
    action.sa_handler = onTerminalStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a question waiting on stdin must wake up
    for (int i = 0; i < 3; ++i)
        ::sigaction(kStopSignals[i], &action, &m_previous->actions[i]);
}

TerminalStopSignals::~TerminalStopSignals()
{
    for (int i = 0; i < 3; ++i)
        ::sigaction(kStopSignals[i], &m_previous->actions[i], nullptr);
    m_notifier.reset();
    for (int &fd : g_terminalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminalStopSignals::withSignalsBlocked(const std::function<void()> &start)
{
    sigset_t blocked, saved;
    sigemptyset(&blocked);
    for (const int signalNumber : kStopSignals)
        sigaddset(&blocked, signalNumber);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &saved);
    start();
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

bool TerminalStopSignals::waitForAnswerInput()
{
    // The handler notes the signal before it writes to the pipe, and nobody empties the pipe
    // while this thread waits here (its notifier is this thread's): a signal that comes after
    // the look at the flag still wakes the poll.
    for (;;) {
        if (g_terminalCaught)
            return false;
        // Nobody to wait for: the read says so at once.
        if (answerInput() < 0)
            return true;
        // Not standard input itself: a split from a pipe reads its answers from the terminal.
        pollfd fds[2] = {{answerInput(), POLLIN, 0}, {g_terminalPipe[0], POLLIN, 0}};
        const int ready = ::poll(fds, g_terminalPipe[0] >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (g_terminalCaught)
            return false;
        // Input, its end, or a poll that failed: the read tells which.
        if (ready < 0 || fds[0].revents != 0)
            return true;
    }
}

bool TerminalStopSignals::caught()
{
    return g_terminalCaught != 0;
}

int TerminalStopSignals::firstSignal()
{
    return int(g_terminalFirst);
}

} // namespace platform

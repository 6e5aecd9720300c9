#pragma once

#include <functional>

class QObject;

namespace platform {

// Turns the signals that end a session (SIGTERM from a logout or a kill, SIGHUP, SIGINT) into a
// call of stop on the main thread, through the event loop, so the program can wind down in
// order instead of dying between two writes. Lives as long as context; one at a time.
bool CatchStopSignals(QObject *context, std::function<void()> stop);

} // namespace platform

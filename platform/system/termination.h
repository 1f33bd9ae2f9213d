#pragma once
// The signals a logout or a service stop ends a program with (SIGTERM,
// SIGHUP, SIGINT), turned into a call on the event loop of the thread that
// installed them. The handler itself only runs onSignal and writes the
// signal's number into a pipe; a socket notifier reads it.
#include <functional>

namespace systemlayer {

// Installs the handlers once; later calls change nothing. onSignal runs
// inside the handler and must be async-signal-safe (say, a store into a
// lock-free atomic): it reaches work that keeps the event loop from running.
// requested runs from the event loop, once for each signal caught.
void catchTerminationSignals(void (*onSignal)(), std::function<void(int signalNumber)> requested);

} // namespace systemlayer

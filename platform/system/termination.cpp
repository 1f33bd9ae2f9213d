/*
 * Passes signals from handler to event loop through a pipe whose ends, like the hook, are globals,
 * because a signal handler receives no context pointer.
 */
#include "termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace systemlayer {

namespace {

int pipeEnds[2] = {-1, -1};
void (*signalHook)() = nullptr;

void onTermination(int signalNumber)
{
    // The hook and write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    if (signalHook)
        signalHook();
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request: nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

void catchTerminationSignals(void (*onSignal)(), std::function<void(int)> requested)
{
    // An open read end marks the handlers as installed.
    if (pipeEnds[0] >= 0)
        return;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("termination signals: no pipe (%s); they end the program at once", strerror(errno));
        return;
    }
    // The pipe and hook must be in place before sigaction below, since a signal can arrive right
    // after it.
    signalHook = onSignal;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [requested = std::move(requested)] {
        unsigned char byte = 0;
        // Several signals may be waiting on one activation. The pipe is non-blocking, so read
        // fails once it is empty and ends the loop.
        while (::read(pipeEnds[0], &byte, 1) == 1)
            requested(byte);
    });
    struct sigaction action = {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        sigaction(s, &action, nullptr);
}

} // namespace systemlayer

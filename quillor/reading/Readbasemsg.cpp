/*
 * Polls the reader in a worker thread until the card is gone or a stop is requested. The stop flag
 * is guarded by the mutex and paired with the condition variable, so a request also ends the pause
 * between polls.
 */
#include "Readbasemsg.h"

#include "Globals.h"
#include "narvox.h"

#include <chrono>

namespace {

constexpr int Tries = 3;

} // namespace

ReadBaseThread::~ReadBaseThread()
{
    // The thread must have ended before the mutex and condition variable it uses are destroyed.
    StopAndWait();
}

void ReadBaseThread::RequestStop()
{
    requestInterruption();
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void ReadBaseThread::StopAndWait()
{
    RequestStop();
    wait();
}

bool ReadBaseThread::stopRequested()
{
    std::lock_guard lock(mutex_);
    return stop_ || isInterruptionRequested();
}

bool ReadBaseThread::CardStillPresent()
{
    unsigned char buffer[NARVOX_NEWADDRESS_BUFFER] = {};
    const int kind = CardKind;
    for (int i = 0; i < Tries; ++i) {
        if (kind == 2) {
            unsigned int length = 0;
            const int answer = SDT_ReadNewAppMsg(ReaderPort, buffer, &length, 0);
            if (answer == NARVOX_OK || answer == NARVOX_NO_NEW_ADDRESS)
                return true;
        } else if (kind == 1) {
            // Any answer but "no card" counts as present, so another error code does not end the
            // watch.
            if (Varnel_StartFindIDCard(buffer) != NARVOX_VENDOR_NO_CARD)
                return true;
        } else {
            // Other kinds cannot be polled here and count as removed at once.
            return false;
        }
    }
    return false;
}

void ReadBaseThread::run()
{
    for (;;) {
        if (stopRequested() || !CardStillPresent())
            return;
        std::unique_lock lock(mutex_);
        // The predicate catches a stop set just before the wait began, whose notification would
        // otherwise be missed.
        if (wake_.wait_for(lock, std::chrono::milliseconds(PollInterval), [this] { return stop_; }))
            return;
    }
}

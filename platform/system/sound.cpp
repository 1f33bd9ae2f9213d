/*
 * Each sound is first offered to the registered recorder, and only when there is none does it ring
 * the X bell. One mutex guards the recorder pointer and the appending of tones, so a recorder
 * cannot unregister itself halfway through a recording.
 */
#include "sound.h"

#include <QMutex>
#include <QThread>

#include "x11connection.h"

namespace systemlayer {
namespace {

QMutex recorderLock;
RecordingSound* recorder = nullptr;

bool record(const Tone& t)
{
    QMutexLocker lock(&recorderLock);
    if (!recorder)
        return false;
    recorder->tones << t;
    return true;
}

void ring(int frequency, int durationMs)
{
    X11Connection x;
    if (!x)
        return;
    Display* d = x.get();
    XKeyboardState old{};
    // Pitch and duration are settings of the whole display, so the old values are fetched here and
    // put back after the bell.
    XGetKeyboardControl(d, &old);
    if (frequency > 0) {
        XKeyboardControl c{};
        c.bell_pitch = frequency;
        c.bell_duration = durationMs;
        XChangeKeyboardControl(d, KBBellPitch | KBBellDuration, &c);
    }
    XBell(d, 100);
    if (frequency > 0) {
        XKeyboardControl c{};
        c.bell_pitch = int(old.bell_pitch);
        c.bell_duration = int(old.bell_duration);
        XChangeKeyboardControl(d, KBBellPitch | KBBellDuration, &c);
    }
    XFlush(d);
}

} // namespace

void beep(int frequencyHz, int durationMs)
{
    if (record({frequencyHz, durationMs}))
        return;
    ring(frequencyHz, durationMs);
    // XBell does not wait for the sound to end; this sleep makes the tone block.
    if (durationMs > 0)
        QThread::msleep(static_cast<unsigned long>(durationMs));
}

void messageBeep()
{
    if (record({0, 0}))
        return;
    ring(0, 0);
}

RecordingSound::RecordingSound()
{
    QMutexLocker lock(&recorderLock);
    recorder = this;
}

RecordingSound::~RecordingSound()
{
    QMutexLocker lock(&recorderLock);
    // A recorder made later may have taken over; it must stay registered.
    if (recorder == this)
        recorder = nullptr;
}

} // namespace systemlayer

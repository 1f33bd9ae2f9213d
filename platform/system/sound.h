#pragma once
// PC-speaker tones and the default message sound, rung as the X11 bell.
// A tone blocks for its duration, as the speaker did.
#include <QList>

namespace systemlayer {

struct Tone {
    int frequency; // Hz; 0 for the default message sound
    int durationMs;
    bool operator==(const Tone&) const = default;
};

// A tone of the given pitch and length.
void beep(int frequencyHz, int durationMs);
// The default message sound.
void messageBeep();

// Test double: while it exists, tones are recorded instead of rung and
// nothing waits.
class RecordingSound {
public:
    RecordingSound();
    ~RecordingSound();
    RecordingSound(const RecordingSound&) = delete;
    RecordingSound& operator=(const RecordingSound&) = delete;
    QList<Tone> tones;
};

} // namespace systemlayer

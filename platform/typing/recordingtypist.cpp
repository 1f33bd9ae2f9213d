/*
 * Stands in for the real typist: calls that type, look up focus or attach are appended to one
 * event list in call order, and answers come from public fields the test sets beforehand.
 * isWindow, windowTitle and isKeyDown answer without leaving an event. Construction installs the
 * object as the typist in use, so it must live as long as code may type through it.
 */
#include "typist.h"

#include <algorithm>

namespace typing {

RecordingTypist::RecordingTypist() { setTypist(this); }
RecordingTypist::~RecordingTypist() { setTypist(nullptr); }

std::vector<RecordingTypist::Event> RecordingTypist::typed() const
{
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.kind == Event::KeyDown || e.kind == Event::KeyUp || e.kind == Event::Char || e.kind == Event::ImeChar
            || e.kind == Event::Pause)
            out.push_back(e);
    return out;
}

// Adds up the recorded lengths, so pauses of 20 and 30 give 50; no time really passes.
int RecordingTypist::pausedMilliseconds() const
{
    int total = 0;
    for (const Event& e : events)
        if (e.kind == Event::Pause)
            total += int(e.value);
    return total;
}

WindowHandle RecordingTypist::foregroundWindow()
{
    events.push_back({Event::Foreground, long(foreground)});
    return foreground;
}

bool RecordingTypist::isWindow(WindowHandle window) { return window != 0; }
QString RecordingTypist::windowTitle(WindowHandle window) { return window ? title.left(255) : QString(); }

bool RecordingTypist::attachInput(WindowHandle window, bool attach)
{
    // Recorded before the answer is given, so a refused attach also shows up in the events.
    events.push_back({attach ? Event::Attach : Event::Detach, long(window)});
    return attachGranted;
}

WindowHandle RecordingTypist::focusedWindow()
{
    events.push_back({Event::Focus, long(focus)});
    return focus;
}

void RecordingTypist::keyEvent(int virtualKey, bool up)
{
    events.push_back({up ? Event::KeyUp : Event::KeyDown, virtualKey});
}

bool RecordingTypist::isKeyDown(int virtualKey)
{
    return std::find(keysDown.begin(), keysDown.end(), virtualKey) != keysDown.end();
}

void RecordingTypist::postChar(WindowHandle, unsigned code, long param) { events.push_back({Event::Char, long(code), param}); }
void RecordingTypist::sendImeChar(WindowHandle, unsigned code, long param)
{
    events.push_back({Event::ImeChar, long(code), param});
}
void RecordingTypist::pause(int milliseconds) { events.push_back({Event::Pause, milliseconds}); }

} // namespace typing

#pragma once
// Typing into the application in front, in the terms the program's typing
// paths are written in: the window in front and its title, the window with
// the keyboard focus, synthetic key presses, and characters delivered either
// queued (WM_CHAR) or at once (WM_IME_CHAR). The X11 typist turns them into
// XTest events; the recording typist keeps them for tests.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace typing {

using WindowHandle = unsigned long; // 0: none

inline constexpr unsigned CharMessage = 0x0102;    // WM_CHAR
inline constexpr unsigned ImeCharMessage = 0x0286; // WM_IME_CHAR

class Typist {
public:
    virtual ~Typist() = default;
    // The active window; 0 when there is none.
    virtual WindowHandle foregroundWindow() = 0;
    virtual bool isWindow(WindowHandle window) = 0;
    // At most 255 characters.
    virtual QString windowTitle(WindowHandle window) = 0;
    // Joins our input to the window's thread for one operation (always
    // granted on X11, where focus is one per display).
    virtual bool attachInput(WindowHandle window, bool attach) = 0;
    // The window with the keyboard focus; 0 when there is none.
    virtual WindowHandle focusedWindow() = 0;
    // A key down or up by Windows virtual-key code.
    virtual void keyEvent(int virtualKey, bool up) = 0;
    virtual bool isKeyDown(int virtualKey) = 0;
    // One character code with its parameter, queued or delivered at once.
    // Two-byte GBK characters come as two queued bytes (lead first) or as
    // one code with the lead byte in the high half.
    virtual void postChar(WindowHandle window, unsigned code, long param) = 0;
    virtual void sendImeChar(WindowHandle window, unsigned code, long param) = 0;
    // The pacing between characters and keys.
    virtual void pause(int milliseconds) = 0;
};

// A typist on the X display named by DISPLAY, with a connection of its own;
// once that display is lost every call does nothing.
std::unique_ptr<Typist> makeX11Typist();

// The typist in use: the X11 one unless a test set another.
Typist& typist();
// Replaces it (nullptr restores the X11 one). Not owned.
void setTypist(Typist* replacement);
// Marks our own synthetic keys, so that the keyboard hook does not take them
// as hot keys: called with true before the first event and false once the
// server has them. Nests.
void setOwnTypingMarker(std::function<void(bool)> marker);

// Test double: records every call as an event, answers from the values set.
// Installs itself on construction, restores the X11 typist when destroyed.
class RecordingTypist : public Typist {
public:
    struct Event {
        enum Kind { Foreground, Attach, Detach, Focus, KeyDown, KeyUp, Char, ImeChar, Pause } kind;
        long value = 0;  // key, character code, pause length or window
        long param = 0;  // the character's parameter
        bool operator==(const Event&) const = default;
    };

    RecordingTypist();
    ~RecordingTypist() override;
    RecordingTypist(const RecordingTypist&) = delete;
    RecordingTypist& operator=(const RecordingTypist&) = delete;

    WindowHandle foreground = 1;
    WindowHandle focus = 2;
    QString title;
    bool attachGranted = true;
    std::vector<int> keysDown; // virtual keys held
    std::vector<Event> events;

    // The recorded characters and keys without the lookups around them.
    std::vector<Event> typed() const;
    int pausedMilliseconds() const;

    WindowHandle foregroundWindow() override;
    bool isWindow(WindowHandle window) override;
    QString windowTitle(WindowHandle window) override;
    bool attachInput(WindowHandle window, bool attach) override;
    WindowHandle focusedWindow() override;
    void keyEvent(int virtualKey, bool up) override;
    bool isKeyDown(int virtualKey) override;
    void postChar(WindowHandle window, unsigned code, long param) override;
    void sendImeChar(WindowHandle window, unsigned code, long param) override;
    void pause(int milliseconds) override;
};

} // namespace typing

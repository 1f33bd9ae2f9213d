#pragma once
// The operations through which every typing path reaches the application in
// front: the focus lookup, a GBK text typed character by character, single
// keys, the control keys, a held modifier released, a paste. The main window
// carries them; they run on the main thread and hold it while they type.
#include "typist.h"

#include <QByteArray>
#include <QString>
#include <functional>

class TypingPrimitives {
public:
    TypingPrimitives();

    // The title of the window in front, taken afresh by every typing
    // operation; it decides how characters are delivered.
    QString ForegroundTitle;

    // Focus lookup, then the text (GBK bytes, up to the first zero byte)
    // into the focused window. Nothing is typed without a window in front.
    void TypeIntoForegroundWindow(const QByteArray& text);
    // The text character by character, paced: 10 ms after a one-byte
    // character, 20 ms after a two-byte one.
    void PostTextToWindow(typing::WindowHandle window, const QByteArray& text);
    // Word processors and plain editors take queued characters; the rest
    // take them at once.
    bool TakesPostedChars() const;
    // Down and at once up, no wait.
    void PressKey(int virtualKey);
    // Blank (0x20), tab (0x09) or return (0x0D).
    void TypeControlKey(typing::WindowHandle focus, int code);
    // "CTRL", "SHIFT" or "ALT": one press of that key when it is held down.
    void ReleaseHeldModifier(const QString& modifier);
    // Ctrl+V into the application in front.
    void PasteFromClipboard();

    // The focus lookup of one step of the automatic and custom sequences:
    // stores the title, joins the input and runs work with the focused
    // window; false when there was no window to type into. The step is
    // skipped when the join fails.
    bool WithFocusedWindow(const std::function<void(typing::WindowHandle)>& work);

    // The one-byte characters of the delivery rules: digits, letters, ".",
    // "-", "/", and "#" when characters are delivered at once. Every other
    // byte below 0x80 is one character too.
    static bool IsSingleByteChar(unsigned char byte, bool posted);
};

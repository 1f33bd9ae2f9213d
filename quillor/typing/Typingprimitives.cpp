/*
 * Delivers text and keys to whatever application is in front. A text operation finds the front
 * window, stores its title, joins its input so that the focused control can be found, types, and
 * separates again. The stored title decides between queued characters and characters delivered at
 * once, so it has to be current before anything is typed. Single keys and the paste go out as key
 * events without a window of their own.
 */
#include "Typingprimitives.h"

#include "reading/Libraries.h"

namespace {

constexpr int VkShift = 0x10;
constexpr int VkControl = 0x11;
constexpr int VkMenu = 0x12;
constexpr int VkV = 0x56;

// Our own keys are marked for the hook library while it is loaded.
void markForHook(bool active)
{
    if (SetOwnTyping)
        SetOwnTyping(active ? 1 : 0);
}

} // namespace

// Hands the marking function to the typing layer, so the program's own keys can be told from the
// user's by the hook library.
TypingPrimitives::TypingPrimitives() { typing::setOwnTypingMarker(markForHook); }

// Every byte below 0x80 answers true. From 0x80 on the byte is taken as the first half of a
// two-byte character.
bool TypingPrimitives::IsSingleByteChar(unsigned char b, bool posted)
{
    if ((b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '.' || b == '-' || b == '/')
        return true;
    if (!posted && b == '#')
        return true;
    // A blank or a comma grouped with the next byte would swallow the
    // character after it.
    return b < 0x80;
}

// Judges the stored title, not the window itself, so callers must have refreshed ForegroundTitle.
// The Latin names are compared in capitals to ignore case.
bool TypingPrimitives::TakesPostedChars() const
{
    const QString upper = ForegroundTitle.toUpper();
    return upper.contains(QLatin1String("MICROSOFT WORD")) || ForegroundTitle.contains(QStringLiteral("记事本"))
           || upper.contains(QLatin1String("ULTRAEDIT"));
}

// Unlike WithFocusedWindow, this goes on when the input cannot be joined. Without a focused window
// nothing is typed, but the input is still separated.
void TypingPrimitives::TypeIntoForegroundWindow(const QByteArray& text)
{
    typing::Typist& t = typing::typist();
    const typing::WindowHandle front = t.foregroundWindow();
    ForegroundTitle = t.windowTitle(front).trimmed();
    if (!t.isWindow(front))
        return;
    // Typed whatever the join answers, as the focus then is our own.
    t.attachInput(front, true);
    if (const typing::WindowHandle focus = t.focusedWindow())
        PostTextToWindow(focus, text);
    t.attachInput(front, false);
}

bool TypingPrimitives::WithFocusedWindow(const std::function<void(typing::WindowHandle)>& work)
{
    typing::Typist& t = typing::typist();
    const typing::WindowHandle front = t.foregroundWindow();
    ForegroundTitle = t.windowTitle(front).trimmed();
    if (!t.isWindow(front) || !t.attachInput(front, true))
        return false;
    // Detached also when the step fails.
    struct Detach {
        typing::Typist& t;
        typing::WindowHandle w;
        ~Detach() { t.attachInput(w, false); }
    } detach{t, front};
    const typing::WindowHandle focus = t.focusedWindow();
    if (focus)
        work(focus);
    return focus != 0;
}

void TypingPrimitives::PostTextToWindow(typing::WindowHandle window, const QByteArray& text)
{
    typing::Typist& t = typing::typist();
    // The length ends at the first zero byte or at the end of the array, whichever comes first.
    const qsizetype length = qsizetype(qstrnlen(text.constData(), size_t(text.size())));
    for (qsizetype i = 0; i < length;) {
        const bool posted = TakesPostedChars();
        const auto b = static_cast<unsigned char>(text[i]);
        if (IsSingleByteChar(b, posted)) {
            if (posted)
                t.postChar(window, b, 1);
            else
                t.sendImeChar(window, b, 1);
            t.pause(10);
            i += 1;
            continue;
        }
        // A lead byte without its trail byte is not a character.
        if (i + 1 >= length)
            break;
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        if (posted) {
            t.postChar(window, b, 1);
            t.postChar(window, trail, 1);
        } else {
            // Here both bytes travel as one character with the lead byte on top: 0xD5 and 0xC5
            // become 0xD5C5. Queued delivery above sends them as two messages in that order.
            t.sendImeChar(window, unsigned(b) << 8 | trail, 0);
        }
        t.pause(20);
        i += 2;
    }
}

void TypingPrimitives::PressKey(int virtualKey)
{
    typing::Typist& t = typing::typist();
    t.keyEvent(virtualKey, false);
    t.keyEvent(virtualKey, true);
}

void TypingPrimitives::TypeControlKey(typing::WindowHandle focus, int code)
{
    // Where text is queued, the control key is queued as a character as well, so it stays in line
    // behind the text already sent. Elsewhere it is a real key press followed by a wait.
    if (TakesPostedChars()) {
        typing::typist().postChar(focus, unsigned(code), 0);
        return;
    }
    PressKey(code);
    typing::typist().pause(50);
}

void TypingPrimitives::ReleaseHeldModifier(const QString& modifier)
{
    int key = 0;
    if (modifier == QLatin1String("CTRL"))
        key = VkControl;
    else if (modifier == QLatin1String("SHIFT"))
        key = VkShift;
    else if (modifier == QLatin1String("ALT"))
        key = VkMenu;
    // The extra press ends with a key-up, which releases the held key for the system. A key that
    // is not held must be left alone, as a lone ALT press can open a window's menu.
    if (key && typing::typist().isKeyDown(key))
        PressKey(key);
}

void TypingPrimitives::PasteFromClipboard()
{
    typing::Typist& t = typing::typist();
    // Control has to enclose the whole V press, or the application would receive a plain letter.
    t.keyEvent(VkControl, false);
    t.keyEvent(VkV, false);
    t.keyEvent(VkV, true);
    t.keyEvent(VkControl, true);
}

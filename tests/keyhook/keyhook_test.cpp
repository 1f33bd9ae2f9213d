// The hook library as the program uses it: loaded by name, keys typed on the
// Xvfb display through XTest arrive as HookKeyMessage.
#include "keyhook.h"
#include "testdir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLibrary>
#include <functional>
#include <gtest/gtest.h>

#include "virtualkeys.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// One reported key; the defaulted comparison lets whole lists of them be checked with EXPECT_EQ.
struct Key {
    int wParam;
    int lParam;
    bool operator==(const Key&) const = default;
};

// Stands in for the program's window: it notes the two values of each hook message in order of
// arrival and leaves other events to QObject.
class HookTarget : public QObject {
public:
    QList<Key> keys;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Type(keyhook::HookKeyMessage)) {
            const auto* k = static_cast<keyhook::HookKeyEvent*>(e);
            keys << Key{k->wParam(), k->lParam()};
            return true;
        }
        return QObject::event(e);
    }
};

// Loads the library from its file, resolves its functions by name and hooks window_ before each
// test. press() sends keys over a separate X connection and received() runs the event loop until
// their messages have come in.
class KeyHook : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib_.setFileName(testsupport::binDir() + "/lib" + keyhook::LibraryName + ".so");
        ASSERT_TRUE(lib_.load()) << lib_.errorString().toStdString();
        setHook_ = reinterpret_cast<keyhook::SetHookFunction>(lib_.resolve("SetHook"));
        ownTyping_ = reinterpret_cast<keyhook::SetOwnTypingFunction>(lib_.resolve("SetOwnTyping"));
        // A failed assertion here skips the test body but still runs TearDown, which is why
        // TearDown checks the pointers it uses.
        ASSERT_TRUE(setHook_ && ownTyping_);
        d_ = XOpenDisplay(nullptr);
        ASSERT_TRUE(d_);
        ASSERT_EQ(setHook_(&window_, 1), 1);
    }
    void TearDown() override
    {
        // As the program removes a hook: nothing of it is handled afterwards.
        if (setHook_)
            setHook_(nullptr, 0);
        // Comes after the hook's removal, so that messages posted up to then are dropped as well.
        keyhook::dropQueuedHookMessages();
        if (d_)
            XCloseDisplay(d_);
    }

    void press(KeySym sym, KeySym modifier = NoSymbol)
    {
        const KeyCode m = modifier ? XKeysymToKeycode(d_, modifier) : 0;
        const KeyCode k = XKeysymToKeycode(d_, sym);
        ASSERT_NE(k, 0) << sym;
        // The modifier goes down before the key and up after it, so it is held during the whole
        // stroke.
        if (m)
            XTestFakeKeyEvent(d_, m, True, 0);
        XTestFakeKeyEvent(d_, k, True, 0);
        XTestFakeKeyEvent(d_, k, False, 0);
        if (m)
            XTestFakeKeyEvent(d_, m, False, 0);
        // Sends out the buffered requests and waits until the server has processed them; otherwise
        // the key events could sit in Xlib's buffer.
        XSync(d_, False);
    }
    // Waits until `count` keys have arrived (or a while longer for none).
    QList<Key> received(qsizetype count)
    {
        // For a count of 0 the loop waits for one unwanted key, for at most 300 ms; otherwise it
        // gives the expected keys up to 30 seconds.
        QDeadlineTimer deadline(count ? 30000 : 300);
        while (window_.keys.size() < count + (count ? 0 : 1) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One more round picks up surplus messages, so a key reported twice shows in the result.
        QCoreApplication::processEvents();
        // Empties the list as it returns it, so the next call starts from nothing.
        return std::exchange(window_.keys, {});
    }

    QLibrary lib_;
    // Also tells TearDown whether there is a hook to remove: it is null before loading and after a
    // test has unloaded the library.
    keyhook::SetHookFunction setHook_ = nullptr;
    keyhook::SetOwnTypingFunction ownTyping_ = nullptr;
    Display* d_ = nullptr;
    HookTarget window_;
};

} // namespace

TEST_F(KeyHook, ReportsVirtualKeyAsSigned8BitAndTheModifier)
{
    struct Case { KeySym key; KeySym modifier; Key expect; };
    // Codes above 127 arrive negative: 0xDC (220) becomes 220 - 256 = -36. The second number is
    // the modifier held: 0 none, 1 Alt, 2 Control, 3 Shift.
    const Case cases[] = {
        {XK_a, NoSymbol, {0x41, 0}},
        {XK_F5, XK_Control_L, {0x74, 2}},
        {XK_1, XK_Shift_L, {0x31, 3}},
        {XK_Tab, XK_Alt_L, {0x09, 1}},
        {XK_backslash, NoSymbol, {0xDC - 256, 0}},
        {XK_apostrophe, NoSymbol, {0xDE - 256, 0}},
        {XK_Down, NoSymbol, {0x28, 0}},
        {XK_KP_Divide, NoSymbol, {0x6F, 0}},
    };
    for (const Case& c : cases) {
        press(c.key, c.modifier);
        // A modifier is a key press of its own, so Ctrl+F5 gives two messages and the last one is
        // compared.
        const QList<Key> got = received(c.modifier ? 2 : 1);
        // The modifier key itself comes first, without a modifier.
        ASSERT_FALSE(got.isEmpty()) << c.key;
        EXPECT_EQ(got.last(), c.expect) << "keysym " << c.key;
    }
}

// Expects Num Lock to be off at the start and presses it again at the end, since the lock state
// belongs to the display and would carry over to later tests.
TEST_F(KeyHook, KeypadFollowsNumLock)
{
    press(XK_KP_End); // Num Lock off: the End key
    EXPECT_EQ(received(1), (QList<Key>{{0x23, 0}}));
    press(XK_Num_Lock);
    EXPECT_EQ(received(1), (QList<Key>{{0x90 - 256, 0}}));
    press(XK_KP_End); // now the keypad digit 1
    EXPECT_EQ(received(1), (QList<Key>{{0x61, 0}}));
    press(XK_Num_Lock);
    // Takes the Num Lock message out of the list; its value was checked above.
    received(1);
}

TEST_F(KeyHook, OwnTypingIsNotReportedAndRemovalStopsTheMessages)
{
    ownTyping_(1);
    press(XK_b);
    press(XK_c);
    ownTyping_(0);
    press(XK_d);
    // Had b or c been reported, they would stand before d in the list and the comparison would
    // fail.
    EXPECT_EQ(received(1), (QList<Key>{{0x44, 0}}));

    setHook_(nullptr, 0);
    press(XK_e);
    EXPECT_TRUE(received(0).isEmpty());
    // A new hook for another window.
    HookTarget other;
    // received() reads window_ alone, so this target needs its own waiting loop below.
    ASSERT_EQ(setHook_(&other, 1), 1);
    press(XK_f);
    QDeadlineTimer deadline(30000);
    while (other.keys.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(other.keys, (QList<Key>{{0x46, 0}}));
    EXPECT_TRUE(window_.keys.isEmpty());
    // `other` is a local object whose address the hook was given, so the hook is removed before it
    // goes out of scope.
    setHook_(nullptr, 0);
}

// The program unloads the library at shutdown; a message it posted may
// still be queued or, when the unloading happens inside a handler, on its
// way: neither may need the library's code afterwards.
TEST_F(KeyHook, MessagesOutliveTheUnloadedLibrary)
{
    // Unloads the library from inside its first hook message; the counter keeps later messages
    // from unloading it again.
    struct UnloadingTarget : QObject {
        std::function<void()> unload;
        int handled = 0;
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::Type(keyhook::HookKeyMessage))
                return QObject::event(e);
            if (handled++ == 0)
                unload();
            return true;
        }
    } target;
    target.unload = [this] {
        setHook_(nullptr, 0);
        // Cleared so that TearDown does not call into code that is no longer loaded.
        setHook_ = nullptr;
        ASSERT_TRUE(lib_.unload());
    };
    ASSERT_EQ(setHook_(&target, 1), 1);
    // Two keys, so that the second message may still be queued while the first one unloads the
    // library.
    press(XK_g);
    press(XK_h);
    QDeadlineTimer deadline(30000);
    while (target.handled == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(target.handled, 1);
    EXPECT_FALSE(lib_.isLoaded());
    // Delivers what is still queued now that the library is gone.
    QCoreApplication::processEvents();
}

// Checks the lookup functions directly, with no hook or display. Upper and lower case share one
// code (z and Z give 0x5A), and a keysym without a code gives 0.
TEST(VirtualKeys, KeysymTable)
{
    struct Case { KeySym sym; int vk; };
    const Case cases[] = {
        {XK_z, 0x5A}, {XK_Z, 0x5A}, {XK_9, 0x39}, {XK_F12, 0x7B}, {XK_KP_0, 0x60}, {XK_KP_9, 0x69},
        {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B}, {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E},
        {XK_BackSpace, 0x08}, {XK_Return, 0x0D}, {XK_Caps_Lock, 0x14}, {XK_Escape, 0x1B}, {XK_space, 0x20},
        {XK_Prior, 0x21}, {XK_Next, 0x22}, {XK_End, 0x23}, {XK_Home, 0x24}, {XK_Left, 0x25}, {XK_Up, 0x26},
        {XK_Right, 0x27}, {XK_Insert, 0x2D}, {XK_Delete, 0x2E}, {XK_Scroll_Lock, 0x91},
        {XK_semicolon, 0xBA}, {XK_equal, 0xBB}, {XK_comma, 0xBC}, {XK_minus, 0xBD}, {XK_period, 0xBE},
        {XK_slash, 0xBF}, {XK_grave, 0xC0}, {XK_bracketleft, 0xDB}, {XK_bracketright, 0xDD},
        {XK_Hangul, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyhook::virtualKeyFor(c.sym), c.vk) << c.sym;
    EXPECT_EQ(keyhook::keysymForKey(XK_KP_End, XK_KP_1, false), KeySym(XK_KP_End));
    EXPECT_EQ(keyhook::keysymForKey(XK_KP_End, XK_KP_1, true), KeySym(XK_KP_1));
    // Num Lock picks the second keysym for keypad keys; a letter keeps its first one.
    EXPECT_EQ(keyhook::keysymForKey(XK_a, XK_A, true), KeySym(XK_a));
}

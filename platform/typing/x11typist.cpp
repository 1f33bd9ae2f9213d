// The typist on the X display: XTest key events on a connection of its own.
// A character without a key in the current map is typed through a spare
// keycode mapped to its keysym for a while; several spares are used in turn
// so that a client still reading an earlier press sees that press's mapping.
#include "typist.h"

#include "gbk.h"
#include "virtualkeys.h"
#include "x11windows.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace typing {

void markOwnTyping(bool active);

namespace {

// The I/O error handler is one per process (the toolkit has one that ends
// the program): a lost display of a typist is taken quietly, any other goes
// on to the handler that was there before.
// Kept to the very end: the program's typist is closed while statics go.
std::vector<Display*>& typistDisplays()
{
    static auto* displays = new std::vector<Display*>;
    return *displays;
}
XIOErrorHandler previousIOHandler = nullptr;

int ioErrorHandler(Display* d)
{
    for (Display* own : typistDisplays())
        if (own == d)
            return 0;
    return previousIOHandler ? previousIOHandler(d) : 0;
}

void watchDisplay(Display* d)
{
    static const bool installed = [] {
        previousIOHandler = XSetIOErrorHandler(ioErrorHandler);
        return true;
    }();
    (void)installed;
    typistDisplays().push_back(d);
}

void forgetDisplay(Display* d) { std::erase(typistDisplays(), d); }

class X11Typist : public Typist {
public:
    ~X11Typist() override
    {
        if (d_) {
            if (!lost_) {
                restoreSpares();
                XSync(d_, False);
            }
            XCloseDisplay(d_);
            forgetDisplay(d_);
        }
    }

    WindowHandle foregroundWindow() override
    {
        Display* d = display();
        if (!d)
            return 0;
        systemlayer::QuietX11Errors quiet;
        const auto active = systemlayer::longProperty(d, DefaultRootWindow(d),
                                                      XInternAtom(d, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
        if (!active.empty() && active.front() != 0)
            return active.front();
        return inputFocus(d);
    }

    bool isWindow(WindowHandle window) override
    {
        Display* d = display();
        if (!d || window == 0)
            return false;
        systemlayer::QuietX11Errors quiet;
        XWindowAttributes attr{};
        return XGetWindowAttributes(d, Window(window), &attr) != 0 && !lost_;
    }

    QString windowTitle(WindowHandle window) override
    {
        Display* d = display();
        if (!d || window == 0)
            return {};
        systemlayer::QuietX11Errors quiet;
        return systemlayer::windowTitle(d, Window(window)).left(255);
    }

    // One keyboard focus per display: nothing to join.
    bool attachInput(WindowHandle, bool) override { return display() != nullptr; }

    WindowHandle focusedWindow() override
    {
        Display* d = display();
        if (!d)
            return 0;
        systemlayer::QuietX11Errors quiet;
        const WindowHandle focus = inputFocus(d);
        return focus ? focus : foregroundWindow();
    }

    void keyEvent(int virtualKey, bool up) override
    {
        Display* d = display();
        const KeySym sym = keyhook::keysymForVirtualKey(virtualKey & 0xFF);
        if (!d || sym == NoSymbol)
            return;
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (code == 0)
            return;
        markOwnTyping(true);
        XTestFakeKeyEvent(d, code, up ? False : True, CurrentTime);
        XSync(d, False);
        markOwnTyping(false);
    }

    bool isKeyDown(int virtualKey) override
    {
        Display* d = display();
        if (!d)
            return false;
        char keys[32] = {};
        XQueryKeymap(d, keys);
        auto down = [&](KeySym sym) {
            const KeyCode code = XKeysymToKeycode(d, sym);
            return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
        };
        switch (virtualKey) {
        case 0x10: return down(XK_Shift_L) || down(XK_Shift_R);
        case 0x11: return down(XK_Control_L) || down(XK_Control_R);
        case 0x12: return down(XK_Alt_L) || down(XK_Alt_R);
        default: {
            const KeySym sym = keyhook::keysymForVirtualKey(virtualKey & 0xFF);
            return sym != NoSymbol && down(sym);
        }
        }
    }

    void postChar(WindowHandle, unsigned code, long) override
    {
        code &= 0xFF;
        if (lead_) {
            const char bytes[2] = {char(lead_), char(code)};
            lead_ = 0;
            typeBytes(std::string(bytes, 2));
        } else if (code >= 0x81 && code <= 0xFE) {
            lead_ = code; // the trail byte follows
        } else {
            typeBytes(std::string(1, char(code)));
        }
    }

    void sendImeChar(WindowHandle, unsigned code, long) override
    {
        lead_ = 0;
        if (code > 0xFF) {
            const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
            typeBytes(std::string(bytes, 2));
        } else {
            typeBytes(std::string(1, char(code)));
        }
    }

    void pause(int milliseconds) override
    {
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

private:
    // Opened once; after the display is lost every call does nothing.
    Display* display()
    {
        if (lost_)
            return nullptr;
        if (!d_ && !triedOpen_) {
            triedOpen_ = true;
            d_ = XOpenDisplay(nullptr);
            int event = 0, error = 0, major = 0, minor = 0;
            if (d_ && !XTestQueryExtension(d_, &event, &error, &major, &minor)) {
                XCloseDisplay(d_);
                d_ = nullptr;
            }
            if (d_) {
                watchDisplay(d_);
                XSetIOErrorExitHandler(d_, &X11Typist::displayLost, this);
            }
        }
        return d_;
    }

    static void displayLost(Display*, void* self) { static_cast<X11Typist*>(self)->lost_ = true; }

    static WindowHandle inputFocus(Display* d)
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == None || focus == PointerRoot ? 0 : WindowHandle(focus);
    }

    static KeySym keysymFor(char16_t c)
    {
        switch (c) {
        case u'\t': return XK_Tab;
        case u'\r':
        case u'\n': return XK_Return;
        case u'\b': return XK_BackSpace;
        default: break;
        }
        if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
            return KeySym(c);
        return KeySym(0x01000000 | c);
    }

    // The keys go to another program as typed, nothing is kept here: what
    // is not GBK is typed as U+FFFD, as a Windows program would show it.
    void typeBytes(const std::string& bytes)
    {
        for (char16_t c : gbk::toUtf16(bytes))
            if (c >= 0x20 || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\b')
                typeCharacter(c);
    }

    void typeCharacter(char16_t c)
    {
        Display* d = display();
        if (!d)
            return;
        const KeySym sym = keysymFor(c);
        KeyCode code = 0;
        bool shift = false;
        findKey(d, sym, code, shift);
        if (code == 0)
            code = spareFor(d, sym);
        if (code == 0)
            return;
        const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
        markOwnTyping(true);
        if (shift && shiftCode)
            XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shift && shiftCode)
            XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XSync(d, False);
        markOwnTyping(false);
    }

    // The server's keyboard map, freed when done.
    struct KeyMap {
        explicit KeyMap(Display* d)
        {
            XDisplayKeycodes(d, &minCode, &maxCode);
            syms = XGetKeyboardMapping(d, KeyCode(minCode), maxCode - minCode + 1, &perCode);
        }
        ~KeyMap()
        {
            if (syms)
                XFree(syms);
        }
        KeyMap(const KeyMap&) = delete;
        KeyMap& operator=(const KeyMap&) = delete;
        KeySym at(int code, int level) const { return syms[(code - minCode) * perCode + level]; }

        int minCode = 0, maxCode = 0, perCode = 0;
        KeySym* syms = nullptr;
    };

    // A key of the current map that gives the symbol plain or with Shift.
    static void findKey(Display* d, KeySym sym, KeyCode& code, bool& shift)
    {
        const KeyMap map(d);
        for (int k = map.minCode; map.syms && k <= map.maxCode; ++k)
            for (int level = 0; level < 2 && level < map.perCode; ++level)
                if (map.at(k, level) == sym) {
                    code = KeyCode(k);
                    shift = level == 1;
                    return;
                }
    }

    // A character's mapping stays until this many other characters needed one.
    static constexpr std::size_t MaxSpares = 32;

    struct Spare {
        KeyCode code;
        KeySym sym;
    };

    KeyCode spareFor(Display* d, KeySym sym)
    {
        if (spares_.empty())
            findSpares(d);
        if (spares_.empty())
            return 0;
        for (const Spare& s : spares_)
            if (s.sym == sym)
                return s.code;
        Spare& s = spares_[next_++ % spares_.size()];
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(d, s.code, 2, syms, 1);
        XSync(d, False);
        s.sym = sym;
        return s.code;
    }

    // Keycodes without any symbol, kept for characters the map lacks.
    void findSpares(Display* d)
    {
        const KeyMap map(d);
        for (int k = map.maxCode; map.syms && k >= map.minCode && spares_.size() < MaxSpares; --k) {
            bool empty = true;
            for (int level = 0; level < map.perCode; ++level)
                empty = empty && map.at(k, level) == NoSymbol;
            if (empty)
                spares_.push_back({KeyCode(k), NoSymbol});
        }
    }

    void restoreSpares()
    {
        KeySym none[2] = {NoSymbol, NoSymbol};
        for (const Spare& s : spares_)
            if (s.sym != NoSymbol)
                XChangeKeyboardMapping(d_, s.code, 2, none, 1);
    }

    Display* d_ = nullptr;
    bool triedOpen_ = false;
    bool lost_ = false;
    unsigned lead_ = 0;
    std::vector<Spare> spares_;
    std::size_t next_ = 0;
};

} // namespace

std::unique_ptr<Typist> makeX11Typist() { return std::make_unique<X11Typist>(); }

} // namespace typing

#include "toplevelwindows.h"

#include <QGuiApplication>
#include <QWindow>

#include "x11connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <vector>

namespace systemlayer {
namespace {

// A property of 32-bit items (windows, atoms, cardinals), as a list.
std::vector<unsigned long> longProperty(Display* d, Window w, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d, w, property, 0, 65536, False, type, &actualType, &format, &count, &rest, &data) == Success
        && data) {
        if (actualType == type && format == 32) {
            const auto* items = reinterpret_cast<unsigned long*>(data);
            out.assign(items, items + count);
        }
        XFree(data);
    }
    return out;
}

QString title(Display* d, Window w)
{
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &actualType, &format, &count, &rest, &data) == Success
        && data) {
        const QString t = actualType == utf8 && format == 8 ? QString::fromUtf8(reinterpret_cast<char*>(data), int(count))
                                                            : QString();
        XFree(data);
        if (!t.isNull())
            return t;
    }
    XTextProperty text{};
    QString t;
    if (XGetWMName(d, w, &text) && text.value) {
        char** list = nullptr;
        int n = 0;
        if (Xutf8TextPropertyToTextList(d, &text, &list, &n) >= Success && list && n > 0)
            t = QString::fromUtf8(list[0]);
        if (list)
            XFreeStringList(list);
        XFree(text.value);
    }
    return t;
}

bool hasClass(Display* d, Window w, const QString& className)
{
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    const bool match = hint.res_class && QString::fromUtf8(hint.res_class).compare(className, Qt::CaseInsensitive) == 0;
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

// Managed clients first, then the root's children (no window manager, or
// windows that are not mapped).
std::vector<Window> topLevelWindows(Display* d)
{
    const Window root = DefaultRootWindow(d);
    std::vector<Window> out;
    for (unsigned long w : longProperty(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False), XA_WINDOW))
        out.push_back(Window(w));
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, root, &rootReturn, &parent, &children, &n) && children) {
        out.insert(out.end(), children, children + n);
        XFree(children);
    }
    return out;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Windows may vanish while we look at them: their errors are not fatal.
class QuietErrors {
public:
    QuietErrors() : old_(XSetErrorHandler(ignoreErrors)) {}
    ~QuietErrors() { XSetErrorHandler(old_); }

private:
    XErrorHandler old_;
};

bool windowManagerRuns(Display* d)
{
    return !longProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW)
                .empty();
}

} // namespace

std::optional<WindowId> findTopLevelWindow(const QString& className, const QString& wantedTitle)
{
    X11Connection x;
    if (!x)
        return std::nullopt;
    QuietErrors quiet;
    for (Window w : topLevelWindows(x.get()))
        if ((className.isEmpty() || hasClass(x.get(), w, className)) && title(x.get(), w) == wantedTitle)
            return WindowId(w);
    return std::nullopt;
}

std::optional<WindowId> windowOwner(WindowId window)
{
    X11Connection x;
    if (!x)
        return std::nullopt;
    QuietErrors quiet;
    Window owner = 0;
    if (XGetTransientForHint(x.get(), Window(window), &owner) && owner != 0)
        return WindowId(owner);
    return std::nullopt;
}

bool restoreAndActivate(WindowId window)
{
    X11Connection x;
    if (!x)
        return false;
    QuietErrors quiet;
    Display* d = x.get();
    const Window w = Window(window);
    // Mapping a minimised or withdrawn window restores it (ICCCM 4.1.4).
    XMapRaised(d, w);
    if (windowManagerRuns(d)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2; // a request on the user's behalf
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        XSync(d, False);
        XWindowAttributes attr{};
        if (XGetWindowAttributes(d, w, &attr) && attr.map_state == IsViewable)
            XSetInputFocus(d, w, RevertToParent, CurrentTime);
    }
    XSync(d, False);
    return true;
}

void setWindowClass(QWindow* window, const QString& className)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    X11Connection x;
    if (!x)
        return;
    QByteArray name = QGuiApplication::applicationName().toUtf8();
    if (name.isEmpty())
        name = "quillor";
    QByteArray cls = className.toUtf8();
    XClassHint hint{};
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(x.get(), Window(window->winId()), &hint);
    XSync(x.get(), False);
}

} // namespace systemlayer

/*
 * Each public function opens its own X connection, does its work and lets the connection go, so
 * only window ids pass between calls. Searching walks one list of candidates and compares class
 * and title; activating goes through the window manager when one announces itself on the root
 * window, and otherwise sets the focus directly.
 */
#include "toplevelwindows.h"

#include <QGuiApplication>
#include <QWindow>

#include "x11connection.h"
#include "x11windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <vector>

namespace systemlayer {
namespace {

bool hasClass(Display* d, Window w, const QString& className)
{
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint))
        return false;
    // Xlib allocates both strings and leaves freeing them to the caller, so the comparison is
    // finished before they are released.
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
    // A window can be in this list and among the root's children as well; the search stops at the
    // first match, so the repeat does not matter.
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
    QuietX11Errors quiet;
    // An empty className skips the class test, but the title must always match exactly, including
    // case.
    for (Window w : topLevelWindows(x.get()))
        if ((className.isEmpty() || hasClass(x.get(), w, className)) && windowTitle(x.get(), w) == wantedTitle)
            return WindowId(w);
    return std::nullopt;
}

std::optional<WindowId> windowOwner(WindowId window)
{
    X11Connection x;
    if (!x)
        return std::nullopt;
    QuietX11Errors quiet;
    Window owner = 0;
    // Some windows carry the hint with the value 0, which counts as having no owner.
    if (XGetTransientForHint(x.get(), Window(window), &owner) && owner != 0)
        return WindowId(owner);
    return std::nullopt;
}

bool restoreAndActivate(WindowId window)
{
    X11Connection x;
    if (!x)
        return false;
    QuietX11Errors quiet;
    Display* d = x.get();
    const Window w = Window(window);
    // Mapping a minimised or withdrawn window restores it (ICCCM 4.1.4).
    XMapRaised(d, w);
    // A window manager decides about focus itself, so it is asked by a message sent to the root
    // window.
    if (windowManagerRuns(d)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        // Format 32 means the data is read from the l array.
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2; // a request on the user's behalf
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        // Waits until the server has handled the mapping, so that the state read next is current.
        // Setting the focus to a window that is not viewable is an X error, hence the test.
        XSync(d, False);
        XWindowAttributes attr{};
        if (XGetWindowAttributes(d, w, &attr) && attr.map_state == IsViewable)
            XSetInputFocus(d, w, RevertToParent, CurrentTime);
    }
    XSync(d, False);
    // True means the request was sent, not that the window has become active.
    return true;
}

void setWindowClass(QWindow* window, const QString& className)
{
    // Only on the xcb platform is winId() an X window id.
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    X11Connection x;
    if (!x)
        return;
    QByteArray name = QGuiApplication::applicationName().toUtf8();
    if (name.isEmpty())
        name = "quillor";
    // XClassHint holds plain pointers into name and cls, so both must live until XSetClassHint has
    // returned.
    QByteArray cls = className.toUtf8();
    XClassHint hint{};
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(x.get(), Window(window->winId()), &hint);
    // Makes sure the server has the new class before this returns, so a search by another program
    // can find it from then on.
    XSync(x.get(), False);
}

} // namespace systemlayer

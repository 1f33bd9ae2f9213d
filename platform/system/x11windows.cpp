/*
 * Reads window properties through Xlib on a display the caller passes in, copies them into its own
 * containers and frees what Xlib allocated. A read that fails gives an empty list or a null
 * string. The error guard swaps the process-wide error handler, so a caller keeps it alive around
 * reads of windows that may be gone.
 */
#include "x11windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace systemlayer {
namespace {

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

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
            // Xlib hands over 32-bit items as an array of C long, even where long has 64 bits, so
            // they must not be read as 32-bit integers.
            const auto* items = reinterpret_cast<unsigned long*>(data);
            out.assign(items, items + count);
        }
        XFree(data);
    }
    return out;
}

QString windowTitle(Display* d, Window w)
{
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, rest = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &actualType, &format, &count, &rest, &data) == Success
        && data) {
        // Null means there is no usable UTF-8 name and leads to WM_NAME; a name that is present
        // but empty is returned as it is.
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

QuietX11Errors::QuietX11Errors() : old_(XSetErrorHandler(ignoreErrors)) {}
QuietX11Errors::~QuietX11Errors() { XSetErrorHandler(old_); }

} // namespace systemlayer

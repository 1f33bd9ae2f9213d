#pragma once
// Window properties read over a connection the caller holds, shared by the
// window lookup and the typing layer.
#include <QString>
#include <X11/Xlib.h>
#include <vector>

namespace systemlayer {

// A property of 32-bit items (windows, atoms, cardinals), as a list.
std::vector<unsigned long> longProperty(Display* d, Window w, Atom property, Atom type);

// The window's title: _NET_WM_NAME, else WM_NAME.
QString windowTitle(Display* d, Window w);

// Windows may vanish while we look at them: their errors are not fatal.
class QuietX11Errors {
public:
    QuietX11Errors();
    ~QuietX11Errors();
    QuietX11Errors(const QuietX11Errors&) = delete;
    QuietX11Errors& operator=(const QuietX11Errors&) = delete;

private:
    XErrorHandler old_;
};

} // namespace systemlayer

#pragma once
// One private connection to the X display for a short piece of work. Each
// caller opens its own, so no Xlib state is shared between threads.
#include <X11/Xlib.h>

namespace systemlayer {

class X11Connection {
public:
    X11Connection() : display_(XOpenDisplay(nullptr)) {}
    ~X11Connection()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    explicit operator bool() const { return display_ != nullptr; }
    Display* get() const { return display_; }

private:
    Display* display_;
};

} // namespace systemlayer

#pragma once
// Top-level windows of the X display, found by class and title as the
// Windows programs of the suite find each other. Without an X display no
// window is ever found.
#include <QString>
#include <optional>

class QWindow;

namespace systemlayer {

using WindowId = unsigned long;

// A top-level window whose WM_CLASS class equals className (without regard
// to case), any class when className is empty, and whose title
// (_NET_WM_NAME, else WM_NAME) equals title.
std::optional<WindowId> findTopLevelWindow(const QString& className, const QString& title);

// The window's owner (WM_TRANSIENT_FOR), if it has one.
std::optional<WindowId> windowOwner(WindowId window);

// Restores the window when it is minimised or hidden, raises it and asks for
// it to become the active window. False without a display.
bool restoreAndActivate(WindowId window);

// Gives one of our own windows its class name (WM_CLASS), so that other
// programs find it by class. Does nothing off X11.
void setWindowClass(QWindow* window, const QString& className);

} // namespace systemlayer

// Window lookup on a real X display (the test command's Xvfb).
#include "toplevelwindows.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// A plain X window of another "program", with a class and a UTF-8 title.
class ForeignWindow {
public:
    // nullptr takes the display name from DISPLAY, and each window opens a connection of its own,
    // so the X server sees a separate client.
    ForeignWindow(const char* cls, const QString& title) : d_(XOpenDisplay(nullptr))
    {
        w_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 200, 100, 0, 0, 0);
        XClassHint hint{};
        QByteArray name("other"), klass(cls);
        // The hint holds plain pointers into name and klass, so both byte arrays must live until
        // XSetClassHint has run.
        hint.res_name = name.data();
        hint.res_class = klass.data();
        XSetClassHint(d_, w_, &hint);
        const QByteArray t = title.toUtf8();
        // Format 8 makes the length a count of bytes, so it is the size of the UTF-8 text and not
        // of the QString.
        XChangeProperty(d_, w_, XInternAtom(d_, "_NET_WM_NAME", False), XInternAtom(d_, "UTF8_STRING", False), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(t.constData()), int(t.size()));
        // Xlib queues requests. The sync waits until the server has handled them, so a lookup over
        // another connection sees the class and the title.
        XSync(d_, False);
    }
    ~ForeignWindow()
    {
        XDestroyWindow(d_, w_);
        XCloseDisplay(d_);
    }
    Window id() const { return w_; }
    Display* display() const { return d_; }
    int mapState()
    {
        XSync(d_, False);
        XWindowAttributes a{};
        XGetWindowAttributes(d_, w_, &a);
        return a.map_state;
    }

private:
    Display* d_;
    Window w_;
};

const QString CompressTitle = QStringLiteral("Kvo520数据库管理工具");

} // namespace

TEST(TopLevelWindows, FindsByClassAndExactTitle)
{
    EXPECT_FALSE(systemlayer::findTopLevelWindow("TCompressForm", CompressTitle));
    // Same title, other class: a lookup that went by the title alone could return this window.
    ForeignWindow other("TOtherForm", CompressTitle);
    ForeignWindow compress("TCompressForm", CompressTitle);
    // The class is matched without regard to case, but as a whole; the title must match to the
    // last space.
    const auto found = systemlayer::findTopLevelWindow("tcompressform", CompressTitle);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, compress.id());
    EXPECT_FALSE(systemlayer::findTopLevelWindow("TCompressForm", CompressTitle + u' '));
    EXPECT_FALSE(systemlayer::findTopLevelWindow("TCompress", CompressTitle));
}

TEST(TopLevelWindows, RestoresAHiddenWindowAndTellsItsOwner)
{
    ForeignWindow owner("TApplication", QStringLiteral("居民身份证阅读程序"));
    ForeignWindow main("TMainForm", QStringLiteral("居民身份证阅读程序"));
    XSetTransientForHint(main.display(), main.id(), owner.id());
    XSync(main.display(), False);

    const auto found = systemlayer::findTopLevelWindow("TMainForm", QStringLiteral("居民身份证阅读程序"));
    ASSERT_TRUE(found);
    EXPECT_EQ(systemlayer::windowOwner(*found), owner.id());
    EXPECT_FALSE(systemlayer::windowOwner(owner.id()));

    EXPECT_EQ(owner.mapState(), IsUnmapped);
    // The owner was created without being mapped. It has to become viewable first, because X
    // refuses the input focus to a window that is not.
    EXPECT_TRUE(systemlayer::restoreAndActivate(owner.id()));
    EXPECT_EQ(owner.mapState(), IsViewable);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(owner.display(), &focus, &revert);
    EXPECT_EQ(focus, owner.id());
}

TEST(TopLevelWindows, OurOwnWindowIsFoundByTheClassWeGiveIt)
{
    QWidget w;
    w.setWindowTitle(CompressTitle);
    // winId() makes Qt create the native window; before that windowHandle() is null and there is
    // nothing to set the class on.
    w.winId();
    systemlayer::setWindowClass(w.windowHandle(), "TCompressForm");
    w.show();
    const auto found = systemlayer::findTopLevelWindow("TCompressForm", CompressTitle);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, w.winId());
}

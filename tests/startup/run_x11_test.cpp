// The real program on the test's X display: how it finds its own running
// copy and the database tool by their windows.
#include "runprocess.h"
#include "toplevelwindows.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

const QString MainTitle = QStringLiteral("居民身份证阅读程序");

std::optional<systemlayer::WindowId> waitForWindow(const char* cls, const QString& title)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (const auto w = systemlayer::findTopLevelWindow(cls, title))
            return w;
        QThread::msleep(50);
    }
    return std::nullopt;
}

int mapState(Display* d, Window w)
{
    XSync(d, False);
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    return a.map_state;
}

bool waitForMapState(Display* d, Window w, bool viewable)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if ((mapState(d, w) == IsViewable) == viewable)
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace

TEST(QuillorRunX11, RefusesToRunBesideTheDatabaseTool)
{
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 50, 0, 0, 0);
    XClassHint hint{};
    QByteArray name("compress"), cls("TCompressForm");
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(d, w, &hint);
    const QByteArray title = QStringLiteral("Kvo520数据库管理工具").toUtf8();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.constData()), int(title.size()));
    XSync(d, False);

    testsupport::Installation inst;
    testsupport::QuillorRun run(inst, "xcb");
    run.start();
    EXPECT_EQ(run.finish(), 255);
    EXPECT_EQ(run.messages(), QStringList{QStringLiteral("information\t提示\tKvo520数据库管理工具正在运行，点击“确定”退出")});
    XDestroyWindow(d, w);
    XCloseDisplay(d);
}

TEST(QuillorRunX11, ThirdCopyBringsTheRunningWindowBack)
{
    testsupport::Installation inst;
    testsupport::QuillorRun first(inst, "xcb");
    first.start();
    const auto main = waitForWindow("TMainForm", MainTitle);
    ASSERT_TRUE(main) << "the main window is found by its class and title";

    // Another process with the program's file name: the next start is the third.
    testsupport::TempDir other;
    ASSERT_TRUE(QFile::copy("/bin/sleep", other.file("quillor")));
    QProcess namesake;
    namesake.start(other.file("quillor"), {"60"});
    ASSERT_TRUE(namesake.waitForStarted());

    // The window exists before it is shown: hide it once it is.
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(waitForMapState(d, Window(*main), true));
    XUnmapWindow(d, Window(*main));
    ASSERT_TRUE(waitForMapState(d, Window(*main), false));

    testsupport::QuillorRun third(inst, "xcb");
    auto env = third.process().processEnvironment();
    env.insert("XDG_RUNTIME_DIR", first.runtime().path());
    third.process().setProcessEnvironment(env);
    third.start();
    EXPECT_EQ(third.finish(), 255);
    EXPECT_TRUE(third.messages().isEmpty());
    EXPECT_EQ(mapState(d, Window(*main)), IsViewable);

    XCloseDisplay(d);
    namesake.kill();
    namesake.waitForFinished();
    first.stop();
}

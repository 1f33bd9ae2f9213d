// The real program on the test's X display: how it finds its own running
// copy and the database tool by their windows.
#include "runprocess.h"
#include "toplevelwindows.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

const QString MainTitle = QStringLiteral("居民身份证阅读程序");

// Asks every 50 ms for up to 30 seconds and gives nothing on a timeout. A window can be found
// before it is mapped, so callers that need it on screen go on to waitForMapState.
std::optional<systemlayer::WindowId> waitForWindow(const char* cls, const QString& title)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (const auto w = systemlayer::findTopLevelWindow(cls, title))
            return w;
        QThread::msleep(50);
    }
    return std::nullopt;
}

int mapState(Display* d, Window w)
{
    // Makes the server work through this connection's earlier requests first, such as the
    // unmapping in the last test, so the state read next is current.
    XSync(d, False);
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    return a.map_state;
}

bool waitForMapState(Display* d, Window w, bool viewable)
{
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        // Compares both ways, so one loop serves for showing and hiding. Unmapped counts as not
        // viewable, and so does a mapped window whose parent is unmapped.
        if ((mapState(d, w) == IsViewable) == viewable)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Someone typing on the display, as fast as a barcode scanner, on a
// connection of its own until stopped.
class Typist {
public:
    Typist()
        : thread_([this] {
              // Opened inside the thread, so no Xlib connection is shared with the test's thread.
              // Without a display the thread ends with the count at 0, which the test's check for
              // 200 keys catches.
              Display* d = XOpenDisplay(nullptr);
              if (!d)
                  return;
              const KeyCode key = XKeysymToKeycode(d, XK_a);
              while (!stop_) {
                  XTestFakeKeyEvent(d, key, True, 0);
                  XTestFakeKeyEvent(d, key, False, 0);
                  // Waits until the server has handled both the press and the release, so typed_
                  // counts keys that were really delivered.
                  XSync(d, False);
                  ++typed_;
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              XCloseDisplay(d);
          })
    {
    }
    ~Typist()
    {
        // The flag must be set before the join, or the loop would never end and the join would
        // wait forever.
        stop_ = true;
        thread_.join();
    }
    int typed() const { return typed_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> typed_{0};
    // Declared last because members are initialised in this order: the thread reads stop_ and
    // typed_ as soon as it starts.
    std::thread thread_;
};

// What a window manager sends when the user closes the window.
void sendDeleteWindow(Display* d, Window w)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window, here the
    // program under test. No reply is awaited, so the flush below is what sends it off.
    XSendEvent(d, w, False, NoEventMask, &ev);
    XFlush(d);
}

} // namespace

TEST(QuillorRunX11, ClosedThroughTheWindowManagerWhileKeysAreTypedEndsNormally)
{
    testsupport::Installation inst;
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    // Repeated because a clash between a key event and the closing window depends on timing and
    // need not show in one round.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        testsupport::QuillorRun run(inst, "xcb");
        run.start();
        const auto main = waitForWindow("TMainForm", MainTitle);
        ASSERT_TRUE(main);
        ASSERT_TRUE(waitForMapState(d, Window(*main), true));
        {
            // The hook sees every key on the display, also while the window closes.
            Typist typist;
            // Closes only after 200 keys, so the typing is well under way by then. finish() is
            // called inside this block, so the typist keeps going until the program has ended or
            // the time is up.
            QDeadlineTimer deadline(30000);
            while (typist.typed() < 200 && !deadline.hasExpired())
                QThread::msleep(5);
            ASSERT_GE(typist.typed(), 200);
            sendDeleteWindow(d, Window(*main));
            EXPECT_EQ(run.finish(30000), 0) << "ended by signal: -1001, still running: -1000";
        }
        run.stop();
    }
    XCloseDisplay(d);
}

TEST(QuillorRunX11, RefusesToRunBesideTheDatabaseTool)
{
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    // Never mapped: the tool has to be recognised by class and title alone. The window belongs to
    // this connection, which therefore stays open until the program has ended.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 50, 0, 0, 0);
    XClassHint hint{};
    QByteArray name("compress"), cls("TCompressForm");
    hint.res_name = name.data();
    hint.res_class = cls.data();
    XSetClassHint(d, w, &hint);
    const QByteArray title = QStringLiteral("Kvo520数据库管理工具").toUtf8();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.constData()), int(title.size()));
    // The class and title must have reached the server before the program starts looking for them.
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
    // Any long-running program will do, as just its file name counts. Its 60 seconds bound how
    // long the rest of the test may take.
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
    // Sharing the first copy's runtime folder means sharing its mutex, so this start sees that a
    // copy is already running.
    env.insert("XDG_RUNTIME_DIR", first.runtime().path());
    third.process().setProcessEnvironment(env);
    third.start();
    EXPECT_EQ(third.finish(), 255);
    EXPECT_TRUE(third.messages().isEmpty());
    // The third copy ends silently with 255, yet the window hidden above is viewable again, so it
    // was brought back before that copy ended.
    EXPECT_EQ(mapState(d, Window(*main)), IsViewable);

    XCloseDisplay(d);
    namesake.kill();
    namesake.waitForFinished();
    first.stop();
}

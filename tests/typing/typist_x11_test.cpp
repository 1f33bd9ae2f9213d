// The X11 typist for real: characters and keys typed through XTest arrive in
// a window of another program, and a display that goes away hangs nothing.
#include "typing/Typingprimitives.h"

#include "gbk_qt.h"
#include "testdir.h"
#include "waituntil.h"
#include "toplevelwindows.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

// Starts the target program, brings its window to the front and reads back from its file what
// arrived there.
class TypingTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        out_ = dir_.file(QStringLiteral("typed.txt"));
        target_.start(testsupport::binDir() + QStringLiteral("/typetarget"), {out_});
        ASSERT_TRUE(target_.waitForStarted(30000));
        // The target writes its file once right after showing its window, so the file tells that
        // it got that far. The window is still searched for separately, as the X server may list
        // it later.
        ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(out_); })) << "the target window never came up";
        std::optional<systemlayer::WindowId> window;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            window = systemlayer::findTopLevelWindow(QStringLiteral("typetarget"), QStringLiteral("Quillor typing target"));
            return window.has_value();
        }));
        window_ = *window;
        // Without a window manager the focus is given by hand once the window is viewable.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            // Activation is repeated on each poll, because a request made before the window is
            // viewable may have no effect.
            systemlayer::restoreAndActivate(window_);
            return typing::typist().foregroundWindow() == window_;
        }));
    }
    void TearDown() override
    {
        // The target runs until its window is closed, so it is ended by force.
        target_.kill();
        target_.waitForFinished(30000);
    }

    QString typed() const
    {
        QFile f(out_);
        // A file that cannot be opened reads as empty, which lets a waiting test simply poll
        // again.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    testsupport::TempDir dir_;
    QString out_;
    QProcess target_;
    systemlayer::WindowId window_ = 0;
};

TEST_F(TypingTarget, TextsAndTabArriveInTheFocusedWindow)
{
    TypingPrimitives p;
    // marks counts the beginnings, open the beginnings minus the ends; it returns to 0 only if
    // they balance.
    int marks = 0, open = 0;
    typing::setOwnTypingMarker([&](bool active) {
        marks += active;
        open += active ? 1 : -1;
    });
    const QString name = QStringLiteral("Zhang San Feng");
    const QString address = QStringLiteral("北京市东城区景山前街4号");
    p.TypeIntoForegroundWindow(gbk::encode(name));
    // The Tab moves the focus from the target's first line edit to its second, which is why the
    // address is expected on the second line of the file.
    EXPECT_TRUE(p.WithFocusedWindow([&](typing::WindowHandle focus) { p.TypeControlKey(focus, 0x09); }));
    p.TypeIntoForegroundWindow(gbk::encode(address));
    const QString expected = name + QLatin1Char('\n') + address + QLatin1Char('\n');
    // The other program handles the events in its own time, so the result is awaited, not read
    // once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return typed() == expected; })) << typed().toStdString();
    EXPECT_EQ(p.ForegroundTitle, QStringLiteral("Quillor typing target"));
    // Every synthetic event was marked for the hook, and every mark ended.
    EXPECT_GT(marks, 0);
    EXPECT_EQ(open, 0);
    // The marker refers to the local counters and must be taken off before they go out of scope.
    typing::setOwnTypingMarker(nullptr);
}

TEST_F(TypingTarget, HeldShiftIsSeenAndReleased)
{
    typing::Typist& t = typing::typist();
    // The second argument tells a release: false presses the key and leaves it down.
    t.keyEvent(0x10, false);
    EXPECT_TRUE(t.isKeyDown(0x10));
    TypingPrimitives p;
    p.ReleaseHeldModifier(QStringLiteral("SHIFT"));
    EXPECT_FALSE(t.isKeyDown(0x10));
}

// A display of its own that the test can take away.
TEST(X11Typist, LostDisplayHangsNothing)
{
    int n = 160;
    // A display number counts as free when neither its socket nor its lock file exists.
    for (; n < 200; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            break;
    const QByteArray name = ":" + QByteArray::number(n);
    QProcess server;
    // With -noreset the server does not start over when its last client leaves, as the probe below
    // does.
    server.start(QStringLiteral("Xvfb"), {QString::fromLatin1(name), QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(30000));
    Display* probe = nullptr;
    // A connection that opens is the sign that the server is ready.
    ASSERT_TRUE(testsupport::waitUntil([&] { return (probe = XOpenDisplay(name.constData())) != nullptr; }));
    XCloseDisplay(probe);

    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", name);
    auto typist = typing::makeX11Typist();
    // Called while DISPLAY still names the private server, so that even a connection opened on
    // first use goes there. The variable is then put back for whatever runs later in this process.
    const typing::WindowHandle before = typist->foregroundWindow();
    qputenv("DISPLAY", display);
    (void)before;
    EXPECT_FALSE(typist->isKeyDown(0x10));

    server.kill();
    ASSERT_TRUE(server.waitForFinished(30000));
    // Each call returns; CTest's timeout is the only clock.
    typist->keyEvent(0x41, false);
    typist->keyEvent(0x41, true);
    typist->sendImeChar(0, 0xD5C5, 0);
    typist->postChar(0, 'a', 1);
    // With the display gone the lookups answer 0, the same as when there is no window.
    EXPECT_EQ(typist->foregroundWindow(), 0u);
    EXPECT_EQ(typist->focusedWindow(), 0u);
    EXPECT_FALSE(typist->isWindow(1));
}

} // namespace

// The real program typing for real: a card laid on the simulated reader is
// typed into a window of another program by the automatic steps, a hot key
// pressed through the X server types the ID number, and the photo's hot key
// leaves the photo on the clipboard for another program.
#include "installation.h"
#include "runprocess.h"
#include "simreader.h"

#include "testdir.h"
#include "waituntil.h"
#include "toplevelwindows.h"
#include "typist.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

void pressKey(KeySym sym)
{
    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
}

TEST(TypingRun, CardIsTypedIntoTheWindowInFrontAndHotKeysWork)
{
    testsupport::Installation inst;
    testsupport::SimReader reader("port = 1001\n");
    inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=200\n"
                                    "[AutoRecord]\nAutoRecord=TRUE\nCount=3\n0=NAME\n1=Tab\n2=IDCODE\n"
                                    "NameFormat=1\nCodeFormat=0\nAddressFormat=0\nNewAddress=1\nAgencyFormat=0\n"
                                    "DateFormat=0\nExpireFormat=0\nSexFormat=0\nNationalityFormat=0\n"
                                    "[Key]\nIDCODE=F6\nPHOTO=F7\nCodeFormat=0\n"));
    inst.execKvo(QStringLiteral("UPDATE Config SET Auto=False"));

    testsupport::TempDir dir;
    const QString out = dir.file(QStringLiteral("typed.txt"));
    QProcess target;
    target.start(testsupport::binDir() + QStringLiteral("/typetarget"), {out});
    ASSERT_TRUE(target.waitForStarted(30000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return QFile::exists(out); }));
    std::optional<systemlayer::WindowId> window;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return (window = systemlayer::findTopLevelWindow(QStringLiteral("typetarget"), QStringLiteral("Quillor typing target")))
            .has_value();
    }));

    testsupport::QuillorRun quillor(inst, QStringLiteral("xcb"));
    auto env = quillor.process().processEnvironment();
    env.insert(QStringLiteral("QUILLOR_STATUS_LOG"), inst.file(QStringLiteral("status.log")));
    quillor.process().setProcessEnvironment(env);
    quillor.start();
    auto tips = [&] { return QString::fromUtf8(inst.dir().read(QStringLiteral("status.log"))); };
    ASSERT_TRUE(testsupport::waitUntil([&] { return tips().contains(QStringLiteral("请放卡...")); })) << tips().toStdString();

    // The target in front again: the program's window took the focus when it came up.
    auto typist = typing::makeX11Typist();
    ASSERT_TRUE(testsupport::waitUntil([&] {
        systemlayer::restoreAndActivate(*window);
        return typist->foregroundWindow() == *window;
    }));

    auto typed = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    ASSERT_EQ(reader.put(testsupport::cardText()), 0);
    // The sample card's holder, in pinyin, then the Tab, then the ID number.
    const QString id = QStringLiteral("110101198503071235");
    EXPECT_TRUE(testsupport::waitUntil([&] { return typed().section(u'\n', 1, 1) == id; })) << typed().toStdString();
    EXPECT_EQ(typed().section(u'\n', 0, 0), QStringLiteral("Zhang San"));

    // A key the server takes in the instant before the typing's end mark
    // reaches it counts as part of our own typing: pressed again, unless the
    // first press was taken (its number typed well inside the wait).
    bool typedAgain = false;
    for (int press = 0; press < 3 && !typedAgain; ++press) {
        pressKey(XK_F6);
        typedAgain = testsupport::waitUntil([&] { return typed().section(u'\n', 1, 1) != id; }, 10000);
    }
    EXPECT_TRUE(testsupport::waitUntil([&] { return typed().section(u'\n', 1, 1) == id + id; })) << typed().toStdString();

    pressKey(XK_F7);
    const QString png = dir.file(QStringLiteral("clip.png"));
    EXPECT_TRUE(testsupport::waitUntil([&] {
        return QProcess::execute(testsupport::binDir() + QStringLiteral("/typetarget"), {QStringLiteral("--clipboard"), png}) == 0;
    }));
    EXPECT_EQ(QImage(png).size(), QSize(102, 126));

    quillor.stop();
    target.kill();
    target.waitForFinished(30000);
}

} // namespace

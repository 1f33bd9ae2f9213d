// The login of the real program on the test's X display, typed as a user
// types it: the right password starts the program, a wrong one is refused,
// Cancel ends it with 0. On a fresh installation the first user is set up
// through the settings dialog with the mouse, and logs in after a restart.
#include "runprocess.h"
#include "toplevelwindows.h"

#include "dialogs.h"
#include "settings/Setdlg.h"
#include "settings/Userform.h"
#include "reading/Mainform.h"
#include "settings/Users.h"

#include <QLayout>
#include <QTabBar>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <csignal>

using testsupport::Installation;
using testsupport::QuillorRun;

namespace {

const QString MainTitle = QStringLiteral("居民身份证阅读程序");

std::optional<systemlayer::WindowId> waitForWindow(const QString& cls, const QString& title, QuillorRun& run)
{
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && run.process().state() != QProcess::NotRunning) {
        if (const auto w = systemlayer::findTopLevelWindow(cls, title))
            return w;
        QThread::msleep(50);
    }
    return std::nullopt;
}

// xdotool with the arguments; its exit code.
int xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitCode();
}

// Gives the window the keyboard and types into it.
void typeInto(systemlayer::WindowId window, const QStringList& keys)
{
    // A window found may not be viewable yet: the focus is asked for until it is taken.
    QDeadlineTimer deadline(30000);
    while (xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)}) != 0) {
        ASSERT_FALSE(deadline.hasExpired()) << "the window never took the focus";
        QThread::msleep(50);
    }
    for (const QString& k : keys) {
        if (k.startsWith(u'<'))
            ASSERT_EQ(xdotool({QStringLiteral("key"), k.mid(1, k.size() - 2)}), 0);
        else
            ASSERT_EQ(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), k}), 0);
    }
}

// An X server of the test's own: the keys typed here reach no other
// program's key hook on the shared display.
class PrivateDisplay {
public:
    PrivateDisplay() : old_(qgetenv("DISPLAY"))
    {
        for (int n = 131; n < 200 && name_.isEmpty(); ++n) {
            // A server that is still running holds the number; Xvfb itself
            // takes over a lock whose process is gone.
            if (serverAlive(n))
                continue;
            const QString display = QStringLiteral(":%1").arg(n);
            server_.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp"), QStringLiteral("-noreset")});
            QDeadlineTimer deadline(20000);
            while (!deadline.hasExpired() && server_.state() != QProcess::NotRunning) {
                if (Display* d = XOpenDisplay(display.toLatin1().constData())) {
                    XCloseDisplay(d);
                    name_ = display;
                    break;
                }
                QThread::msleep(20);
            }
            if (name_.isEmpty())
                stopServer();
        }
        if (!name_.isEmpty())
            qputenv("DISPLAY", name_.toLatin1());
    }
    ~PrivateDisplay()
    {
        qputenv("DISPLAY", old_);
        stopServer();
    }
    bool ready() const { return !name_.isEmpty(); }

private:
    static bool serverAlive(int n)
    {
        QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(n));
        if (!lock.open(QIODevice::ReadOnly))
            return false;
        const qint64 pid = lock.readAll().trimmed().toLongLong();
        return pid > 0 && ::kill(pid_t(pid), 0) == 0;
    }

    // Asked to end, the server removes its lock file and socket.
    void stopServer()
    {
        server_.terminate();
        if (!server_.waitForFinished(20000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }

    QByteArray old_;
    QProcess server_;
    QString name_;
};

class LoginRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.ready());
        inst.execKvo(QStringLiteral("UPDATE Config SET ShowLogin=True"));
        users::AddUser(QStringLiteral("op"), PasswordDigest(QStringLiteral("pw")));
        run.start();
        login = waitForWindow(QStringLiteral("quillor"), QStringLiteral("登录"), run);
        ASSERT_TRUE(login);
    }
    void TearDown() override { run.stop(); }

    PrivateDisplay display; // before the run, which takes DISPLAY when made
    Installation inst;
    QuillorRun run{inst, QStringLiteral("xcb")};
    std::optional<systemlayer::WindowId> login;
};

TEST_F(LoginRun, RightPasswordOpensTheMainWindow)
{
    typeInto(*login, {QStringLiteral("op"), QStringLiteral("<Tab>"), QStringLiteral("pw"), QStringLiteral("<Return>")});
    EXPECT_TRUE(waitForWindow(QStringLiteral("TMainForm"), MainTitle, run));
    EXPECT_EQ(run.messages(), QStringList());
}

TEST_F(LoginRun, WrongPasswordIsRefusedAndCancelEndsWithZero)
{
    typeInto(*login, {QStringLiteral("op"), QStringLiteral("<Tab>"), QStringLiteral("bad"), QStringLiteral("<Return>")});
    QDeadlineTimer deadline(20000);
    while (run.messages().isEmpty() && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(run.messages(), QStringList{QStringLiteral("warning\t警告\t密码错误！")});
    typeInto(*login, {QStringLiteral("<Escape>")});
    EXPECT_EQ(run.finish(), 0);
    EXPECT_FALSE(systemlayer::findTopLevelWindow(QStringLiteral("TMainForm"), MainTitle));
}

TEST_F(LoginRun, CancelButtonEndsWithZero)
{
    typeInto(*login, {QStringLiteral("<Tab>"), QStringLiteral("<Tab>"), QStringLiteral("<Tab>"), QStringLiteral("<space>")});
    EXPECT_EQ(run.finish(), 0);
}

// Where a control lies in its window, measured on the same form laid out
// here: the forms are placed by their .ui files, in the program as here.
QPoint spotOf(QWidget* form, QWidget* control)
{
    return control->mapTo(form, control->rect().center());
}

QPoint tabSpotOf(QWidget* form, QTabWidget* tabs, QWidget* page)
{
    QTabBar* bar = tabs->tabBar();
    return bar->mapTo(form, bar->tabRect(tabs->indexOf(page)).center());
}

// A real pointer click at that spot of the window.
void clickAt(systemlayer::WindowId window, QPoint spot)
{
    ASSERT_EQ(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                       QString::number(spot.x()), QString::number(spot.y()), QStringLiteral("click"), QStringLiteral("1")}),
              0);
}

// A window that is there and takes the keyboard.
std::optional<systemlayer::WindowId> waitForViewable(const QString& title, QuillorRun& run)
{
    const auto w = waitForWindow(QString(), title, run);
    if (!w)
        return std::nullopt;
    QDeadlineTimer deadline(20000);
    while (xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(*w)}) != 0) {
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(50);
    }
    return w;
}

bool waitForGone(const QString& title)
{
    QDeadlineTimer deadline(20000);
    while (systemlayer::findTopLevelWindow(QString(), title)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

TEST(FirstUser, AddedInTheSettingsOfAFreshInstallationLogsInAfterARestart)
{
    PrivateDisplay display;
    ASSERT_TRUE(display.ready());
    Installation inst;
    ASSERT_EQ(inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM UserTable")).toInt(), 0);

    // The spots of the controls, from the forms built here.
    dialogs::RecordingDialogs quiet;
    // The main window hides the buttons this installation does not use; its
    // row is laid out without showing it.
    TMainForm mainForm;
    for (QLayout* layout : mainForm.findChildren<QLayout*>())
        layout->activate();
    TSetDlg settings;
    TUserForm userForm;
    for (QWidget* form : {static_cast<QWidget*>(&settings), static_cast<QWidget*>(&userForm)}) {
        form->setAttribute(Qt::WA_DontShowOnScreen);
        form->show();
    }
    const QPoint setButton = spotOf(&mainForm, mainForm.SetButton);
    const QPoint exitButton = spotOf(&mainForm, mainForm.ExitButton);
    const QPoint userPage = tabSpotOf(&settings, settings.RzPageControl1, settings.TabSheet2);
    const QPoint addUser = spotOf(&settings, settings.AddUserButton);
    // A check box takes clicks on its box and its text only.
    const QPoint loginSwitch = settings.LoginCheckBox->mapTo(&settings, QPoint(8, settings.LoginCheckBox->height() / 2));
    const QPoint ok = spotOf(&settings, settings.OKBtn);
    // By name: Xlib's headers take the member's name for a macro.
    const QPoint userOk = spotOf(&userForm, userForm.findChild<QWidget*>(QStringLiteral("Button1")));

    {
        QuillorRun run(inst, QStringLiteral("xcb"));
        run.start();
        const auto main = waitForViewable(MainTitle, run);
        ASSERT_TRUE(main) << run.finish(0) << " " << run.messages().join(u'\n').toStdString();
        clickAt(*main, setButton);
        const auto dialog = waitForViewable(QStringLiteral("设置"), run);
        ASSERT_TRUE(dialog);
        clickAt(*dialog, userPage);
        clickAt(*dialog, addUser);
        const auto user = waitForViewable(QStringLiteral("用户"), run);
        ASSERT_TRUE(user) << "no user dialog: " << run.messages().join(u'\n').toStdString();
        typeInto(*user, {QStringLiteral("first"), QStringLiteral("<Tab>"), QStringLiteral("pw1"), QStringLiteral("<Tab>"),
                         QStringLiteral("pw1")});
        clickAt(*user, userOk);
        ASSERT_TRUE(waitForGone(QStringLiteral("用户")));
        EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT UName FROM UserTable")).toString(), QStringLiteral("first"));

        clickAt(*dialog, loginSwitch);
        clickAt(*dialog, ok);
        ASSERT_TRUE(waitForGone(QStringLiteral("设置")));
        // The settings are stored after the dialog has closed.
        QDeadlineTimer deadline(20000);
        while (!inst.queryKvo(QStringLiteral("SELECT ShowLogin FROM Config")).toBool()) {
            ASSERT_FALSE(deadline.hasExpired()) << "the login switch was not stored: " << run.messages().join(u'\n').toStdString();
            QThread::msleep(50);
        }
        EXPECT_EQ(run.messages(), QStringList());
        clickAt(*main, exitButton);
        EXPECT_EQ(run.finish(), 0);
    }

    QuillorRun run(inst, QStringLiteral("xcb"));
    run.start();
    const auto login = waitForViewable(QStringLiteral("登录"), run);
    ASSERT_TRUE(login);
    typeInto(*login, {QStringLiteral("first"), QStringLiteral("<Tab>"), QStringLiteral("pw1"), QStringLiteral("<Return>")});
    EXPECT_TRUE(waitForWindow(QStringLiteral("TMainForm"), MainTitle, run));
    EXPECT_EQ(run.messages(), QStringList());
    run.stop();
}

} // namespace

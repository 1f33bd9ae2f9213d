// The start-up steps that run inside the program: the database check, the
// login, the program type and the environment.
#include "reading/Globals.h"
#include "reading/Startup.h"
#include "dialogs.h"
#include "installation.h"
#include "registry.h"
#include "settings/Loginform.h"
#include "settings/Users.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString DatabaseMessage = QStringLiteral("证件记录数据库连接失败!点击“确定”退出。");

// Answers the login dialog once it is shown: OK with the name and password
// given, or Cancel.
void answerLogin(bool ok, const QString& name = {}, const QString& password = {})
{
    // The zero timer fires only once an event loop runs, so this is called before the code that
    // opens the dialog. Arguments are captured by copy because they are gone by then.
    QTimer::singleShot(0, [=] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* login = qobject_cast<TLoginForm*>(w); login && login->isVisible()) {
                login->Edit1->setText(name);
                login->Edit2->setText(password);
                (ok ? login->Button1 : login->Button2)->click();
            }
    });
}

} // namespace

TEST(FileNameOfPath, PartAfterTheLastSeparator)
{
    struct Case { const char* path; const char* name; };
    // A path without any separator is expected to give an empty name, not itself, and letter case
    // is kept.
    const Case cases[] = {
        {"/opt/quillor/quillor", "quillor"}, {"quillor", ""}, {"/", ""}, {"/a/b/", ""}, {"a/QUILLOR", "QUILLOR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameOfPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST(StartUp, DatabaseThatCannotBeReadEndsWithMinusOne)
{
    struct Case { const char* what; std::function<void(testsupport::Installation&)> spoil; };
    const Case cases[] = {
        {"missing Kvo.mdb", [](testsupport::Installation& i) { QFile::remove(i.file("Kvo.mdb")); }},
        {"Config without its row", [](testsupport::Installation& i) { i.execKvo("DELETE FROM Config"); }},
        {"wrong password", [](testsupport::Installation& i) {
             i.dir().write("install.ini", "[Database]\r\nDatabasePassword=other\r\n");
         }},
    };
    for (const Case& c : cases) {
        // Each case spoils its own new installation, so the damage of one cannot explain the
        // result of the next.
        testsupport::Installation inst;
        c.spoil(inst);
        dialogs::RecordingDialogs dialogs;
        EXPECT_EQ(CheckDatabaseAndLogin(), -1) << c.what;
        // This one has to stop the test on failure, since the lines below index the first request.
        ASSERT_EQ(dialogs.requests.size(), 1) << c.what;
        EXPECT_EQ(dialogs.requests[0].text, DatabaseMessage);
        EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Error);
    }
}

TEST(StartUp, LoginRunsOnlyWhenConfigAsksAndCancelEndsWithZero)
{
    testsupport::Installation inst;
    dialogs::RecordingDialogs dialogs;
    EXPECT_EQ(CheckDatabaseAndLogin(), std::nullopt); // ShowLogin false: no dialog at all
    inst.execKvo("UPDATE Config SET ShowLogin=True");
    // Queued before the call because CheckDatabaseAndLogin does not return until the dialog is
    // answered.
    answerLogin(false);
    EXPECT_EQ(CheckDatabaseAndLogin(), 0);
    // The user is stored with the password's digest, while the dialog is given the plain password.
    users::AddUser(QStringLiteral("op"), PasswordDigest(QStringLiteral("pw")));
    answerLogin(true, QStringLiteral("op"), QStringLiteral("pw"));
    EXPECT_EQ(CheckDatabaseAndLogin(), std::nullopt);
    // The recorder holds message boxes, not the login form, so it stays empty through all three
    // calls.
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

TEST(StartUp, ProgramTypeFromSchemaIni)
{
    struct Case { const char* schema; int type; };
    // Leading digits count and the rest is dropped, so 1abc gives 1 and abc gives 0; section and
    // key names match in any case.
    const Case cases[] = {
        {"[Other]\nA=1\n", 0}, {"[Progtype]\nType=\n", 0}, {"[Progtype]\nType=1abc\n", 1},
        {"[Progtype]\nType=abc\n", 0}, {"[PROGTYPE]\ntype=2\n", 2},
    };
    testsupport::Installation inst;
    for (const Case& c : cases) {
        // No case expects 99, so a case expecting 0 passes only if ReadProgramType really stores
        // 0.
        ProgramType = 99;
        inst.writeSchema(QString::fromUtf8(c.schema));
        ReadProgramType();
        EXPECT_EQ(ProgramType, c.type) << c.schema;
    }
    // ProgramType is global to the process; later tests should not see the last case's 2.
    ProgramType = 0;
}

TEST(StartUp, EnvironmentGivesJetItsLockLimitAndTheProgramFolderAsCurrentDirectory)
{
    testsupport::Installation inst;
    testsupport::TempDir config;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    // Set before PrepareEnvironment, so that the registry value is written to and read from a
    // folder of this test.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The current directory belongs to the whole process and PrepareEnvironment changes it, so it
    // is put back below.
    const QString cwd = QDir::currentPath();
    PrepareEnvironment();
    EXPECT_EQ(systemlayer::registry::readDword(
                  QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Jet 4.0"),
                  QStringLiteral("MaxLocksPerFile")),
              99999999u);
    // The system reports the current directory with links resolved, hence the canonical path on
    // the other side.
    EXPECT_EQ(QDir::currentPath() + u'/', QDir(inst.folder()).canonicalPath() + u'/');
    QDir::setCurrent(cwd);
    qputenv("XDG_CONFIG_HOME", old);
}

/*
 * Exercises the system layer against the running machine: real files, locks, child processes and
 * elapsed time. Tests that depend on a user folder or a display first redirect the environment
 * variable through a guard, which puts it back at the end of its scope, and they keep their files
 * in a temporary folder. Since the environment, the version override and the sound recorder act on
 * the whole process, their scopes decide what later lines see.
 */
#include "namedmutex.h"
#include "osversion.h"
#include "processes.h"
#include "registry.h"
#include "scratchfile.h"
#include "sound.h"
#include "testdir.h"
#include "toplevelwindows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Points an environment variable somewhere else for one test.
class EnvGuard {
public:
    // The old state is taken in the initializers, before the body changes the variable. A null
    // value unsets the variable, while an empty one that is not null sets it to nothing.
    EnvGuard(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvGuard()
    {
        // Without this flag a variable that was unset before would come back as set but empty.
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
    const char* name_;
    bool had_;
    QByteArray old_;
};

const QString JetKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Jet\\4.0\\Engines\\Jet 4.0");

} // namespace

TEST(Registry, WritesReadsAndReplacesValuesKeepingOtherLines)
{
    testsupport::TempDir dir;
    // Declared after the folder and so destroyed before it: the variable no longer points there
    // when the folder is removed.
    EnvGuard env("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString file = systemlayer::registry::registryFile();
    EXPECT_EQ(file, dir.file("quillor/registry"));
    EXPECT_FALSE(systemlayer::registry::readDword(JetKey, "MaxLocksPerFile"));

    ASSERT_TRUE(systemlayer::registry::writeDword(JetKey, "MaxLocksPerFile", 99999999));
    ASSERT_TRUE(systemlayer::registry::writeDword("HKEY_CURRENT_USER\\Other", "A", 1));
    // Same key and value in another case: replaced, not added.
    ASSERT_TRUE(systemlayer::registry::writeDword(JetKey.toUpper(), "maxlocksperfile", 7));
    // The largest 32-bit value, which would come back wrong if it passed through a signed number
    // on the way.
    ASSERT_TRUE(systemlayer::registry::writeDword(JetKey, "Second", 0xFFFFFFFFu));

    EXPECT_EQ(systemlayer::registry::readDword(JetKey, "MaxLocksPerFile"), 7u);
    EXPECT_EQ(systemlayer::registry::readDword(JetKey, "SECOND"), 0xFFFFFFFFu);
    EXPECT_EQ(systemlayer::registry::readDword("HKEY_CURRENT_USER\\Other", "A"), 1u);
    // The value exists under JetKey only, so finding it here would mean that keys are not kept
    // apart.
    EXPECT_FALSE(systemlayer::registry::readDword("HKEY_CURRENT_USER\\Other", "MaxLocksPerFile"));

    const QString text = QString::fromUtf8(dir.read("quillor/registry"));
    // The count is case-sensitive, so together with the next line it shows that the replacement
    // kept the first spelling and took the new number.
    EXPECT_EQ(text.count(QStringLiteral("MaxLocksPerFile")), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"MaxLocksPerFile\"=dword:00000007"))) << text.toStdString();
}

TEST(Registry, UnwritableFolderIsReportedAndNamesThatBreakTheFormatAreRefused)
{
    testsupport::TempDir dir;
    dir.write("file", "x"); // a file where the folder should be
    EnvGuard env("XDG_CONFIG_HOME", dir.file("file").toUtf8());
    EXPECT_FALSE(systemlayer::registry::writeDword(JetKey, "MaxLocksPerFile", 1));
    // Points to a writable folder, so the refusals below can come only from the names. The guards
    // unwind in reverse: this one restores the value set by env, then env restores the original.
    EnvGuard env2("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_FALSE(systemlayer::registry::writeDword(JetKey, "a\"b", 1));
    // The bracket and line end in this key would close its own line and open another key.
    EXPECT_FALSE(systemlayer::registry::writeDword("K]\n[X", "a", 1));
}

TEST(ScratchFile, EndsUpHoldingExactlyTheBytesWhateverStoodThere)
{
    testsupport::TempDir dir;
    // The length lies between the old contents of 10 and 90000 bytes, so the file has both to grow
    // and to shrink; the letters n and o tell new bytes from old.
    const QByteArray bytes(5000, 'n');
    struct Case {
        const char* name;
        QByteArray old; // null: no file
    } cases[] = {{"missing", QByteArray()}, {"shorter", QByteArray(10, 'o')}, {"longer", QByteArray(90000, 'o')},
                 {"same size", QByteArray(5000, 'o')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString::fromLatin1(c.name));
        if (!c.old.isNull())
            dir.write(QString::fromLatin1(c.name), c.old);
        ASSERT_TRUE(systemlayer::overwriteScratchFile(path, bytes));
        EXPECT_EQ(dir.read(QString::fromLatin1(c.name)), bytes);
        // Empty input must still cut the file down, not be skipped as nothing to write.
        ASSERT_TRUE(systemlayer::overwriteScratchFile(path, QByteArray()));
        EXPECT_EQ(QFileInfo(path).size(), 0);
    }

    // A link in its place is replaced, and what it pointed to is left alone.
    const QString target = dir.write(QStringLiteral("elsewhere"), "kept");
    const QString link = dir.file(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(systemlayer::overwriteScratchFile(link, bytes));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dir.read(QStringLiteral("link")), bytes);
    EXPECT_EQ(dir.read(QStringLiteral("elsewhere")), QByteArray("kept"));

    // A folder of that name cannot be written.
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("folder"))));
    EXPECT_FALSE(systemlayer::overwriteScratchFile(dir.file(QStringLiteral("folder")), bytes));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("folder"))).isDir());
}

TEST(NamedMutex, SecondHolderSeesItUntilTheFirstEnds)
{
    testsupport::TempDir dir;
    EnvGuard env("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const QString name = QStringLiteral("居民身份证阅读程序");
    EXPECT_TRUE(systemlayer::NamedMutex::lockFile(name).startsWith(dir.path()));
    // Held by pointer so that reset can end the first holder in the middle of the test.
    auto first = std::make_unique<systemlayer::NamedMutex>(name);
    EXPECT_EQ(first->state(), systemlayer::NamedMutex::State::Created);
    {
        // This holder is in the same process as the first, so the lock has to work between objects
        // and not just between processes.
        systemlayer::NamedMutex second(name);
        EXPECT_EQ(second.state(), systemlayer::NamedMutex::State::AlreadyExists);
        // A different name is free even while the first is held.
        systemlayer::NamedMutex other(QStringLiteral("another"));
        EXPECT_EQ(other.state(), systemlayer::NamedMutex::State::Created);
    }
    first.reset();
    systemlayer::NamedMutex third(name);
    EXPECT_EQ(third.state(), systemlayer::NamedMutex::State::Created);
}

TEST(NamedMutex, HeldByAnotherProcessAndFallbackFolder)
{
    testsupport::TempDir dir;
    EnvGuard env("XDG_RUNTIME_DIR", dir.path().toUtf8());
    const QString lock = systemlayer::NamedMutex::lockFile(QStringLiteral("held"));
    QProcess holder;
    // The flock command creates the file if needed and keeps its lock while sleep runs. With -x it
    // waits for the lock, so it does not fail when a probe below happens to hold it.
    holder.start("flock", {"-x", lock, "sleep", "30"});
    ASSERT_TRUE(holder.waitForStarted());
    bool seen = false;
    QDeadlineTimer deadline(30000);
    // A started process has not necessarily taken the lock yet, so the state is polled. Each probe
    // is destroyed at the end of its turn, which gives up a lock it took itself.
    while (!seen && !deadline.hasExpired()) {
        systemlayer::NamedMutex m(QStringLiteral("held"));
        seen = m.state() == systemlayer::NamedMutex::State::AlreadyExists;
        if (!seen)
            QThread::msleep(20);
    }
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(seen);

}

TEST(NamedMutex, FallsBackToTmpAndReportsALockFileThatCannotBeOpened)
{
    {
        // The null value unsets the variable. The inner scope ends before the next guard, which
        // therefore saves the original value.
        EnvGuard none("XDG_RUNTIME_DIR", QByteArray());
        EXPECT_TRUE(systemlayer::NamedMutex::lockFile(QStringLiteral("x")).startsWith(QStringLiteral("/tmp/quillor-mutex-")));
    }
    // A folder where the lock file should be: a failure, not a second copy.
    testsupport::TempDir dir;
    EnvGuard env("XDG_RUNTIME_DIR", dir.path().toUtf8());
    // Makes a folder at the exact path of the lock file, which then cannot be opened for writing.
    ASSERT_TRUE(QDir().mkpath(systemlayer::NamedMutex::lockFile(QStringLiteral("blocked"))));
    systemlayer::NamedMutex m(QStringLiteral("blocked"));
    EXPECT_EQ(m.state(), systemlayer::NamedMutex::State::Failed);
}

TEST(Processes, CountsCopiesByFileNameWithoutRegardToCase)
{
    // A name of this run alone: other runs of this test may be going on.
    const QString name = QStringLiteral("QuillorCopy%1").arg(QCoreApplication::applicationPid());
    testsupport::TempDir dir;
    const QString prog = dir.file(name);
    ASSERT_TRUE(QFile::copy("/bin/sleep", prog));
    // The file exists but nothing runs from it, so the count must be 0.
    EXPECT_EQ(systemlayer::countProcessesNamed(name.toLower(), 3), 0);

    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < 3; ++i) {
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->start(prog, {"30"});
        ASSERT_TRUE(copies.back()->waitForStarted());
    }
    EXPECT_EQ(systemlayer::countProcessesNamed(name.toUpper(), 10), 3);
    // Three copies run, but a limit of 2 gives 2, so a result equal to the limit means at least
    // that many.
    EXPECT_EQ(systemlayer::countProcessesNamed(name.toLower(), 2), 2); // stops at the limit
    // A program file deleted while its copies run still counts.
    QFile::remove(prog);
    // On Linux the link from a process to its program then ends in " (deleted)", which must not
    // spoil the match by name.
    EXPECT_EQ(systemlayer::countProcessesNamed(name, 10), 3);
    for (auto& p : copies) {
        p->kill();
        p->waitForFinished();
    }
    EXPECT_EQ(QFileInfo(systemlayer::ownProgramPath()).fileName(), QStringLiteral("system_test"));
    // This test process is itself one of those counted.
    EXPECT_GE(systemlayer::countProcessesNamed("system_test", 5), 1); // other runs may count too
}

TEST(OsVersion, CountsAsNtAbove50AndVersionRule)
{
    const auto v = systemlayer::osVersion();
    EXPECT_EQ(v.platform, systemlayer::OsPlatform::NT);
    // The version must be above 5.0: 5.1 and 6.0 pass, 5.0 does not.
    EXPECT_TRUE(v.major > 5 || (v.major == 5 && v.minor > 0));
    using P = systemlayer::OsPlatform;
    struct Case { systemlayer::OsVersion v; bool above; };
    // The boundary lies just after 4.0, so 4.10 passes on its minor number. Win32s is refused even
    // at 5.0, so the platform counts as well as the number.
    const Case cases[] = {
        {{P::Windows9x, 4, 0}, false}, // Windows 95
        {{P::Windows9x, 4, 10}, true}, // Windows 98
        {{P::NT, 4, 0}, false},
        {{P::NT, 5, 0}, true},
        {{P::Win32s, 5, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemlayer::isAboveVersion4(c.v), c.above) << int(c.v.platform) << ' ' << c.v.major << '.' << c.v.minor;
    systemlayer::overrideOsVersion(systemlayer::OsVersion{P::Windows9x, 4, 10});
    EXPECT_EQ(systemlayer::osVersion().platform, P::Windows9x);
    // The override lasts until it is cleared, so without this later callers would still see
    // Windows 9x.
    systemlayer::overrideOsVersion(std::nullopt);
    EXPECT_EQ(systemlayer::osVersion().platform, P::NT);
}

TEST(Sound, RecordsTonesWithoutWaitingAndWaitsForRealOnes)
{
    {
        // While this object lives, tones are noted in it instead of played; its scope ends before
        // the real tone below.
        systemlayer::RecordingSound rec;
        QElapsedTimer t;
        t.start();
        systemlayer::beep(2048, 5000);
        systemlayer::messageBeep();
        EXPECT_LT(t.elapsed(), 4000); // the tone alone would take 5 s
        // Entries stand in call order, and messageBeep is noted as a tone of 0 and 0.
        EXPECT_EQ(rec.tones, (QList<systemlayer::Tone>{{2048, 5000}, {0, 0}}));
    }
    // Without a display the tone still keeps its duration.
    EnvGuard env("DISPLAY", QByteArray());
    QElapsedTimer t;
    t.start();
    systemlayer::beep(440, 120);
    // Leaves 10 ms of slack under the 120 asked for; returning at once would fail.
    EXPECT_GE(t.elapsed(), 110);
}

TEST(TopLevelWindows, NothingIsFoundWithoutADisplay)
{
    // With the variable unset there is no X server to connect to, and each call must answer with
    // an empty or false result instead of failing.
    EnvGuard env("DISPLAY", QByteArray());
    EXPECT_FALSE(systemlayer::findTopLevelWindow("TCompressForm", QStringLiteral("Kvo520数据库管理工具")));
    EXPECT_FALSE(systemlayer::restoreAndActivate(1));
    EXPECT_FALSE(systemlayer::windowOwner(1));
}

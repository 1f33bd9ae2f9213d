// The set-up command that makes an installation's databases.
#include "connection.h"
#include "connectionstring.h"
#include "error.h"
#include "installsettings.h"
#include "query.h"
#include "testdir.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace {

// Runs the set-up command as a process of its own, with the folder as its one argument, and
// returns its exit code. A failed start, a run of more than 60 seconds and a crash all give -1, so
// 0 stands only for a normal exit with code 0.
int runSetup(const QString& folder)
{
    QProcess p;
    p.start(testsupport::binDir() + QStringLiteral("/quillor-dbsetup"), {folder});
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A file that does not open gives an empty array, which equals no real digest, as those have 32
// bytes.
QByteArray digest(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

TEST(Setup, MakesTheInstallationOnceAndKeepsWhatExists)
{
    testsupport::TempDir dir;
    ASSERT_EQ(runSetup(dir.path()), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("install.ini")).constData(), &st), 0);
    // The mask drops the file type bits of st_mode and leaves the rwx bits of owner, group and
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the password file is its owner's alone";
    EXPECT_EQ(database::databasePassword(dir.path()), QStringLiteral("kestrel817"));

    database::Query q(database::jetConnectionString(dir.file("Kvo.mdb"), QStringLiteral("kestrel817")));
    q.setSql(QStringLiteral("SELECT DefPort, Clear, Auto, SInterval, Cols, ShowLogin FROM Config"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_TRUE(q.field(QStringLiteral("Auto")).asBoolean());
    EXPECT_FALSE(q.field(QStringLiteral("ShowLogin")).asBoolean());
    EXPECT_EQ(q.field(QStringLiteral("Cols")).asString(), QStringLiteral("01234"));
    EXPECT_EQ(database::tableNames(database::jetConnectionString(dir.file("KvoDL.mdb"), QStringLiteral("kestrel817"))),
              (QStringList{QStringLiteral("blacklist"), QStringLiteral("blacklistdate")}));
    q.close();
    // Done after q.close() and ahead of the digest, so that this test's own connections are out of
    // the way when the file is hashed and the command runs again.
    database::closeIdleConnections();

    const QByteArray before = digest(dir.file("Kvo.mdb"));
    ::chmod(QFile::encodeName(dir.file("install.ini")).constData(), 0644);
    ASSERT_EQ(runSetup(dir.path()), 0);
    EXPECT_EQ(digest(dir.file("Kvo.mdb")), before) << "an existing database is never replaced";
    // Read afresh: st still holds the 0600 of the first run, which would hide the 0644 set in
    // between.
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("install.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_NE(runSetup(dir.file("missing")), 0);
    // Made under another name and renamed: nothing of that stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("Kvo.mdb"), QStringLiteral("KvoDL.mdb"), QStringLiteral("install.ini")}));
}

// The password is read again after any change of the file, also one that
// keeps its size.
TEST(Setup, APasswordChangedInTheFileIsTheOneGiven)
{
    testsupport::TempDir dir;
    const QString file = dir.write("install.ini", "[Database]\r\nDatabasePassword=first1\r\n");
    // Long enough after the write that a rewrite shows in the file's times.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return QFileInfo(file).metadataChangeTime().msecsTo(QDateTime::currentDateTime()) > 200;
    }, 5000));
    EXPECT_EQ(database::databasePassword(dir.path()), QStringLiteral("first1"));
    EXPECT_EQ(database::databasePassword(dir.path()), QStringLiteral("first1"));
    // Both passwords have six characters, so the size of the file cannot tell of the change.
    dir.write("install.ini", "[Database]\r\nDatabasePassword=other2\r\n");
    EXPECT_EQ(database::databasePassword(dir.path()), QStringLiteral("other2"));
    QFile::remove(file);
    // Without the file the default password is given, not the last one read.
    EXPECT_EQ(database::databasePassword(dir.path()), QStringLiteral("kestrel817"));
}

TEST(Setup, UsesThePasswordOfTheInstallation)
{
    testsupport::TempDir dir;
    // The file is there before set-up runs, with a password holding a semicolon and quotes, which
    // have a meaning of their own in a connection string.
    dir.write("install.ini", "[Database]\r\nDatabasePassword=an;other \"one\"\r\n");
    ASSERT_EQ(runSetup(dir.path()), 0);
    const QString password = QStringLiteral("an;other \"one\"");
    EXPECT_EQ(database::databasePassword(dir.path()), password);
    EXPECT_NO_THROW(database::checkConnection(database::jetConnectionString(dir.file("KvoDL.mdb"), password)));
    // The default password has to fail, or the check above would not show which password the
    // database was made with.
    EXPECT_THROW(database::checkConnection(database::jetConnectionString(dir.file("KvoDL.mdb"), QStringLiteral("kestrel817"))),
                 database::Error);
    database::closeIdleConnections();
}

} // namespace

// The compaction program's work: the databases compress.txt names, VACUUMed.
#include "compaction.h"
#include "connection.h"
#include "connectionstring.h"
#include "query.h"
#include "setup.h"
#include "testdir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Must carry the password the installation was created with; the last test shows that a different
// one keeps the database from being opened.
QString connection(const testsupport::TempDir& dir, const char* file)
{
    return database::jetConnectionString(dir.file(QString::fromLatin1(file)), QStringLiteral("kestrel817"));
}

} // namespace

TEST(Compaction, FilesNamedByTheBytesOfCompressTxt)
{
    struct Case { const char* bytes; QStringList files; };
    // Each known letter adds one file in the order of first appearance. Other bytes, such as x or
    // a line end, are skipped, and a repeated letter adds nothing: HH and a newline still give a
    // single file.
    const Case cases[] = {
        {"B", {"KvoDL.mdb"}}, {"H", {"Kvo.mdb"}}, {"BH", {"KvoDL.mdb", "Kvo.mdb"}},
        {"HB", {"Kvo.mdb", "KvoDL.mdb"}}, {"x", {}}, {"", {}}, {"HH\n", {"Kvo.mdb"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compaction::requestedFiles(QByteArray(c.bytes)), c.files) << c.bytes;
}

TEST(Compaction, VacuumsTheNamedDatabaseKeepsItsDataAndRemovesTheRequest)
{
    testsupport::TempDir dir;
    database::setup::createInstallation(dir.path());
    const QString kvo = connection(dir, "Kvo.mdb");
    {
        database::Transaction t(kvo);
        database::Query q(kvo);
        q.setSql(QStringLiteral("INSERT INTO KvoTable(姓名, Photo) VALUES(:n, :p)"));
        // Writes 300 photos of 8192 bytes, about 2.4 MB, and then deletes all rows but one.
        // Deleting alone leaves the freed pages in the file, so a size below a quarter of the
        // former can only come from the compaction.
        for (int i = 0; i < 300; ++i) {
            q.setParam(QStringLiteral("n"), QStringLiteral("张三%1").arg(i));
            q.setParam(QStringLiteral("p"), QByteArray(8192, char(i)));
            q.execSql();
        }
        q.setSql(QStringLiteral("DELETE FROM KvoTable WHERE 姓名 <> '张三7'"));
        q.execSql();
        t.commit();
    }
    // Comes before the sizes are taken and the compaction starts, so that no pooled connection
    // still has the file open.
    database::closeIdleConnections();
    const qint64 before = QFileInfo(dir.file("Kvo.mdb")).size();
    const qint64 watchList = QFileInfo(dir.file("KvoDL.mdb")).size();
    dir.write("compress.txt", "H");

    EXPECT_TRUE(compaction::compactRequested(dir.path() + u'/'));
    database::closeIdleConnections();
    EXPECT_LT(QFileInfo(dir.file("Kvo.mdb")).size(), before / 4);
    // Only H was asked for, so the other database must keep its size.
    EXPECT_EQ(QFileInfo(dir.file("KvoDL.mdb")).size(), watchList);
    EXPECT_FALSE(QFileInfo::exists(dir.file("compress.txt")));
    database::Query q(kvo);
    q.setSql(QStringLiteral("SELECT 姓名 FROM KvoTable"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("张三7"));
}

TEST(Compaction, NothingAskedForOrADatabaseThatCannotBeOpened)
{
    testsupport::TempDir dir;
    database::setup::createInstallation(dir.path());
    EXPECT_FALSE(compaction::compactRequested(dir.path() + u'/')); // no compress.txt
    dir.write("compress.txt", "B");
    // Replaces the password in the settings, which makes the open fail although the request itself
    // is valid.
    dir.write("install.ini", "[Database]\r\nDatabasePassword=wrong\r\n");
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    EXPECT_FALSE(compaction::compactRequested(dir.path() + u'/'));
    // A wrong password is not waited out like a lock.
    EXPECT_LT(QDateTime::currentMSecsSinceEpoch() - started, 10000);
    EXPECT_TRUE(QFileInfo::exists(dir.file("compress.txt"))); // kept for the next time
}

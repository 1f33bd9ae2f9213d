// An import killed with SIGKILL half-way, or cancelled (as a termination
// signal cancels it), leaves both databases sound and the list it was
// replacing in force.
#include "connection.h"
#include "journalfile.h"
#include "watchtest.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

using testsupport::WatchFolder;

namespace {

const QString List = QStringLiteral("[测试名单]");

class WatchKill : public testsupport::WatchListTest {
protected:
    // A list of three rows in force, and what both databases hold of it.
    void importOldList()
    {
        WatchFolder old;
        old.rows = 3;
        ASSERT_EQ(import(old, "old").outcome, watchlist::WatchImportResult::Imported);
        before = listRows();
        directory = rows(kvo(), QStringLiteral("SELECT * FROM BLKTable"));
    }
    QStringList listRows() { return rows(kvodl(), "SELECT * FROM " + List + " ORDER BY 序号"); }
    void expectOldListAndSoundFiles()
    {
        for (const QString& db : {kvo(), kvodl()})
            EXPECT_EQ(rows(db, QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        EXPECT_EQ(listRows(), before);
        EXPECT_EQ(rows(kvo(), QStringLiteral("SELECT * FROM BLKTable")), directory);
    }
    QStringList before;
    QStringList directory;
};

TEST_F(WatchKill, KilledImportLeavesTheOldListAndSoundFiles)
{
    importOldList();
    database::closeIdleConnections();

    WatchFolder big;
    big.rows = 30000;
    big.photo = [](qint64 i) { return testsupport::SamplePhoto(i, 300); };
    const QString folder = testsupport::WriteWatchFolder(path("big"), big);

    QProcess probe;
    probe.setProgram(testsupport::binDir() + "/watchimport-probe");
    probe.setArguments({dir_.path(), folder});
    probe.start();
    ASSERT_TRUE(probe.waitForStarted(10000));
    // Killed once the import writes: its status is up and the rollback
    // journal of KvoDL.mdb holds its transaction.
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()
           && !(out.contains("正在导入...") && testsupport::journalInUse(path("KvoDL.mdb-journal")))) {
        probe.waitForReadyRead(20);
        out += probe.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("正在导入...")) << out.constData();
    ASSERT_TRUE(testsupport::journalInUse(path("KvoDL.mdb-journal")));
    probe.kill();
    ASSERT_TRUE(probe.waitForFinished(10000));
    out += probe.readAllStandardOutput();
    ASSERT_FALSE(out.contains("导入完成")) << "the import ended before it was killed";

    expectOldListAndSoundFiles();
    EXPECT_TRUE(rows(kvodl(), QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'quillor_layer_staging%'"))
                    .isEmpty());
}

TEST_F(WatchKill, CancelledImportRollsBackWholly)
{
    importOldList();
    WatchFolder next;
    next.rows = 50;
    next.photo = [](qint64 i) { return testsupport::SamplePhoto(i, 100); };
    database::requestCancel();
    const auto result = import(next, "next");
    database::clearCancel();
    EXPECT_EQ(result.outcome, watchlist::WatchImportResult::Failed);
    expectOldListAndSoundFiles();
    // And nothing stays cancelled.
    WatchFolder after;
    after.rows = 5;
    EXPECT_EQ(import(after, "after").outcome, watchlist::WatchImportResult::Imported);
}

} // namespace

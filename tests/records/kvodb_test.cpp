// TKVODB on an installation made by the set-up in a temporary program folder.
#include "reading/Cidcard.h"
#include "reading/Kvodb.h"
#include "connection.h"
#include "connectionstring.h"
#include "dates.h"
#include "installsettings.h"
#include "profile.h"
#include "query.h"
#include "samplecard.h"
#include "setup.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using database::Query;
using testsupport::fillSampleCard;

namespace {

// Each test here runs on its own installation in dir_, which TKVODB finds through QUILLOR_HOME.
// Saves and pruning go through TKVODB, while row(), count() and exec() use a plain Query on the
// same connection string, so a check sees what is stored and not what TKVODB remembers.
class Records : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TKVODB takes its folder from this variable, so it has to be set before a test makes its
        // first TKVODB.
        qputenv("QUILLOR_HOME", QFile::encodeName(dir_.path()));
        database::setup::createInstallation(dir_.path());
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the idle connections to the
        // databases in dir_ are closed while the folder still exists.
        qunsetenv("QUILLOR_HOME");
        database::closeIdleConnections();
    }

    // The record's columns, by position, as the history reads them.
    QVariantList row(const QString& table, int number = 1) const
    {
        // number counts positions from 1 in the order of 编号; it is not a value of 编号. Position 1
        // is the record with the lowest one.
        Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY 编号").arg(table));
        q.open();
        q.setRecNo(number);
        QVariantList values;
        // A NULL column becomes an invalid QVariant, which lets a test tell an empty column from a
        // zero or an empty text. Dates are turned into text so that they compare with forms such
        // as 1980-5-7; other values keep their own type.
        for (int i = 0; i < q.fieldCount(); ++i)
            values.append(q.field(i).isNull() ? QVariant() : q.field(i).isDate() ? QVariant(q.field(i).asString())
                                                                                   : q.field(i).value());
        return values;
    }

    // Gives the first field of the first row as an int, so sql should be a SELECT COUNT(*). An
    // empty connection means the main database, Kvo.mdb; the watch-list tests pass the string of
    // KvoDL.mdb instead.
    int count(const QString& sql, const QString& connection = QString()) const
    {
        Query q(connection.isEmpty() ? TKVODB().ConnectionString : connection);
        q.setSql(sql);
        q.open();
        return int(q.field(0).asInteger());
    }

    // Runs a statement that returns no rows, with the same default connection as count(). The
    // tests use it to bring tables into states that a save alone would not give.
    void exec(const QString& sql, const QString& connection = QString()) const
    {
        Query q(connection.isEmpty() ? TKVODB().ConnectionString : connection);
        q.setSql(sql);
        q.execSql();
    }

    testsupport::TempDir dir_;
};

TEST_F(Records, TheConnectionStringKeepsTheJetForm)
{
    // The first string is spelt out in full, so a change of its form shows even if
    // jetConnectionString() changes along with TKVODB. The second check may then rely on that
    // helper.
    EXPECT_EQ(TKVODB().ConnectionString,
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1/Kvo.mdb;Persist Security Info=False;"
                             "Jet OLEDB:Database Password=kestrel817")
                  .arg(QDir(dir_.path()).absolutePath()));
    EXPECT_EQ(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")),
              database::jetConnectionString(QDir(dir_.path()).absolutePath() + QStringLiteral("/KvoDL.mdb"),
                                            QStringLiteral("kestrel817")));
}

// The text is kept between saves: a new password or program folder still
// gives a new one.
TEST_F(Records, TheConnectionStringFollowsThePasswordAndTheFolder)
{
    const QString folder = QDir(dir_.path()).absolutePath();
    const QString kvo = TKVODB().ConnectionString;
    // Asking again with nothing changed has to give the same text; the steps below change one
    // input at a time.
    EXPECT_EQ(TKVODB().ConnectionString, kvo);
    // The password is written to the settings file behind TKVODB's back. The next string must
    // already carry it, for both database files, without a restart or a call that resets anything.
    ASSERT_TRUE(profile::writeString(database::installSettingsFile(folder), QStringLiteral("Database"),
                                     QStringLiteral("DatabasePassword"), QStringLiteral("other2")));
    EXPECT_EQ(TKVODB().ConnectionString, database::jetConnectionString(folder + QStringLiteral("/Kvo.mdb"),
                                                                       QStringLiteral("other2")));
    EXPECT_EQ(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")),
              database::jetConnectionString(folder + QStringLiteral("/KvoDL.mdb"), QStringLiteral("other2")));
    // No installation is made in the second folder, and its string is expected with the initial
    // password. A password carried over from the first folder would show here as other2.
    testsupport::TempDir other;
    qputenv("QUILLOR_HOME", QFile::encodeName(other.path()));
    EXPECT_EQ(TKVODB().ConnectionString,
              database::jetConnectionString(QDir(other.path()).absolutePath() + QStringLiteral("/Kvo.mdb"),
                                            QStringLiteral("kestrel817")));
    // Back in the first folder the password must again be the one stored there, so folder and
    // password have to change together.
    qputenv("QUILLOR_HOME", QFile::encodeName(dir_.path()));
    EXPECT_EQ(TKVODB().ConnectionString, database::jetConnectionString(folder + QStringLiteral("/Kvo.mdb"),
                                                                       QStringLiteral("other2")));
}

TEST_F(Records, ACardIsStoredColumnByColumn)
{
    CiDCard card;
    fillSampleCard(card);
    // Exactly 18 bytes are copied: 15 digits and three blanks, without the literal's closing zero.
    // The stored number is expected below with its 15 digits alone.
    std::memcpy(card.IdCode, "110101198005070   ", 18); // held with trailing blanks
    card.AddNewAddress(QStringLiteral("新地址一"));
    card.AddNewAddress(QStringLiteral("新地址二"));
    card.InWatchList = 1;
    // Bytes that are not text show that the photo goes into its column and comes back unchanged.
    const QByteArray photo(4096, '\xd8');
    card.SetPhotoData(photo);
    // The saved time has whole seconds only. A save at 12:00:00.9 reads back as 12:00:00, which
    // would lie before a start taken at 12:00:00.8; the second taken off here makes room for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(TKVODB().AddCardRecord(card));

    const QVariantList r = row(QStringLiteral("KvoTable"));
    ASSERT_EQ(r.size(), 17);
    EXPECT_EQ(r[0].toInt(), 1);
    // AddCardRecord leaves its save time in the global ReadTimeText, so this is read after the
    // save. The text has no leading zeros, hence the single M, d, H, m and s.
    const QDateTime saved = QDateTime::fromString(ReadTimeText, QStringLiteral("yyyy-M-d H:m:s"));
    EXPECT_TRUE(saved.isValid() && saved >= before.addSecs(-1) && saved <= QDateTime::currentDateTime())
        << ReadTimeText.toStdString();
    EXPECT_EQ(r[1].toString(), dates::dateTimeToText(saved)) << "读证时间 is the save time of ReadTimeText";
    // Positions 2 to 10 run from the name to the end date. Position 11 is the photo, 12 to 15 are
    // the new addresses and 16 is the watch-list mark.
    EXPECT_EQ(r.mid(2, 9),
              (QVariantList{QStringLiteral("张三"), 1, 1, QStringLiteral("1980-5-7"), QStringLiteral("北京市东城区某某路1号"),
                            QStringLiteral("110101198005070"), QStringLiteral("北京市公安局东城分局"),
                            QStringLiteral("2005-3-7"), QStringLiteral("2025-3-7")}));
    EXPECT_EQ(r[11].toByteArray(), photo);
    EXPECT_EQ(r.mid(12), (QVariantList{QStringLiteral("新地址一"), QStringLiteral("新地址二"), QVariant(), QVariant(), 1}));
    Query day(TKVODB().ConnectionString);
    day.setSql(QStringLiteral("SELECT RDate FROM ReadingDate"));
    day.open();
    ASSERT_EQ(day.recordCount(), 1);
    // The day table holds the date at midnight, without the time of the save.
    EXPECT_EQ(day.field(0).asDateTime(), QDateTime(saved.date(), QTime(0, 0)));
}

TEST_F(Records, ALongTermCardWithoutExtrasLeavesThemEmpty)
{
    CiDCard card;
    fillSampleCard(card);
    // An end date of 0 stands for a card that does not expire; it is stored as the fixed date
    // 2100-2-8 and not as NULL.
    card.ExpireEnd = 0;
    ASSERT_TRUE(TKVODB().AddCardRecord(card));
    const QVariantList r = row(QStringLiteral("KvoTable"));
    EXPECT_EQ(r[10].toString(), QStringLiteral("2100-2-8"));
    // The photo and the four address columns are NULL, while the watch-list mark is a real 0.
    EXPECT_EQ(r.mid(11), (QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0}));
    // Comparing with a date literal shows that the column can be searched as a date, which the
    // text from row() cannot prove.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable WHERE 有效结束日期 = #2100-02-08#")), 1);
}

TEST_F(Records, TheSecondSaveOfADayAddsNoDayRow)
{
    CiDCard card;
    fillSampleCard(card);
    ASSERT_TRUE(TKVODB().AddCardRecord(card));
    ASSERT_TRUE(TKVODB().AddCardRecord(card));
    // The same card twice makes two records, but both share one day row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate")), 1);
    // A day row left from another day does not count for today.
    exec(QStringLiteral("DELETE FROM ReadingDate"));
    // The table is now not empty but lacks today, so a save that merely looked for some row would
    // leave the count at 1.
    exec(QStringLiteral("INSERT INTO ReadingDate(RDate) VALUES(#2001-1-1#)"));
    ASSERT_TRUE(TKVODB().AddCardRecord(card));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate")), 2);
}

TEST_F(Records, ARecordWhoseDayRowFailsIsNotStored)
{
    CiDCard card;
    fillSampleCard(card);
    // Without its day table the save fails half-way, and the record must not remain on its own.
    exec(QStringLiteral("DROP TABLE ReadingDate"));
    EXPECT_FALSE(TKVODB().AddCardRecord(card));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 0)
        << "a record without its day row would hide from the day tree and be saved again";
    // The scan tables follow the same rule: ReadingODate is to KvoOTable what ReadingDate is to
    // KvoTable.
    exec(QStringLiteral("DROP TABLE ReadingODate"));
    EXPECT_FALSE(TKVODB().AddScanRecord(card, 1));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoOTable")), 0);
    exec(QStringLiteral("DROP TABLE KvoTable"));
    EXPECT_FALSE(TKVODB().AddCardRecord(card));
}

TEST_F(Records, AScanStoresTheColumnsOfItsDocumentType)
{
    struct Case {
        // The value passed to AddScanRecord, which is also stored in the last column.
        int docType;
        // 编号 .. 证件类型: which of the 18 columns hold a value.
        const char* filled;
        // The text expected at position 5.
        const char* birthday;
    };
    // Position 0 is the leftmost character of filled. Type 1 has a gap only at 13 to 15, since one
    // new address was added. Type 2 also leaves 4, 9, 10 and 12 empty; types 3 and 7 do the same
    // but keep 10.
    const Case cases[] = {
        {1, "111111111111100011", "1980-5-7"},
        {2, "111101111001000011", "1980-5-1"},
        {3, "111101111011000011", "1980-5-7"},
        {7, "111101111011000011", "1980-5-7"},
    };
    // The scans pile up in one table, so the case's turn is also the position of its record.
    int number = 0;
    for (const Case& c : cases) {
        CiDCard card;
        fillSampleCard(card);
        card.AddNewAddress(QStringLiteral("新地址"));
        card.SetPhotoData(QByteArray(100, 'p'));
        // A day of 0 makes no valid date; the expected 1980-5-1 shows that the first of the month
        // is stored in its place.
        if (c.docType == 2)
            card.BirthDay = 0;
        ASSERT_TRUE(TKVODB().AddScanRecord(card, c.docType)) << c.docType;
        const QVariantList r = row(QStringLiteral("KvoOTable"), ++number);
        ASSERT_EQ(r.size(), 18);
        QString filled;
        for (const QVariant& v : r)
            filled += v.isValid() ? u'1' : u'0';
        EXPECT_EQ(filled, QString::fromLatin1(c.filled)) << c.docType;
        EXPECT_EQ(r[5].toString(), QString::fromLatin1(c.birthday)) << c.docType;
        EXPECT_EQ(r[17].toInt(), c.docType);
    }
    // Four scans on one day give one row in the scan day table, and none of them reaches the
    // chip-card table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingODate")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 0);
}

TEST_F(Records, PruningKeepsEveryDayThatStillHasARecord)
{
    // The records sit at the edges of a day: exactly midnight, one second after it and one second
    // before the next. Only the 9th has a day row without a record. The scan table gets the 9th
    // too, to show which table a call prunes.
    for (const char* sql : {"INSERT INTO KvoTable(读证时间) VALUES('2024-5-7 0:0:0')",
                            "INSERT INTO KvoTable(读证时间) VALUES('2024-5-8 0:0:1')",
                            "INSERT INTO KvoTable(读证时间) VALUES('2024-5-10 23:59:59')",
                            "INSERT INTO ReadingDate(RDate) VALUES(#2024-5-7#)",
                            "INSERT INTO ReadingDate(RDate) VALUES(#2024-5-8#)",
                            "INSERT INTO ReadingDate(RDate) VALUES(#2024-5-9#)",
                            "INSERT INTO ReadingDate(RDate) VALUES(#2024-5-10#)",
                            "INSERT INTO ReadingODate(RDate) VALUES(#2024-5-9#)"})
        exec(QString::fromUtf8(sql));
    // true selects the day table of the reading records; false, used in the next test, selects the
    // watch-list days.
    EXPECT_TRUE(TKVODB().PruneDates(true));
    Query q(TKVODB().ConnectionString);
    q.setSql(QStringLiteral("SELECT RDate FROM ReadingDate ORDER BY RDate"));
    q.open();
    QStringList days;
    for (; !q.eof(); q.next())
        days.append(q.field(0).asString());
    EXPECT_EQ(days, (QStringList{QStringLiteral("2024-5-7"), QStringLiteral("2024-5-8"), QStringLiteral("2024-5-10")}))
        << "a record stamped exactly at midnight keeps its day";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingODate")), 1) << "the chip-card pruning leaves scans";
    EXPECT_TRUE(TKVODB().PruneScanDates(true));
    // KvoOTable has no records here, so the one scan day goes.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingODate")), 0);
    EXPECT_TRUE(TKVODB().PruneScanDates(true)) << "an empty day table";
    // Pruning removes day rows only; the records themselves stay.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 3);
}

TEST_F(Records, PruningTheOlderWatchListDays)
{
    // The watch list lives in a second database file, so each statement and count below has to
    // name this connection.
    const QString kvodl = DatabaseConnectionString(QStringLiteral("KvoDL.mdb"));
    for (const char* sql : {"INSERT INTO blacklist(修改日期) VALUES('2010-1-2 0:0:0')",
                            "INSERT INTO blacklistdate(修改日期) VALUES(#2010-1-2#)",
                            "INSERT INTO blacklistdate(修改日期) VALUES(#2010-1-3#)"})
        exec(QString::fromUtf8(sql), kvodl);
    // The 2nd has an entry in blacklist and stays; the 3rd has none and goes.
    EXPECT_TRUE(TKVODB().PruneDates(false));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM blacklistdate"), kvodl), 1);
    exec(QStringLiteral("INSERT INTO blacklistdate(修改日期) VALUES(#2010-1-4#)"), kvodl);
    // With false the scan variant prunes the same blacklistdate table: the new row for the 4th
    // goes and the 2nd stays.
    EXPECT_TRUE(TKVODB().PruneScanDates(false));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM blacklistdate"), kvodl), 1);
    exec(QStringLiteral("DROP TABLE blacklist"), kvodl);
    EXPECT_FALSE(TKVODB().PruneDates(false)) << "a failing statement";
}

// Sizes are divided by 1024 and rounded down, so 1023 bytes give 0 and 2047 give 1. Names are
// taken relative to the program folder.
TEST_F(Records, FileSizeInWholeKilobytes)
{
    const struct {
        const char* name;
        int bytes;
        int kb;
    } cases[] = {{"a.bin", 1023, 0}, {"b.bin", 1024, 1}, {"c.bin", 2047, 1}, {"d.bin", 0, 0}};
    for (const auto& c : cases) {
        dir_.write(QString::fromLatin1(c.name), QByteArray(c.bytes, 'x'));
        EXPECT_EQ(TKVODB().FileSizeKB(QString::fromLatin1(c.name)), c.kb) << c.name;
    }
    // A missing file gives 0, the same answer as an empty one.
    EXPECT_EQ(TKVODB().FileSizeKB(QStringLiteral("missing.bin")), 0);
    EXPECT_GT(TKVODB().FileSizeKB(QStringLiteral("Kvo.mdb")), 0);
}

// DeleteFolder gets full paths, so these tests need no installation and no QUILLOR_HOME.
class Folders : public ::testing::Test {
protected:
    // ASSERT_TRUE needs a function returning void. If it fails it leaves make() only: the test is
    // marked as failed but goes on.
    void make(const QString& relative) { ASSERT_TRUE(QDir().mkpath(dir_.file(relative))); }
    testsupport::TempDir dir_;
};

TEST_F(Folders, DeletingATreeNeverFollowsALink)
{
    make("outside/keep");
    dir_.write("outside/keep/precious.txt", "x");
    make("tree/a/b/c");
    dir_.write("tree/top.txt", "1");
    dir_.write("tree/a/b/c/deep.jpg", "2");
    // Hidden entries have to be found as well, or tree/a would not be empty and could not be
    // removed.
    dir_.write("tree/a/.hidden", "3");
    // One link leads to a folder and one to a file, both outside the tree. The links must go with
    // the tree while precious.txt stays.
    ASSERT_EQ(::symlink(QFile::encodeName(dir_.file("outside")).constData(),
                        QFile::encodeName(dir_.file("tree/a/link")).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir_.file("outside/keep/precious.txt")).constData(),
                        QFile::encodeName(dir_.file("tree/filelink")).constData()), 0);

    EXPECT_TRUE(TKVODB().DeleteFolder(dir_.file("tree")));
    EXPECT_FALSE(QFileInfo::exists(dir_.file("tree")));
    EXPECT_TRUE(QFile::exists(dir_.file("outside/keep/precious.txt")));

    EXPECT_TRUE(TKVODB().DeleteFolder(dir_.file("never-there"))) << "nothing to remove";
    EXPECT_TRUE(QFile::exists(dir_.file("outside/keep/precious.txt")));

    // A link given as the folder itself is removed, not what it points to.
    ASSERT_EQ(::symlink(QFile::encodeName(dir_.file("outside")).constData(),
                        QFile::encodeName(dir_.file("alias")).constData()), 0);
    EXPECT_TRUE(TKVODB().DeleteFolder(dir_.file("alias")));
    // isSymLink() looks at the entry itself, while exists() would follow the link to its target.
    EXPECT_FALSE(QFileInfo(dir_.file("alias")).isSymLink());
    EXPECT_TRUE(QFile::exists(dir_.file("outside/keep/precious.txt")));
}

TEST_F(Folders, DeletingAnswersFalseWhenSomethingStays)
{
    make("tree/locked");
    dir_.write("tree/locked/stays.txt", "x");
    dir_.write("tree/goes.txt", "y");
    const QByteArray locked = QFile::encodeName(dir_.file("tree/locked"));
    TKVODB db;
    // Starts as true, so the check at the end fails unless a branch has really recorded a refusal.
    bool removed = true;
    // Removing a file needs write permission on its folder, which mode 0555 takes away. Root is
    // not held back by modes and needs the other branch.
    if (::geteuid() != 0) {
        ::chmod(locked.constData(), 0555);
        // The mode is put back right after the call, so that the temporary folder can be cleared
        // away.
        removed = db.DeleteFolder(dir_.file("tree"));
        ::chmod(locked.constData(), 0755);
    } else {
        // Root may remove anything: try it as an unprivileged user, who owns
        // the tree but not the locked folder.
        constexpr uid_t Nobody = 65534;
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        // tree and goes.txt change hands, while locked and stays.txt remain root's. With mode 0755
        // the new user can read locked but remove nothing from it.
        for (const char* p : {"tree", "tree/goes.txt"})
            ASSERT_EQ(::chown(QFile::encodeName(dir_.file(p)).constData(), Nobody, Nobody), 0);
        ::chmod(locked.constData(), 0755);
        // Giving up root cannot be undone within a process, so a child does it and the test
        // process keeps its rights.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group comes first, because after setuid() the process may no longer change it.
            // _exit() ends the child without running the test program's exit handlers. Status 0
            // means removed, 1 refused and 2 that the user could not be changed.
            const bool ok = ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
            ::_exit(!ok ? 2 : db.DeleteFolder(dir_.file("tree")) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        // A child that stayed root would prove nothing about permissions, so status 2 stops the
        // test here.
        ASSERT_NE(WEXITSTATUS(status), 2);
        removed = WEXITSTATUS(status) == 0;
    }
    EXPECT_FALSE(removed);
    EXPECT_TRUE(QFile::exists(dir_.file("tree/locked/stays.txt")));
    EXPECT_FALSE(QFile::exists(dir_.file("tree/goes.txt"))) << "what can go, goes";
}

} // namespace

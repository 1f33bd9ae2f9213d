// Saving on the real program when things go wrong underneath it: a full
// disk, and the process killed (SIGKILL) inside the save's transaction.
// Neither may leave a damaged file or a record without its day row.
#include "programrun.h"

#include "installsettings.h"
#include "journalfile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <optional>
#include <sqlite3.h>

namespace {

const QString Saved = QStringLiteral("保存成功，请重新放卡!");

// A database file opened with the installation's key, beside the program.
class RawDatabase {
public:
    RawDatabase(const Installation& inst, const QString& name)
    {
        sqlite3_open_v2(QFile::encodeName(inst.file(name)).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key = database::databasePassword(inst.folder()).toUtf8();
        sqlite3_key(db_, key.constData(), int(key.size()));
    }
    ~RawDatabase() { sqlite3_close(db_); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    // The first field of the first row, or the error text.
    QString value(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db_));
        QString v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return v;
    }

private:
    sqlite3* db_ = nullptr;
};

// Both files pass SQLite's own check, and every record has its day row.
void expectWhole(const Installation& inst)
{
    for (const char* name : {"Kvo.mdb", "KvoDL.mdb"}) {
        RawDatabase db(inst, QString::fromLatin1(name));
        EXPECT_EQ(db.value("PRAGMA integrity_check"), QStringLiteral("ok")) << name;
    }
    RawDatabase kvo(inst, QStringLiteral("Kvo.mdb"));
    EXPECT_EQ(kvo.value("SELECT COUNT(*) FROM KvoTable WHERE substr(读证时间, 1, 10) NOT IN "
                        "(SELECT substr(RDate, 1, 10) FROM ReadingDate)"),
              QStringLiteral("0"));
}

QString idNumber(int n) { return QStringLiteral("11010119850307%1").arg(2000 + n * 10 + 1, 4, 10, QLatin1Char('0')); }

TEST(SaveFaults, AFullDiskStoresNothingAndSaysSo)
{
    SimReader reader("port = 1001\n");
    Installation inst;
    // No file of the program may grow beyond the records database as it is:
    // the save's first new page does not fit (EFBIG, as ENOSPC on a full
    // disk). Other documents fill the file beyond the decoded photo's size,
    // which is written too.
    for (int i = 0; i < 40; ++i)
        inst.execKvo(QStringLiteral("INSERT INTO KvoOTable(姓名) VALUES('%1')").arg(QString(2000, u'x')));
    const qint64 limit = QFileInfo(inst.file("Kvo.mdb")).size();
    ASSERT_GT(limit, 64 * 1024);
    inst.dir().write("limited", QStringLiteral("#!/bin/sh\ntrap '' XFSZ\nexec prlimit --fsize=%1 '%2/quillor'\n")
                                    .arg(limit)
                                    .arg(testsupport::binDir())
                                    .toUtf8());
    QFile::setPermissions(inst.file("limited"), QFile::ReadOwner | QFile::ExeOwner);

    ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"), inst.file("limited"));
    ASSERT_TRUE(program.waitForTip(PutCard));
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_TRUE(program.waitForTip(QStringLiteral("保存到数据库失败!"))) << program.tips().join(u'|').toStdString();
    program.process().stop();
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 0);
    EXPECT_EQ(rows(inst, QStringLiteral("ReadingDate")), 0);
    expectWhole(inst);

    // With room again the same card is stored.
    ASSERT_EQ(reader.remove(), 0);
    ProgramRun roomy(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=5"));
    ASSERT_TRUE(roomy.waitForTip(PutCard));
    ASSERT_EQ(reader.put(cardText()), 0);
    ASSERT_TRUE(roomy.waitForTip(Saved));
    EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), 1);
}

TEST(SaveFaults, KilledInsideTheSaveTransactionLeavesBothFilesWhole)
{
    SimReader reader("port = 1001\n");
    Installation inst;
    const QString journal = inst.file("Kvo.mdb-journal");
    int saved = 0;
    for (int round = 0; round < 6; ++round) {
        // Even rounds: a reader in the middle of a read lets the save write
        // its journal but not commit, so the kill lands inside it. Odd
        // rounds: killed as soon as the journal holds it, wherever the save
        // has got to (its commit's writes too).
        const bool held = round % 2 == 0;
        SCOPED_TRACE(held ? "held before its commit" : "killed when its journal was written");
        SCOPED_TRACE(round);
        ProgramRun program(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=0"));
        ASSERT_TRUE(program.waitForTip(PutCard));
        {
            std::optional<RawDatabase> holder;
            if (held) {
                holder.emplace(inst, QStringLiteral("Kvo.mdb"));
                ASSERT_EQ(holder->value("BEGIN"), QString());
                ASSERT_FALSE(holder->value("SELECT COUNT(*) FROM KvoTable").isEmpty());
            }
            ASSERT_EQ(reader.put(cardText({{QStringLiteral("id"), idNumber(round)}})), 0);
            // Unheld, the whole save may fall between two looks: then the
            // kill comes after it.
            const auto begun = [&] { return testsupport::journalInUse(journal) || (!held && program.tips().contains(Saved)); };
            QDeadlineTimer deadline(30000);
            while (!begun() && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            ASSERT_TRUE(begun()) << "the save did not begin";
            program.process().stop();
            if (held) {
                EXPECT_TRUE(testsupport::journalInUse(journal)) << "killed inside the transaction: its journal is left behind";
                holder->value("ROLLBACK");
            }
        }
        ASSERT_EQ(reader.remove(), 0);
        expectWhole(inst);
        // The killed save is there whole or not at all.
        const int stored = rows(inst, QStringLiteral("KvoTable"));
        EXPECT_TRUE(stored == saved || (!held && stored == saved + 1)) << stored << " after " << saved;
        saved = stored;

        // The next start saves again, over what the killed one left.
        ProgramRun next(inst, 100, QStringLiteral("Auto=True, Clear=0, SInterval=0"));
        ASSERT_TRUE(next.waitForTip(PutCard));
        ASSERT_EQ(reader.put(cardText({{QStringLiteral("id"), idNumber(round)}})), 0);
        ASSERT_TRUE(next.waitForTip(Saved));
        ++saved;
        ASSERT_EQ(reader.remove(), 0);
        next.process().stop();
        expectWhole(inst);
        EXPECT_EQ(rows(inst, QStringLiteral("KvoTable")), saved);
    }
}

} // namespace

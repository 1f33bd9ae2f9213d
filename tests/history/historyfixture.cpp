/*
 * Builds the history window over a test database and drives its trees as a user would. Records go
 * in first: each way of adding them also makes sure that their day has a row, because the trees
 * offer days and not records. The windows live in global pointers, which create fills, form()
 * dereferences and TearDown deletes, so create must run before any method that uses the window. A
 * group has to be opened before pickDay can find a node, and pickDay returns once the fill it
 * started has ended.
 */
#include "historyfixture.h"

#include "history/Blphotoform.h"
#include "history/History.h"
#include "listing/Iddetaildlg.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Kvodb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTreeWidget>

namespace testsupport {

// The globals outlive the test object, so they are set back to null and the program type to 0 for
// the next test. Deleting null does nothing, so a test that never called create ends here as well.
void HistoryTest::TearDown()
{
    // The history window goes first, while both dialogs still exist.
    delete HistoryForm;
    HistoryForm = nullptr;
    delete IDDetailDlg;
    IDDetailDlg = nullptr;
    delete BLPhotoForm;
    BLPhotoForm = nullptr;
    ProgramType = 0;
}

void HistoryTest::create(int programType)
{
    // Set before the windows are built, so that their constructors already find it.
    ProgramType = programType;
    IDDetailDlg = new TIDDetailDlg;
    BLPhotoForm = new TBLPhotoForm;
    HistoryForm = new THistoryForm;
}

THistoryForm& HistoryTest::form()
{
    return *HistoryForm;
}

void HistoryTest::addRecord(const StoredRecord& r)
{
    const bool scanned = r.docType != 0;
    const QString table = scanned ? QStringLiteral("KvoOTable") : QStringLiteral("KvoTable");
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    // Column list and value list must grow together: a scanned record adds ",证件类型" to one and
    // ",:d" to the other, a chip-card record adds nothing to either.
    q.setSql(QStringLiteral("INSERT INTO %1(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期,"
                            "Photo,追加地址1,追加地址2,追加地址3,追加地址4,是否黑名单%2) VALUES(:t,:n,:s,:f,:b,:a,:c,:g,:v1,:v2,"
                            ":p,:a1,:a2,:a3,:a4,0%3)")
                 .arg(table, scanned ? QStringLiteral(",证件类型") : QString(),
                      scanned ? QStringLiteral(",:d") : QString()));
    // A default QVariant is bound as NULL, so an empty text is never stored as an empty string.
    auto textOrNull = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    q.setParam(QStringLiteral("t"), r.readTime);
    q.setParam(QStringLiteral("n"), r.name);
    q.setParam(QStringLiteral("s"), r.sex);
    q.setParam(QStringLiteral("f"), r.nation);
    q.setParam(QStringLiteral("b"), textOrNull(r.birth));
    q.setParam(QStringLiteral("a"), textOrNull(r.address));
    q.setParam(QStringLiteral("c"), textOrNull(r.code));
    q.setParam(QStringLiteral("g"), textOrNull(r.agency));
    q.setParam(QStringLiteral("v1"), textOrNull(r.validFrom));
    q.setParam(QStringLiteral("v2"), textOrNull(r.validTo));
    q.setParam(QStringLiteral("p"), r.photo);
    // value(i) gives an empty string past the end of the list, so a record with one added address
    // gets NULL in the other three.
    for (int i = 0; i < 4; ++i)
        q.setParam(QStringLiteral("a%1").arg(i + 1), textOrNull(r.newAddresses.value(i)));
    if (scanned)
        q.setParam(QStringLiteral("d"), r.docType);
    q.execSql();
    // The read time must match this format exactly, or the date is invalid and the day row with
    // it.
    addDay(scanned ? QStringLiteral("ReadingODate") : QStringLiteral("ReadingDate"),
           QDateTime::fromString(r.readTime, QStringLiteral("yyyy-MM-dd hh:mm:ss")).date());
}

void HistoryTest::addRecords(const QDate& day, int n)
{
    // The counter runs from 1 to n in a single statement; for n = 3 the times are 08:00:01 to
    // 08:00:03. The first SELECT is unconditional, so n has to be at least 1.
    inst.execKvo(QStringLiteral(
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                     "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期,是否黑名单) "
                     "SELECT datetime('%2 08:00:00', '+' || i || ' seconds'), '人' || i, 1, 1, '1980-05-07 00:00:00', "
                     "'住址' || i, printf('1101011980%08d', i), '某某分局', '2005-03-07 00:00:00', '2025-03-07 00:00:00', 0 FROM n")
                     .arg(n)
                     .arg(day.toString(QStringLiteral("yyyy-MM-dd"))));
    addDay(QStringLiteral("ReadingDate"), day);
}

void HistoryTest::addDay(const QString& table, const QDate& day)
{
    const QString literal = QStringLiteral("#%1#").arg(day.toString(QStringLiteral("yyyy-M-d")));
    // One row per day, however many records share it; a second one is not inserted.
    if (inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RDate = %2").arg(table, literal)).toInt() == 0)
        inst.execKvo(QStringLiteral("INSERT INTO %1(RDate) VALUES(%2)").arg(table, literal));
}

void HistoryTest::pickDay(const QString& year, const QString& month, const QString& day, bool scanned)
{
    QTreeWidget* tree = scanned ? form().FileOTree : form().FileTree;
    QTreeWidgetItem* node = nullptr;
    for (int y = 0; y < tree->topLevelItemCount(); ++y) {
        QTreeWidgetItem* yn = tree->topLevelItem(y);
        if (yn->text(0) != year)
            continue;
        for (int m = 0; m < yn->childCount(); ++m) {
            QTreeWidgetItem* mn = yn->child(m);
            if (mn->text(0) != month)
                continue;
            for (int d = 0; d < mn->childCount(); ++d)
                if (mn->child(d)->text(0) == day)
                    node = mn->child(d);
        }
    }
    // The texts must match in full, leading zeros included. A failed assertion leaves only this
    // method, so the test itself goes on after it.
    ASSERT_NE(node, nullptr) << "no node " << year.toStdString() << month.toStdString() << day.toStdString();
    tree->setCurrentItem(node);
    ASSERT_TRUE(waitForFill());
}

// Also true at once when a small result was filled without a thread.
bool HistoryTest::waitForFill()
{
    return waitUntil([this] { return form().FillThread == nullptr; });
}

} // namespace testsupport

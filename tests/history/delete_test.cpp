// Deleting from the history: selected rows by key in batches of one
// transaction, a whole day, periods of the record trees with their midnight
// records, and removing watch lists from both databases at once.
#include "historyfixture.h"

#include "connection.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "history/History.h"
#include "history/Recorddeletion.h"
#include "reading/Kvodb.h"
#include "reading/Watchlist.h"
#include "watchlists.h"

#include "installsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QTreeWidget>

#include <sqlite3.h>

using namespace testsupport;

namespace {

class DeleteTest : public HistoryTest {
protected:
    // A statement the database layer does not take (a trigger), on the file itself.
    void rawExec(const QString& file, const char* sql)
    {
        sqlite3* db = nullptr;
        // Opened without the create flag, so a wrong file name fails here instead of making an
        // empty database that would take the trigger unnoticed.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(inst.file(file)).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // The key is derived from the installation folder and must be set before the first
        // statement, which could not read the file without it.
        const QByteArray key = database::databasePassword(inst.folder()).toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // After a success error is still null, which sqlite3_free accepts.
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // The status signal is connected before the tree opens, because a passing text such as 正在删除...
    // is already replaced when a test could ask for StatusText(). The day is picked by its tree
    // labels: 2024年, 05月 and 06日 for 2024-05-06.
    void openDay(const QDate& day)
    {
        create();
        QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                         [this](const QString& text) { statuses << text; });
        form().RecsGroupOpen();
        pickDay(day.toString(QStringLiteral("yyyy年")), day.toString(QStringLiteral("MM月")),
                day.toString(QStringLiteral("dd日")));
    }
    int count(const QString& sql) { return inst.queryKvo(sql).toInt(); }
    // Records numbered from 100001 on, so that 12000 keys need two statements;
    // the record that moves the numbering on lies on another day.
    void addNumberedRecords(const QDate& day, int n)
    {
        // The explicit number 100000 makes the automatic ones go on from 100001. With six digits
        // and a comma a key takes 7 bytes, so 12000 of them come to about 84000.
        inst.execKvo(QStringLiteral("INSERT INTO KvoTable(编号,读证时间,姓名,性别,民族,是否黑名单) "
                                    "VALUES(100000,'2020-01-01 10:00:00','旧',1,1,0)"));
        // The plain INSERT fills only KvoTable, so the old record's day is entered in ReadingDate
        // separately.
        addDay(QStringLiteral("ReadingDate"), QDate(2020, 1, 1));
        addRecords(day, n);
    }
    // The form's own focusWidget() is compared, which does not need the window to be active.
    // DelToolButtonClick depends on this focus, so a test sets it before deleting.
    void focus(QWidget* w)
    {
        w->setFocus();
        ASSERT_EQ(form().focusWidget(), w);
    }
    QStringList topTexts(QTreeWidget* tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out << tree->topLevelItem(i)->text(0);
        return out;
    }

    // Supplies the answers to the questions and keeps their texts. The answers are set anew before
    // a deletion that asks.
    dialogs::RecordingDialogs dialogs;
    QStringList statuses;
};

// Only statement texts are built here, so the test needs no fixture and no database. A batch takes
// keys until its length has passed the limit, so the key that crosses it is still inside.
TEST(KeyStatements, BatchesCloseJustPastTheLimit)
{
    std::vector<qint64> keys;
    for (qint64 k = 100001; k <= 112000; ++k)
        keys.push_back(k);
    const QStringList batches = recorddeletion::KeyStatements(QStringLiteral("KvoTable"), keys);
    ASSERT_EQ(batches.size(), 2);
    // The length counts GBK bytes, in which 编号 takes four, not the two characters that size()
    // would count.
    const qsizetype first = gbk::byteLength(batches[0]);
    EXPECT_GT(first, recorddeletion::KeyStatementBytes);
    // Without its last key (and its comma) the first batch was still within the limit.
    const qsizetype lastKey = batches[0].size() - batches[0].lastIndexOf(u',') - 2;
    // With a tail of ",100002)" the last comma stands 8 characters before the end, so lastKey is 8
    // - 2 = 6, the digits alone. The further 1 takes off the comma; digits have the same length in
    // characters and in GBK bytes.
    EXPECT_LE(first - lastKey - 1, recorddeletion::KeyStatementBytes);
    EXPECT_TRUE(batches[0].startsWith(QStringLiteral("DELETE FROM KvoTable WHERE 编号 in (100001,100002,")));
    EXPECT_TRUE(batches[1].endsWith(QStringLiteral(",112000)")));
    // A batch of n keys has n - 1 commas, so 2 is added for the two batches. The sum shows that no
    // key is lost where one ends and the next begins.
    EXPECT_EQ(batches[0].count(u',') + batches[1].count(u',') + 2, 12000);

    // The limit crossed at the very last key: no closing statement.
    const int inFirst = int(batches[0].count(u',')) + 1;
    // Cut down to the first batch's keys, the list ends on the key that crosses the limit. A
    // second statement would then have an empty key list.
    keys.resize(std::size_t(inFirst));
    EXPECT_EQ(recorddeletion::KeyStatements(QStringLiteral("KvoOTable"), keys).size(), 1);
    EXPECT_TRUE(recorddeletion::KeyStatements(QStringLiteral("KvoTable"), {}).isEmpty());
}

TEST_F(DeleteTest, TwelveThousandSelectedRowsGoInOneTransaction)
{
    const QDate day(2024, 5, 6);
    // One record more than is deleted, so that a row can stay behind and exactly 12000 keys go.
    addNumberedRecords(day, 12001);
    openDay(day);
    ASSERT_EQ(form().ListItemCount(), 12001);
    form().SelectAllItems();
    // Keep the row of 人5 (newest first: the list's row 11996).
    const QModelIndex keep = form().RecsListView->model()->index(12001 - 5, 0);
    // With one row left out the day is not wholly selected, so the deletion goes by keys and not
    // by the day's range.
    form().RecsListView->selectionModel()->select(keep, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    dialogs.answers = {dialogs::Answer::Yes};
    focus(form().RecsListView);
    form().DelToolButtonClick();

    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("确实删除选中的12000条记录吗？")});
    // The date bound leaves out the record of 2020, which is still in the table.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable WHERE 读证时间 >= #2024-5-6#")), 1);
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 姓名 FROM KvoTable WHERE 读证时间 >= #2024-5-6#")).toString(),
              QStringLiteral("人5"));
    // Both days keep their row, since each still has a record.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate")), 2);
    ASSERT_EQ(form().ListItemCount(), 1);
    EXPECT_EQ(form().ItemList[0]->Cell(1), QStringLiteral("人5"));
    // The row left over is selected after the deletion, which is why the final status text names
    // record 1.
    EXPECT_EQ(form().SelectedRowCount(), 1);
    EXPECT_TRUE(statuses.contains(QStringLiteral("正在删除...")));
    EXPECT_TRUE(statuses.last().endsWith(QStringLiteral("，第1条记录"))) << statuses.last().toStdString();
}

TEST_F(DeleteTest, AFailingBatchRollsBackEveryBatchAndReloadsTheList)
{
    const QDate day(2024, 5, 6);
    addNumberedRecords(day, 12001);
    // The second batch meets a record that refuses to go.
    rawExec(QStringLiteral("Kvo.mdb"), "CREATE TRIGGER refuse BEFORE DELETE ON KvoTable WHEN old.编号 = 111990 "
                                       "BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    openDay(day);
    form().SelectAllItems();
    // Row 0 is the newest record, number 112001. Leaving it out again sends the other 12000 by
    // keys, 111990 among them.
    form().RecsListView->selectionModel()->select(form().RecsListView->model()->index(0, 0),
                                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    dialogs.answers = {dialogs::Answer::Yes};
    focus(form().RecsListView);
    form().DelToolButtonClick();
    // ABORT undoes only the statement that raised it and leaves the transaction open, so the full
    // count shows that the form rolled back the other batch as well: 12001 records of the day and
    // the one of 2020.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 12002);
    EXPECT_TRUE(statuses.contains(QStringLiteral("删除失败!")));
    // The list is filled again after the failure, and its rows can be counted only once that fill
    // has ended.
    ASSERT_TRUE(waitForFill());
    EXPECT_EQ(form().ListItemCount(), 12001);
}

TEST_F(DeleteTest, AWholeDayGoesByItsRangeWithItsMidnightRecord)
{
    const QDate day(2024, 5, 6);
    addRecords(day, 20000);
    StoredRecord midnight;
    midnight.readTime = QStringLiteral("2024-05-06 00:00:00");
    addRecord(midnight);
    StoredRecord nextMidnight;
    nextMidnight.readTime = QStringLiteral("2024-05-07 00:00:00");
    addRecord(nextMidnight);
    openDay(day);
    // A midnight record belongs to the day it begins: 20000 records and the one of 2024-05-06
    // 00:00:00 are listed, the one of 2024-05-07 00:00:00 is not.
    ASSERT_EQ(form().ListItemCount(), 20001);
    form().SelectAllItems();
    dialogs.answers = {dialogs::Answer::Yes};
    focus(form().RecsListView);
    form().DelToolButtonClick();

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable WHERE 读证时间 < #2024-5-7#")), 0);
    // Only the next day's midnight record is left, so a range that included its upper end would
    // show here as 0.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate WHERE RDate = #2024-5-6#")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate WHERE RDate = #2024-5-7#")), 1);
    ASSERT_TRUE(waitForFill());
    // The rebuilt tree does not look for the deleted day.
    QTreeWidgetItem* current = form().FileTree->currentItem();
    ASSERT_NE(current, nullptr);
    // The current item may be any other, but looking for the deleted day again would select an
    // entry without records.
    EXPECT_NE(current->text(0), QStringLiteral("06日"));
}

TEST_F(DeleteTest, ASearchResultDeletedTakesItsEmptiedDaysOutOfTheScopeList)
{
    // 陈思远 on two days; 2024-05-07 keeps another record.
    for (const char* t : {"2024-05-06 09:00:00", "2024-05-06 10:00:00", "2024-05-07 09:00:00"}) {
        StoredRecord r;
        r.readTime = QString::fromLatin1(t);
        r.name = QStringLiteral("陈思远");
        addRecord(r);
    }
    StoredRecord other;
    other.readTime = QStringLiteral("2024-05-07 11:00:00");
    other.name = QStringLiteral("王五");
    addRecord(other);
    create();
    form().RecsGroupOpen();
    form().SearchToolButtonClick();
    ASSERT_EQ(form().ListMode, int(ModeRecordSearch));
    const auto scopes = [this] {
        QStringList out;
        for (int i = 0; i < form().SearchScopeComboBox->count(); ++i)
            out << form().SearchScopeComboBox->itemData(i).toString();
        return out;
    };
    ASSERT_EQ(scopes(), (QStringList{"", "2024", "2024-05", "2024-05-06", "2024-05-07"}));
    form().SearchNameCheckBox->setChecked(true);
    // setChecked() does not emit clicked, so the handler of a user's click is called directly.
    form().SearchCriterionClick(form().SearchNameCheckBox);
    form().SearchNameEdit->setText(QStringLiteral("陈思远"));
    // The first entry covers both days, as the three hits below show; a single day would give two
    // hits or one.
    form().SearchScopeComboBox->setCurrentIndex(0);
    form().ToSearch();
    ASSERT_TRUE(waitForFill());
    ASSERT_EQ(form().ListItemCount(), 3);
    form().SelectAllItems();
    dialogs.answers = {dialogs::Answer::Yes};
    focus(form().RecsListView);
    form().DelToolButtonClick();

    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("确实删除选中的3条记录吗？")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 1);
    // Both records of 2024-05-06 were hits, so the day is empty and leaves ReadingDate. 2024-05-07
    // lost one record but keeps the one of 王五, and with it its row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate WHERE RDate = #2024-5-6#")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate WHERE RDate = #2024-5-7#")), 1);
    EXPECT_EQ(form().ListItemCount(), 0);
    EXPECT_EQ(form().StatusText(), QStringLiteral("共有0条证件记录"));
    // 查找范围 offers only what is left, from its first entry.
    EXPECT_EQ(scopes(), (QStringList{"", "2024", "2024-05", "2024-05-07"}));
    EXPECT_EQ(form().SearchScopeComboBox->currentIndex(), 0);
}

// The records lie on the edges of the periods: a period takes the midnight it begins with and
// leaves the midnight that begins the next one.
TEST_F(DeleteTest, TreePeriodsAreHalfOpen)
{
    for (const char* t : {"2023-01-01 00:00:00", "2023-06-06 12:00:00", "2023-12-31 23:59:59", "2024-01-01 00:00:00",
                          "2024-02-29 00:00:00", "2024-03-01 00:00:00"}) {
        StoredRecord r;
        r.readTime = QString::fromLatin1(t);
        addRecord(r);
    }
    create();
    QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                     [this](const QString& text) { statuses << text; });
    form().RecsGroupOpen();
    ASSERT_EQ(topTexts(form().FileTree), (QStringList{QStringLiteral("2023年"), QStringLiteral("2024年")}));

    // A year with its midnight record; the next year's first midnight stays.
    focus(form().FileTree);
    form().FileTree->setCurrentItem(form().FileTree->topLevelItem(0));
    dialogs.answers = {dialogs::Answer::Yes};
    form().DelToolButtonClick();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("确实删除2023年的所有记录吗？"));
    // The year runs from 2023-01-01 00:00:00 up to but not including 2024-01-01 00:00:00, so three
    // of the six records go, with 23:59:59 of the last day among them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate WHERE RDate < #2024-1-1#")), 0);
    ASSERT_EQ(topTexts(form().FileTree), QStringList{QStringLiteral("2024年")});

    // A month: its last day's midnight goes, the next month's stays.
    QTreeWidgetItem* year = form().FileTree->topLevelItem(0);
    QTreeWidgetItem* february = nullptr;
    // The month is looked up by its label only now, in the tree as it stands after the first
    // deletion; items fetched before it could be gone.
    for (int i = 0; i < year->childCount(); ++i)
        if (year->child(i)->text(0) == u"02月")
            february = year->child(i);
    ASSERT_NE(february, nullptr);
    focus(form().FileTree);
    form().FileTree->setCurrentItem(february);
    // The refusal must change nothing, not even the focus or the current item: the second call
    // asks about the same month without either being set again.
    dialogs.answers = {dialogs::Answer::No};
    form().DelToolButtonClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 3);
    dialogs.answers = {dialogs::Answer::Yes};
    form().DelToolButtonClick();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("确实删除2024年02月的所有记录吗？"));
    // 2024 is a leap year, so the record of 2024-02-29 00:00:00 is the one that goes. 2024-01-01
    // and 2024-03-01 stay, each with its ReadingDate row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ReadingDate")), 2);

    // The rest: the empty tree says so.
    focus(form().FileTree);
    form().FileTree->setCurrentItem(form().FileTree->topLevelItem(0));
    dialogs.answers = {dialogs::Answer::Yes};
    form().DelToolButtonClick();
    // The year item takes both remaining records although they lie in different months.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KvoTable")), 0);
    EXPECT_EQ(form().FileTree->topLevelItemCount(), 0);
    EXPECT_EQ(statuses.last(), QStringLiteral("证件记录"));
}

TEST_F(DeleteTest, RemovingAWatchListKeepsEveryOtherListChecked)
{
    // Three lists, so that after the first is removed the lookup still has to get past the second
    // to reach the third.
    addWatchList({QStringLiteral("名单甲"), 1, 0, {WatchRow(QStringLiteral("甲"), QStringLiteral("110101198001010011"))}});
    addWatchList({QStringLiteral("名单乙"), 1, 0, {WatchRow(QStringLiteral("乙"), QStringLiteral("110101198001010022"))}});
    addWatchList({QStringLiteral("名单丙"), 1, 0, {WatchRow(QStringLiteral("丙"), QStringLiteral("110101198001010033"))}});
    create();
    QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                     [this](const QString& text) { statuses << text; });
    // The items are put in by hand, because this test does not open the watch-list group. Their
    // texts must equal the stored list names, as the deletion goes by them.
    for (const char* name : {"名单甲", "名单乙", "名单丙"})
        new QTreeWidgetItem(form().BlacklistTree, QStringList{QString::fromUtf8(name)});
    form().BlacklistTree->setVisible(true);
    focus(form().BlacklistTree);
    form().BlacklistTree->setCurrentItem(form().BlacklistTree->topLevelItem(0));
    dialogs.answers = {dialogs::Answer::Yes};
    form().DelToolButtonClick();
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("确实删除核查名单“名单甲”的所有记录吗？"));

    const QString kvo = DatabaseConnectionString(QStringLiteral("Kvo.mdb"));
    const QString dl = DatabaseConnectionString(QStringLiteral("KvoDL.mdb"));
    EXPECT_FALSE(database::tableNames(dl).contains(QStringLiteral("名单甲")));
    // The table is gone from KvoDL.mdb and its row from BLKTable in Kvo.mdb. Dropping the table
    // alone would leave a row that names nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BLKTable")), 2);
    // The card of the last list is still found: no row names a missing table.
    const WatchCheck check = LookUpCard(kvo, dl, QStringLiteral("110101198001010033"), QStringLiteral("丙"), true);
    // A leftover row would show as a failed check here, even though the list that holds this card
    // is intact.
    EXPECT_FALSE(check.failed());
    ASSERT_EQ(check.hits.size(), 1);
    EXPECT_EQ(check.hits[0].match.table, QStringLiteral("名单丙"));
    // The tree is read again from the database: the removed list is gone, the others stay.
    const QStringList tree = topTexts(form().BlacklistTree);
    EXPECT_FALSE(tree.contains(QStringLiteral("名单甲")));
    EXPECT_TRUE(tree.contains(QStringLiteral("名单乙")) && tree.contains(QStringLiteral("名单丙"))) << tree.join(u',').toStdString();
}

TEST_F(DeleteTest, AFailedWatchListRemovalLeavesBothFilesAsTheyWere)
{
    addWatchList({QStringLiteral("名单甲"), 1, 0, {WatchRow(QStringLiteral("甲"), QStringLiteral("110101198001010011"))}});
    // The BLKTable statement fails after the drop.
    rawExec(QStringLiteral("Kvo.mdb"), "CREATE TRIGGER refuse BEFORE DELETE ON BLKTable BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    create();
    QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                     [this](const QString& text) { statuses << text; });
    // Only the tree item is made by hand; the list itself is in both databases, so the deletion
    // gets as far as the trigger.
    new QTreeWidgetItem(form().BlacklistTree, QStringList{QStringLiteral("名单甲")});
    form().BlacklistTree->setVisible(true);
    focus(form().BlacklistTree);
    form().BlacklistTree->setCurrentItem(form().BlacklistTree->topLevelItem(0));
    dialogs.answers = {dialogs::Answer::Yes};
    form().DelToolButtonClick();
    EXPECT_EQ(statuses.last(), QStringLiteral("删除失败!"));
    // The drop was already carried out when BLKTable refused, so finding the table again shows
    // that both databases are rolled back together.
    EXPECT_TRUE(database::tableNames(DatabaseConnectionString(QStringLiteral("KvoDL.mdb"))).contains(QStringLiteral("名单甲")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM BLKTable")), 1);
    // The item stays in the tree as well, so what the user sees still matches the databases and
    // the removal can be tried again.
    EXPECT_EQ(form().BlacklistTree->topLevelItemCount(), 1);
}

} // namespace

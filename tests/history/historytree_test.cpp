// The record trees: years, months and days oldest first, the current year
// chosen at the first opening, the picked node chosen again after a
// rebuild, the day lists newest first and the selection texts.
#include "historyfixture.h"

#include "history/History.h"

#include <QTreeWidget>

using namespace testsupport;

namespace {

// Reduces a tree to plain text, so that order, nesting and selection can each be compared in a
// single expectation.
class HistoryTreeTest : public HistoryTest {
protected:
    // Walks depth first, a parent before its children, and puts the ancestors' texts before each
    // node's own: 05日 under 02月 under 2023年 becomes 2023年02月05日. A node at the wrong depth or
    // place therefore changes the list.
    QStringList treeTexts(const QTreeWidget* tree) const
    {
        QStringList out;
        // The lambda calls itself, so it needs the named std::function type; with auto it could
        // not be used in its own initializer.
        std::function<void(const QTreeWidgetItem*, const QString&)> walk = [&](const QTreeWidgetItem* n,
                                                                             const QString& prefix) {
            out << prefix + n->text(0);
            for (int i = 0; i < n->childCount(); ++i)
                walk(n->child(i), prefix + n->text(0));
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), QString());
        return out;
    }
    // Climbs from the chosen node to its year and prepends each text, which gives the same full
    // form as treeTexts. Without a chosen node the result is empty.
    QString current(const QTreeWidget* tree) const
    {
        QString text;
        for (const QTreeWidgetItem* n = tree->currentItem(); n; n = n->parent())
            text.prepend(n->text(0));
        return text;
    }
    // The read time doubles as the name; the other values stay at the defaults of StoredRecord.
    void record(const QString& time)
    {
        StoredRecord r;
        r.readTime = time;
        r.name = time;
        addRecord(r);
    }
};

TEST_F(HistoryTreeTest, AnEmptyDayTableLeavesTheTreeEmpty)
{
    create();
    form().RecsGroupOpen();
    EXPECT_EQ(form().FileTree->topLevelItemCount(), 0);
    EXPECT_EQ(form().StatusText(), QStringLiteral("证件记录"));
    EXPECT_FALSE(form().SearchToolButton->isEnabled());
    EXPECT_FALSE(form().NFind->isEnabled());
    EXPECT_FALSE(form().DelToolButton->isEnabled());
}

// The records are added newest first, so insertion order cannot pass for the sorted one. The
// expected list puts the current year last, which holds for a clock past 2023.
TEST_F(HistoryTreeTest, OldestFirstWithTheCurrentYearChosen)
{
    const QDate today = QDate::currentDate();
    record(QStringLiteral("%1-02-01 09:00:00").arg(today.year()));
    record(QStringLiteral("2023-11-30 09:00:00"));
    record(QStringLiteral("2023-02-07 09:00:00"));
    record(QStringLiteral("2023-02-05 09:00:00"));
    create();
    form().RecsGroupOpen();
    const QString y = QString::number(today.year()) + QStringLiteral("年");
    EXPECT_EQ(treeTexts(form().FileTree),
              (QStringList{"2023年", "2023年02月", "2023年02月05日", "2023年02月07日", "2023年11月", "2023年11月30日", y,
                           y + "02月", y + "02月01日"}));
    EXPECT_EQ(current(form().FileTree), y);
    EXPECT_EQ(form().StatusText(), y);
    EXPECT_EQ(form().ListItemCount(), 0);
}

TEST_F(HistoryTreeTest, WithoutTheCurrentYearTheOldestYearIsChosen)
{
    record(QStringLiteral("2019-01-01 09:00:00"));
    record(QStringLiteral("2021-01-01 09:00:00"));
    create();
    form().RecsGroupOpen();
    EXPECT_EQ(current(form().FileTree), QStringLiteral("2019年"));
}

// FileTreeClick notes the pick as bare digits, 2024 and 06, and LoadRecordTree finds the node
// again from it. The rows arrive with the fill, so waitForFill must come before they are counted.
TEST_F(HistoryTreeTest, TheClickedDayIsChosenAgainAfterARebuildElseItsMonth)
{
    record(QStringLiteral("2024-05-06 09:00:00"));
    record(QStringLiteral("2024-05-06 09:30:00"));
    record(QStringLiteral("2024-05-07 09:00:00"));
    create();
    form().RecsGroupOpen();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    form().FileTreeClick();
    EXPECT_EQ(form().RecordTreePick.Year, QStringLiteral("2024"));
    EXPECT_EQ(form().RecordTreePick.Day, QStringLiteral("06"));

    form().LoadRecordTree();
    ASSERT_TRUE(waitForFill());
    EXPECT_EQ(current(form().FileTree), QStringLiteral("2024年05月06日"));
    EXPECT_EQ(form().ListItemCount(), 2);
    EXPECT_EQ(form().StatusText(), QStringLiteral("2024年05月06日共有2条证件记录"));

    // Both the records and the day's own row have to go. 7 May stays in both tables, which keeps
    // the month node alive for the choice to fall back to.
    inst.execKvo(QStringLiteral("DELETE FROM KvoTable WHERE 读证时间 < #2024-5-7#"));
    inst.execKvo(QStringLiteral("DELETE FROM ReadingDate WHERE RDate = #2024-5-6#"));
    form().LoadRecordTree();
    ASSERT_TRUE(waitForFill());
    EXPECT_EQ(current(form().FileTree), QStringLiteral("2024年05月"));
    EXPECT_EQ(form().StatusText(), QStringLiteral("2024年05月"));
    EXPECT_EQ(form().ListItemCount(), 0);
}

// The day includes its own midnight and excludes the next one: of the four records, the one at
// 2024-05-07 00:00:00 is left out.
TEST_F(HistoryTreeTest, ADayListsItsRecordsNewestFirstFromMidnightOn)
{
    record(QStringLiteral("2024-05-06 00:00:00"));
    record(QStringLiteral("2024-05-06 23:59:59"));
    record(QStringLiteral("2024-05-06 12:00:00"));
    record(QStringLiteral("2024-05-07 00:00:00"));
    create();
    form().RecsGroupOpen();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    ASSERT_EQ(form().ListItemCount(), 3);
    EXPECT_EQ(form().GetItemData(0)->Cell(0), QStringLiteral("2024-05-06 23:59:59"));
    EXPECT_EQ(form().GetItemData(2)->Cell(0), QStringLiteral("2024-05-06 00:00:00"));
    // Three rows have the indexes 0 to 2, so 3 is the first index refused, by an exception.
    EXPECT_THROW(form().GetItemData(3), std::out_of_range);

    // The selection's status text counts from 1.
    form().RecsListView->selectRow(1);
    EXPECT_EQ(form().StatusText(), QStringLiteral("2024年05月06日共有3条证件记录，第2条记录"));
}

TEST_F(HistoryTreeTest, TheScanTreeIsOfferedOnlyWithAScanner)
{
    StoredRecord scan;
    scan.docType = 3;
    scan.readTime = QStringLiteral("2024-05-06 09:00:00");
    addRecord(scan);
    create(0);
    EXPECT_EQ(form().RecordsPage->indexOf(form().RecsOGroup), -1);
    EXPECT_EQ(HistoryColumnCount, 9);
    // Ends the first window by hand before the second is created. GoogleTest calls TearDown again
    // after the body, so it must bear a second call, and the scan stored above must outlive it.
    TearDown();

    create(2);
    EXPECT_EQ(form().RecordsPage->indexOf(form().RecsOGroup), 1);
    // HistoryColumnCount is shared state that follows the latest create(): the tenth column, cell
    // 9, holds the document type checked below.
    EXPECT_EQ(HistoryColumnCount, 10);
    form().OpenGroup(form().RecsOGroup);
    EXPECT_EQ(form().ListMode, ModeScans);
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"), true);
    ASSERT_EQ(form().ListItemCount(), 1);
    EXPECT_EQ(form().GetItemData(0)->Cell(9), QStringLiteral("护照"));
}

} // namespace

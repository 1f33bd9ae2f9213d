// The history window's delete command: the selected list rows, the selected
// days, months or years of a record tree, or the selected watch lists.
// Each deletion is one transaction: it happens whole or not at all.
#include "History.h"
#include "Recorddeletion.h"
#include "Waitcursor.h"

#include "connection.h"
#include "dialogs.h"
#include "error.h"
#include "listing/Listviewfill.h"
#include "query.h"
#include "reading/Kvodb.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTreeWidget>

#include <algorithm>

using namespace recorddeletion;

namespace {

const QString kDeleting = QStringLiteral("正在删除...");
const QString kDeleteFailed = QStringLiteral("删除失败!");
// Separate from kDeleteFailed so that the status bar tells whether the records or the day rows
// could not be removed.
const QString kDayDeleteFailed = QStringLiteral("删除日期失败!");

// Only an explicit Yes counts; any other answer leaves the data alone.
bool confirm(QWidget* owner, const QString& question)
{
    return dialogs::message(owner, question, QStringLiteral("确认"), dialogs::Icon::Question, dialogs::Buttons::YesNo) ==
           dialogs::Answer::Yes;
}

// Callers pass the connection string their Transaction was opened with, so that the statement
// belongs to it. Failures leave as exceptions, which the callers turn into a status text.
void exec(const QString& connection, const QString& sql)
{
    database::Query q(connection);
    q.setSql(sql);
    q.execSql();
}

// The selected nodes in the order they were selected.
QList<QTreeWidgetItem*> selectedNodes(QTreeWidget* tree)
{
    return tree->selectedItems();
}

} // namespace

void THistoryForm::DelToolButtonClick()
{
    // The focused widget decides what is deleted: the record list, one of the two record trees or
    // the watch-list tree. With the focus anywhere else the command does nothing.
    QWidget* focus = focusWidget();
    if (focus == RecsListView) {
        DeleteSelectedRecords();
        return;
    }
    const QString kvo = DatabaseConnectionString(QStringLiteral("Kvo.mdb"));
    QTreeWidget* tree = focus == FileTree ? FileTree : focus == FileOTree ? FileOTree : nullptr;
    if (tree) {
        const QList<QTreeWidgetItem*> nodes = selectedNodes(tree);
        if (nodes.isEmpty())
            return;
        const bool scans = tree == FileOTree;
        const QString table = scans ? QStringLiteral("KvoOTable") : QStringLiteral("KvoTable");
        const QString dayTable = scans ? QStringLiteral("ReadingODate") : QStringLiteral("ReadingDate");
        QString question;
        if (nodes.size() > 1) {
            question = QStringLiteral("确实删除所选%1项的全部记录吗？").arg(nodes.size());
        } else {
            QStringList texts;
            // Climbs from the node to its root, putting each text in front, so the question reads
            // from year down to day. Three texts mean a single day, which gets the wording without
            // 所有.
            for (const QTreeWidgetItem* n = nodes.first(); n; n = n->parent())
                texts.prepend(n->text(0));
            question = texts.size() == 3 ? QStringLiteral("确实删除%1的记录吗？").arg(texts.join(QString()))
                                         : QStringLiteral("确实删除%1的所有记录吗？").arg(texts.join(QString()));
        }
        if (!confirm(this, question))
            return;
        // The deletion blocks the event loop, so the window and the status text are painted now or
        // they would not show until it is over.
        repaint();
        SetStatusText(kDeleting);
        StatusBar1->repaint();
        {
            WaitCursor cursor;
            // Holds the text for the step under way. It is set again for each node, because the
            // previous round ends with the day text.
            QString failure = kDeleteFailed;
            try {
                database::Transaction transaction(kvo);
                for (const QTreeWidgetItem* node : nodes) {
                    const Period p = NodePeriod(node);
                    // A node without a valid date ends the whole deletion through the catch below;
                    // skipping it would delete only part of what the user confirmed.
                    if (!p.first.isValid())
                        throw database::Error(database::ErrorKind::Other, QStringLiteral("no date node"));
                    failure = kDeleteFailed;
                    exec(kvo, RecordsInPeriod(table, p));
                    failure = kDayDeleteFailed;
                    // The day rows go with the records of the same period, or the day table would
                    // list days that have no records.
                    exec(kvo, DayRowsInPeriod(dayTable, p));
                }
                failure = kDeleteFailed;
                transaction.commit();
            } catch (const database::Error&) {
                // Returning here leaves the tree as it was, since the transaction was not
                // committed.
                SetStatusText(failure);
                return;
            }
        }
        ExportToolButton->setEnabled(false);
        NExport->setEnabled(false);
        DelToolButton->setEnabled(false);
        NDel->setEnabled(false);
        if (scans)
            LoadScanRecordTree();
        else
            LoadRecordTree();
        if (tree->topLevelItemCount() == 0) {
            SetStatusText(QStringLiteral("证件记录"));
            StatusBar1->repaint();
        }
        UpdateCommandState();
        return;
    }
    if (focus != BlacklistTree)
        return;
    const QList<QTreeWidgetItem*> nodes = selectedNodes(BlacklistTree);
    if (nodes.isEmpty())
        return;
    const QString question = nodes.size() > 1
                                 ? QStringLiteral("确实删除所选%1项核查名单的全部记录吗？").arg(nodes.size())
                                 : QStringLiteral("确实删除核查名单“%1”的所有记录吗？").arg(nodes.first()->text(0));
    if (!confirm(this, question))
        return;
    // An open recordset on the table would keep it from being dropped.
    StopFill();
    ListQuery.reset();
    repaint();
    SetStatusText(kDeleting);
    StatusBar1->repaint();
    {
        WaitCursor cursor;
        try {
            // Both files in one transaction: a list is never dropped while
            // its BLKTable row stays, which would end the read check there.
            database::Transaction transaction(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")),
                                              {{QStringLiteral("kvo"), kvo}});
            for (const QTreeWidgetItem* node : nodes) {
                const QString name = node->text(0);
                // A table name can't be a bound parameter in SQL, so it is put into the text
                // through bracketName. The name in the DELETE below is a value and is bound.
                exec(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")),
                     QStringLiteral("DROP TABLE %1").arg(database::bracketName(name)));
                database::Query q(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")));
                // The kvo prefix is the alias given to Kvo.mdb when the transaction was opened.
                // The query runs on the KvoDL.mdb connection so that both changes share that
                // transaction.
                q.setSql(QStringLiteral("DELETE FROM kvo.BLKTable WHERE BLKTableName = :name"));
                q.setParam(QStringLiteral("name"), name);
                q.execSql();
            }
            transaction.commit();
        } catch (const database::Error&) {
            SetStatusText(kDeleteFailed);
            return;
        }
    }
    ExportToolButton->setEnabled(false);
    NExport->setEnabled(false);
    DelToolButton->setEnabled(false);
    NDel->setEnabled(false);
    // Names of the removed lists: the tree is rebuilt by the watch-list group.
    for (QTreeWidgetItem* node : nodes)
        delete node;
    LoadWatchListTree();
    if (BlacklistTree->topLevelItemCount() > 0) {
        BlacklistTree->setCurrentItem(BlacklistTree->topLevelItem(0));
    } else {
        SetStatusText(QStringLiteral("核查名单记录"));
        StatusBar1->repaint();
    }
    UpdateCommandState();
}

// Works in one of two ways. When every row of a day list is selected, the day is deleted by its
// period and the tree is reloaded. Otherwise the rows are deleted by key and taken out of the list
// in place, without running the query again.
void THistoryForm::DeleteSelectedRecords()
{
    const int selected = SelectedRowCount();
    if (selected == 0) {
        UpdateCommandState();
        return;
    }
    // A day list holds the records of one day, while search results may come from several, so only
    // a day list can take the whole-day path.
    const bool dayList = ListMode == ModeRecords || ListMode == ModeScans;
    const bool search = ListMode == ModeRecordSearch || ListMode == ModeScanSearch;
    if (!dayList && !search)
        return;
    if (!confirm(this, QStringLiteral("确实删除选中的%1条记录吗？").arg(selected)))
        return;
    const bool scans = IsScanMode(ListMode);
    const QString table = scans ? QStringLiteral("KvoOTable") : QStringLiteral("KvoTable");
    const QString dayTable = scans ? QStringLiteral("ReadingODate") : QStringLiteral("ReadingDate");
    const QString kvo = DatabaseConnectionString(QStringLiteral("Kvo.mdb"));

    SetStatusText(kDeleting);
    StatusBar1->repaint();
    // The fill has to stop first, because setRecNo below moves the position in ListQuery.
    StopFill();
    WaitCursor cursor;

    std::vector<int> rows;
    for (const QModelIndex& index : RecsListView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows promises no order. Sorting makes front() the topmost row and gives the keys in
    // list order.
    std::sort(rows.begin(), rows.end());
    const bool wholeDay = dayList && selected == int(ItemList.size());

    try {
        if (wholeDay) {
            ListQuery->setRecNo(GetItemData(rows.front())->RecNo);
            // Any row would do for the date, as they all belong to the same day. The period's
            // second date is the day after, so 31 March is paired with 1 April.
            const QDate d = ListQuery->field(QStringLiteral("读证时间")).asDateTime().date();
            const Period day{d, d.addDays(1)};
            // The remembered selection points at the day about to disappear, so it is dropped
            // before the tree is loaded again.
            ReselectNode = nullptr;
            (scans ? ScanTreePick : RecordTreePick) = TreePick{QString(), QString(), QString()};
            QString failure = kDeleteFailed;
            // This inner handler reports which step failed and leaves the list as it is; a
            // database error here doesn't reach the outer one, which reopens the recordset.
            try {
                database::Transaction transaction(kvo);
                exec(kvo, RecordsInPeriod(table, day));
                failure = kDayDeleteFailed;
                exec(kvo, DayRowsInPeriod(dayTable, day));
                failure = kDeleteFailed;
                transaction.commit();
            } catch (const database::Error&) {
                SetStatusText(failure);
                return;
            }
            ClearVirtualList();
            SetStatusText(QString());
            if (scans)
                LoadScanRecordTree();
            else
                LoadRecordTree();
            UpdateCommandState();
            return;
        }

        // Keys from the recordset: a row the fill had not reached has no cells yet.
        std::vector<qint64> keys;
        keys.reserve(rows.size());
        for (const int row : rows) {
            // The list row and the record number can differ once rows have been taken out, so the
            // number comes from the item.
            ListQuery->setRecNo(GetItemData(row)->RecNo);
            keys.push_back(ListQuery->field(0).asInteger());
        }
        {
            database::Transaction transaction(kvo);
            // The keys may be spread over several statements. One transaction holds them, so a
            // failure in a later one also undoes those before it.
            for (const QString& sql : KeyStatements(table, keys))
                exec(kvo, sql);
            transaction.commit();
        }
    } catch (const std::exception&) {
        // Nothing was deleted: the list is read again as it stands.
        SetStatusText(kDeleteFailed);
        if (ListQuery) {
            // Moving the recordset out leaves ListQuery empty, and AttachRecordset takes it over
            // only after it has reopened. If that fails, the list is cleared, as its items would
            // have no recordset behind them.
            std::unique_ptr<database::Query> again = std::move(ListQuery);
            try {
                again->close();
                again->open();
                AttachRecordset(std::move(again));
            } catch (const std::exception&) {
                ClearVirtualList();
            }
        }
        return;
    }

    // Take the deleted rows out; the others keep their records and row numbers.
    std::vector<bool> gone(ItemList.size(), false);
    for (const int row : rows)
        gone[std::size_t(row)] = true;
    std::size_t kept = 0;
    // Moves the kept items forward in one pass without changing their order. With rows 1 and 3 of
    // 5 gone, items 0, 2 and 4 land at 0, 1 and 2, and the list is cut to 3.
    for (std::size_t i = 0; i < ItemList.size(); ++i)
        if (!gone[i])
            ItemList[kept++] = std::move(ItemList[i]);
    ItemList.resize(kept);
    {
        // Selection signals are held back while the selection and the row count change, so no
        // handler sees a half-updated list. The block ends before the first row is selected below.
        const QSignalBlocker quiet(RecsListView->selectionModel());
        RecsListView->clearSelection();
        SetListItemCount(int(ItemList.size()));
    }
    // Search results can empty days that aren't on show, so the day table is pruned first and the
    // search scope then loaded from what remains.
    if (search) {
        SetStatusText(QStringLiteral("共有%1条证件记录").arg(ItemList.size()));
        // Days left without records go, from the day table and from 查找范围.
        TKVODB db;
        if (scans) {
            db.PruneScanDates(true);
            LoadScanSearchScope();
        } else {
            db.PruneDates(true);
            LoadSearchScope();
        }
    } else if (ItemList.empty()) {
        SetStatusText(QStringLiteral("证件记录"));
        StatusBar1->repaint();
    }
    if (!ItemList.empty()) {
        const QModelIndex first = RecsListView->model()->index(0, 0);
        RecsListView->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        RecsListView->scrollTo(first);
    }
    // Runs last, so the commands are set by the final list and selection.
    UpdateCommandState();
}

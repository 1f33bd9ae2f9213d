// The record trees of the history window (years, months and days of the
// day tables, oldest first), the day lists, the status texts of the list
// selection, the keys of trees and list, and the double-click on a row.
#include "History.h"

#include "Blphotoform.h"
#include "Photoformat.h"
#include "dates.h"
#include "dialogs.h"
#include "listing/Iddetaildlg.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "reading/Photobackground.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QStyle>
#include <QTreeWidget>

namespace {

// The images of the tree image list that the nodes use.
constexpr int ImageClosed = 6;
// These numbers only tell the kinds of node apart in SetNodeImage, which picks a standard icon of
// the style for each; they are not positions in a list of images here.
constexpr int ImageOpen = 7;
constexpr int ImageDay = 1;
// The image number is also kept in the node's data under this role, next to the icon made from it.
constexpr int ImageRole = Qt::UserRole;

void SetNodeImage(QTreeWidgetItem* node, int image)
{
    node->setData(0, ImageRole, image);
    const QStyle* s = QApplication::style();
    node->setIcon(0, s->standardIcon(image == ImageDay    ? QStyle::SP_FileIcon
                                     : image == ImageOpen ? QStyle::SP_DirOpenIcon
                                                          : QStyle::SP_DirClosedIcon));
}

// Counts the parents: a year is level 0, a month 1 and a day 2. The node must not be null.
int NodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

} // namespace

// Joins the three captions on the path to a day, for example 2024年, 03月 and 05日 to 2024年03月05日.
// Null, year and month nodes give no text, which callers use as the test for a day.
std::optional<QString> THistoryForm::DayNodeText(const QTreeWidgetItem* node)
{
    if (!node || NodeLevel(node) != 2)
        return std::nullopt;
    return node->parent()->parent()->text(0) + node->parent()->text(0) + node->text(0);
}

// Each of the two trees has its own remembered pick and its own loaded flag, passed by reference,
// so reloading one does not disturb the selection of the other.
void THistoryForm::LoadRecordTree()
{
    LoadDateTree(FileTree, QStringLiteral("ReadingDate"), RecordTreePick, RecordTreeLoaded);
}

void THistoryForm::LoadScanRecordTree()
{
    LoadDateTree(FileOTree, QStringLiteral("ReadingODate"), ScanTreePick, ScanTreeLoaded);
}

// Rebuilds a tree from its day table and then selects a node: on the first load the default one,
// later the one nearest to the remembered pick. If the table can't be read, the tree stays empty
// and loaded keeps its value.
void THistoryForm::LoadDateTree(QTreeWidget* tree, const QString& table, TreePick& pick, bool& loaded)
{
    ClearVirtualList();
    {
        // Removing the nodes is no pick of a node.
        const QSignalBlocker quiet(tree);
        tree->clear();
    }
    // clear has deleted the nodes, so a pointer kept from the previous load would be dangling.
    ReselectNode = nullptr;
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    try {
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY RDate ASC").arg(table));
        q.open();
    } catch (const std::exception&) {
        SetStatusText(QStringLiteral("时间列表读取失败!"));
        return;
    }
    if (q.recordCount() == 0) {
        UpdateCommandState();
        // These are switched off after UpdateCommandState so that its result can't turn them on
        // again for an empty table.
        for (QAction* a : {NFind, SearchToolButton, NDel, DelToolButton})
            a->setEnabled(false);
        SetStatusText(QStringLiteral("证件记录"));
        NImport->setVisible(false);
        return;
    }
    const QString thisYear = QDate::currentDate().toString(QStringLiteral("yyyy"));
    QTreeWidgetItem* defaultNode = nullptr;
    QTreeWidgetItem* yearNode = nullptr;
    QTreeWidgetItem* monthNode = nullptr;
    QString lastYear, lastMonth;
    bool yearMatched = false, monthMatched = false;
    {
        // Signals stay blocked while the nodes are made, so building the tree does not count as
        // picking a node. The block ends before the final selection.
        const QSignalBlocker quiet(tree);
        for (q.first(); !q.eof(); q.next()) {
            QDate day;
            try {
                day = q.field(QStringLiteral("RDate")).asDateTime().date();
            } catch (const std::exception&) {
                continue; // a day row that is no date has no node
            }
            const QString y = day.toString(QStringLiteral("yyyy"));
            const QString m = day.toString(QStringLiteral("MM"));
            const QString d = day.toString(QStringLiteral("dd"));
            // Rows arrive in date order, so a changed year or month starts a new node. lastMonth
            // is cleared with the year so that the same month in two successive years gets a node
            // in each.
            if (y != lastYear) {
                yearNode = new QTreeWidgetItem(tree, QStringList{y + QStringLiteral("年")});
                SetNodeImage(yearNode, ImageClosed);
                lastYear = y;
                lastMonth.clear();
                // ReselectNode moves from year to month to day as far as the pick still matches.
                // If 2024, 03, 05 was picked and that day is gone, the month node remains chosen;
                // if the month is gone too, the year node does.
                yearMatched = y == pick.Year;
                if (yearMatched)
                    ReselectNode = yearNode;
                if (y == thisYear)
                    defaultNode = yearNode;
            }
            if (m != lastMonth) {
                monthNode = new QTreeWidgetItem(yearNode, QStringList{m + QStringLiteral("月")});
                SetNodeImage(monthNode, ImageClosed);
                lastMonth = m;
                monthMatched = yearMatched && m == pick.Month;
                if (monthMatched)
                    ReselectNode = monthNode;
            }
            auto* dayNode = new QTreeWidgetItem(monthNode, QStringList{d + QStringLiteral("日")});
            SetNodeImage(dayNode, ImageDay);
            if (yearMatched && monthMatched && d == pick.Day)
                ReselectNode = dayNode;
        }
    }
    // Without a node for the current year the first one is taken, which is the oldest year. If no
    // row gave a node, this is null and nothing is selected below.
    if (!defaultNode)
        defaultNode = tree->topLevelItem(0);
    tree->setFocus();
    QTreeWidgetItem* chosen = loaded && ReselectNode ? ReselectNode : defaultNode;
    loaded = true;
    if (chosen) {
        // The parents are opened first so that a chosen month or day is visible when the tree
        // scrolls to it.
        for (QTreeWidgetItem* p = chosen->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree->setCurrentItem(chosen);
        tree->scrollToItem(chosen);
    }
    NImport->setVisible(false);
}

void THistoryForm::HitoryTreeSelChange(QTreeWidgetItem* node)
{
    PickNode(node, QStringLiteral("KvoTable"));
}

void THistoryForm::FileOTreeChange(QTreeWidgetItem* node)
{
    PickNode(node, QStringLiteral("KvoOTable"));
}

// Shows what belongs to the selected node: the records of a day in the list, or just the caption
// of a month or year in the status line. The old list is cleared in every case, also when no node
// is selected.
void THistoryForm::PickNode(QTreeWidgetItem* node, const QString& table)
{
    ClearVirtualList();
    if (!node || !node->isSelected())
        return;
    switch (NodeLevel(node)) {
    case 2: {
        // The date is read back from the captions by position: 2024年, 03月 and 05日 give 2024-03-05.
        // The captions made in LoadDateTree must therefore begin with four, two and two digits.
        const QString dayText = node->parent()->parent()->text(0).left(4) + u'-' + node->parent()->text(0).left(2)
                                + u'-' + node->text(0).left(2);
        const std::optional<QDate> day = dates::textToDate(dayText);
        auto q = std::make_unique<database::Query>(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        try {
            // Throwing here sends a caption that is no date down the same path as a failed query,
            // with one message for both.
            if (!day)
                throw std::runtime_error("not a day");
            // From the day's first second up to, not including, the next day's.
            q->setSql(QStringLiteral("SELECT * from %1 where (读证时间 >= #%2# AND 读证时间 < #%3#) order by 读证时间 desc")
                          .arg(table, dates::dateToText(*day), dates::dateToText(day->addDays(1))));
            q->open();
        } catch (const std::exception&) {
            SetStatusText(QStringLiteral("按日查询失败!"));
            return;
        }
        // The record count is read before the query is moved away. DayNodeText surely has a value
        // here, since this branch runs only for level 2.
        SetStatusText(QStringLiteral("%1共有%2条证件记录").arg(*DayNodeText(node)).arg(q->recordCount()));
        AttachRecordset(std::move(q));
        break;
    }
    case 1:
        SetStatusText(node->parent()->text(0) + node->text(0));
        if (node->isExpanded())
            SetNodeImage(node, ImageOpen);
        UpdateCommandState();
        break;
    default:
        SetStatusText(node->text(0));
        UpdateCommandState();
        break;
    }
}

// Rebuilds the status text for the current mode and, if a row was selected, adds its number. Modes
// or trees without a matching node keep the text they have.
void THistoryForm::OnSelectItem(int index, bool selected)
{
    QString text;
    switch (ListMode) {
    case ModeRecords:
    case ModeScans: {
        const QTreeWidget* tree = ListMode == ModeRecords ? FileTree : FileOTree;
        const auto day = DayNodeText(tree->currentItem());
        if (!day)
            return;
        text = QStringLiteral("%1共有%2条证件记录").arg(*day).arg(ListItemCount());
        break;
    }
    case ModeRecordSearch:
    case ModeScanSearch:
        text = QStringLiteral("共查找到%1条证件记录").arg(ListItemCount());
        break;
    case ModeWatchList: {
        const QTreeWidgetItem* node = BlacklistTree->currentItem();
        if (!node)
            return;
        text = QStringLiteral("“%1”共有%2条核查名单记录").arg(node->text(0)).arg(WatchListRowCount);
        break;
    }
    case ModeWatchListSearch:
        text = QStringLiteral("共查找到%1条核查名单记录").arg(WatchListRowCount);
        break;
    default:
        return;
    }
    if (selected) {
        // The watch list shows pages of 100 rows, so the row index is counted on from the earlier
        // pages: index 4 on page 3 is record 205. The record lists have no pages and use index +
        // 1.
        const int number = IsWatchListMode(ListMode) ? index + 1 + (WatchListPage - 1) * 100 : index + 1;
        text += QStringLiteral("，第%1条记录").arg(number);
    }
    SetStatusText(text);
    if (selected)
        UpdateCommandState();
}

// Opens the detail window for a record or scan, or the stored photo for a watch-list entry. It
// returns without a message if no row is selected or the entry has no photo.
void THistoryForm::OnItemDbClick()
{
    const QModelIndex current = RecsListView->selectionModel()->currentIndex();
    if (!ListQuery || !current.isValid() || !RecsListView->selectionModel()->isRowSelected(current.row()))
        return;
    if (current.row() >= int(ItemList.size()))
        return;
    // The fields are read from the query's current record, so it must first be moved to the record
    // behind the clicked row.
    ListQuery->setRecNo(GetItemData(current.row())->RecNo);
    if (IsRecordMode(ListMode) || IsScanMode(ListMode)) {
        if (!IDDetailDlg)
            return;
        IDDetailDlg->DocType = IsRecordMode(ListMode) ? 0 : -1;
        IDDetailDlg->LoadRecord(*ListQuery);
        return;
    }
    if (!IsWatchListMode(ListMode) || ListQuery->fieldIndex(QStringLiteral("照片")) < 0)
        return;
    QByteArray photo = ListQuery->field(QStringLiteral("照片")).asBytes();
    if (photo.isEmpty())
        return;
    // The format is determined before decoding so that an unknown format and a damaged picture get
    // different messages.
    const int format = DetectPhotoFormat(photo);
    if (format == UnsupportedPhoto) {
        dialogs::message(this, QStringLiteral("不支持的照片文件格式！"), QStringLiteral("警告"), dialogs::Icon::Warning);
        return;
    }
    const QImage image = LoadStoredPhoto(photo);
    if (image.isNull()) {
        dialogs::message(this, format == JpegPhoto ? QStringLiteral("加载JPG图象失败!") : QStringLiteral("加载WLT图象失败!"),
                         QStringLiteral("错误"), dialogs::Icon::Warning);
        return;
    }
    if (BLPhotoForm)
        BLPhotoForm->ShowPhoto(image, QCursor::pos());
}

void THistoryForm::OnItemDelete()
{
    // A count of one is treated like an empty list, so printing is switched off as the last row
    // goes.
    if (ListItemCount() <= 1) {
        PrintToolButton->setEnabled(false);
        NPrint->setEnabled(false);
    }
}

// Remembers the clicked node so that the next LoadDateTree can select it again. PickNode does not
// write the pick; only this method does.
void THistoryForm::TreeClick(QTreeWidget* tree, TreePick& pick)
{
    QTreeWidgetItem* node = tree->currentItem();
    if (!node || !node->isSelected()) {
        DelToolButton->setEnabled(false);
        NDel->setEnabled(false);
        return;
    }
    // While a FillThread is set, the delete commands are left as they are instead of being
    // enabled.
    if (!FillThread) {
        DelToolButton->setEnabled(true);
        NDel->setEnabled(true);
    }
    switch (NodeLevel(node)) {
    case 0:
        // The parts below the picked level are set to 0. This matches no node, as LoadDateTree
        // compares two-digit texts such as 03, so a picked year selects the year again and not one
        // of its months.
        pick = {node->text(0).left(4), QStringLiteral("0"), QStringLiteral("0")};
        break;
    case 1:
        pick = {node->parent()->text(0).left(4), node->text(0).left(2), QStringLiteral("0")};
        break;
    default:
        pick = {node->parent()->parent()->text(0).left(4), node->parent()->text(0).left(2), node->text(0).left(2)};
        break;
    }
    // A year or month has no records in the list, so there is nothing to print.
    if (NodeLevel(node) != 2) {
        PrintToolButton->setEnabled(false);
        NPrint->setEnabled(false);
    }
}

void THistoryForm::FileTreeClick()
{
    TreeClick(FileTree, RecordTreePick);
}

void THistoryForm::FileOTreeClick()
{
    TreeClick(FileOTree, ScanTreePick);
}

// Sets the closed folder again, since PickNode gives an expanded month the open one.
void THistoryForm::FileTreeCollapsed(QTreeWidgetItem* node)
{
    SetNodeImage(node, ImageClosed);
}

void THistoryForm::FileOTreeCollapsed(QTreeWidgetItem* node)
{
    SetNodeImage(node, ImageClosed);
}

// A press on the group itself, rather than on a node, leaves nothing for delete or export to act
// on until something is picked again.
void THistoryForm::RecsGroupMouseDown()
{
    for (QAction* a : {DelToolButton, NDel, ExportToolButton, NExport})
        a->setEnabled(false);
}

void THistoryForm::RecsOGroupMouseDown()
{
    RecsGroupMouseDown();
}

namespace {

bool IsDeleteKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Delete, and the numeric pad's decimal key (Del without Num Lock).
    return key == Qt::Key_Delete || (key == Qt::Key_Period && (modifiers & Qt::KeypadModifier));
}

} // namespace

void THistoryForm::TreeKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (IsDeleteKey(key, modifiers))
        DelToolButtonClick();
}

void THistoryForm::RecsListViewKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (IsDeleteKey(key, modifiers)) {
        DelToolButtonClick();
    } else if (key == Qt::Key_A && (modifiers & Qt::ControlModifier)) {
        // Selecting all rows may take a while in a long list, so the wait cursor is shown around
        // it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        SelectAllItems();
        QApplication::restoreOverrideCursor();
    }
    // The command state is brought up to date after each key, whether or not it was one of those
    // handled above.
    UpdateCommandState();
}

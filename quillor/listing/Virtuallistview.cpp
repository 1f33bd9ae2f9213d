// The history list engine: the column map and layout, binding a result to
// the list, the rows handed to the view, the column sort and the command
// state of every mode.
#include "Virtuallistview.h"

#include "Iddetaildlg.h"
#include "Listsort.h"
#include "Listviewfill.h"
#include "history/History.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTreeWidget>

#include <stdexcept>

RecordListModel::RecordListModel(THistoryForm& form, QObject* parent) : QAbstractTableModel(parent), form_(form) {}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : itemCount_;
}

int RecordListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(captions_.size());
}

QString RecordListModel::cellText(int row, int column) const
{
    if (row < 0 || row >= int(form_.ItemList.size()) || column < 0 || column >= int(captions_.size()))
        return {};
    const ListItemData& item = *form_.ItemList[std::size_t(row)];
    if (IsWatchListMode(form_.ListMode))
        return item.Cell(column);
    if (column >= form_.ColumnCount)
        return {};
    return item.Cell(form_.ColumnMap[std::size_t(column)]);
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return cellText(index.row(), index.column());
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= captions_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return captions_[section];
}

void RecordListModel::setItemCount(int count)
{
    if (count > itemCount_) {
        beginInsertRows({}, itemCount_, count - 1);
        itemCount_ = count;
        endInsertRows();
    } else if (count == 0 && itemCount_ > 0) {
        // Every row goes, the columns stay: the header is neither reset nor
        // drawn again, as a reset would.
        beginRemoveRows({}, 0, itemCount_ - 1);
        itemCount_ = 0;
        endRemoveRows();
    } else if (count != itemCount_) {
        beginResetModel();
        itemCount_ = count;
        endResetModel();
    }
}

void RecordListModel::setCaptions(const QStringList& captions)
{
    beginResetModel();
    captions_ = captions;
    endResetModel();
}

void RecordListModel::rowsChanged(int from)
{
    if (itemCount_ > 0 && !captions_.isEmpty() && from < itemCount_)
        emit dataChanged(index(std::max(from, 0), 0), index(itemCount_ - 1, int(captions_.size()) - 1));
}

QStringList RecordListModel::rowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < captions_.size(); ++c)
        texts << cellText(row, c);
    return texts;
}

// --- The engine's operations on the window.

void THistoryForm::InitVirtualList()
{
    ColumnCount = 0;
    QString cols;
    bool read = false;
    try {
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QStringLiteral("SELECT Cols FROM Config"));
        q.open();
        if (q.recordCount() > 0)
            cols = q.field(QStringLiteral("Cols")).asString();
        read = true;
    } catch (const std::exception&) {
        // Not reported: no columns until the column choice sets them.
    }
    if (read) {
        const std::vector<std::uint8_t> map = ParseColumnMap(cols, HistoryColumnCount);
        ColumnCount = int(map.size());
        for (std::size_t i = 0; i < map.size(); ++i)
            ColumnMap[i] = map[i];
    }
    LayoutColumns();
    ClearItemData();
    ListQuery.reset();
    FillThread = nullptr;
}

void THistoryForm::LayoutColumns()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList captions;
    columnLimits_.clear();
    for (int i = 0; i < ColumnCount; ++i) {
        captions << ColumnCaption(ListMode, ColumnMap[std::size_t(i)]);
        columnLimits_.push_back(RecordColumnGeometry(ColumnMap[std::size_t(i)]));
    }
    model_->setCaptions(captions);
    SortMarks.assign(std::size_t(captions.size()), 1);
    ApplyColumnGeometry();
    if (ListItemCount() > 0) {
        RecsListView->clearSelection();
        const QModelIndex first = model_->index(0, 0);
        RecsListView->selectionModel()->setCurrentIndex(
            first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        RecsListView->scrollTo(first);
    }
    QApplication::restoreOverrideCursor();
}

void THistoryForm::SetWatchListColumns(const QStringList& captions)
{
    columnLimits_.clear();
    for (const QString& caption : captions)
        columnLimits_.push_back(WatchListColumnGeometry(caption));
    model_->setCaptions(captions);
    SortMarks.assign(std::size_t(captions.size()), 1);
    ApplyColumnGeometry();
}

void THistoryForm::ApplyColumnGeometry()
{
    QHeaderView* header = RecsListView->horizontalHeader();
    for (int i = 0; i < int(columnLimits_.size()); ++i)
        header->resizeSection(i, columnLimits_[std::size_t(i)].width);
}

int THistoryForm::ListColumnCount() const
{
    return model_->columnCount();
}

QString THistoryForm::ListColumnCaption(int column) const
{
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int THistoryForm::ListItemCount() const
{
    return model_->itemCount();
}

void THistoryForm::SetListItemCount(int count)
{
    model_->setItemCount(count);
}

void THistoryForm::ReleaseFinishedFills()
{
    // Every thread but a running one has ended and had its end handler.
    std::erase_if(fills_, [this](const std::unique_ptr<ListViewFillThread>& t) { return t.get() != FillThread; });
}

void THistoryForm::StopFill()
{
    if (FillThread) {
        FillThread->StopAndWait();
        FillThread = nullptr;
    }
}

std::array<QAction*, 13> THistoryForm::FillHeldCommands() const
{
    return {PrintToolButton, NPrint, ImportToolButton, NImport, ExportToolButton, NExport, SetToolButton,
            NCustom,         DelToolButton, NDel, SearchToolButton, NFind, ReturnToolButton};
}

void THistoryForm::AttachRecordset(std::unique_ptr<database::Query> query)
{
    StopFill();
    ReleaseFinishedFills();
    ListQuery.reset();
    ListQuery = std::move(query);
    bool hold = true;
    try {
        const int rows = ListQuery ? ListQuery->recordCount() : 0;
        // A result filled at once on the main thread is never seen between
        // its states: the list stays shown and the commands as they are
        // until the fill's end sets them, so that only what changed is drawn.
        // Not when the list has the focus: hiding or disabling it moves the
        // focus on, and the commands follow the focus.
        const QWidget* focus = focusWidget();
        hold = !ListViewFillThread::FillsAtOnce(std::size_t(rows)) || focus == RecsListView
               || RecsListView->isAncestorOf(focus);
        if (hold)
            RecsListView->setVisible(false);
        else
            // As the list shown again after a fill: from its first row.
            RecsListView->verticalScrollBar()->setValue(0);
        ClearItemData();
        ItemList.reserve(std::size_t(rows));
        for (int i = 1; i <= rows; ++i) {
            auto item = std::make_unique<ListItemData>();
            item->RecNo = i;
            ItemList.push_back(std::move(item));
        }
        SetListItemCount(0);
        RecsListView->clearSelection();
        // Left hidden: the fill that starts below keeps it hidden and shows
        // it at its end, also when a step here failed.
    } catch (const std::exception&) {
        // The commands below are set and the fill started in every case.
        RecsListView->setVisible(false);
    }
    if (hold) {
        ToolBar1->setEnabled(false);
        RecsListView->setEnabled(false);
        for (QAction* a : FillHeldCommands())
            a->setEnabled(false);
    }
    auto thread = std::make_unique<ListViewFillThread>(*this);
    FillThread = thread.get();
    fills_.push_back(std::move(thread));
    // The window is drawn once its first rows are in, not in the states
    // between: a list of one batch is then drawn once.
    HoldDrawing(true);
    FillThread->Begin();
}

void THistoryForm::ClearVirtualList()
{
    StopFill();
    ReleaseFinishedFills();
    ListQuery.reset();
    ClearItemData();
    RecsListView->clearSelection();
    SetListItemCount(0);
}

ListItemData* THistoryForm::GetItemData(int index) const
{
    if (index < 0 || index >= int(ItemList.size()))
        throw std::out_of_range("list index out of bounds");
    return ItemList[std::size_t(index)].get();
}

void THistoryForm::ClearItemData()
{
    // The view must not ask for rows that are gone.
    SetListItemCount(0);
    ItemList.clear();
}

int THistoryForm::SelectedRowCount() const
{
    return int(RecsListView->selectionModel()->selectedRows().size());
}

void THistoryForm::SelectAllItems()
{
    RecsListView->selectAll();
}

void THistoryForm::OnColumnClick(int column)
{
    if (ListItemCount() == 0 || column < 0 || column >= int(SortMarks.size()))
        return;
    SortCellIndex = IsWatchListMode(ListMode) ? column : (column < ColumnCount ? ColumnMap[std::size_t(column)] : 0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int& mark = SortMarks[std::size_t(column)];
    SortItems(ItemList, SortCellIndex, mark != 0);
    mark = mark != 0 ? 0 : 1;
    SetListItemCount(0);
    SetListItemCount(int(ItemList.size()));
    QApplication::restoreOverrideCursor();
}

void THistoryForm::RecsListViewClick()
{
    if (IDDetailDlg && IDDetailDlg->isVisible())
        IDDetailDlg->hide();
    UpdateCommandState();
}

QTreeWidget* THistoryForm::ModeTree() const
{
    switch (ListMode) {
    case ModeRecords:
        return FileTree;
    case ModeScans:
        return FileOTree;
    case ModeWatchList:
        return BlacklistTree;
    default:
        return nullptr;
    }
}

void THistoryForm::UpdateCommandState(std::span<QAction* const> disabledFirst)
{
    // Each command takes the last state asked for, once: a command set off
    // and on again is not drawn again.
    std::vector<std::pair<QAction*, bool>> states;
    states.reserve(24);
    auto set = [&states](QAction* a, bool enabled) {
        for (auto& s : states)
            if (s.first == a) {
                s.second = enabled;
                return;
            }
        states.emplace_back(a, enabled);
    };
    for (QAction* a : disabledFirst)
        set(a, false);
    set(ReturnToolButton, true);
    set(NExit, true);
    const QTreeWidget* tree = ModeTree();
    const bool treeHasNodes = tree && tree->topLevelItemCount() > 0;
    const bool listHasRows = ListItemCount() > 0;
    const bool rowsSelected = SelectedRowCount() > 0;
    auto both = [&set](QAction* button, QAction* item, bool enabled) {
        set(button, enabled);
        set(item, enabled);
    };
    switch (ListMode) {
    case ModeRecords:
    case ModeScans:
        PrintToolButton->setVisible(true);
        both(PrintToolButton, NPrint, treeHasNodes && listHasRows);
        SetToolButton->setVisible(true);
        both(SetToolButton, NCustom, true);
        both(SearchToolButton, NFind, treeHasNodes);
        both(DelToolButton, NDel, rowsSelected || (treeHasNodes && focusWidget() != RecsListView));
        both(ExportToolButton, NExport, rowsSelected);
        break;
    case ModeRecordSearch:
    case ModeScanSearch:
        both(PrintToolButton, NPrint, listHasRows);
        both(SetToolButton, NCustom, true);
        both(DelToolButton, NDel, rowsSelected);
        both(ExportToolButton, NExport, rowsSelected);
        break;
    case ModeWatchList:
        SetToolButton->setVisible(false);
        both(SetToolButton, NCustom, false);
        both(SearchToolButton, NFind, treeHasNodes);
        both(DelToolButton, NDel, !rowsSelected && treeHasNodes && focusWidget() == BlacklistTree);
        both(ExportToolButton, NExport, rowsSelected);
        ImportToolButton->setVisible(true);
        NImport->setVisible(true);
        both(ImportToolButton, NImport, true);
        break;
    case ModeWatchListSearch:
        SetToolButton->setVisible(false);
        set(NFind, false);
        if (!rowsSelected)
            both(DelToolButton, NDel, false);
        both(ExportToolButton, NExport, rowsSelected);
        ImportToolButton->setVisible(false);
        NImport->setVisible(false);
        break;
    default:
        break;
    }
    // An action's enabled state and its visibility give the same result in
    // either order.
    for (const auto& s : states)
        s.first->setEnabled(s.second);
}

// Row loading for the history list: the fill thread's body, the batches of
// rows and the end handler that gives the window its commands back.
#include "Listviewfill.h"

#include "Listcells.h"
#include "Virtuallistview.h"
#include "history/History.h"
#include "query.h"

#include <QApplication>
#include <QTreeWidget>

ListViewFillThread::ListViewFillThread(THistoryForm& form) : form_(form)
{
    // Delivered on the main thread, where this object lives.
    connect(this, &QThread::finished, this, [this] { Complete(); });
}

ListViewFillThread::~ListViewFillThread()
{
    if (isRunning() || !completed_)
        StopAndWait();
}

void ListViewFillThread::run()
{
    Body();
}

void ListViewFillThread::Body()
{
    try {
        Execute();
    } catch (...) {
        // Execute ends every path on the main thread; nothing may escape a thread.
    }
    std::lock_guard lock(mutex_);
    bodyEnded_ = true;
    changed_.notify_all();
}

void ListViewFillThread::Begin()
{
    // The body's first and last window changes are made here and in
    // Complete, on the main thread around it: two fewer hand-overs.
    // One batch is formatted here at once: the thread's start, its two
    // hand-overs and its end cost more than the batch, and each waits for
    // a wake-up on a busy machine. Nothing can ask it to stop meanwhile,
    // and no hourglass would be seen before it ends.
    if (FillsAtOnce(form_.ItemList.size())) {
        Body();
        Complete();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    hourglass_ = true;
    start();
}

void ListViewFillThread::Execute()
{
    NextRow = 0;
    // A batch whose rows are counted has begun: it is finished even when a
    // stop was asked for since.
    while (!isInterruptionRequested() || CountedAhead == NextRow) {
        try {
            FillResult = form_.LoadItemRange(NextRow, NextRow + BatchSize - 1);
        } catch (const std::exception&) {
            // The rows before the bad value keep their texts.
            Failed = true;
            RunOnMainThread([this] { form_.SetStatusText(QStringLiteral("载入失败!")); });
            break;
        }
        if (FillResult != BatchDone)
            break;
        NextRow += BatchSize;
    }
}

void ListViewFillThread::RunOnMainThread(const std::function<void()>& call)
{
    // A batch filled at once is on the main thread already.
    if (QThread::currentThread() != this) {
        call();
        return;
    }
    std::unique_lock lock(mutex_);
    pending_ = call;
    hasPending_ = true;
    changed_.notify_all();
    QMetaObject::invokeMethod(this, [this] { DrainCalls(); }, Qt::QueuedConnection);
    changed_.wait(lock, [this] { return !hasPending_; });
}

void ListViewFillThread::DrainCalls()
{
    std::function<void()> call;
    {
        std::lock_guard lock(mutex_);
        if (!hasPending_)
            return;
        call = std::move(pending_);
    }
    try {
        call();
    } catch (...) {
        // A window change that failed is not the fill's to report.
    }
    std::lock_guard lock(mutex_);
    hasPending_ = false;
    pending_ = nullptr;
    changed_.notify_all();
}

void ListViewFillThread::StopAndWait()
{
    requestInterruption();
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return hasPending_ || bodyEnded_ || !isRunning(); });
        if (hasPending_) {
            lock.unlock();
            DrainCalls();
            continue;
        }
        break;
    }
    wait();
    Complete();
}

void ListViewFillThread::Complete()
{
    if (completed_)
        return;
    completed_ = true;
    if (hourglass_)
        QApplication::restoreOverrideCursor();
    if (form_.RecsListView->isHidden()) {
        form_.RecsListView->setVisible(true);
    } else {
        // Shown all along: its rows are laid out now rather than by the
        // view's timer after the window is drawn, which would draw it again.
        form_.RecsListView->doItemsLayout();
    }
    form_.FillThreadDone(this);
}

// --- The window's side of the fill.

QString THistoryForm::FillCompletionText(int itemCount) const
{
    switch (ListMode) {
    case ModeRecords:
    case ModeScans: {
        const QTreeWidget* tree = ListMode == ModeRecords ? FileTree : FileOTree;
        if (const auto day = DayNodeText(tree->currentItem()); day && tree->currentItem()->isSelected())
            return QStringLiteral("%1共有%2条证件记录").arg(*day).arg(itemCount);
        return QStringLiteral("共有%1条证件记录").arg(itemCount);
    }
    case ModeRecordSearch:
    case ModeScanSearch:
        return QStringLiteral("共查找到%1条证件记录").arg(itemCount);
    case ModeWatchList:
        if (const QTreeWidgetItem* node = BlacklistTree->currentItem(); node && node->isSelected())
            return QStringLiteral("“%1”共有%2条核查名单记录").arg(node->text(0)).arg(WatchListRowCount);
        return QStringLiteral("共有%1条核查名单记录").arg(WatchListRowCount);
    case ModeWatchListSearch:
        return QStringLiteral("共查找到%1条核查名单记录").arg(WatchListRowCount);
    default:
        return {};
    }
}

QString THistoryForm::FillProgressText(int rows, int from, int to) const
{
    if (IsWatchListMode(ListMode))
        return QStringLiteral("共%1条核查名单记录,正在载入第%2条到%3条记录").arg(rows).arg(from).arg(to + 1);
    return QStringLiteral("共%1条证件历史记录,正在载入第%2到%3条记录").arg(rows).arg(from).arg(to + 1);
}

int THistoryForm::LoadItemRange(int from, int to)
{
    if (from < 0 || to < 0 || to < from)
        return ListViewFillThread::BadRange;
    const int rows = int(ItemList.size());
    if (from >= rows)
        return ListViewFillThread::NothingLeft;
    if (to >= rows)
        to = rows - 1;
    const bool watchList = IsWatchListMode(ListMode);
    const bool scanned = IsScanMode(ListMode);
    if (!watchList && !scanned && !IsRecordMode(ListMode))
        return ListViewFillThread::BatchDone;
    // On the fill thread the window is changed on the main thread; called
    // on the main thread itself the change is made at once.
    auto* fill = qobject_cast<ListViewFillThread*>(QThread::currentThread());
    auto onMain = [fill](const std::function<void()>& change) {
        if (fill)
            fill->RunOnMainThread(change);
        else
            change();
    };
    if (watchList)
        onMain([this] { SetWatchListColumns(WatchListColumns(*ListQuery)); });
    // The count may have been raised with the batch before's texts.
    const bool counted = fill && fill->CountedAhead == from;
    int itemCount = counted ? ListItemCount() : 0;
    if (!counted)
        onMain([&] {
            SetListItemCount(std::min(ListItemCount() + (to - from + 1), rows));
            itemCount = ListItemCount();
        });
    ListCellStore::Ref cells = fill ? fill->Cells : ListCellStore::Ref();
    if (!cells && !watchList) {
        cells = ListCellStore::For(*ListQuery);
        if (fill)
            fill->Cells = cells;
    }
    for (int i = from; i <= to; ++i) {
        ListItemData& item = *ItemList[std::size_t(i)];
        if (item.Loaded)
            continue;
        ListQuery->moveBy(item.RecNo - ListQuery->recNo());
        if (watchList)
            FormatWatchListCells(*ListQuery, item);
        else if (!FormatRecordCells(*ListQuery, scanned, item, cells.get()))
            continue;
        item.Loaded = true;
    }
    onMain([&] {
        SetStatusText(itemCount == rows ? FillCompletionText(itemCount) : FillProgressText(rows, from, to));
        // Rows counted in this same call on the main thread are drawn afresh
        // with the rest; rows a thread counted may have been drawn blank.
        // (Every changed cell would also make the header measure itself again.)
        if (fill)
            model_->rowsChanged(from);
        // A longer fill shows its progress from its first batch on.
        if (itemCount != rows)
            HoldDrawing(false);
        // The fill's next batch begins here unless a stop was asked for: its
        // count comes with these texts, one hand-over fewer for each batch.
        if (fill && !watchList && to + 1 < rows && !fill->isInterruptionRequested()) {
            SetListItemCount(std::min(ListItemCount() + ListViewFillThread::BatchSize, rows));
            fill->CountedAhead = to + 1;
        }
    });
    return ListViewFillThread::BatchDone;
}

void THistoryForm::FillThreadDone(ListViewFillThread* sender)
{
    HoldDrawing(false);
    ToolBar1->setEnabled(true);
    RecsListView->setEnabled(true);
    // The commands end as a threaded fill leaves them, those it held off
    // and the mode does not set staying off.
    const auto held = FillHeldCommands();
    UpdateCommandState(held);
    if (FillThread == sender)
        FillThread = nullptr;
    Button3->setEnabled(true);
    ToSearchButton->setEnabled(true);
    SecachBlBtn->setEnabled(true);
}

#pragma once
// The fill thread of the history list: it formats the bound query's rows
// into their row records in batches of 1000. Every change it makes to the
// window is handed to the main thread, and the thread waits until it is done.
#include "Listitem.h"

#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

class THistoryForm;

class ListViewFillThread : public QThread {
    Q_OBJECT
public:
    static constexpr int BatchSize = 1000;
    // LoadItemRange's answers.
    static constexpr int BatchDone = 0;
    static constexpr int BadRange = 1;
    static constexpr int NothingLeft = 2;

    // A result of at most one batch is filled on the main thread inside Begin.
    static bool FillsAtOnce(std::size_t rows) { return rows <= BatchSize; }

    explicit ListViewFillThread(THistoryForm& form);
    // Stops and waits if it still runs.
    ~ListViewFillThread() override;

    int FillResult = BatchDone;
    int NextRow = 0;
    // The first row of the next batch when its rows were counted with the
    // texts of the batch before (the batch has then begun), else -1.
    int CountedAhead = -1;
    // A value that did not convert ended the fill.
    bool Failed = false;
    // The cells of this fill's rows; made with its first batch.
    ListCellStore::Ref Cells;

    // Main thread: the hourglass, then the body started; a result of one
    // batch is filled at once, without the hourglass, and the end handler
    // has run on return. The list is hidden by the caller for a threaded
    // fill and shown at its end.
    void Begin();
    // Main thread: asks the thread to stop (seen between batches) and waits
    // for its end, carrying out the window changes it hands over meanwhile;
    // on return the end handler has run. Not from inside one of those
    // changes: the thread waits for it to end.
    void StopAndWait();
    // Fill thread: runs the call on the main thread and waits for it; on
    // the main thread: runs it.
    void RunOnMainThread(const std::function<void()>& call);
    // The end handler has run; the list was shown and the cursor restored before it.
    bool Completed() const { return completed_; }

protected:
    void run() override;

private:
    // Execute, then the body's end told to StopAndWait.
    void Body();
    void Execute();
    void DrainCalls();
    void Complete();

    THistoryForm& form_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> pending_;
    bool hasPending_ = false;
    bool bodyEnded_ = false;
    bool completed_ = false; // main thread only
    bool hourglass_ = false; // main thread only
};

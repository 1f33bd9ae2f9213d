#pragma once
// The removal watcher: after a read it asks the reader every 500 ms whether
// the card is still there and ends when it is gone or when it is asked to
// stop. Its completion is handled on the main thread.
#include <QThread>

#include <condition_variable>
#include <mutex>

class ReadBaseThread : public QThread {
    Q_OBJECT
public:
    static constexpr int PollInterval = 500; // ms

    using QThread::QThread;
    // Stops the watch and waits for it.
    ~ReadBaseThread() override;

    // Asks the watch to end; it ends at its next check at the latest, and a
    // pause between two checks is cut short.
    void RequestStop();
    // Asks the watch to end and waits until it has.
    void StopAndWait();

    // The reader still holds the card of the kind found last (CardKind) on
    // ReaderPort: up to three tries.
    static bool CardStillPresent();

protected:
    void run() override;

private:
    bool stopRequested();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
};

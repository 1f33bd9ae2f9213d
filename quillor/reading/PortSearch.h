#pragma once
// The search for the port the card reader answers on. It runs in its own
// thread; the main window runs it through PortSearchHost, which gives it the
// status label and the timers.
#include <QString>
#include <QThread>

#include <memory>

class QObject;
class QTimer;

// One search: at most three passes over the serial ports, trying 8159 (and,
// with a security module, USB port 1001) at every step. Publishes ReaderPort
// and VendorReader only when it ends.
class SelectiPortThread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;
    ~SelectiPortThread() override;

protected:
    void run() override;
};

// What the main window does around the search: start it, take its result,
// and try again three seconds after a failure.
class PortSearchHost {
public:
    static constexpr int ConnTimerInterval = 3000;

    virtual ~PortSearchHost();

    // Starts a search unless one runs already.
    void StartPortSearch();
    // Waits for a running search to end, without taking its result.
    void StopPortSearch();
    // The search's completion, on the main thread.
    void OnPortSearchDone();
    // ConnTimer's tick: the next search.
    void ConnTimerTimer();

    std::unique_ptr<SelectiPortThread> PortThread; // the search that runs now, or none
    int PortSearchFailures = 0;                    // searches in a row that found no reader
    int DefPort = 0;                               // the port last found

protected:
    // Sets ConnTimer up (3000 ms, off) and connects its tick; call once the timers exist.
    void SetUpConnTimer();

    // The main window's status label TipLabel.
    virtual void ShowTip(const QString& text) = 0;
    virtual QTimer& ConnTimerRef() = 0;
    virtual QTimer& FindCardTimerRef() = 0;
    // An object of the main thread that receives the search's completion.
    virtual QObject& SearchReceiver() = 0;
};

#pragma once
// The main window: shows the card on the reader, carries the buttons of all
// commands and owns the state of the card cycle.
#include "Cidcard.h"
#include "PortSearch.h"
#include "ui_MainForm.h"

#include <QString>
#include <QWidget>
#include <memory>

class QThread;
class QTimer;

class TMainForm : public QWidget, public Ui::TMainForm, public PortSearchHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Applies the font to the card fields.
    void SetCardFontName(const QString& fontName);

    // The timers of the form, all off at start except SysTimer.
    QTimer* FindCardTimer;
    QTimer* ReadTimer;
    QTimer* ReadAddTimer;
    QTimer* ClearTimer;
    QTimer* ConnTimer;
    QTimer* AutoSaveTimer;
    QTimer* BlinkTimer;
    QTimer* SysTimer;

    // PortThread, DefPort and PortSearchFailures come with the port search.
    std::unique_ptr<CiDCard> Card; // the record on display
    int PauseState = 0; // 0 running, 1 paused for history or scan, 2 for the settings
    int ClearSeconds = 0;
    int SaveIntervalMinutes = 0;
    bool AutoSave = false;
    bool ShowLoginFlag = false;
    bool PagePrinted = false;
    QThread* CardThread = nullptr; // the running removal watcher
    bool OnWatchList = false;
    bool Expired = false;
    int RecordCount = 0;
    QString CardFontName;
    QString ForegroundTitle;
    bool ScannerReady = false;
    int DocumentType = 0; // 0 chip card, 1 first-generation card, 2 driving permit, 3 passport

public slots:
    void ExitButtonClick();
    void Label12Click();
    void Label16Click();

protected:
    void ShowTip(const QString& text) override;
    QTimer& ConnTimerRef() override;
    QTimer& FindCardTimerRef() override;
    QObject& SearchReceiver() override;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void OnClose();
    void ReadConfig();
    void SetUpFindCardTimer();
    void LoadKeyboardHook();
    void BindScanner();

    bool closed_ = false;
};

#pragma once
// The main window: shows the card on the reader, carries the buttons of all
// commands and owns the state of the card cycle.
#include "Carddisplay.h"
#include "Cidcard.h"
#include "PortSearch.h"
#include "Savedids.h"
#include "Scanreview.h"
#include "typing/Fieldformat.h"
#include "typing/Typingprimitives.h"
#include "typing/Typingsteps.h"
#include "ui_MainForm.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

class QLabel;
class QTimer;
class ReadBaseThread;

class TMainForm : public QWidget, public Ui::TMainForm, public PortSearchHost, public TypingPrimitives {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Saves refused from this many records in both record tables on.
    static constexpr int MaxRecords = 200000;

    // Applies the font to the card fields, the history list and the record detail.
    void SetCardFontName(const QString& fontName);

    // The card cycle's timers and the watcher's completion.
    void FindCardTimerTimer();
    void ReadTimerTimer();
    void ReadAddTimerTimer();
    void ClearTimerTimer();
    void OnCardRemoved();
    void BitBtn2Click();
    // Pauses the cycle for the history window; ResumeCardFinding ends every pause.
    void BrowseButtonClick();
    void ResumeCardFinding();
    // The pause of the cycle (state 1) for the history window or a scan.
    void PauseForBrowseOrScan();
    // Every pause first asks the removal watcher to stop and waits for it;
    // its completion runs meanwhile.
    void StopCardWatcher();

    // The scan command and the return to the card cycle.
    void ScanIdButtonClick();
    void ReadIdButtonClick();

    // The display: the card's fields and photo, or nothing.
    void ShowCard(CiDCard* card);
    void ClearCardDisplay();
    static void FlattenPhotoBackground(QImage& bitmap);
    // Sets Expired and colours the validity red when the card's last day has passed.
    void MarkExpiredCard();
    void BlinkTimerTimer();
    void SysTimerTimer();
    // The photo shown in Image1 (what the photo export writes); null for none.
    void SetShownPhoto(const QImage& photo);
    // The same with the photo's transparent picture already made.
    void SetShownPhoto(const QImage& photo, const QImage& picture);

    // Saving.
    void SaveBitBtnClick();
    void AutoSaveIdCard();
    bool SavedWithinInterval(const char* idCode, std::int32_t readTime) const;
    void RememberSavedId(const char* idCode, std::int32_t readTime);
    bool SaveCardImageJpeg(const QString& folder, int quality);
    bool SavePhotoJpeg();

    // The typed form of a field of the card on display.
    CardLabels ShownCardLabels() const;
    FormattedField FormatCardField(const QString& token, const FieldFormats& formats) const;

    // The settings command, and the [Key] section of the settings file
    // (false when a write failed).
    void SetButtonClick();
    void LoadHotKeySettings();
    bool SaveHotKeySettings();

    // Printing the card page and copying the card (Cardprint.cpp).
    void PrintButtonClick();
    // One card page of the card on display on the printer's current page;
    // only inside a print job.
    void PrintCardPage();
    // The card forms are shared with the record detail's printing: the main
    // window's card goes back into them before it is printed, previewed or
    // saved as an image.
    void RefillCardForms();
    // Ctrl+C: the field under the mouse, the photo or the whole card. True
    // when the key was taken.
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Looks the card on display up in the watch lists: a hit turns the
    // status red, sounds the alarm and marks the card.
    bool CheckWatchList();
    static QString RemoveNameBlanks(const QString& name);
    // After a hit: the hit browser with every list that holds the card.
    void TipLabelClick();
    void Image1Click();

    // The typing sequences: the automatic typing after a read, and the
    // custom sequences of a hot key ("F5", "CTRL+F5").
    void RunAutoRecord();
    void RunCustomSequence(const QString& keyText);
    FieldFormats AutoRecordFormats() const;
    // The hook's key (wParam a signed 8-bit virtual-key code, lParam the
    // modifier): a field, the photo or the custom sequences of its hot key,
    // while a card is shown.
    void KeyboardHookMessage(int wParam, int lParam);
    FieldFormats HotKeyFormats() const;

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
    ReadBaseThread* CardThread = nullptr; // the running removal watcher
    bool OnWatchList = false;
    bool Expired = false;
    int RecordCount = 0;
    QString CardFontName;
    bool ScannerReady = false;
    int DocumentType = 0; // 0 chip card, 1 first-generation card, 2 driving permit, 3 passport
    SavedIds SavedIdList;  // IDs saved recently
    QImage ShownPhoto;     // the photo in Image1, without its transparency
    CardFieldTexts CardFormTexts; // what the main window put into the card forms
    QImage CardFormPicture;

public slots:
    void ExitButtonClick();
    void Label12Click();
    void Label16Click();

protected:
    void ShowTip(const QString& text) override;
    QTimer& ConnTimerRef() override;
    QTimer& FindCardTimerRef() override;
    QObject& SearchReceiver() override;

    bool event(QEvent* event) override;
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
    void ConnectCardCycle();

    // Card cycle
    void ReadIdentityCard();
    void ReadOtherCard();
    void RestartFinding(const QString& tip);
    void StartCardWatcher();
    void AutoPrintCard();
    void ConnectCardPrinting();
    // One job of that many card pages titled "证件详细信息打印"; the printer
    // error is shown when there is no usable printer.
    void PrintCardJob(int copies);
    void ShowHistoryWindow();
    void SetCommandsEnabled(bool enabled);
    void LogShownCard();

    // Typing
    void TypeKeyStep(typing::WindowHandle focus, const StepAction& step);
    void TypeFieldText(typing::WindowHandle focus, const FormattedField& field);
    void HandleHookKey(int wParam, int lParam);
    void TypeHotKeyField(const QString& token);

    // Scanning
    void ScanDocument();
    void ShowScannedDocument(const ScanReviewFields& fields, int type);
    void FillScannedCardForms(const QImage& portrait, double scale);

    // Display
    void FillCardForms(const CardFieldTexts& texts, const QImage& photo, double scale);
    // The same with the photo's transparent picture already made.
    void SetCardFormContents(const CardFieldTexts& texts, const QImage& picture, double scale);
    void SetTipColour(const QColor& colour);
    static void SetLabelColour(QLabel* label, const QColor& colour);

    void ApplySettingsDialog();

    // Saving
    void SaveCard(bool manual);
    void ExportJpegFiles();
    QImage CardImageBitmap();

    static constexpr QColor TipNavy{0, 0, 128};

    // The reader's buffers, reused for every read.
    unsigned char TextBuffer[CardTextBufferSize] = {};
    unsigned int TextLength = 0;
    unsigned char PhotoBuffer[CardPhotoBlockSize] = {};
    unsigned int PhotoLength = 0;
    unsigned char NewAddressBuffer[NewAddressBlockSize] = {};
    unsigned int NewAddressLength = 0;
    int FindErrorCount = 0;      // find errors in a row
    bool ExpireBlinkToggled = false; // kept from card to card
    bool PhotoBlinkToggled = false;

    bool closed_ = false;
};

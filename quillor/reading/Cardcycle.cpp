// The card cycle: finding a card, reading it, handing it on, and watching
// for its removal; the pauses for the history window, a scan and the
// settings dialog.
#include "Mainform.h"

#include "Cidcard.h"
#include "Forms.h"
#include "Globals.h"
#include "Handlerguard.h"
#include "Readbasemsg.h"
#include "Readtime.h"
#include "Statuslog.h"
#include "dewlt.h"
#include "history/History.h"
#include "narvox.h"
#include "osversion.h"
#include "programfolder.h"
#include "settings/Setdlg.h"
#include "sound.h"
#include "dialogs.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <span>

namespace {

constexpr int FindErrorLimit = 3;   // errors in a row that are borne
constexpr int ReadTries = 3;
constexpr int SerialTries = 3;      // card-number mode
constexpr int ReadSerialTries = 30; // after an identity-card read
constexpr int VendorFindTries = 3;
constexpr char NoSerial[] = "0000000000000000";

// The card serial number, or nothing when the reader gave none in the tries.
QString readSerial(int tries)
{
    for (int i = 0; i < tries; ++i) {
        char serial[NARVOX_SERIAL_BUFFER] = {};
        if (ReadIINSNDN(serial) != 0) {
            // A reply that fills the buffer may leave no terminator, and fromLatin1 would then
            // read past its end.
            serial[NARVOX_SERIAL_BUFFER - 1] = '\0';
            return QString::fromLatin1(serial);
        }
    }
    return {};
}

// Two short signals of the reader.
void readerSignals()
{
    Varnel_BeepLED(1, 1, 50);
    QThread::msleep(50);
    Varnel_BeepLED(1, 1, 50);
}

// An empty text marks a code not listed here; ReadIdentityCard then restarts finding instead of
// halting with a message.
QString photoDecodeText(int answer)
{
    switch (answer) {
    case DEWLT_WRITE_ERROR:
    case DEWLT_DECODE_ERROR: return QStringLiteral("相片解码错误");
    case DEWLT_SUFFIX_ERROR: return QStringLiteral("wlt文件后缀错误");
    case DEWLT_OPEN_ERROR: return QStringLiteral("wlt文件打开错误");
    case DEWLT_FORMAT_ERROR: return QStringLiteral("wlt文件格式错误");
    case DEWLT_DEVICE_ERROR: return QStringLiteral("设备连接错误");
    default: return {};
    }
}

} // namespace

// Meant to run once per form: a second call would connect everything again, and each tick or click
// would then run its handler twice.
void TMainForm::ConnectCardCycle()
{
    connect(FindCardTimer, &QTimer::timeout, this, &TMainForm::FindCardTimerTimer);
    connect(ReadTimer, &QTimer::timeout, this, &TMainForm::ReadTimerTimer);
    connect(ReadAddTimer, &QTimer::timeout, this, &TMainForm::ReadAddTimerTimer);
    connect(ClearTimer, &QTimer::timeout, this, &TMainForm::ClearTimerTimer);
    connect(AutoSaveTimer, &QTimer::timeout, this, &TMainForm::AutoSaveIdCard);
    connect(BlinkTimer, &QTimer::timeout, this, &TMainForm::BlinkTimerTimer);
    connect(SysTimer, &QTimer::timeout, this, &TMainForm::SysTimerTimer);
    connect(SaveButton, &QToolButton::clicked, this, &TMainForm::SaveBitBtnClick);
    connect(BitBtn2, &QToolButton::clicked, this, &TMainForm::BitBtn2Click);
    connect(BrowseButton, &QToolButton::clicked, this, &TMainForm::BrowseButtonClick);
    connect(ScanIdButton, &QToolButton::clicked, this, &TMainForm::ScanIdButtonClick);
    connect(ReadIdButton, &QToolButton::clicked, this, &TMainForm::ReadIdButtonClick);
}

// One tick of the search. Unless SamMode is 2 it asks for an identity card first, then for a
// vendor card if that gave neither a card nor an error. The tick ends in a quiet return, a counted
// error, or a hand-over to ReadTimer with CardKind set. In SamMode 2 a usable serial number ends
// the tick by itself.
void TMainForm::FindCardTimerTimer()
{
    RunGuarded(this, [this] {
        QCoreApplication::processEvents();
        // Older systems cannot tell which window is in front.
        if (systemlayer::isAboveVersion4(systemlayer::osVersion()) && FindCardMode == 2 && !isActiveWindow())
            return;
        unsigned char buffer[NARVOX_FIND_BUFFER] = {};
        bool found = false;
        // Read after processEvents, whose handlers may have changed the port. 0 stands for no open
        // port, as the error path below leaves it.
        const int port = ReaderPort;
        if (port == 0)
            return;
        bool error = false;
        if (SamMode != 2) {
            SDT_GetSAMStatus(port == AnyPort ? UsbPort : port, 0);
            const int answer = SDT_StartFindIDCard(port, buffer, 0);
            if (answer == NARVOX_CARD_FOUND) {
                found = true;
                CardKind = 2;
            } else if (answer == 16 || answer == 17 || answer == NARVOX_NO_CARD) {
                // Ends a run of errors. found and error both stay false, so the vendor search
                // below still runs; a vendor error after this raises the count only to 1 and
                // leaves the port open.
                FindErrorCount = 0;
            } else {
                error = true;
            }
        } else {
            const QString serial = readSerial(SerialTries);
            if (!serial.isEmpty() && serial != QLatin1String(NoSerial)) {
                // A card left on the reader answers at tick after tick, so the signals and the tip
                // come only when the serial differs from the one on display.
                if (serial != LCardID->text()) {
                    readerSignals();
                    ShowTip(QStringLiteral("读卡成功"));
                }
                LCardID->setText(serial);
                return;
            }
            // With the label empty, the same card put back later counts as new and signals again.
            LCardID->clear();
            ShowTip(QStringLiteral("请放卡..."));
        }
        if (!found && !error) {
            // An answer that is neither a vendor card nor one of the listed errors is tried again;
            // three such answers end the tick without raising FindErrorCount.
            for (int i = 0; i < VendorFindTries; ++i) {
                unsigned char vendorBuffer[NARVOX_FIND_BUFFER] = {};
                const int answer = Varnel_StartFindIDCard(vendorBuffer);
                if (answer == NARVOX_VENDOR_CARD) {
                    found = true;
                    CardKind = 1;
                    break;
                }
                if (answer == NARVOX_VENDOR_ERROR || answer == NARVOX_VENDOR_NOTHING || answer == -3) {
                    error = true;
                    break;
                }
            }
            if (!found && !error)
                return;
        }
        if (error) {
            // Not reset by the reconnection: only an answer of no card or a
            // found card does that.
            if (++FindErrorCount <= FindErrorLimit)
                return;
            // With a limit of 3, the first three errors in a row return above and the fourth gets
            // here. Finding then passes to ConnTimer, and ReaderPort 0 makes any further find tick
            // return early.
            if (ReaderPort > 0)
                SDT_ClosePort(ReaderPort);
            ReaderPort = 0;
            if (PauseState == 0) {
                ClearCardDisplay();
                ClearTimer->stop();
            }
            FindCardTimer->stop();
            ConnTimer->start();
            ShowTip(QStringLiteral("设备错误，稍候重连..."));
            return;
        }
        FindErrorCount = 0;
        // During a pause a found card resets the error count but is not read.
        if (PauseState != 0)
            return;
        ClearCardDisplay();
        ShowTip(QStringLiteral("找到卡，正在读卡..."));
        // Finding and reading take turns; RestartFinding or OnCardRemoved starts FindCardTimer
        // again later. ClearTimer is stopped as well, because a tick left over from the previous
        // card would wipe the new one.
        FindCardTimer->stop();
        ReadTimer->start();
        ClearTimer->stop();
    });
}

// Chooses the read routine by the CardKind that finding stored: 2 for an identity card, 1 for a
// vendor card. Both routines stop ReadTimer on success and on failure, so one find leads to one
// read. Any other kind goes back to finding and keeps the present tip.
void TMainForm::ReadTimerTimer()
{
    RunGuarded(this, [this] {
        if (CardKind == 2)
            ReadIdentityCard();
        else if (CardKind == 1)
            ReadOtherCard();
        else
            RestartFinding(QString());
    });
}

void TMainForm::RestartFinding(const QString& tip)
{
    ReadTimer->stop();
    if (!tip.isEmpty())
        ShowTip(tip);
    FindCardTimer->start();
}

// Selects, reads, decodes and shows an identity card, in that order. A failed select or read
// restarts finding, so a card still lying there is tried again on a later tick.
void TMainForm::ReadIdentityCard()
{
    const int port = ReaderPort;
    if (SDT_SelectIDCard(port, TextBuffer, 0) != NARVOX_OK) {
        RestartFinding(QStringLiteral("选卡失败，请重新放卡..."));
        return;
    }
    int answer = 0;
    for (int i = 0; i < ReadTries; ++i) {
        // The call reports its lengths through these two, so a retry starts them from zero. Only
        // NARVOX_BUSY is retried; a third busy answer falls into the failure branch below.
        TextLength = 0;
        PhotoLength = 0;
        answer = SDT_ReadBaseMsg(port, TextBuffer, &TextLength, PhotoBuffer, &PhotoLength, 0);
        if (answer != NARVOX_BUSY)
            break;
    }
    if (answer != NARVOX_OK) {
        RestartFinding(QStringLiteral("读卡失败，请重新放卡") + QStringLiteral("..."));
        return;
    }
    // The serial is a supplement: without one the label stays empty, as ClearCardDisplay left it,
    // and the read goes on.
    const QString serial = readSerial(ReadSerialTries);
    if (!serial.isEmpty())
        LCardID->setText(serial);

    Card = std::make_unique<CiDCard>(std::span<const std::uint8_t>(TextBuffer, CardTextBlockSize), CurrentReadTime());
    DocumentType = 0;

    // Has to come before ShowCard, which loads photo.bmp from this same folder.
    const int decoded = DecodePhotoFile(PhotoLength, PhotoBuffer, systemlayer::programFolder());
    if (decoded != DEWLT_OK) {
        const QString text = photoDecodeText(decoded);
        if (text.isEmpty()) {
            RestartFinding(QStringLiteral("调用错误"));
        } else {
            // Finding stays off until the cycle is resumed.
            ShowTip(text);
            FindCardTimer->stop();
            ReadTimer->stop();
        }
        return;
    }
    ShowCard(Card.get());
    ShowTip(QStringLiteral("读卡成功"));
    Label6->setText(QStringLiteral("公民身份号码"));
    ReadTimer->stop();
    // New addresses, saving and printing are left to ReadAddTimerTimer, which needs Card to be
    // set.
    ReadAddTimer->start();
    CheckWatchList();
    // Sets Expired afresh for this card, so it has to run before the test that starts the
    // blinking.
    MarkExpiredCard();
    if (OnWatchList || Expired)
        BlinkTimer->start();
}

// Reads a vendor card, of which only a number is shown. Card stays null, as ClearCardDisplay left
// it, and ReadAddTimer is not started, so the saving and printing steps are skipped and their
// buttons stay disabled.
void TMainForm::ReadOtherCard()
{
    int length = 0;
    if (Varnel_ReadBaseMsg(TextBuffer, &length) != NARVOX_VENDOR_DATA) {
        RestartFinding(QStringLiteral("读卡失败，请重新放卡") + QStringLiteral("..."));
        return;
    }
    Lidcode->setText(VendorCardText(std::span<const std::uint8_t>(TextBuffer, CardTextBufferSize), length));
    ReadTimer->stop();
    ShowTip(QStringLiteral("读卡成功"));
    Label6->setText(QStringLiteral("A卡号码"));
    LogShownCard();
    QThread::msleep(50);
    readerSignals();
    // BeepType 2 silences these beeps but not the reader's own signals. With the beeps, the sleeps
    // here and in readerSignals add up to 50 + 50 + 100 = 200 ms, during which the window handles
    // no events.
    if (BeepType != 2) {
        systemlayer::beep(2048, 100);
        QThread::msleep(100);
        systemlayer::beep(2048, 100);
    }
    StartCardWatcher();
}

// Second half of an identity-card read: new addresses, optional recording, saving and printing,
// then the watch for removal. A failed or empty address read just adds nothing to the list, and
// the remaining steps still run.
void TMainForm::ReadAddTimerTimer()
{
    RunGuarded(this, [this] {
        ReadAddTimer->stop();
        if (!Card)
            return; // the display was cleared by a pause meanwhile
        NewAddressLength = 0;
        std::memset(NewAddressBuffer, 0, sizeof NewAddressBuffer);
        if (SDT_ReadNewAppMsg(ReaderPort, NewAddressBuffer, &NewAddressLength, 0) == NARVOX_OK && NewAddressLength > 0) {
            for (const QString& address : NewAddressesFromBlock(NewAddressBuffer, NewAddressLength)) {
                AddComboBox->addItem(address);
                BitBtn2->setEnabled(true);
                Card->AddNewAddress(address);
            }
            if (AddComboBox->count() > 0)
                AddComboBox->setCurrentIndex(0);
        }
        if (SetDlg && SetDlg->AutoRecordCheckBox->isChecked())
            RunAutoRecord();
        PrintButton->setEnabled(true);

        bool saving = false;
        // A card already saved within the interval is not saved again and gets a tip instead.
        // Otherwise the save is left to AutoSaveTimer, and the window and its commands are not
        // enabled here while it is pending. Without AutoSave the user saves with SaveButton.
        if (AutoSave) {
            if (SavedWithinInterval(Card->IdCode, Card->ReadTime)) {
                if (Card->InWatchList == 1) {
                    SetTipColour(Qt::red);
                    ShowTip(QStringLiteral("此证在核查名单内！"));
                } else {
                    SetTipColour(TipNavy);
                    ShowTip(QStringLiteral("读卡成功，请重新放卡"));
                }
            } else {
                AutoSaveTimer->start();
                saving = true;
            }
        } else {
            SaveButton->setEnabled(true);
        }
        if (!saving) {
            setEnabled(true);
            SetCommandsEnabled(true);
        }
        // Logged after the buttons have their states, because the record includes them.
        LogShownCard();

        if (SetDlg && SetDlg->AutoPrintCheckBox->isChecked())
            AutoPrintCard();
        // Also after a printer failure, so that finding goes on when the card is taken away.
        StartCardWatcher();
    });
}

// The finished signal comes from the worker thread, but the lambda runs through the event loop of
// the thread that owns the watcher object. It can therefore arrive after StopCardWatcher has done
// the completion, and comparing the pointers drops such a late call.
void TMainForm::StartCardWatcher()
{
    auto* watcher = new ReadBaseThread(this);
    CardThread = watcher;
    connect(watcher, &QThread::finished, watcher, [this, watcher] {
        // A watcher stopped by a pause has had its completion run already.
        if (CardThread == watcher)
            OnCardRemoved();
    });
    watcher->start();
}

// Blocks until the watcher has ended, then runs the completion directly instead of waiting for the
// queued signal. OnCardRemoved starts FindCardTimer, so a caller that wants finding off must stop
// that timer afterwards.
void TMainForm::StopCardWatcher()
{
    if (!CardThread)
        return;
    CardThread->StopAndWait();
    OnCardRemoved();
}

// Ends the cycle for one card and lets finding go on. With ClearSeconds 0 the display is emptied
// at once; otherwise it stays readable for that time, 5 giving an interval of 5000 ms.
void TMainForm::OnCardRemoved()
{
    RunGuarded(this, [this] {
        FindCardTimer->start();
        if (ClearSeconds != 0) {
            ClearTimer->setInterval(ClearSeconds * 1000);
            ClearTimer->start();
        } else {
            ClearCardDisplay();
            ShowTip(QStringLiteral("请放卡..."));
        }
        if (CardThread) {
            // Deletion is deferred because this can run inside a slot called by the watcher's own
            // finished signal. The null pointer then tells StopCardWatcher that there is nothing
            // to stop.
            CardThread->deleteLater();
            CardThread = nullptr;
        }
    });
}

void TMainForm::ClearTimerTimer()
{
    RunGuarded(this, [this] {
        ClearCardDisplay();
        ShowTip(QStringLiteral("请放卡..."));
        // Makes the timer act once per removed card; a new card found earlier stops it before it
        // fires.
        ClearTimer->stop();
    });
}

void TMainForm::BitBtn2Click()
{
    AddComboBox->setVisible(true);
}

// Stops the cycle at whatever stage it is. FindCardTimer is stopped last because StopCardWatcher
// starts it again through OnCardRemoved; in the other order finding would go on behind the pause.
void TMainForm::PauseForBrowseOrScan()
{
    ClearCardDisplay();
    ReadTimer->stop();
    ClearTimer->stop();
    ReadAddTimer->stop();
    PauseState = 1;
    StopCardWatcher();
    FindCardTimer->stop();
}

void TMainForm::BrowseButtonClick()
{
    RunGuarded(this, [this] {
        PauseForBrowseOrScan();
        hide();
        ShowHistoryWindow();
    });
}

// Counterpart of PauseForBrowseOrScan and of the hide in BrowseButtonClick. With ReaderPort 0 the
// tip is left as it is, and the find ticks return early until a port is open again.
void TMainForm::ResumeCardFinding()
{
    RunGuarded(this, [this] {
        FindCardTimer->start();
        if (ReaderPort != 0)
            ShowTip(QStringLiteral("请放卡..."));
        PauseState = 0;
        show();
    });
}

void TMainForm::ShowHistoryWindow()
{
    if (!HistoryForm)
        return;
    HistoryForm->SearchPanel->hide();
    HistoryForm->RecordsPage->show();
    HistoryForm->show();
    HistoryForm->raise();
    HistoryForm->activateWindow();
    // The history window resumes the cycle itself when it closes.
    if (HistoryForm->GroupIsOpen(HistoryForm->RecsGroup))
        HistoryForm->RecsGroupOpen();
    else
        HistoryForm->OpenGroup(HistoryForm->RecsGroup);
}

void TMainForm::AutoPrintCard()
{
    PrintCardJob(1);
}

void TMainForm::SetCommandsEnabled(bool enabled)
{
    BrowseButton->setEnabled(enabled);
    SetButton->setEnabled(enabled);
    ExitButton->setEnabled(enabled);
}

// Writes 16 fields in a fixed order: the number's caption, eleven labels, the new addresses, and
// three button flags such as save=1. The addresses are joined into one field, empty when there are
// none, so the flags keep their positions.
void TMainForm::LogShownCard()
{
    if (!StatusLogEnabled())
        return;
    QStringList fields{Label6->text()};
    for (const QLabel* label : {Lname, Lsex, Lnationality, Lbirthyear, Lbirthmonth, Lbirthday, Laddress, Lidcode, Lagency, Lexpire, LCardID})
        fields << label->text();
    QStringList addresses;
    for (int i = 0; i < AddComboBox->count(); ++i)
        addresses << AddComboBox->itemText(i);
    fields << addresses.join(u'|');
    const auto flag = [](const char* name, bool on) { return QString::fromLatin1(name) + QLatin1String(on ? "=1" : "=0"); };
    fields << flag("save", SaveButton->isEnabled()) << flag("print", PrintButton->isEnabled())
           << flag("newaddress", BitBtn2->isEnabled());
    ::LogShownCard(fields);
}

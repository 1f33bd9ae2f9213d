/*
 * Sets up the main window, reads its configuration and takes it down again. The constructor builds
 * the timers and then runs FormCreate, which reads the Config row, installs the keyboard hook and,
 * for program types other than 0, binds the scanner library; a failed database or hook ends the
 * program by throwing ProgramExit. Showing the window loads the recording options from schema.ini
 * into the settings dialog. Closing runs OnClose once: it stores the port, flags oversized
 * databases for compaction, and releases hook, libraries and reader in that order.
 */
#include "Mainform.h"
#include "Placement.h"
#include "Roomylines.h"

#include "Apptitle.h"
#include "Conversion.h"
#include "Forms.h"
#include "Globals.h"
#include "Handlerguard.h"
#include "Installation.h"
#include "Kvodb.h"
#include "Libraries.h"
#include "Programexit.h"
#include "Readbasemsg.h"
#include "Statuslog.h"
#include "atomicfile.h"
#include "settings/Setdlg.h"
#include "dialogs.h"
#include "error.h"
#include "narvox.h"
#include "osversion.h"
#include "profile.h"
#include "programfolder.h"
#include "programlibrary.h"
#include "toplevelwindows.h"
#include "query.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QDate>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace {

QString schemaIni() { return systemlayer::programFolder() + QStringLiteral("schema.ini"); }

// The owner deletes the timer as its QObject parent, so callers keep a plain pointer.
QTimer* makeTimer(QObject* owner, const char* name, int interval, bool on)
{
    auto* t = new QTimer(owner);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(interval);
    if (on)
        t->start();
    return t;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setFixedSize(652, 501);
    // Found by its class and title by a later start of the program.
    winId();
    // windowHandle() is null until the native window exists, and the winId() call above creates
    // it.
    systemlayer::setWindowClass(windowHandle(), QStringLiteral("TMainForm"));
    CentreOnScreen(this);
    DrawWithRoomyLines(Laddress);
    SetTipColour(TipNavy);
    const auto icon = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    ReadIdButton->setIcon(icon(QStyle::SP_DriveNetIcon));
    ScanIdButton->setIcon(icon(QStyle::SP_DesktopIcon));
    SaveButton->setIcon(icon(QStyle::SP_DialogSaveButton));
    PrintButton->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    BrowseButton->setIcon(icon(QStyle::SP_FileDialogContentsView));
    SetButton->setIcon(icon(QStyle::SP_FileDialogListView));
    ExitButton->setIcon(icon(QStyle::SP_DialogCloseButton));

    // These are starting values: FormCreate sets ClearTimer to 500 ms and gives FindCardTimer the
    // interval from schema.ini. Only SysTimer runs from the start.
    FindCardTimer = makeTimer(this, "FindCardTimer", 1500, false);
    ReadTimer = makeTimer(this, "ReadTimer", 50, false);
    ReadAddTimer = makeTimer(this, "ReadAddTimer", 1, false);
    ClearTimer = makeTimer(this, "ClearTimer", 10000, false);
    ConnTimer = makeTimer(this, "ConnTimer", 3000, false);
    AutoSaveTimer = makeTimer(this, "AutoSaveTimer", 200, false);
    BlinkTimer = makeTimer(this, "BlinkTimer", 500, false);
    SysTimer = makeTimer(this, "SysTimer", 1000, true);

    connect(ExitButton, &QToolButton::clicked, this, &TMainForm::ExitButtonClick);
    connect(SetButton, &QToolButton::clicked, this, &TMainForm::SetButtonClick);
    ConnectCardCycle();
    ConnectCardPrinting();
    Label12->setText(QStringLiteral("E-mail：") + InstallationValue(InstallationKey::MakerEmail));
    Label16->setText(QStringLiteral("网址：") + InstallationValue(InstallationKey::MakerWeb));
    // These widgets report their clicks through eventFilter, which calls the matching handler.
    Label12->installEventFilter(this);
    Label16->installEventFilter(this);
    TipLabel->installEventFilter(this);
    Image1->installEventFilter(this);

    // Must come after the timers are made, because it stops them and changes their intervals.
    FormCreate();

    CardFontName = profile::readString(schemaIni(), QStringLiteral("Font"), QStringLiteral("Name"));
    if (ProgramType == 0) {
        ReadIdButton->hide();
        ScanIdButton->hide();
        Label12->show();
        Label16->show();
    }
}

TMainForm::~TMainForm()
{
    // Neither the search nor the hook may report to a window that is gone,
    // also when the shutdown did not get as far as removing the hook.
    StopPortSearch();
    // After a complete OnClose the pointer is already null and nothing happens here. It is still
    // set when OnClose returned early.
    if (SetHook) {
        SetHook(nullptr, 0);
        FreeKeyboardHookLibrary();
    }
}

void TMainForm::ShowTip(const QString& text)
{
    TipLabel->setText(text);
    // The log learns whether a tip is an error from the label's colour at this moment, so set the
    // colour before the text.
    if (StatusLogEnabled())
        LogStatusText(text, TipLabel->palette().color(QPalette::WindowText) == QColor(Qt::red));
}
QTimer& TMainForm::ConnTimerRef() { return *ConnTimer; }
QTimer& TMainForm::FindCardTimerRef() { return *FindCardTimer; }
QObject& TMainForm::SearchReceiver() { return *this; }

void TMainForm::FormCreate()
{
    TimeLabel->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Comes first because the lines after it depend on what it reads, such as AutoSave, which
    // hides the save button.
    ReadConfig();
    if (AutoSave)
        SaveButton->hide();
    SetUpFindCardTimer();
    FindCardTimer->stop();
    ReadTimer->stop();
    ConnTimer->stop();
    ReadAddTimer->stop();
    ClearTimer->setInterval(500);
    ClearTimer->stop();
    SetUpConnTimer();
    BitBtn2->setEnabled(false);
    AddComboBox->hide();
    SaveButton->setEnabled(false);
    PrintButton->setEnabled(false);
    Card.reset();
    PauseState = 0;
    PortSearchFailures = 0;
    ReaderPort = 0;
    ShowTip(QStringLiteral("正在连接设备，请稍候..."));
    LoadKeyboardHook();
    if (ProgramType != 0)
        BindScanner();
}

namespace {

const QString DatabaseOpenFailed = QStringLiteral("数据库文件打开失败!点击”确定“退出。");

// The platform's display of a failed conversion.
void showConversionError(QWidget* owner, const QString& text)
{
    ShowUnhandledError(owner, ConversionError(text).Message());
}

// 75 becomes 60 and -3 becomes 0. The limit is applied to the 64-bit value, since narrowing first
// could turn a huge number into one that looks valid.
int clampToDialogRange(qint64 v) { return int(std::clamp<qint64>(v, 0, 60)); }

// The records of both the card and the other-document table.
qint64 recordCount(database::Query& q)
{
    qint64 records = 0;
    for (const char* table : {"KvoTable", "KvoOTable"}) {
        q.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        q.open();
        records += q.field(0).asInteger();
        q.close();
    }
    return records;
}

} // namespace

void TMainForm::ReadConfig()
{
    try {
        database::Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral("SELECT DefPort,Clear,Auto,SInterval,ShowLogin FROM Config"));
        q.open();
        // Thrown to reach the catch below, so an empty Config table ends the program in the same
        // way as a database that cannot be opened.
        if (q.eof())
            throw database::Error(database::ErrorKind::Other, QStringLiteral("Config has no row"));
        // Taken over without a range check; OnClose checks the port before it writes it back.
        DefPort = int(q.field(QStringLiteral("DefPort")).asInteger());
        // Clamped to the settings dialog's range, so a hand-edited row cannot
        // overflow a timer interval.
        ClearSeconds = clampToDialogRange(q.field(QStringLiteral("Clear")).asInteger());
        SaveIntervalMinutes = clampToDialogRange(q.field(QStringLiteral("SInterval")).asInteger());
        AutoSave = q.field(QStringLiteral("Auto")).asBoolean();
        ShowLoginFlag = q.field(QStringLiteral("ShowLogin")).asBoolean();
        q.close();
        RecordCount = int(recordCount(q));
    } catch (const std::exception&) {
        dialogs::message(this, DatabaseOpenFailed, QStringLiteral("错误"), dialogs::Icon::Error);
        throw ProgramExit{-1};
    }
}

void TMainForm::SetUpFindCardTimer()
{
    // A missing key yields "1000" and so passes silently. "abc" shows the conversion error and "0"
    // does not, but both end with 1000 ms.
    const QString text = profile::readString(schemaIni(), QStringLiteral("Setting"),
                                             QStringLiteral("FindCardTimerInterval"), QStringLiteral("1000"));
    const auto ms = DecimalValue(text);
    if (!ms)
        showConversionError(this, text);
    // A value that is no number, or no positive interval, leaves the default:
    // the rest of the set-up still runs.
    FindCardTimer->setInterval(ms && *ms > 0 ? *ms : 1000);
}

void TMainForm::LoadKeyboardHook()
{
    const auto os = systemlayer::osVersion();
    // Stays at LibraryMissing on a platform that neither branch knows, so the program ends there
    // as well.
    HookLoad loaded = HookLoad::LibraryMissing;
    if (os.platform == systemlayer::OsPlatform::NT) {
        loaded = LoadKeyboardHookLibrary(QStringLiteral("keyboardhook2000"));
    } else if (os.platform == systemlayer::OsPlatform::Windows9x) {
        loaded = LoadKeyboardHookLibrary(QStringLiteral("keyboardhook98"));
        // Switches automatic recording off in schema.ini on this platform; FormShow reads the same
        // key afterwards, so the check box comes up cleared.
        profile::writeString(schemaIni(), QStringLiteral("AutoRecord"), QStringLiteral("AutoRecord"),
                             QStringLiteral("FALSE"));
    }
    if (loaded == HookLoad::LibraryMissing) {
        dialogs::message(nullptr, QStringLiteral("KeyboardHook.dll不能加载!程序退出。"), ApplicationTitle(),
                         dialogs::Icon::None);
        throw ProgramExit{1};
    }
    if (loaded == HookLoad::EntryMissing) {
        dialogs::message(nullptr, QStringLiteral("KeyboardHook.dll中函数没找到!程序退出。"), ApplicationTitle(),
                         dialogs::Icon::None);
        throw ProgramExit{1};
    }
    // Reached only after a successful load, so SetHook is not null. The window receives the hook's
    // messages until SetHook(nullptr, 0) ends it.
    SetHook(static_cast<QObject*>(this), 1);
}

void TMainForm::BindScanner()
{
    // Unlike a missing hook, a missing scanner library is not fatal: the user is told and
    // ScannerReady is left alone.
    if (!BindRecogLibrary()) {
        dialogs::message(nullptr, QStringLiteral("加载扫描仪动态库失败！"), ApplicationTitle(), dialogs::Icon::None);
        return;
    }
    // Zero means success. After another result the library stays bound, so test ScannerReady and
    // not just the entry points.
    ScannerReady = Recog.LoadIdcardLibrary() == 0;
    if (!ScannerReady)
        dialogs::message(nullptr, QStringLiteral("扫描仪识别失败！"), ApplicationTitle(), dialogs::Icon::None);
}


void TMainForm::FormShow()
{
    SetCardFontName(CardFontName);
    const QString section = QStringLiteral("AutoRecord");
    // Ticked for "TRUE" in upper or lower case; a missing key or other text clears it.
    SetDlg->AutoRecordCheckBox->setChecked(
        profile::readString(schemaIni(), section, QStringLiteral("AutoRecord")).compare(QStringLiteral("TRUE"),
                                                                                       Qt::CaseInsensitive) == 0);
    const std::pair<const char*, QComboBox*> boxes[] = {
        {"DateFormat", SetDlg->DateFormatComboBox},
        {"ExpireFormat", SetDlg->ExpireFormatComboBox},
        {"SexFormat", SetDlg->SexFormatComboBox},
        {"NationalityFormat", SetDlg->NationalityFormatComboBox},
    };
    for (const auto& [key, box] : boxes) {
        const QString text = profile::readString(schemaIni(), section, QString::fromLatin1(key));
        // An empty or missing key selects the first entry, index 0. Text that is not a number
        // gives no index and ends the loop.
        const auto index = text.isEmpty() ? std::optional<int>(0) : DecimalValue(text);
        if (!index) {
            showConversionError(this, text); // the keys after it stay as they are
            return;
        }
        box->setCurrentIndex(*index);
    }
}

void TMainForm::OnClose()
{
    // Leaves the whole shutdown out. closeEvent still quits the program, and the destructor then
    // removes the hook.
    if (PauseState == 1)
        return;
    const QString folder = systemlayer::programFolder();
    const QString kvo = TKVODB().ConnectionString;
    try {
        // Ports outside 1 to 16 and 1001 to 1016 are not written, so a value such as 0 leaves the
        // stored port unchanged.
        if ((DefPort >= 1 && DefPort <= 16) || (DefPort >= 1001 && DefPort <= 1016)) {
            database::Query q(kvo);
            q.setSql(QStringLiteral("UPDATE Config SET DefPort=") + QString::number(DefPort));
            q.execSql();
        }
    } catch (const std::exception&) {
        return; // a database failure ends the shutdown here
    }

    SavedIdList.FreeSavedIdList();
    Card.reset();
    QFile::remove(folder + QStringLiteral("photo.bmp"));

    const int kvoKB = TKVODB().FileSizeKB(QStringLiteral("Kvo.mdb"));
    const int kvodlKB = TKVODB().FileSizeKB(QStringLiteral("KvoDL.mdb"));
    QByteArray flags;
    // Sizes are in KB: KvoDL.mdb is flagged above 500 MB by its size alone, while Kvo.mdb is
    // looked at from 100 MB and must also be large for its number of records.
    if (kvodlKB > 512000)
        flags += 'B';
    if (kvoKB > 102400) {
        qint64 records = 0;
        try {
            database::Query q(kvo);
            records = recordCount(q);
        } catch (const std::exception&) {
            return;
        }
        // About 6 KB a record: a file half as large again as that has room to lose.
        const qint64 estimateKB = records * 6144 / 1024;
        // With 20000 records the estimate is 120000 KB and the limit 180000 KB: a file of 200000
        // KB is flagged, one of 150000 KB is not.
        if (kvoKB > estimateKB * 3 / 2)
            flags += 'H';
    }
    // By absolute path from the installation, never through a shell.
    const QString tool = flags.isEmpty() ? QString() : systemlayer::programPath(QStringLiteral("compress"));
    // Written anew with exactly the bytes flagged now. The message's promise
    // holds only when they are on disk and the tool is there to read them.
    if (!flags.isEmpty() && systemlayer::writeFileAtomically(folder + QStringLiteral("compress.txt"), flags, true)
        && !tool.isEmpty()) {
        dialogs::message(this, QStringLiteral("数据库文件需要进行优化，优化将在阅读程序退出后自动进行!"),
                         QStringLiteral("提示"), dialogs::Icon::None);
        // Should it not start, compress.txt waits for its next start.
        if (!QProcess::startDetached(tool, {}, folder))
            qWarning("quillor: the compaction tool %s could not be started", qPrintable(tool));
    }

    if (SetHook)
        SetHook(nullptr, 0);
    FreeKeyboardHookLibrary();
    FreeRecogLibrary();

    // A search still running would open a port after we closed ours.
    StopPortSearch();
    // Zero means that no port was opened. Otherwise the card thread must have ended before the
    // port closes, because it could still be using it, and the beep needs the port open.
    if (ReaderPort != 0) {
        if (CardThread)
            CardThread->StopAndWait();
        if (VendorReader)
            Varnel_BeepLED(0, 0, 2000);
        SDT_ClosePort(ReaderPort);
    }
}

void TMainForm::ExitButtonClick() { close(); }

void TMainForm::Label12Click()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + InstallationValue(InstallationKey::MakerEmail)));
}

void TMainForm::Label16Click()
{
    QDesktopServices::openUrl(QUrl::fromUserInput(InstallationValue(InstallationKey::MakerWeb)));
}

void TMainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Reading the options again then would overwrite the dialog's current settings.
    if (!event->spontaneous())
        RunGuarded(this, [this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Set before OnClose runs, because its message boxes process events and a second close could
    // arrive meanwhile and start the shutdown again.
    if (!closed_) {
        closed_ = true;
        RunGuarded(this, [this] { OnClose(); });
    }
    // Reached also when OnClose returned early, so a failed database does not keep the window
    // open.
    event->accept();
    QCoreApplication::quit();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The handlers run on release of a mouse button. The event is not consumed but goes on to the
    // base class, so the widgets still handle it themselves.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label12)
            RunGuarded(this, [this] { Label12Click(); });
        else if (watched == Label16)
            RunGuarded(this, [this] { Label16Click(); });
        else if (watched == TipLabel)
            RunGuarded(this, [this] { TipLabelClick(); });
        else if (watched == Image1)
            RunGuarded(this, [this] { Image1Click(); });
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Builds the program's global forms and reader state for one test and takes them down afterwards.
 * create() prepares the simulated reader, the schema and the Config row before it constructs the
 * forms, then sets the globals and opens port 1001. The helpers that tick timers, wait for the
 * watcher or look at the tip go through the global MainForm, so they need create() to have run
 * first.
 */
#include "cyclefixture.h"
#include "waituntil.h"

#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Libraries.h"
#include "reading/Mainform.h"
#include "listing/Cardbackform.h"
#include "listing/Codeform.h"
#include "listing/Toprintdlg.h"
#include "listing/Viewform.h"
#include "settings/Setdlg.h"
#include "narvox.h"
#include "osversion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace testsupport {

// The forms are globals that outlive the test object, so each pointer is cleared after its delete.
// In a test without create() the pointers are null and the deletes do nothing.
void CycleTest::TearDown()
{
    delete MainForm;
    MainForm = nullptr;
    delete SetDlg;
    SetDlg = nullptr;
    delete ToPrintDlg;
    ToPrintDlg = nullptr;
    delete ViewForm;
    ViewForm = nullptr;
    delete CardForm;
    CardForm = nullptr;
    delete CardBackForm;
    CardBackForm = nullptr;
    FreeKeyboardHookLibrary();
    systemlayer::overrideOsVersion(std::nullopt);
    ReaderPort = 0;
    CardKind = 0;
    SamMode = 0;
    BeepType = 0;
    FindCardMode = 0;
    VendorReader = false;
}

void CycleTest::create(const CycleConfig& config)
{
    reader.setDevice(config.device);
    // A long find interval: the tests tick the timers themselves.
    inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n[Setting]\nFindCardTimerInterval=3600000\n"));
    inst.execKvo(QStringLiteral("UPDATE Config SET Auto=%1, Clear=%2, SInterval=%3")
                     .arg(config.autoSave ? QStringLiteral("True") : QStringLiteral("False"))
                     .arg(config.clearSeconds)
                     .arg(config.saveInterval));
    MainForm = new TMainForm;
    SetDlg = new TSetDlg;
    // The forms the display, the card page and the card image use.
    ToPrintDlg = new TToPrintDlg;
    ViewForm = new TViewForm;
    CardForm = new TCardForm;
    CardBackForm = new TCardBackForm;
    BeepType = config.beepType;
    SamMode = config.samMode;
    FindCardMode = config.findCardMode;
    // A failed assertion returns from create() alone: ReaderPort is then not set to 1001 and the
    // test body still runs.
    ASSERT_EQ(SDT_OpenPort(1001), NARVOX_OK);
    ReaderPort = 1001;
}

TMainForm& CycleTest::form()
{
    return *MainForm;
}

void CycleTest::readCard()
{
    form().FindCardTimerTimer();
    if (form().ReadTimer->isActive())
        form().ReadTimerTimer();
    // Checked after the first handler has run, so that a timer started by it is ticked in the same
    // call.
    if (form().ReadAddTimer->isActive())
        form().ReadAddTimerTimer();
}

bool CycleTest::waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // The qualified name picks the free function; unqualified, the member would call itself
    // without end.
    return testsupport::waitUntil(condition, timeoutMs);
}

bool CycleTest::waitForWatcher(int timeoutMs)
{
    return waitUntil([this] { return form().CardThread == nullptr; }, timeoutMs);
}

QString CycleTest::tip() const
{
    return MainForm->TipLabel->text();
}

bool CycleTest::tipIsRed() const
{
    return MainForm->TipLabel->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

int CycleTest::countKvo(const QString& table) const
{
    return inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace testsupport

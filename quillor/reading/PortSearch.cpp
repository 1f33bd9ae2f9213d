#include "PortSearch.h"

#include "Globals.h"
#include "narvox.h"

#include <QTimer>

namespace {

constexpr int Passes = 3;
constexpr int SerialPorts = 16;
constexpr unsigned char MaxRfBytes = 88;

int vendorMode() { return BeepType == 1 ? 0 : 1; }

// The vendor find; its answer tells whether the reader is of the vendor's kind.
int vendorFind()
{
    unsigned char buffer[NARVOX_FIND_BUFFER] = {};
    const int answer = Varnel_StartFindIDCard(buffer);
    if (answer == NARVOX_VENDOR_NO_CARD || answer == NARVOX_VENDOR_CARD)
        VendorReader = true;
    return answer;
}

// One step in card-number mode: the port found, or 0.
int numberModeStep(int port)
{
    if (SDT_OpenPort(AnyPort) == NARVOX_OK)
        return AnyPort;
    if (SDT_OpenPort(port) != NARVOX_OK)
        return 0;
    Varnel_SetNewVersion(vendorMode());
    // 4: nothing useful on this port (it stays open, as the reader expects).
    return vendorFind() == NARVOX_VENDOR_NOTHING ? 0 : port;
}

bool moduleReady(int port) { return SDT_GetSAMStatus(port, 1) == NARVOX_OK && SDT_OpenPort(port) == NARVOX_OK; }

// One step with a security module: the port found, or 0.
int moduleModeStep(int port)
{
    if (moduleReady(AnyPort))
        return AnyPort;
    if (moduleReady(UsbPort)) {
        if (SDT_SetMaxRFByte(UsbPort, MaxRfBytes, 0) == NARVOX_OK)
            return UsbPort;
        SDT_ClosePort(UsbPort);
    }
    if (!moduleReady(port))
        return 0;
    if (SDT_SetMaxRFByte(port, MaxRfBytes, 0) != NARVOX_OK) {
        SDT_ClosePort(port);
        return 0;
    }
    if (Varnel_SetNewVersion(vendorMode()) == NARVOX_VENDOR_VERSION)
        vendorFind();
    return port;
}

} // namespace

SelectiPortThread::~SelectiPortThread() { wait(); }

void SelectiPortThread::run()
{
    VendorReader = false;
    int found = 0;
    try {
        for (int pass = 0; pass < Passes && found == 0; ++pass) {
            // A port opened meanwhile is kept, not dropped by publishing 0.
            if (ReaderPort != 0) {
                found = ReaderPort;
                break;
            }
            for (int port = 1; port <= SerialPorts && found == 0; ++port)
                found = SamMode == 2 ? numberModeStep(port) : moduleModeStep(port);
        }
    } catch (...) {
        found = 0;
    }
    // Published only now, so the card cycle never sees a half-prepared port.
    ReaderPort = found;
}

PortSearchHost::~PortSearchHost() { StopPortSearch(); }

void PortSearchHost::SetUpConnTimer()
{
    QTimer& timer = ConnTimerRef();
    timer.stop();
    timer.setInterval(ConnTimerInterval);
    QObject::connect(&timer, &QTimer::timeout, &SearchReceiver(), [this] { ConnTimerTimer(); });
}

void PortSearchHost::StartPortSearch()
{
    if (PortThread)
        return;
    PortThread = std::make_unique<SelectiPortThread>();
    QObject::connect(PortThread.get(), &QThread::finished, &SearchReceiver(), [this] { OnPortSearchDone(); },
                     Qt::QueuedConnection);
    PortThread->start();
}

void PortSearchHost::StopPortSearch()
{
    if (PortThread) {
        PortThread->disconnect();
        PortThread->wait();
        PortThread.reset();
    }
}

void PortSearchHost::OnPortSearchDone()
{
    ++PortSearchFailures;
    if (ReaderPort != 0) {
        FindCardTimerRef().start();
        ShowTip(QStringLiteral("请放卡..."));
        DefPort = ReaderPort;
        PortSearchFailures = 0;
    } else {
        if (PortSearchFailures > 5) {
            PortSearchFailures = 0;
            ShowTip(QStringLiteral("请连接设备，稍候重连..."));
        }
        ConnTimerRef().start();
    }
    if (PortThread) {
        PortThread->wait();
        PortThread.reset();
    }
}

void PortSearchHost::ConnTimerTimer()
{
    ShowTip(QStringLiteral("正在连接设备，请稍候..."));
    StartPortSearch();
    ConnTimerRef().stop();
}

// The port search against the simulated reader, run through a host that
// stands in for the main window's status label and timers.
#include "reading/Globals.h"
#include "reading/PortSearch.h"
#include "narvox.h"
#include "simreader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using testsupport::SimReader;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

// Owns the two timers and records each tip in order, so a test can read what the user would have
// seen. A set PortThread means that a search is under way.
class TestHost : public QObject, public PortSearchHost {
public:
    TestHost() { SetUpConnTimer(); }
    // The search has to stop here, while the timers and the tips still exist; by the time the base
    // class destructors run, these members and the overrides are gone.
    ~TestHost() override { StopPortSearch(); }

    // One search as ConnTimer starts it, until its completion has run.
    void runSearch()
    {
        ConnTimerTimer();
        waitForSearch();
    }
    void waitForSearch()
    {
        QElapsedTimer clock;
        clock.start();
        // The completion is delivered to this object's thread, so events must be processed for
        // PortThread to be cleared; a plain sleep would wait in vain. The limit of 60 seconds
        // turns a hang into a failure.
        while (PortThread && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(PortThread) << "the search did not end";
    }

    QStringList tips;
    QTimer conn, find;

protected:
    void ShowTip(const QString& text) override { tips << text; }
    QTimer& ConnTimerRef() override { return conn; }
    QTimer& FindCardTimerRef() override { return find; }
    QObject& SearchReceiver() override { return *this; }
};

class PortSearch : public ::testing::Test {
protected:
    // The search reads and writes these globals, so every test starts from the same values; port 0
    // stands for no reader found.
    void SetUp() override
    {
        ReaderPort = 0;
        VendorReader = false;
        SamMode = 1;
        BeepType = 1;
    }
    void TearDown() override { ReaderPort = 0; }

    // Runs one search on the device and returns its calls.
    QStringList search(const SimReader& reader, int samMode)
    {
        SamMode = samMode;
        TestHost host;
        host.runSearch();
        // The list is fetched before the host is destroyed, so nothing that its destructor does
        // can appear in it.
        return reader.calls();
    }
};

// The calls of a search step on a port that does not answer.
QStringList silentStep(int samMode, int port)
{
    // Mode 2 opens ports directly and leaves out 1001, while mode 1 asks for the status first.
    // Port 8159 is tried again at each step: silentStep(2, 7) is an open of 8159 and an open of 7,
    // both answered with 1.
    if (samMode == 2)
        return {s("SDT_OpenPort(8159) = 1"), QStringLiteral("SDT_OpenPort(%1) = 1").arg(port)};
    return {s("SDT_GetSAMStatus(8159, 1) = 1"), s("SDT_GetSAMStatus(1001, 1) = 1"),
            QStringLiteral("SDT_GetSAMStatus(%1, 1) = 1").arg(port)};
}

} // namespace

TEST_F(PortSearch, ReaderOn8159IsTakenFirstInBothModes)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        // The device answers on port 3 as well, so the result shows that 8159 has priority.
        SimReader reader("port = 3, 8159\nvendor = yes\ntrace = yes\n");
        VendorReader = true;
        const QStringList calls = search(reader, mode);
        EXPECT_EQ(ReaderPort, 8159);
        EXPECT_FALSE(VendorReader) << "set false at the start of every search";
        // On 8159 the search ends with the open: neither the RF size nor the vendor version is
        // called, unlike on the other ports.
        const QStringList expected = mode == 1 ? QStringList{s("SDT_GetSAMStatus(8159, 1) = 144"), s("SDT_OpenPort(8159) = 144")}
                                               : QStringList{s("SDT_OpenPort(8159) = 144")};
        EXPECT_EQ(calls, expected);
        ReaderPort = 0;
    }
}

TEST_F(PortSearch, Usb1001RefusingMaxRfIsClosedAndTheSearchGoesOn)
{
    // Only port 4 accepts the RF size. Port 1001 answers and opens but refuses it, so it has to be
    // closed again before the search moves on.
    SimReader reader("port = 1001, 4\nmaxrfbyte = 4\ntrace = yes\n");
    const QStringList calls = search(reader, 1);
    EXPECT_EQ(ReaderPort, 4);
    const QStringList usbRefused{s("SDT_GetSAMStatus(8159, 1) = 1"), s("SDT_GetSAMStatus(1001, 1) = 144"),
                                 s("SDT_OpenPort(1001) = 144"), s("SDT_SetMaxRFByte(1001, 88, 0) = 2"),
                                 s("SDT_ClosePort(1001) = 144")};
    QStringList expected;
    // Port 1001 is tried and closed anew at each of the four steps. Steps 1 to 3 make six calls
    // each and step 4 makes nine, 27 in all. The version answer 0 means no vendor reader, so no
    // find follows.
    for (int port = 1; port <= 4; ++port) {
        expected << usbRefused;
        expected << (port < 4 ? QStringList{QStringLiteral("SDT_GetSAMStatus(%1, 1) = 1").arg(port)}
                              : QStringList{s("SDT_GetSAMStatus(4, 1) = 144"), s("SDT_OpenPort(4) = 144"),
                                            s("SDT_SetMaxRFByte(4, 88, 0) = 144"), s("Varnel_SetNewVersion(0) = 0")});
    }
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(VendorReader);
}

TEST_F(PortSearch, CardNumberModeNeverTriesUsb1001)
{
    SimReader reader("port = 1001, 6\nvendor = yes\ntrace = yes\n");
    const QStringList calls = search(reader, 2);
    EXPECT_EQ(ReaderPort, 6);
    EXPECT_TRUE(VendorReader);
    EXPECT_TRUE(calls.filter(s("1001")).isEmpty()) << calls.join(u'\n').toStdString();
    // In this mode the port is kept only after the vendor version has answered, and the find then
    // decides VendorReader.
    EXPECT_EQ(calls.mid(calls.size() - 3), (QStringList{s("SDT_OpenPort(6) = 144"), s("Varnel_SetNewVersion(0) = 89"),
                                                        s("Varnel_StartFindIDCard() = 113")}));
}

TEST_F(PortSearch, NothingAnsweringMeansThreePassesOfSixteenSteps)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        SimReader reader("port = none\ntrace = yes\n");
        const QStringList calls = search(reader, mode);
        EXPECT_EQ(ReaderPort, 0);
        QStringList expected;
        // Three passes over ports 1 to 16 are 48 steps, which makes 144 calls in mode 1 and 96 in
        // mode 2.
        for (int pass = 0; pass < 3; ++pass)
            for (int port = 1; port <= 16; ++port)
                expected << silentStep(mode, port);
        EXPECT_EQ(calls, expected);
    }
}

TEST_F(PortSearch, VendorReaderOnlyOnAVendorFindAnswerOf113Or86)
{
    // The port and the vendor flag are decided separately. Mode 1 keeps port 3 whatever the vendor
    // calls answer. Mode 2 keeps it only if the version call is answered, otherwise it goes on to
    // port 16 and ends with 0. A failing find costs the flag but not the port.
    struct Case {
        const char* what;
        int mode, beepType;
        const char* device;
        QByteArray card;
        const char* fault;
        int port;
        bool vendor;
        const char* lastCall;
    } cases[] = {
        {"module, vendor reader", 1, 1, "vendor = yes", {}, nullptr, 3, true, "Varnel_StartFindIDCard() = 113"},
        {"module, other card on it", 1, 2, "vendor = yes", "kind = other\ndata = 01\n", nullptr, 3, true, "Varnel_StartFindIDCard() = 86"},
        {"module, no vendor answer: no find", 1, 1, "vendor = no", {}, nullptr, 3, false, "Varnel_SetNewVersion(0) = 0"},
        {"module, vendor find fails", 1, 1, "vendor = yes", {}, "vendorfinderror", 3, false, "Varnel_StartFindIDCard() = 3"},
        {"number, vendor reader", 2, 2, "vendor = yes", {}, nullptr, 3, true, "Varnel_StartFindIDCard() = 113"},
        {"number, vendor find fails", 2, 1, "vendor = yes", {}, "vendorfinderror", 3, false, "Varnel_StartFindIDCard() = 3"},
        {"number, not a vendor reader", 2, 1, "vendor = no", {}, nullptr, 0, false, "SDT_OpenPort(16) = 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimReader reader(QByteArray("port = 3\ntrace = yes\n") + c.device + '\n');
        if (!c.card.isEmpty()) {
            ASSERT_EQ(reader.put(c.card), 0);
        }
        if (c.fault) {
            ASSERT_EQ(reader.command({s("inject"), QLatin1String(c.fault), s("1")}), 0);
        }
        BeepType = c.beepType;
        // Starts from the opposite of the expected value, so a search that left the flag alone
        // would fail the test.
        VendorReader = !c.vendor;
        const QStringList calls = search(reader, c.mode);
        EXPECT_EQ(ReaderPort, c.port);
        EXPECT_EQ(VendorReader, c.vendor);
        ASSERT_FALSE(calls.isEmpty());
        EXPECT_EQ(calls.last(), QLatin1String(c.lastCall));
        // BeepType 1 is passed on as 0 and BeepType 2 as 1.
        const QString versionCall = QStringLiteral("Varnel_SetNewVersion(%1)").arg(c.beepType == 1 ? 0 : 1);
        if (c.port != 0) {
            EXPECT_FALSE(calls.filter(versionCall).isEmpty()) << "the beep mode follows BeepType";
        }
        ReaderPort = 0;
    }
}

TEST_F(PortSearch, ReaderPortIsPublishedOnlyWhenTheSearchEnds)
{
    // The delay keeps the search thread busy after the open, long enough to look at the state in
    // between.
    SimReader reader("port = 2\ndelay = 200\ntrace = yes\n");
    TestHost host;
    host.ConnTimerTimer();
    QElapsedTimer clock;
    clock.start();
    // Sleeps without processing events, so the completion cannot run here in the meantime. The
    // loop ends once the open is in the trace, with the version call still to come.
    while (!reader.calls().contains(s("SDT_OpenPort(2) = 144")) && clock.elapsed() < 30000)
        QThread::msleep(5);
    ASSERT_TRUE(host.PortThread && host.PortThread->isRunning()) << "the port is still being prepared";
    EXPECT_EQ(ReaderPort, 0);
    host.waitForSearch();
    EXPECT_EQ(ReaderPort, 2);
    EXPECT_EQ(reader.calls().last(), s("Varnel_SetNewVersion(0) = 0")) << "the port was prepared to the end";
}

TEST_F(PortSearch, CompletionShowsReconnectTextOnEverySixthFailure)
{
    SimReader reader("port = none\n");
    TestHost host;
    for (int search = 1; search <= 12; ++search) {
        SCOPED_TRACE(search);
        host.runSearch();
        EXPECT_EQ(host.tips.last(), search % 6 == 0 ? s("请连接设备，稍候重连...") : s("正在连接设备，请稍候..."));
        // The counter runs 1 to 5 and returns to 0 on the sixth failure, so searches 6 and 12 show
        // the reconnect text.
        EXPECT_EQ(host.PortSearchFailures, search % 6);
        // After a failure the connection timer is set for another try in 3 seconds and the card
        // timer stays idle; a success, below, swaps the two.
        EXPECT_TRUE(host.conn.isActive());
        EXPECT_EQ(host.conn.interval(), 3000);
        EXPECT_FALSE(host.find.isActive());
    }

    reader.setDevice("port = 8159\n");
    host.runSearch();
    EXPECT_EQ(ReaderPort, 8159);
    EXPECT_EQ(host.tips.last(), s("请放卡..."));
    EXPECT_TRUE(host.find.isActive());
    EXPECT_FALSE(host.conn.isActive());
    EXPECT_EQ(host.DefPort, 8159);
    EXPECT_EQ(host.PortSearchFailures, 0);
}

TEST_F(PortSearch, ConnTimerTickStartsTheNextSearch)
{
    SimReader reader("port = 5\n");
    TestHost host;
    host.conn.setInterval(1); // instead of waiting 3 s
    host.conn.start();
    QElapsedTimer clock;
    clock.start();
    while (ReaderPort == 0 && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    host.waitForSearch();
    // Exactly two tips, one at the start and one at the end, show that the 1 ms timer did not
    // start a second search.
    EXPECT_EQ(host.tips, (QStringList{s("正在连接设备，请稍候..."), s("请放卡...")}));
    EXPECT_EQ(ReaderPort, 5);
    EXPECT_FALSE(host.conn.isActive());
}

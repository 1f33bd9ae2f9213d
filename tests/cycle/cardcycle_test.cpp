// The card cycle on the main window: finding, reading, the hand-on to the
// display and the save, the removal watch and the pauses.
#include "cyclefixture.h"

#include "reading/Cidcard.h"
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Mainform.h"
#include "settings/Setdlg.h"
#include "narvox.h"
#include "osversion.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <cstring>
#include <QToolButton>

using testsupport::cardText;
using testsupport::CycleConfig;
using testsupport::CycleTest;

namespace {

const QString PutCard = QStringLiteral("请放卡...");

// Adds nothing to the shared fixture and only names the suite. The tests call the timer handlers
// by hand instead of waiting for the timers, which keeps the steps in a fixed order; the removal
// of a card is what they wait for in real time.
class CardCycle : public CycleTest {};

// Follows one card through the whole chain. The find step starts ReadTimer, the read step starts
// ReadAddTimer, the step after that leaves a watcher in CardThread, and the end of the watcher
// starts FindCardTimer again. Each handler stops its own timer before the next one takes over.
TEST_F(CardCycle, IdentityCardIsReadShownAndWatchedUntilTakenAway)
{
    create({.autoSave = false});
    ASSERT_EQ(reader.put(cardText({{QStringLiteral("serial"), QStringLiteral("0123456789ABCDEF")},
                                   {QStringLiteral("newaddress"), QStringLiteral("北京市 朝阳区 1号")}})),
              0);
    form().FindCardTimerTimer();
    EXPECT_EQ(tip(), QStringLiteral("找到卡，正在读卡..."));
    EXPECT_FALSE(form().FindCardTimer->isActive());
    EXPECT_TRUE(form().ReadTimer->isActive());
    // 2 stands for an identity card; a card of another kind gives 1 in a later test.
    EXPECT_EQ(CardKind, 2);

    form().ReadTimerTimer();
    EXPECT_EQ(tip(), QStringLiteral("读卡成功"));
    EXPECT_FALSE(form().ReadTimer->isActive());
    EXPECT_TRUE(form().ReadAddTimer->isActive());
    EXPECT_EQ(form().Label6->text(), QStringLiteral("公民身份号码"));
    EXPECT_EQ(form().LCardID->text(), QStringLiteral("0123456789ABCDEF"));
    const QStringList shown{form().Lname->text(),      form().Lsex->text(),    form().Lnationality->text(),
                            form().Lbirthyear->text(), form().Lbirthmonth->text(), form().Lbirthday->text(),
                            form().Laddress->text(),   form().Lidcode->text(), form().Lagency->text(),
                            form().Lexpire->text()};
    // The birth date arrives in three labels with its leading zeros kept, and both ends of the
    // validity are written with dots.
    EXPECT_EQ(shown, (QStringList{"张三", "男", "汉", "1985", "03", "07", "北京市东城区景山前街4号",
                                  "110101198503071235", "北京市公安局东城分局", "2010.05.01-2030.05.01"}));
    ASSERT_TRUE(form().Card);
    EXPECT_GT(form().Card->PhotoSize, 0);
    EXPECT_FALSE(form().Image1->pixmap().isNull());
    EXPECT_EQ(form().DocumentType, 0);

    form().ReadAddTimerTimer();
    EXPECT_FALSE(form().ReadAddTimer->isActive());
    EXPECT_EQ(form().AddComboBox->count(), 1);
    // The blanks in the address put on the card are dropped, both in the list and in the card's
    // own record.
    EXPECT_EQ(form().AddComboBox->currentText(), QStringLiteral("北京市朝阳区1号"));
    EXPECT_EQ(form().Card->NewAddress[0], QStringLiteral("北京市朝阳区1号"));
    EXPECT_TRUE(form().BitBtn2->isEnabled());
    EXPECT_TRUE(form().AddComboBox->isHidden());
    // A found address only enables the button. The list stays hidden until the button is clicked.
    form().BitBtn2Click();
    EXPECT_FALSE(form().AddComboBox->isHidden());
    EXPECT_TRUE(form().PrintButton->isEnabled());
    EXPECT_TRUE(form().SaveButton->isEnabled()); // saving by hand
    EXPECT_FALSE(form().AutoSaveTimer->isActive());
    ASSERT_NE(form().CardThread, nullptr);

    // While the card stays, it is not looked for again.
    EXPECT_FALSE(waitForWatcher(1200));
    EXPECT_FALSE(form().FindCardTimer->isActive());

    ASSERT_EQ(reader.remove(), 0);
    // The watcher's end restarts the finding; the checks after this line depend on having waited
    // for it.
    ASSERT_TRUE(waitForWatcher());
    EXPECT_TRUE(form().FindCardTimer->isActive());
    // Clear 0: the display empties at once.
    EXPECT_EQ(tip(), PutCard);
    EXPECT_TRUE(form().Lname->text().isEmpty());
    // The record is released along with the display, so no pointer to the card may be kept beyond
    // its removal.
    EXPECT_FALSE(form().Card);
    EXPECT_FALSE(form().SaveButton->isEnabled() || form().PrintButton->isEnabled() || form().BitBtn2->isEnabled());
    EXPECT_TRUE(form().AddComboBox->isHidden());
    EXPECT_EQ(form().AddComboBox->count(), 0);
}

TEST_F(CardCycle, DisplayStaysForClearSecondsAndANewCardClearsItAtOnce)
{
    create({.clearSeconds = 5});
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    ASSERT_EQ(reader.remove(), 0);
    ASSERT_TRUE(waitForWatcher());
    EXPECT_EQ(form().Lname->text(), QStringLiteral("张三"));
    EXPECT_TRUE(form().ClearTimer->isActive());
    // The setting is in seconds and the timer in milliseconds: 5 becomes 5000. Finding already
    // runs during this time, so a new card need not wait for the display to empty.
    EXPECT_EQ(form().ClearTimer->interval(), 5000);
    EXPECT_TRUE(form().FindCardTimer->isActive());

    // Called by hand to spare the five seconds.
    form().ClearTimerTimer();
    EXPECT_TRUE(form().Lname->text().isEmpty());
    EXPECT_EQ(tip(), PutCard);
    EXPECT_FALSE(form().ClearTimer->isActive());

    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    ASSERT_EQ(reader.remove(), 0);
    ASSERT_TRUE(waitForWatcher());
    ASSERT_TRUE(form().ClearTimer->isActive());
    ASSERT_EQ(reader.put(cardText({{QStringLiteral("name"), QStringLiteral("李四")}})), 0);
    // The find step has to stop the pending clear itself. Left running, it would wipe the new
    // card's data a few seconds after they were shown.
    form().FindCardTimerTimer();
    EXPECT_FALSE(form().ClearTimer->isActive());
    EXPECT_TRUE(form().Lname->text().isEmpty());
    form().ReadTimerTimer();
    EXPECT_EQ(form().Lname->text(), QStringLiteral("李四"));
}

TEST_F(CardCycle, FourFindErrorsInARowDropTheConnection)
{
    // A vendor reader answers "no card" to the vendor find, which is no error.
    create({.device = "port = 1001\nvendor = yes\n"});
    // Three errors are injected, one fewer than the limit, so the port must still be open after
    // three finds.
    ASSERT_TRUE(reader.command({QStringLiteral("inject"), QStringLiteral("finderror"), QStringLiteral("3")}) == 0);
    for (int i = 0; i < 3; ++i)
        form().FindCardTimerTimer();
    EXPECT_EQ(ReaderPort, 1001);
    // An answer of no card resets the count: three more errors are borne.
    form().FindCardTimerTimer();
    ASSERT_TRUE(reader.command({QStringLiteral("inject"), QStringLiteral("finderror"), QStringLiteral("4")}) == 0);
    for (int i = 0; i < 3; ++i)
        form().FindCardTimerTimer();
    EXPECT_EQ(ReaderPort, 1001);
    // Started here because the handler is called directly; without it the check that the fourth
    // error stops the timer would prove nothing.
    form().FindCardTimer->start();
    form().FindCardTimerTimer();
    EXPECT_EQ(ReaderPort, 0);
    EXPECT_EQ(tip(), QStringLiteral("设备错误，稍候重连..."));
    EXPECT_FALSE(form().FindCardTimer->isActive());
    EXPECT_TRUE(form().ConnTimer->isActive());
    // Asks the library itself, which shows that the port was really closed and not just forgotten
    // in ReaderPort.
    EXPECT_EQ(SDT_StartFindIDCard(1001, std::array<unsigned char, 8>{}.data(), 0), NARVOX_PORT_ERROR);

    // Reconnected: the count was not reset, so the next error drops it again.
    ASSERT_EQ(SDT_OpenPort(1001), NARVOX_OK);
    // Does by hand what a reconnection does: the port is opened and its number put back into the
    // shared variable that the find step uses.
    ReaderPort = 1001;
    ASSERT_TRUE(reader.command({QStringLiteral("inject"), QStringLiteral("finderror"), QStringLiteral("1")}) == 0);
    form().FindCardTimerTimer();
    EXPECT_EQ(ReaderPort, 0);
}

TEST_F(CardCycle, SelectAndReadFailuresGoBackToFinding)
{
    struct Case {
        // Name of the fault given to the simulated reader; count says how many times in a row it
        // strikes.
        const char* fault;
        int count;
        const char* tip;
    };
    const Case cases[] = {
        {"selecterror", 1, "选卡失败，请重新放卡..."},
        {"readerror", 1, "读卡失败，请重新放卡..."},
        {"readbusy", 3, "读卡失败，请重新放卡..."},
        {"readbusy", 2, "读卡成功"}, // the third try reads
    };
    // One form and one card serve all cases, so each case also proves that the failure before it
    // left the cycle able to find and read again.
    create();
    ASSERT_EQ(reader.put(cardText()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " x" + std::to_string(c.count));
        ASSERT_EQ(reader.command({QStringLiteral("inject"), QString::fromLatin1(c.fault), QString::number(c.count)}), 0);
        form().FindCardTimerTimer();
        ASSERT_TRUE(form().ReadTimer->isActive());
        form().ReadTimerTimer();
        EXPECT_EQ(tip(), QString::fromUtf8(c.tip));
        EXPECT_FALSE(form().ReadTimer->isActive());
        const bool read = form().ReadAddTimer->isActive();
        // Exactly one of the two goes on: a successful read hands over to ReadAddTimer, and a
        // failed one returns to finding.
        EXPECT_EQ(form().FindCardTimer->isActive(), !read);
        // Keeps a successful read from running on into the later steps.
        form().ReadAddTimer->stop();
    }
}

TEST_F(CardCycle, PhotoDecoderFailures)
{
    struct Case {
        int code;
        const char* tip;
        // True where the error ends the cycle until it is resumed, false where finding goes on by
        // itself. By the table, -5 and 2 let it go on, while 0 counts as a decoding error and
        // stops it.
        bool stopped;
    };
    const Case cases[] = {
        {0, "相片解码错误", true},   {-1, "相片解码错误", true},  {-2, "wlt文件后缀错误", true},
        {-3, "wlt文件打开错误", true}, {-4, "wlt文件格式错误", true}, {-6, "设备连接错误", true},
        {-5, "调用错误", false},     {2, "调用错误", false},
    };
    create();
    ASSERT_EQ(reader.put(cardText()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        reader.setDevice("port = 1001\ndecoder = " + QByteArray::number(c.code) + "\n");
        // A stopped case leaves this timer off, so it is set going again; the check below then
        // sees what this round's handlers did to it.
        form().FindCardTimer->start();
        form().FindCardTimerTimer();
        form().ReadTimerTimer();
        EXPECT_EQ(tip(), QString::fromUtf8(c.tip));
        EXPECT_FALSE(form().ReadTimer->isActive());
        EXPECT_FALSE(form().ReadAddTimer->isActive());
        // Stopped: finding waits for the cycle to be resumed.
        EXPECT_EQ(form().FindCardTimer->isActive(), !c.stopped);
        EXPECT_TRUE(form().Lname->text().isEmpty());
    }
    // The way out of the stopped state: finding starts and the prompt returns, without a new
    // connection.
    form().ResumeCardFinding();
    EXPECT_TRUE(form().FindCardTimer->isActive());
    EXPECT_EQ(tip(), PutCard);
}

TEST_F(CardCycle, OtherCardShowsItsBytesAndEnablesNothing)
{
    for (int beepType : {1, 2}) {
        SCOPED_TRACE(beepType);
        // A fresh form for each beep type, as the setting is handed over on creation.
        create({.autoSave = false, .beepType = beepType, .device = "port = 1001\nvendor = yes\n"});
        ASSERT_EQ(reader.put("kind = other\ndata = 01 AB 00 FF\n"), 0);
        // Emptied after creation, and the signal log counted here, so that only the sounds and
        // lights of this one read are compared.
        sound.tones.clear();
        const int signalsBefore = reader.signalLog().filter(QStringLiteral("Varnel_BeepLED 1 1 50")).size();
        form().FindCardTimerTimer();
        EXPECT_EQ(CardKind, 1);
        form().ReadTimerTimer();
        // The same four bytes twice: in decimal without padding, where AB is 171 and FF is 255,
        // then in hexadecimal with two digits each.
        EXPECT_EQ(form().Lidcode->text(), QStringLiteral("1-171-0-255(01-AB-00-FF)"));
        EXPECT_EQ(form().Label6->text(), QStringLiteral("A卡号码"));
        EXPECT_EQ(tip(), QStringLiteral("读卡成功"));
        EXPECT_FALSE(form().ReadAddTimer->isActive());
        EXPECT_FALSE(form().SaveButton->isEnabled() || form().PrintButton->isEnabled() || form().BitBtn2->isEnabled());
        EXPECT_FALSE(form().AutoSaveTimer->isActive());
        EXPECT_FALSE(form().Card);
        EXPECT_EQ(reader.signalLog().filter(QStringLiteral("Varnel_BeepLED 1 1 50")).size() - signalsBefore, 2);
        const QList<systemlayer::Tone> tones{{2048, 100}, {2048, 100}};
        // Type 2 leaves out the tones of the computer, while the reader gives its two signals with
        // either type.
        EXPECT_EQ(sound.tones, beepType == 2 ? QList<systemlayer::Tone>{} : tones);
        ASSERT_NE(form().CardThread, nullptr);
        ASSERT_EQ(reader.remove(), 0);
        EXPECT_TRUE(waitForWatcher());
        // Such a card is shown but never stored, so the table must still be empty after it was
        // taken away.
        EXPECT_EQ(countKvo(QStringLiteral("KvoTable")), 0);
        // Ends the round by hand so that the next one can create its form. The test framework
        // calls it once more at the end, so it has to bear a second call.
        TearDown();
    }
}

TEST_F(CardCycle, CardNumberModeShowsTheSerialOnce)
{
    create({.samMode = 2, .device = "port = 1001\nvendor = yes\n"});
    ASSERT_EQ(reader.put("kind = number\nserial = 00112233AABBCCDD\n"), 0);
    const auto beeps = [this] { return reader.signalLog().filter(QStringLiteral("Varnel_BeepLED 1 1 50")).size(); };
    const int before = beeps();
    // In this mode the find step does all the work: it shows the serial and signals, and no read
    // step follows.
    form().FindCardTimerTimer();
    EXPECT_EQ(form().LCardID->text(), QStringLiteral("00112233AABBCCDD"));
    EXPECT_EQ(tip(), QStringLiteral("读卡成功"));
    EXPECT_EQ(beeps() - before, 2);
    EXPECT_FALSE(form().ReadTimer->isActive());

    // A marker: if the same card were reported again, the tip would be overwritten. The unchanged
    // text and signal count show that a card left in place is announced only once.
    form().TipLabel->setText(QStringLiteral("x"));
    form().FindCardTimerTimer();
    EXPECT_EQ(tip(), QStringLiteral("x"));
    EXPECT_EQ(beeps() - before, 2);

    ASSERT_EQ(reader.remove(), 0);
    // Here the next find step notices the missing card and empties the display.
    form().FindCardTimerTimer();
    EXPECT_TRUE(form().LCardID->text().isEmpty());
    EXPECT_EQ(tip(), PutCard);
}

TEST_F(CardCycle, FindingOnlyInFrontMakesNoCallInTheBackground)
{
    create({.findCardMode = 2});
    ASSERT_EQ(reader.put(cardText()), 0);
    // The count of calls to the reader proves more than an idle ReadTimer would: in the background
    // the reader must not even be asked.
    const qsizetype before = reader.calls().size();
    form().FindCardTimerTimer();
    EXPECT_EQ(reader.calls().size(), before);
    EXPECT_FALSE(form().ReadTimer->isActive());
    // Windows 95 could not tell: it always looked.
    systemlayer::overrideOsVersion(systemlayer::OsVersion{systemlayer::OsPlatform::Windows9x, 4, 0});
    form().FindCardTimerTimer();
    EXPECT_TRUE(form().ReadTimer->isActive());
}

TEST_F(CardCycle, PausesStopTheWatcherAndCardsAreNotReadWhilePaused)
{
    // The delay of five seconds makes the later check meaningful: an empty display right after the
    // pause comes from the pause and not from a removal.
    create({.clearSeconds = 5});
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    ASSERT_NE(form().CardThread, nullptr);
    // Needed so that the hidden window below is the work of the pause and not the state it was
    // created in.
    form().show();
    form().BrowseButtonClick();
    // The pause must end the watcher before it returns. One still running could restart the
    // finding in the middle of the pause.
    EXPECT_EQ(form().CardThread, nullptr);
    EXPECT_EQ(form().PauseState, 1);
    EXPECT_FALSE(form().FindCardTimer->isActive() || form().ReadTimer->isActive() || form().ReadAddTimer->isActive());
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(form().Lname->text().isEmpty());

    // A tick while paused (after a reconnection) finds the card but does not read it.
    form().FindCardTimerTimer();
    EXPECT_FALSE(form().ReadTimer->isActive());
    EXPECT_NE(tip(), QStringLiteral("找到卡，正在读卡..."));

    form().ResumeCardFinding();
    EXPECT_EQ(form().PauseState, 0);
    EXPECT_TRUE(form().isVisible());
    EXPECT_TRUE(form().FindCardTimer->isActive());
    EXPECT_EQ(tip(), PutCard);
    // The card has been lying there all along, and after the pause it is found and read like a new
    // one.
    form().FindCardTimerTimer();
    EXPECT_TRUE(form().ReadTimer->isActive());
}

TEST_F(CardCycle, ExpiredCardIsMarkedAndBlinks)
{
    const QDate today = QDate::currentDate();
    struct Case {
        QString end;
        bool expired;
    };
    // The last day of the validity still counts: an end of today is valid, one of yesterday has
    // expired. The word for unlimited validity is no date and never expires.
    const Case cases[] = {
        {today.toString(QStringLiteral("yyyyMMdd")), false},
        {today.addDays(-1).toString(QStringLiteral("yyyyMMdd")), true},
        {QStringLiteral("长期"), false},
    };
    create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end.toStdString());
        ASSERT_EQ(reader.put(cardText({{QStringLiteral("start"), QStringLiteral("20000101")}, {QStringLiteral("end"), c.end}})), 0);
        // The cases share one form and no card is taken away between them, so finding is restarted
        // by hand.
        form().FindCardTimer->start();
        form().FindCardTimerTimer();
        form().ReadTimerTimer();
        EXPECT_EQ(form().Expired, c.expired);
        EXPECT_EQ(form().BlinkTimer->isActive(), c.expired);
        EXPECT_EQ(form().Lexpire->palette().color(QPalette::WindowText) == QColor(Qt::red), c.expired);
        if (c.expired) {
            // Two ticks make one blink: the first hides the validity and the second shows it
            // again.
            form().BlinkTimerTimer();
            EXPECT_TRUE(form().Lexpire->isHidden());
            form().BlinkTimerTimer();
            EXPECT_FALSE(form().Lexpire->isHidden());
        }
        form().ReadAddTimer->stop();
    }
    EXPECT_EQ(form().Lexpire->text(), QStringLiteral("2000.01.01-长期"));
    form().ClearCardDisplay();
    EXPECT_FALSE(form().BlinkTimer->isActive());
    EXPECT_FALSE(form().Lexpire->isHidden());
}

} // namespace

namespace {

TEST_F(CardCycle, PhotoThatCannotBeLoadedIsReportedAndTheFieldsShown)
{
    create();
    // The form's Card takes ownership on reset. The raw pointer is only for looking at the record
    // and must not be deleted here.
    CiDCard* card = new CiDCard;
    card->ExpireBegin = 20100501;
    std::strcpy(card->IdCode, "110101198503071235");
    form().Card.reset(card);
    // Without this file the photo cannot be loaded. ShowCard must report that once and still fill
    // in the text fields, with PhotoSize left at 0.
    QFile::remove(inst.file(QStringLiteral("photo.bmp")));
    form().ShowCard(card);
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("加载图象失败!"));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Warning);
    EXPECT_EQ(form().Lidcode->text(), QStringLiteral("110101198503071235"));
    // Only the start was set; a card without an end date is shown as valid without limit.
    EXPECT_EQ(form().Lexpire->text(), QStringLiteral("2010.05.01-长期"));
    EXPECT_TRUE(form().Image1->pixmap().isNull());
    EXPECT_EQ(card->PhotoSize, 0);
    form().ShowCard(nullptr); // nothing to show: nothing happens
    EXPECT_EQ(dialogs.requests.size(), 1);
}

TEST_F(CardCycle, ShownPhotoHasItsBackgroundFlattenedAndTransparent)
{
    create();
    // A picture of three shades: near-white everywhere, pure white in the corner, and one dark
    // point standing for the portrait.
    QImage bmp(102, 126, QImage::Format_RGB32);
    bmp.fill(qRgb(250, 250, 250));
    bmp.setPixel(0, 0, qRgb(255, 255, 255));
    bmp.setPixel(50, 50, qRgb(20, 20, 20));
    // ShowCard takes its picture from this file in the installation folder, so it has to be
    // written before the call.
    ASSERT_TRUE(bmp.save(inst.file(QStringLiteral("photo.bmp"))));
    CiDCard* card = new CiDCard;
    form().Card.reset(card);
    form().ShowCard(card);
    // Near-white inside the area became the corner's white, which is shown transparent.
    EXPECT_EQ(form().ShownPhoto.pixel(20, 20), qRgb(255, 255, 255));
    // Column 5 lies outside the area that is flattened and keeps its 250, while the point in
    // column 20 of the same row became 255.
    EXPECT_EQ(form().ShownPhoto.pixel(5, 20), qRgb(250, 250, 250));
    const QImage shown = form().Image1->pixmap().toImage();
    EXPECT_EQ(qAlpha(shown.pixel(20, 20)), 0);
    // The dark point stays opaque, so only the colour of the corner was made transparent.
    EXPECT_EQ(qAlpha(shown.pixel(50, 50)), 255);
    EXPECT_GT(card->PhotoSize, 0);
}

TEST_F(CardCycle, AutomaticPrintingWithoutPrinterStillWatchesTheCard)
{
    // The tests' environment has no printer.
    create();
    SetDlg->AutoPrintCheckBox->setChecked(true);
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    // One message, and no exception or blocked cycle: the failed print must not keep the watcher
    // from starting.
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Error);
    // Finding goes on once the card is taken away.
    ASSERT_NE(form().CardThread, nullptr);
    ASSERT_EQ(reader.remove(), 0);
    ASSERT_TRUE(waitForWatcher());
    EXPECT_TRUE(form().FindCardTimer->isActive());
}

TEST_F(CardCycle, FontDateAndWatchListBlink)
{
    create();
    form().SetCardFontName(QStringLiteral("Noto Serif CJK SC"));
    for (QWidget* w : std::initializer_list<QWidget*>{form().Lname, form().Laddress, form().Lexpire, form().AddComboBox})
        EXPECT_EQ(w->font().family(), QStringLiteral("Noto Serif CJK SC")) << w->objectName().toStdString();
    // An empty name is ignored, so the font set before stays.
    form().SetCardFontName(QString());
    EXPECT_EQ(form().Lname->font().family(), QStringLiteral("Noto Serif CJK SC"));

    // Emptied first, so that the date seen afterwards must come from the tick.
    form().TimeLabel->clear();
    form().SysTimerTimer();
    EXPECT_EQ(form().TimeLabel->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

    // The photo's toggle starts by showing it; the validity's is left alone.
    form().OnWatchList = true;
    // Hidden beforehand, so the first tick has something to change.
    form().Image1->hide();
    form().BlinkTimerTimer();
    EXPECT_FALSE(form().Image1->isHidden());
    form().BlinkTimerTimer();
    EXPECT_TRUE(form().Image1->isHidden());
    EXPECT_FALSE(form().Lexpire->isHidden());
}

} // namespace

// The watch-list check on the main window with the simulated reader: the
// status, the alarm, the saved mark, the hit browser and the photo popup.
#include "cyclefixture.h"
#include "watchlists.h"

#include "history/Blform.h"
#include "history/Blphotoform.h"
#include "jpeg.h"
#include "reading/Forms.h"
#include "reading/Mainform.h"
#include "wlt.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

using testsupport::addWatchList;
using testsupport::addWatchListRow;
using testsupport::cardText;
using testsupport::CycleConfig;
using testsupport::CycleTest;
using testsupport::WatchListSpec;
using systemlayer::Tone;

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of QString, the global one, and outside the unnamed namespace below. Without it a failed
// comparison would print the string in a generic form and not as readable text.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString Id = QStringLiteral("110101198503071235"); // the card's
const QString Name = QStringLiteral("张三");
// A number the card does not have: a row with it can match by name at most.
const QString OtherId = QStringLiteral("110101199001010011");
const QString Hit = QStringLiteral("此证在核查名单内！");
const Tone AlarmTone{2300, 100};
const Tone Exclamation{0, 0};
// With beep type 1 a card that is not listed gives this tone twice; no hit case expects it.
const Tone Short{2048, 100};

class WatchCheckTest : public CycleTest {
protected:
    void SetUp() override
    {
        BLFrm = new TBLFrm;
        BLPhotoForm = new TBLPhotoForm;
    }
    void TearDown() override
    {
        // The pointers outlive a test, so they are cleared after the delete: otherwise code
        // running before the next SetUp could reach a freed form. The base tears down last, after
        // the forms are gone.
        delete BLFrm;
        BLFrm = nullptr;
        delete BLPhotoForm;
        BLPhotoForm = nullptr;
        CycleTest::TearDown();
    }
    // The log keeps growing during a test, so this is a running total and callers take a
    // difference.
    int readerBeeps() const { return int(reader.signalLog().filter(QStringLiteral("Varnel_BeepLED 1 1 50")).size()); }
    // Reads the card and saves it; the beeps and tones of the check alone.
    void readAndSave(const QByteArray& card = cardText())
    {
        // An ASSERT returns from this helper alone, which is why the helper returns void; the test
        // itself goes on.
        ASSERT_EQ(reader.put(card), 0);
        const int before = readerBeeps();
        sound.tones.clear();
        readCard();
        // Beeps and tones are copied before the save below, so a sound made by the save does not
        // enter the counts.
        beeps = readerBeeps() - before;
        tones = sound.tones;
        // Calling the handler by hand saves at once instead of waiting for the timer. With
        // auto-save off the timer is expected to be idle, and nothing is saved.
        if (form().AutoSaveTimer->isActive())
            form().AutoSaveIdCard();
    }
    // There is no WHERE clause, so this suits a test that saves one card; the test with two cards
    // sums the column instead.
    QVariant savedMark() const { return inst.queryKvo(QStringLiteral("SELECT 是否黑名单 FROM KvoTable")); }
    // Runs the click; the check runs from the event loop, inside the
    // browser's modal loop when the click shows it, and closes it.
    void clickWithBrowser(const std::function<void()>& click, const std::function<void()>& inspect)
    {
        shown = false;
        bool ran = false;
        // The timer has to be queued before the click, because a modal browser keeps click() from
        // returning and just its event loop can run the lambda. The visibility is noted before
        // reject() hides the form, and reject() is what lets click() return.
        QTimer::singleShot(0, BLFrm, [&] {
            ran = true;
            shown = BLFrm->isVisible();
            if (shown)
                inspect();
            BLFrm->reject();
        });
        click();
        // When the click opened nothing, the lambda is still pending here and needs the event
        // loop. The wait also keeps the locals it captures by reference alive until it has run.
        ASSERT_TRUE(waitUntil([&] { return ran; }));
    }
    static QStringList nodes()
    {
        QStringList out;
        for (int i = 0; i < BLFrm->TreeView1->topLevelItemCount(); ++i)
            out << BLFrm->TreeView1->topLevelItem(i)->text(0);
        return out;
    }
    static QStringList headers()
    {
        QStringList out;
        for (int i = 0; i < BLFrm->ListView1->columnCount(); ++i)
            out << BLFrm->ListView1->headerItem()->text(i);
        return out;
    }
    static QStringList column(int c)
    {
        QStringList out;
        for (int i = 0; i < BLFrm->ListView1->topLevelItemCount(); ++i)
            out << BLFrm->ListView1->topLevelItem(i)->text(c);
        return out;
    }

    int beeps = 0;
    QList<Tone> tones;
    bool shown = false;
};

// One list setting with the card's expected outcome. The listed name and number go into the second
// row of the list, after a row that matches nothing on the card.
struct AlarmCase {
    const char* label;
    int idPriority, namePriority;
    QString listedId, listedName;
    int beepType;
    bool listed;
    // Beeps expected in the reader's own log, counted apart from the tones of the sound output.
    int readerBeeps;
    QList<Tone> tones;
};

class Alarm : public WatchCheckTest, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(Alarm, StatusSignalsAndSavedMark)
{
    const AlarmCase& c = GetParam();
    create({.beepType = c.beepType});
    // The list is added after create(), so the check has to read the lists when a card comes and
    // cannot rely on what was there at the start.
    addWatchList({.table = QStringLiteral("名单"), .idPriority = c.idPriority, .namePriority = c.namePriority,
                  .rows = {{QStringLiteral("李四"), QStringLiteral("110101197001010013")}, {c.listedName, c.listedId}}});
    readAndSave();
    EXPECT_EQ(beeps, c.readerBeeps);
    EXPECT_EQ(tones, c.tones);
    EXPECT_EQ(form().OnWatchList, c.listed);
    EXPECT_EQ(form().BlinkTimer->isActive(), c.listed);
    EXPECT_EQ(savedMark().toInt(), c.listed ? 1 : 0);
    EXPECT_EQ(tipIsRed(), c.listed);
    // On a hit the save message keeps the warning behind it, so saving does not wipe the alarm
    // from the status.
    EXPECT_EQ(tip(), c.listed ? QStringLiteral("保存成功！此证在核查名单内！") : QStringLiteral("保存成功，请重新放卡!"));
}

const QList<Tone> ThreeAlarms{AlarmTone, AlarmTone, AlarmTone, Exclamation};
// BothByNameBeep1 has both priorities on, another number and the card's name: the number lookup
// misses, the name lookup hits, and the case expects three alarm tones with the exclamation but 0
// reader beeps. The same list with beep type 2 expects 3 reader beeps and the exclamation alone.
// IdListHoldsOnlyTheName has name priority 0, so the matching name is not looked up.
INSTANTIATE_TEST_SUITE_P(
    Endings, Alarm,
    ::testing::Values(
        AlarmCase{"IdListBeep1", 1, 0, Id, QStringLiteral("王五"), 1, true, 3, ThreeAlarms},
        AlarmCase{"IdListBeep2", 1, 0, Id, QStringLiteral("王五"), 2, true, 3, {Exclamation}},
        AlarmCase{"IdListBeep3", 1, 0, Id, QStringLiteral("王五"), 3, true, 3, ThreeAlarms},
        AlarmCase{"NameListBeep1", 0, 1, OtherId, Name, 1, true, 3, ThreeAlarms},
        AlarmCase{"BothByIdBeep1", 1, 1, Id, QStringLiteral("王五"), 1, true, 3, ThreeAlarms},
        AlarmCase{"BothByNameBeep1", 1, 1, OtherId, Name, 1, true, 0, ThreeAlarms},
        AlarmCase{"BothByNameBeep2", 1, 1, OtherId, Name, 2, true, 3, {Exclamation}},
        AlarmCase{"IdListHoldsOnlyTheName", 1, 0, OtherId, Name, 1, false, 0, {Short, Short}},
        AlarmCase{"NotListedBeep2", 1, 1, OtherId, QStringLiteral("王五"), 2, false, 0, {}},
        AlarmCase{"SwitchedOff", 0, 0, Id, Name, 1, false, 0, {Short, Short}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WatchCheckTest, StatusWhileCheckingThenHit)
{
    create();
    addWatchList({.table = QStringLiteral("名单"), .rows = {{Name, Id}}});
    ASSERT_EQ(reader.put(cardText()), 0);
    // The two handlers are called by hand, find before read, so that the status is seen before a
    // save replaces its text.
    form().FindCardTimerTimer();
    form().ReadTimerTimer();
    EXPECT_EQ(tip(), Hit);
    EXPECT_TRUE(tipIsRed());
    ASSERT_TRUE(form().Card);
    EXPECT_EQ(form().Card->InWatchList, 1);
    // Without a hit the status tells the read.
    form().OnWatchList = true;
    // With BLKTable empty the list table still holds the card, but nothing points to it. The flag
    // was forced to true just before, so the next check has to clear it and not merely leave it
    // alone.
    inst.execKvo(QStringLiteral("DELETE FROM BLKTable"));
    EXPECT_FALSE(form().CheckWatchList());
    EXPECT_EQ(tip(), QStringLiteral("读卡成功"));
    EXPECT_FALSE(form().OnWatchList);
}

TEST_F(WatchCheckTest, NameWithInnerAndFullWidthBlanksAndAnXId)
{
    create();
    addWatchList({.table = QStringLiteral("姓名单"), .idPriority = 0, .namePriority = 1, .rows = {{Name, OtherId}}});
    // The list row carries another number and ID priority 0, so the hit can come from the name
    // alone, once the full-width blank is dropped from the card's name.
    readAndSave(cardText({{QStringLiteral("name"), QStringLiteral("张\u3000三")}}));
    EXPECT_EQ(savedMark().toInt(), 1);
    // The first card has to leave, and the watcher has to notice, before the second one is put on
    // the reader.
    ASSERT_EQ(reader.remove(), 0);
    ASSERT_TRUE(waitForWatcher());

    addWatchList({.table = QStringLiteral("号码单"), .rows = {{QStringLiteral("某"), QStringLiteral("11010119800507001x")}}});
    // Here the number has to match although the list has a small x and the card a capital X; the
    // names differ, and the first list holds neither value.
    readAndSave(cardText({{QStringLiteral("name"), QStringLiteral("赵 六")}, {QStringLiteral("id"), QStringLiteral("11010119800507001X")}}));
    EXPECT_TRUE(form().OnWatchList);
    // Two saved cards with mark 1 give the sum 2, so the first mark is still there after the
    // second save.
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT SUM(是否黑名单) FROM KvoTable")).toInt(), 2);
}

TEST_F(WatchCheckTest, ABrokenListDoesNotHideTheListsAfterIt)
{
    create();
    // This row comes first in BLKTable and names a table that was not created, so its lookup fails
    // before the good list is reached.
    addWatchListRow(QStringLiteral("已删除"), QStringLiteral("公民身份号码"), 1, QStringLiteral("姓名"), 1);
    addWatchList({.table = QStringLiteral("在后"), .rows = {{Name, Id}}});
    readAndSave();
    EXPECT_TRUE(form().OnWatchList);
    EXPECT_EQ(savedMark().toInt(), 1);
    EXPECT_EQ(beeps, 3);
}

TEST_F(WatchCheckTest, AFailedListWithoutAHitIsShownInRed)
{
    // Without auto-save the status keeps the text of the check.
    create({.autoSave = false});
    addWatchListRow(QStringLiteral("已删除"), QStringLiteral("公民身份号码"), 1, QString(), 0);
    addWatchList({.table = QStringLiteral("别人"), .rows = {{QStringLiteral("李四"), OtherId}}});
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    EXPECT_EQ(tip(), QStringLiteral("核查名单比对失败！"));
    EXPECT_TRUE(tipIsRed());
    EXPECT_FALSE(form().OnWatchList);
    // A failed comparison is not stored as a hit, even though the status is as red as for one.
    EXPECT_EQ(form().Card->InWatchList, 0);
    EXPECT_FALSE(form().BlinkTimer->isActive());
    // No browser for a failure.
    clickWithBrowser([this] { form().TipLabelClick(); }, [] {});
    // The red colour by itself does not open the browser; it takes a hit.
    EXPECT_FALSE(shown);
}

TEST_F(WatchCheckTest, HitBrowserShowsEveryListHoldingTheCardAndItsRows)
{
    create({.autoSave = false});
    addWatchList({.table = QStringLiteral("甲"), .rows = {{Name, Id, QStringLiteral("甲地")}, {QStringLiteral("李四"), OtherId}}});
    addWatchListRow(QStringLiteral("已删除"), QStringLiteral("公民身份号码"), 1, QString(), 0);
    // Both rows have another number, so this list is found by its second lookup, the name. It has
    // a photo column but no photo in it.
    addWatchList({.table = QStringLiteral("乙"), .idPriority = 1, .namePriority = 1,
                  .rows = {{Name, OtherId, QStringLiteral("乙地一")}, {Name, OtherId, QStringLiteral("乙地二")}},
                  .photos = true});
    addWatchList({.table = QStringLiteral("丙"), .rows = {{QStringLiteral("李四"), OtherId}}});

    // Navy: a click does nothing.
    ASSERT_EQ(reader.put(cardText()), 0);
    // The node added by hand shows two things: the click without a hit leaves the browser's nodes
    // alone, and the later hit replaces them, since 旧 is absent from the nodes expected then.
    BLFrm->AddHit({QStringLiteral("旧"), QStringLiteral("x"), QStringLiteral("y")});
    form().TipLabel->setText(QStringLiteral("读卡成功"));
    clickWithBrowser([this] { form().TipLabelClick(); }, [] {});
    EXPECT_FALSE(shown);
    EXPECT_EQ(nodes(), QStringList{QStringLiteral("旧")});

    readCard();
    ASSERT_TRUE(form().OnWatchList);
    clickWithBrowser([this] { form().TipLabelClick(); }, [&] {
        EXPECT_EQ(nodes(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        EXPECT_EQ(BLFrm->TreeView1->currentItem(), BLFrm->TreeView1->topLevelItem(0));
        // The counter column 序号, which addWatchList gives the table, is not among the columns
        // shown.
        EXPECT_EQ(headers(), (QStringList{QStringLiteral("姓名"), QStringLiteral("公民身份号码"), QStringLiteral("住址"),
                                          QStringLiteral("出生日期")}));
        // The list has two rows, but the browser shows the one whose number matches the hit.
        EXPECT_EQ(column(2), QStringList{QStringLiteral("甲地")});
        EXPECT_EQ(BLFrm->ListView1->header()->sectionSize(1), 180);
        EXPECT_EQ(BLFrm->ListView1->header()->sectionSize(3), 150);
        // A column is held within its bounds when resized.
        BLFrm->ListView1->header()->resizeSection(1, 400);
        // The number column starts at 180 and has 200 as its upper bound, so the requested 400
        // ends at 200.
        EXPECT_EQ(BLFrm->ListView1->header()->sectionSize(1), 200);

        // The second list was found by name; its photo column says whether a row has one.
        BLFrm->TreeView1->setCurrentItem(BLFrm->TreeView1->topLevelItem(1));
        EXPECT_EQ(column(2), (QStringList{QStringLiteral("乙地一"), QStringLiteral("乙地二")}));
        EXPECT_EQ(headers().last(), QStringLiteral("照片"));
        EXPECT_EQ(column(4), (QStringList{QStringLiteral("无"), QStringLiteral("无")}));
        // A role that was not set also reads as 0 through toInt(), so 0 covers both ways of saying
        // that there is no photo.
        EXPECT_EQ(BLFrm->ListView1->topLevelItem(0)->data(0, PhotoRowRole).toInt(), 0);

        // A node whose lookup fails leaves the rows shown.
        BLFrm->AddHit({QStringLiteral("已删除"), QStringLiteral("公民身份号码"), Id});
        BLFrm->TreeView1->setCurrentItem(BLFrm->TreeView1->topLevelItem(2));
        EXPECT_EQ(column(2), (QStringList{QStringLiteral("乙地一"), QStringLiteral("乙地二")}));
    });
    // Had the browser stayed closed, the expectations in the lambda would have been skipped
    // without a failure; this line catches that.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(BLFrm->ADOQuery1.isOpen());

    // The photo's click does the same: a real mouse release on it.
    clickWithBrowser(
        [this] {
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            // sendEvent delivers the release at once, so the browser's modal loop runs inside this
            // call, as it does for the label.
            QCoreApplication::sendEvent(form().Image1, &release);
        },
        [&] { EXPECT_EQ(nodes().size(), 2); });
    EXPECT_TRUE(shown);
}

TEST_F(WatchCheckTest, PhotoPopupShowsJpegAndCardPhotosAndRefusesOtherBytes)
{
    create({.autoSave = false});
    // A white picture with a blue block from (30,30) to (59,79): the corner and the point (45,55)
    // checked later lie on different colours.
    QImage picture(90, 110, QImage::Format_RGB888);
    picture.fill(Qt::white);
    for (int y = 30; y < 80; ++y)
        for (int x = 30; x < 60; ++x)
            picture.setPixelColor(x, y, QColor(20, 40, 160));
    const QByteArray jpegBytes = jpeg::encode(picture, 90);
    const QByteArray cardPhoto = wlt::wrap(jpeg::encode(picture.scaled(45, 55), 40));
    // An empty result would turn the second row into one without a photo, and the card photo would
    // go untested.
    ASSERT_FALSE(cardPhoto.isEmpty());
    addWatchList({.table = QStringLiteral("照片单"), .rows = {
                      {Name, Id, QStringLiteral("1"), jpegBytes},
                      {Name, Id, QStringLiteral("2"), cardPhoto},
                      {Name, Id, QStringLiteral("3"), QByteArray("GIF89a not a photo")},
                      {Name, Id, QStringLiteral("4"), QByteArray("\xFF\xD8\xFF\xE0 broken", 11)},
                      {Name, Id, QStringLiteral("5"), wlt::wrap(QByteArray("no jpeg inside"))},
                      {Name, Id, QStringLiteral("6"), QByteArray()},
                  }, .photos = true});
    BLFrm->ClearHits();
    BLFrm->AddHit({QStringLiteral("照片单"), QStringLiteral("公民身份号码"), Id});
    BLFrm->SelectFirstHit();
    ASSERT_EQ(BLFrm->ListView1->topLevelItemCount(), 6);
    // 有 says that the cell holds bytes, not that they can be shown: the third to fifth rows have
    // it and are refused below.
    EXPECT_EQ(column(4), (QStringList{"有", "有", "有", "有", "有", "无"}));

    // Old requests and an open popup are cleared first, so what is seen afterwards comes from this
    // row. The item is made both current and selected before the handler is called directly.
    const auto doubleClick = [&](int row) {
        dialogs.requests.clear();
        BLPhotoForm->hide();
        QTreeWidgetItem* item = BLFrm->ListView1->topLevelItem(row);
        BLFrm->ListView1->setCurrentItem(item);
        item->setSelected(true);
        BLFrm->ListView1DblClick();
    };
    doubleClick(0);
    EXPECT_TRUE(BLPhotoForm->isVisible());
    // A JPEG opens at its own size, while the card photo further down opens at 102 by 126 although
    // a 45 by 55 picture was wrapped.
    EXPECT_EQ(BLPhotoForm->size(), QSize(90, 110));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The background shows the popup's white: the flattened top-left colour is transparent.
    const QImage shown = BLPhotoForm->Image1->pixmap().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(45, 55).alpha(), 255);
    BLPhotoForm->Image1Click();
    EXPECT_FALSE(BLPhotoForm->isVisible());

    doubleClick(1);
    EXPECT_TRUE(BLPhotoForm->isVisible());
    EXPECT_EQ(BLPhotoForm->size(), QSize(102, 126));
    BLPhotoForm->FormDeactivate();
    EXPECT_FALSE(BLPhotoForm->isVisible());

    // The three rows fail at different steps: a start that matches no known format, a JPEG start
    // with no picture behind it, and a card photo block whose content is not a picture.
    const struct {
        int row;
        QString message, caption;
    } refused[] = {
        {2, QStringLiteral("不支持的照片文件格式！"), QStringLiteral("警告")},
        {3, QStringLiteral("加载JPG图象失败!"), QStringLiteral("错误")},
        {4, QStringLiteral("加载WLT图象失败!"), QStringLiteral("错误")},
    };
    for (const auto& r : refused) {
        doubleClick(r.row);
        EXPECT_FALSE(BLPhotoForm->isVisible()) << r.row;
        // The size is asserted because the lines below index the first request.
        ASSERT_EQ(dialogs.requests.size(), 1) << r.row;
        EXPECT_EQ(dialogs.requests[0].text, r.message);
        EXPECT_EQ(dialogs.requests[0].caption, r.caption);
        EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Warning);
    }
    // A row without a photo: nothing.
    doubleClick(5);
    EXPECT_FALSE(BLPhotoForm->isVisible());
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

} // namespace

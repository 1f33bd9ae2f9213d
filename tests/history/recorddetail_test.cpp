// The record detail dialog: its texts for each document type, the new
// addresses, its place beside the row, the photo and the three Ctrl+C cases.
#include "historyfixture.h"

#include "history/History.h"
#include "jpeg.h"
#include "listing/Iddetaildlg.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

using namespace testsupport;

namespace {

class RecordDetailTest : public HistoryTest {
protected:
    // Stores the record, then reads its texts back from the row with the highest 编号, so a test can
    // call this repeatedly and get the record it has just added. The table follows r.docType,
    // while the docType argument goes to RecordDetailTexts as it is; with -1 the type comes out of
    // the stored record instead.
    DetailTexts load(const StoredRecord& r, int docType)
    {
        addRecord(r);
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY 编号 DESC").arg(r.docType ? "KvoOTable" : "KvoTable"));
        q.open();
        return RecordDetailTexts(q, docType);
    }
};

TEST_F(RecordDetailTest, TextsOfEachDocumentType)
{
    StoredRecord chip;
    chip.validFrom = QStringLiteral("2005-03-01");
    chip.validTo = QStringLiteral("2100-02-08");
    chip.nation = 57;
    // The empty second address ends the list: the third one is stored too, but the texts keep 新址一
    // alone.
    chip.newAddresses = {QStringLiteral("新址一"), QString(), QStringLiteral("新址三")};
    DetailTexts t = load(chip, 0);
    EXPECT_EQ(t.DocType, 0);
    EXPECT_EQ(t.NumberCaption, QStringLiteral("公民身份号码"));
    // The end date 2100-02-08 is shown as 长期 and not as a date; an end such as 2025-03-01 is
    // written out with dots.
    EXPECT_EQ(t.Expire, QStringLiteral("2005.03.01-长期"));
    EXPECT_EQ(t.Folk, QStringLiteral("其他族"));
    EXPECT_EQ((QStringList{t.BirthYear, t.BirthMonth, t.BirthDay}), (QStringList{"1980", "05", "07"}));
    EXPECT_EQ(t.NewAddresses, QStringList{QStringLiteral("新址一")});
    EXPECT_EQ(NewAddressText(t.NewAddresses), QStringLiteral("追加地址:\n 新址一"));
    EXPECT_EQ(NewAddressText({"a", "b"}), QStringLiteral("追加地址:\n a; b"));

    chip.validTo = QStringLiteral("2025-03-01");
    // The same record is stored a second time with a later read time, and the descending order in
    // load makes this copy the one that is read.
    chip.readTime = QStringLiteral("2024-05-06 10:00:01");
    EXPECT_EQ(load(chip, 0).Expire, QStringLiteral("2005.03.01-2025.03.01"));

    StoredRecord permit;
    permit.docType = 2;
    // A birth date without a day still gives the year and the padded month; the missing day
    // becomes a single blank, as do the nation and the validity of this type.
    permit.birth = QStringLiteral("1980-5");
    t = load(permit, -1);
    EXPECT_EQ(t.DocType, 2);
    EXPECT_EQ(t.NumberCaption, QStringLiteral("公民身份号码"));
    EXPECT_EQ((QStringList{t.Folk, t.BirthYear, t.BirthMonth, t.BirthDay, t.Expire}),
              (QStringList{" ", "1980", "05", " ", " "}));

    StoredRecord passport;
    passport.docType = 3;
    passport.readTime = QStringLiteral("2024-05-06 10:00:02");
    t = load(passport, -1);
    EXPECT_EQ(t.NumberCaption, QStringLiteral("证件号码"));
    // This type shows the end of validity alone, without a start date and dash.
    EXPECT_EQ(t.Expire, QStringLiteral("2030.05.12"));
    EXPECT_EQ(t.Folk, QStringLiteral(" "));
}

TEST_F(RecordDetailTest, AFieldThatIsNoDateShowsABlank)
{
    inst.execKvo(QStringLiteral("INSERT INTO ReadingDate(RDate) VALUES(#2024-5-6#)"));
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    // The row is made of literals, so texts that are no dates can stand in the date columns.
    q.setSql(QStringLiteral("SELECT '2024-05-06 10:00:00' AS 读证时间, '甲' AS 姓名, 1 AS 性别, 1 AS 民族, "
                            "'no date' AS 出生日期, '2005-03-01' AS 有效开始日期, 'x' AS 有效结束日期"));
    q.open();
    const DetailTexts t = RecordDetailTexts(q, 0);
    EXPECT_EQ(t.BirthYear, QStringLiteral(" "));
    // The two ends are formatted separately: the good start stays, the unreadable end turns into
    // one blank, and the dash between them remains.
    EXPECT_EQ(t.Expire, QStringLiteral("2005.03.01- "));
    EXPECT_EQ(t.Name, QStringLiteral("甲"));
}

TEST(DetailPlacementTest, BelowAboveOrCentred)
{
    struct Case {
        int rowTop, dialogHeight, listHeight, expected;
    };
    // The list's top on the screen is 100, the window's 50 and 500 high.
    for (const Case& c : {Case{20, 287, 400, 100 + 20 + 18}, Case{95, 287, 400, 100 + 95 + 18},
                          Case{380, 287, 400, 100 + 380 - 287}, Case{200, 287, 400, 50 + (500 - 287) / 2}})
        EXPECT_EQ(DetailDialogTop(c.rowTop, c.dialogHeight, c.listHeight, 100, 50, 500), c.expected) << c.rowTop;
}

TEST(DetailPhotoTest, TheBackgroundIsFlattenedOverTheWholePhotoBelowItsOwnLimit)
{
    // The image is larger than the 102 by 126 pixels that are flattened. That makes (101, 125) the
    // last corner inside and (102, 5) a pixel just outside, which must keep its colour although
    // its difference is below the limit.
    QImage photo(110, 130, QImage::Format_RGB32);
    photo.fill(qRgb(200, 200, 200));
    // Colour values differ by blue * 65536: 9 -> 589824 (below 600000), 10 -> 655360.
    photo.setPixel(0, 5, qRgb(200, 200, 209));
    photo.setPixel(101, 125, qRgb(200, 200, 209));
    photo.setPixel(50, 50, qRgb(200, 200, 210));
    photo.setPixel(102, 5, qRgb(200, 200, 209));
    TIDDetailDlg::FlattenPhotoBackground(photo);
    EXPECT_EQ(photo.pixel(0, 5), qRgb(200, 200, 200));
    EXPECT_EQ(photo.pixel(101, 125), qRgb(200, 200, 200));
    EXPECT_EQ(photo.pixel(50, 50), qRgb(200, 200, 210));
    EXPECT_EQ(photo.pixel(102, 5), qRgb(200, 200, 209));
}

TEST_F(RecordDetailTest, DoubleClickShowsTheRecordWithItsPhotoAndCtrlCCopies)
{
    QImage photo(102, 126, QImage::Format_RGB32);
    photo.fill(QColor(250, 250, 250));
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is encoded.
    QPainter(&photo).fillRect(30, 30, 40, 60, QColor(20, 40, 60));
    StoredRecord r;
    r.photo = jpeg::encode(photo, 95);
    r.newAddresses = {QStringLiteral("新址一"), QStringLiteral("新址二")};
    addRecord(r);
    create();
    form().show();
    form().RecsGroupOpen();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    // OnItemDbClick takes no row, so the row has to be selected before the call.
    form().RecsListView->selectRow(0);
    form().OnItemDbClick();
    TIDDetailDlg& dlg = *IDDetailDlg;
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.NameLabel->text(), QStringLiteral("张三"));
    EXPECT_EQ(dlg.CodeLabel->text(), QStringLiteral("11010119800507001X"));
    EXPECT_EQ(dlg.ExpireLabel->text(), QStringLiteral("2010.05.12-2030.05.12"));
    // The read time keeps month and day without leading zeros, unlike the padded birth texts.
    EXPECT_EQ(DetailReadTime, QStringLiteral("2024-5-6 10:00:00"));
    EXPECT_TRUE(dlg.NewAdrBitBtn->isEnabled());
    EXPECT_EQ(dlg.NewAddrMemo->toPlainText(), QStringLiteral("追加地址:\n 新址一; 新址二"));
    EXPECT_FALSE(dlg.Photo.isNull());
    EXPECT_FALSE(dlg.PhotoImage->pixmap().isNull());
    // Beside the list, below the first row.
    const QPoint list = form().RecsListView->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(dlg.x(), list.x() + 5);
    EXPECT_GT(dlg.y(), list.y());

    dlg.NewAdrBitBtnClick();
    EXPECT_TRUE(dlg.AddressPanel->isVisible());
    dlg.NewAdrBitBtnClick();
    EXPECT_FALSE(dlg.AddressPanel->isVisible());

    // What Ctrl+C copies depends on the widget under the mouse, so the cursor is moved first and
    // the key goes to the dialog itself. sendEvent returns after the key is handled, so the
    // clipboard can be read at once.
    auto ctrlC = [&](QWidget* over) {
        QCursor::setPos(over->mapToGlobal(over->rect().center()));
        QKeyEvent key(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&dlg, &key);
        return QApplication::clipboard()->text();
    };
    EXPECT_EQ(ctrlC(dlg.NameLabel), QStringLiteral("张三"));
    // Any one part of the birth date is of little use alone, so over the month the whole date is
    // copied.
    EXPECT_EQ(ctrlC(dlg.Lbirthmonth), QStringLiteral("1980-05-07"));
    EXPECT_EQ(ctrlC(dlg.Caption1),
              QStringLiteral("姓名：张三\r\n性别：男  民族：汉\r\n出生：1980年05月07日\r\n住址：北京市东城区某某路1号\r\n"
                             "公民身份号码：11010119800507001X\r\n签发机关：北京市公安局东城分局\r\n有效期限：2010.05.12-2030.05.12"));
    // The returned text is ignored here, because over the photo the clipboard receives an image.
    ctrlC(dlg.PhotoImage);
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(102, 126));

    // A click into the list hides it.
    form().RecsListViewClick();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(RecordDetailTest, ADamagedPhotoShowsTheRecordWithoutAPhoto)
{
    StoredRecord r;
    // The bytes start like a JPEG but hold no picture, so the photo fails in decoding and not
    // because it is missing.
    r.photo = QByteArray("\xFF\xD8\xFF garbage", 11);
    r.docType = 1;
    addRecord(r);
    create(1);
    form().OpenGroup(form().RecsOGroup);
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"), true);
    form().RecsListView->selectRow(0);
    form().OnItemDbClick();
    ASSERT_TRUE(IDDetailDlg->isVisible());
    EXPECT_EQ(IDDetailDlg->DocType, 1);
    EXPECT_TRUE(IDDetailDlg->Photo.isNull());
    EXPECT_EQ(IDDetailDlg->NameLabel->text(), QStringLiteral("张三"));
}

} // namespace

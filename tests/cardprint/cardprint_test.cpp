// The card on display printed as a card page (PDF output at 300 and 600
// dpi, rendered back with pdftoppm), copied with Ctrl+C, and saved as the
// card-image JPEG.
#include "cyclefixture.h"
#include "pdfpage.h"

#include "listing/Cardbackform.h"
#include "listing/Cardpage.h"
#include "listing/Codeform.h"
#include "listing/Toprintdlg.h"
#include "listing/Viewform.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "reading/Mainform.h"
#include "settings/Setdlg.h"
#include "jpeg.h"
#include "printer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

using testsupport::cardText;
using testsupport::CycleTest;

namespace {

const QString Id = QStringLiteral("110101198503071235");

class CardPrint : public CycleTest {
protected:
    void TearDown() override
    {
        testsupport::resetPrinter();
        CycleTest::TearDown();
    }

    // The printer writes a PDF sheet of the given size in points (A4 unless told).
    QString usePdf(const QString& name, int dpi, QSize points = {595, 842})
    {
        return testsupport::printToPdf(out.file(name), dpi, QPageSize(points));
    }

    void showCard(const QList<QPair<QString, QString>>& changes = {})
    {
        create({.autoSave = false});
        ASSERT_EQ(reader.put(cardText(changes)), 0);
        readCard();
        ASSERT_TRUE(form().Card);
    }

    // The print command with the copies typed into the dialog and OK pressed.
    void printCopies(const QString& copies)
    {
        QTimer::singleShot(0, ToPrintDlg, [copies] {
            ToPrintDlg->CopysEdit->setText(copies);
            ToPrintDlg->OkBtnClick();
        });
        form().PrintButtonClick();
    }

    testsupport::TempDir out;
};

// Where a point of the card bitmap lands on the sheet.
QPoint onSheet(QPoint inBitmap, int left, int top, int cardWidth, int imageHeight)
{
    const int bitmapWidth = CardForm->Panel1->width();
    const int bitmapHeight = int(CardForm->Panel1->height() * 2.1);
    return {left + inBitmap.x() * cardWidth / bitmapWidth, top + inBitmap.y() * imageHeight / bitmapHeight};
}

bool reddish(QRgb c) { return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110; }

// The emblem's disc on the back, in the back panel's coordinates.
QPoint emblemInBack()
{
    return {CardBackForm->Panel1->width() * 150 / 1008, CardBackForm->Panel1->height() * 150 / 638};
}

TEST_F(CardPrint, ChipCardPageSitsAtCardSizeOnSheetsOf300And600Dpi)
{
    showCard();
    struct Case { int dpi, widthPoints, heightPoints, paperWidth, cardWidth, imageHeight, left, top; };
    // Sheets as wide as A4 (595 points); the 600-dpi one only as tall as the card needs.
    const Case cases[] = {{600, 595, 360, 4958, 2031, 2677, 1463, 120}, {300, 595, 842, 2479, 1015, 1337, 732, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const QString pdf = usePdf(QStringLiteral("card%1.pdf").arg(c.dpi), c.dpi, {c.widthPoints, c.heightPoints});
        // Forms left at the export's scale are laid out at the screen's first.
        if (c.dpi == 300)
            LayoutCardForms(0.32);
        printCopies(QStringLiteral("1"));
        ASSERT_EQ(testsupport::pdfPageCount(pdf), 1);
        const QImage page = testsupport::renderPdfPage(pdf, 1, c.dpi);
        ASSERT_FALSE(page.isNull());
        // Qt keeps page sizes in whole points: an A4 sheet is 595 points, so
        // its width at 600 dpi is 4958, not Windows' 4960.
        const int paperWidth = printing::printer().paperRect(QPrinter::DevicePixel).toRect().width();
        EXPECT_EQ(paperWidth, c.paperWidth);
        EXPECT_EQ(CardPageRect(c.dpi, c.dpi, paperWidth).left, c.left);
        const QRect ink = testsupport::inkBounds(page);
        EXPECT_EQ(ink.left(), c.left);
        EXPECT_EQ(ink.right(), c.left + c.cardWidth - 1);
        EXPECT_EQ(ink.bottom(), c.top + c.imageHeight - 1);
        // The read-time line is above the face, which starts 25 bitmap rows down.
        EXPECT_GE(ink.top(), c.top);
        EXPECT_LT(ink.top(), onSheet({0, 25}, c.left, c.top, c.cardWidth, c.imageHeight).y());
        // The back is painted 1.1 face heights down.
        const QPoint emblem = emblemInBack() + QPoint(0, int(CardForm->Panel1->height() * 1.1));
        EXPECT_TRUE(reddish(page.pixel(onSheet(emblem, c.left, c.top, c.cardWidth, c.imageHeight))));
        // The validity text stands in its row of the back, inside the panel.
        const QLabel* expire = CardBackForm->Lexpire;
        const int backTop = int(CardForm->Panel1->height() * 1.1);
        const QRect row(onSheet({expire->x(), backTop + expire->y()}, c.left, c.top, c.cardWidth, c.imageHeight),
                        onSheet({expire->x() + expire->width(), backTop + expire->y() + expire->height()}, c.left,
                                c.top, c.cardWidth, c.imageHeight));
        EXPECT_LT(backTop + expire->y() + expire->height(), int(CardForm->Panel1->height() * 2.1));
        int dark = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x)
                dark += qGray(page.pixel(x, y)) < 100;
        EXPECT_GT(dark, row.width() * row.height() / 50);
    }
    // The card forms are at the display scale, the back labels at their page tops.
    EXPECT_EQ(CardForm->FormWidth, 719);
    EXPECT_EQ(CardBackForm->Lexpire->y(), 377);
    EXPECT_EQ(CardBackForm->Lagency->y(), 320);
}

TEST_F(CardPrint, ThreeCopiesAreOneJobOfThreePages)
{
    showCard();
    const QString pdf = usePdf(QStringLiteral("three.pdf"), 300);
    printCopies(QStringLiteral("3"));
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 3);
    EXPECT_TRUE(form().PagePrinted);
    EXPECT_EQ(printing::printer().docName(), QStringLiteral("证件详细信息打印"));
    // Cancelled: nothing printed.
    QFile::remove(pdf);
    QTimer::singleShot(0, ToPrintDlg, [] { ToPrintDlg->CancelBtnClick(); });
    form().PrintButtonClick();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(ToPrintDlg->PrintKind, 3);
    EXPECT_FALSE(ToPrintDlg->RangeGroupBox->isEnabled());
}

TEST_F(CardPrint, AutomaticPrintingPrintsOnePageAfterARead)
{
    create({.autoSave = false});
    const QString pdf = usePdf(QStringLiteral("auto.pdf"), 300);
    SetDlg->AutoPrintCheckBox->setChecked(true);
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(testsupport::pdfPageCount(pdf), 1);
    EXPECT_NE(form().CardThread, nullptr);
}

TEST_F(CardPrint, NoPrinterIsReportedAndNothingPrinted)
{
    // The system's printers, in the test's own printing environment: none.
    ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty());
    showCard();
    ASSERT_FALSE(printing::usable());
    printCopies(QStringLiteral("2"));
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("错误"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Error);
    EXPECT_FALSE(form().PagePrinted);
}

TEST_F(CardPrint, ReadTimeLineIsTheFirstPrintingUntilTheSave)
{
    showCard();
    usePdf(QStringLiteral("time.pdf"), 300);
    ASSERT_TRUE(ReadTimeText.isEmpty());
    printCopies(QStringLiteral("1"));
    const QString printed = ReadTimeText;
    EXPECT_FALSE(printed.isEmpty());
    printCopies(QStringLiteral("1"));
    EXPECT_EQ(ReadTimeText, printed);
    ASSERT_TRUE(waitUntil([&] { return SaveTimeText(QDateTime::currentDateTime()) != printed; }, 3000));
    form().SaveBitBtnClick();
    ASSERT_EQ(countKvo(QStringLiteral("KvoTable")), 1);
    const QString saved = ReadTimeText;
    EXPECT_NE(saved, printed);
    const QDateTime savedTime = QDateTime::fromString(saved, QStringLiteral("yyyy-M-d H:m:s"));
    ASSERT_TRUE(savedTime.isValid());
    EXPECT_EQ(inst.queryKvo(QStringLiteral("SELECT 读证时间 FROM KvoTable")).toDateTime(), savedTime);
    printCopies(QStringLiteral("1"));
    EXPECT_EQ(ReadTimeText, saved);
    form().ClearCardDisplay();
    EXPECT_TRUE(ReadTimeText.isEmpty());
}

TEST_F(CardPrint, PermitPrintsTheFaceOnlyAndPassportItsValidityLine)
{
    showCard();
    const int dpi = 300, left = 732, top = 60, cardWidth = 1015, imageHeight = 1337;
    const int faceBottom = onSheet({0, 25 + CardForm->Panel1->height()}, left, top, cardWidth, imageHeight).y();
    const QPoint emblem = emblemInBack() + QPoint(0, int(CardForm->Panel1->height() * 1.1));
    struct Case { int docType; const char* caption; bool validityRow; };
    for (const Case c : {Case{2, "公民身份号码", false}, Case{3, "证件号码", true}, Case{0, "公民身份号码", false}}) {
        SCOPED_TRACE(c.docType);
        form().DocumentType = c.docType;
        const QString pdf = usePdf(QStringLiteral("doc%1.pdf").arg(c.docType), dpi);
        printCopies(QStringLiteral("1"));
        const QImage page = testsupport::renderPdfPage(pdf, 1, dpi);
        ASSERT_FALSE(page.isNull());
        const QRect ink = testsupport::inkBounds(page);
        const bool back = c.docType == 0;
        EXPECT_EQ(reddish(page.pixel(onSheet(emblem, left, top, cardWidth, imageHeight))), back);
        if (c.docType == 2) {
            EXPECT_LE(ink.bottom(), faceBottom + 2);
        }
        if (c.docType == 3) {
            // "有效期限    ..." below the face, nothing further down.
            EXPECT_GT(ink.bottom(), faceBottom + 2);
            EXPECT_LT(ink.bottom(), top + imageHeight * 6 / 10);
        }
        // The face captions follow the document type on every page.
        EXPECT_EQ(CardForm->Label6->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(CardForm->Label10->isVisibleTo(CardForm), c.validityRow);
        EXPECT_EQ(CardForm->Label11->isVisibleTo(CardForm), c.validityRow);
    }
    form().DocumentType = 0;
}

TEST_F(CardPrint, CtrlCCopiesTheFieldUnderTheMouseThePhotoOrTheWholeCard)
{
    showCard();
    QClipboard* clipboard = QApplication::clipboard();
    const auto over = [this](QWidget* w) { QCursor::setPos(w->mapToGlobal(QPoint(2, w->height() / 2))); };
    const QString whole = QStringLiteral(
        "姓名：张三\r\n性别：男  民族：汉\r\n出生：1985年03月07日\r\n住址：北京市东城区景山前街4号\r\n"
        "证件号码：110101198503071235\r\n签发机关：北京市公安局东城分局\r\n有效期限：2010.05.01-2030.05.01");
    struct Case { QWidget* target; Qt::KeyboardModifiers modifiers; QString text; };
    const Case cases[] = {
        {form().Lname, Qt::ControlModifier, QStringLiteral("张三")},
        {form().Laddress, Qt::ControlModifier, QStringLiteral("北京市东城区景山前街4号")},
        {form().Lidcode, Qt::ControlModifier | Qt::ShiftModifier, Id},
        {form().Lagency, Qt::ControlModifier, QStringLiteral("北京市公安局东城分局")},
        {form().Lexpire, Qt::ControlModifier, QStringLiteral("2010.05.01-2030.05.01")},
        {form().Lbirthmonth, Qt::ControlModifier, QStringLiteral("1985-03-07")},
        {form().Lbirthyear, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("1985-03-07")},
        {form().Label1, Qt::ControlModifier, whole},     // a caption label
        {form().CardPanel, Qt::ControlModifier, whole},  // the background
        {form().SaveButton, Qt::ControlModifier, whole}, // a control with its own window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        clipboard->setText(QStringLiteral("before"));
        over(c.target);
        EXPECT_TRUE(form().FormKeyDown(Qt::Key_C, c.modifiers));
        EXPECT_EQ(clipboard->text(), c.text);
    }

    // The photo: its picture, no text.
    clipboard->setText(QStringLiteral("before"));
    over(form().Image1);
    QCursor::setPos(form().Image1->mapToGlobal(form().Image1->rect().center()));
    EXPECT_TRUE(form().FormKeyDown(Qt::Key_C, Qt::ControlModifier));
    const QImage copied = clipboard->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), form().ShownPhoto.size());
    EXPECT_EQ(copied.pixel(50, 60), form().ShownPhoto.pixel(50, 60));
    EXPECT_TRUE(clipboard->text().isEmpty());

    // Other keys, and no card on display: the clipboard stays.
    clipboard->setText(QStringLiteral("kept"));
    over(form().Lname);
    EXPECT_FALSE(form().FormKeyDown(Qt::Key_V, Qt::ControlModifier));
    EXPECT_FALSE(form().FormKeyDown(Qt::Key_C, Qt::NoModifier));
    form().ClearCardDisplay();
    EXPECT_FALSE(form().FormKeyDown(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
}

TEST_F(CardPrint, CardImageJpegIsTheCardBitmapBesideTheRecord)
{
    showCard();
    SetDlg->IDCheckBox->setChecked(true);
    SetDlg->DirectoryEdit->setText(out.file(QStringLiteral("cards")));
    form().SaveBitBtnClick();
    EXPECT_EQ(tip(), QStringLiteral("保存成功，请重新放卡!"));
    const QImage written = jpeg::decodeFile(out.file(QStringLiteral("cards/") + Id + QStringLiteral("all.jpg")));
    ASSERT_FALSE(written.isNull());
    const QString keep = qEnvironmentVariable("QUILLOR_TEST_ARTIFACTS");
    if (!keep.isEmpty())
        written.save(keep + QStringLiteral("/cardimage.png"));
    // At 0.32 the panel is 1014 x 0.32 + 4 wide and (670 - 19) x 0.32 - 6 high;
    // the bitmap holds 2.1 of its heights.
    EXPECT_EQ(written.size(), QSize(324 + 4, int((208 - 6) * 2.1)));
    // The forms are at the display scale again afterwards.
    EXPECT_EQ(CardForm->FormWidth, 719);
}

} // namespace

namespace {

TEST_F(CardPrint, PreviewShowsThePassportOnTheSheetAndLeavesTheScreenScale)
{
    showCard();
    form().DocumentType = 3;
    ToPrintDlg->PrintKind = 3;
    ToPrintDlg->CardDocType = 3;
    ToPrintDlg->DisableRange();
    QImage shown;
    QTimer::singleShot(0, ViewForm, [&shown] {
        shown = ViewForm->Image2->pixmap().toImage();
        ViewForm->reject();
    });
    ToPrintDlg->CopysEdit->setText(QStringLiteral("1"));
    ToPrintDlg->PriViewBltClick();
    EXPECT_TRUE(dialogs.requests.isEmpty());
    ASSERT_FALSE(shown.isNull());
    // The face at 288 / 1014 of the design size, with no back below it.
    EXPECT_EQ(shown.width(), CardFormWidth(288 / 1014.0) - 2 * CardFrameWidth);
    EXPECT_EQ(testsupport::inkBounds(shown.copy(0, shown.height() * 6 / 10, shown.width(), shown.height() * 4 / 10)),
              QRect());
    EXPECT_EQ(CardForm->Label6->text(), QStringLiteral("证件号码"));
    EXPECT_EQ(CardForm->Label11->text(), form().Lexpire->text());
    EXPECT_EQ(CardForm->FormWidth, 719);

    // The sheet: white, a grey outline 5 pixels in, a black shadow right and below.
    const QImage sheet = ViewForm->Image1->pixmap().toImage();
    const int w = sheet.width(), h = sheet.height();
    EXPECT_EQ(sheet.pixel(w / 2, h / 2), qRgb(255, 255, 255));
    EXPECT_EQ(sheet.pixel(5, h / 2), qRgb(128, 128, 128));
    EXPECT_EQ(sheet.pixel(w - 2, h / 2), qRgb(0, 0, 0));
    EXPECT_EQ(sheet.pixel(w / 2, h - 2), qRgb(0, 0, 0));
    EXPECT_EQ(sheet.pixel(w - 2, 3), qRgb(255, 255, 255));
    const QString keep = qEnvironmentVariable("QUILLOR_TEST_ARTIFACTS");
    if (!keep.isEmpty())
        ViewForm->grab().save(keep + QStringLiteral("/preview.png"));

    // A chip card afterwards: its own captions again, the back below the face.
    form().DocumentType = 0;
    ToPrintDlg->CardDocType = 0;
    QTimer::singleShot(0, ViewForm, [&shown] {
        shown = ViewForm->Image2->pixmap().toImage();
        ViewForm->reject();
    });
    ToPrintDlg->PriViewBltClick();
    EXPECT_EQ(CardForm->Label6->text(), QStringLiteral("公民身份号码"));
    EXPECT_FALSE(CardForm->Label10->isVisibleTo(CardForm));
    EXPECT_NE(testsupport::inkBounds(shown.copy(0, shown.height() * 6 / 10, shown.width(), shown.height() * 4 / 10)),
              QRect());
}

TEST_F(CardPrint, CtrlCReachesTheWindowWhicheverControlHasTheFocus)
{
    showCard();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QCursor::setPos(form().Lname->mapToGlobal(QPoint(2, 2)));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QApplication::sendEvent(form().AddComboBox, &press);
    EXPECT_EQ(clipboard->text(), QStringLiteral("张三"));
}

} // namespace

// A stored record printed from the record detail dialog of the history
// window: the print dialog of the record, its copies and the printer
// warning, and its card page, which is the page the main window printed
// right after the same card was read (PDF output rendered back with
// pdftoppm and compared pixel by pixel).
#include "cyclefixture.h"
#include "pdfpage.h"

#include "history/Blphotoform.h"
#include "history/History.h"
#include "listing/Cardpage.h"
#include "listing/Codeform.h"
#include "listing/Iddetaildlg.h"
#include "listing/Toprintdlg.h"
#include "listing/Viewform.h"
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Kvodb.h"
#include "reading/Mainform.h"
#include "dates.h"
#include "printer.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTimer>
#include <QTreeWidget>

using testsupport::cardText;
using testsupport::CycleTest;

namespace {

class DetailPrint : public CycleTest {
protected:
    void TearDown() override
    {
        testsupport::resetPrinter();
        delete HistoryForm;
        HistoryForm = nullptr;
        delete BLPhotoForm;
        BLPhotoForm = nullptr;
        delete IDDetailDlg;
        IDDetailDlg = nullptr;
        ProgramType = 0;
        CycleTest::TearDown();
    }

    // The main window, then the history window with the record detail dialog.
    void createAll(bool autoSave, int programType = 0)
    {
        create({.autoSave = autoSave});
        ProgramType = programType;
        IDDetailDlg = new TIDDetailDlg;
        BLPhotoForm = new TBLPhotoForm;
        HistoryForm = new THistoryForm;
    }

    QString usePdf(const QString& name)
    {
        return testsupport::printToPdf(out.file(name), Dpi, QPageSize(QSize(595, 842)));
    }

    // The print dialog answered with the copies and OK (or Cancel).
    void answerPrintDialog(const QString& copies, bool ok = true)
    {
        QTimer::singleShot(0, ToPrintDlg, [copies, ok] {
            ToPrintDlg->CopysEdit->setText(copies);
            if (ok)
                ToPrintDlg->OkBtnClick();
            else
                ToPrintDlg->CancelBtnClick();
        });
    }

    // The only stored day of the open group's tree, its first row double-clicked.
    void openFirstRecord(bool scanned = false)
    {
        THistoryForm& h = *HistoryForm;
        h.show();
        if (scanned)
            h.OpenGroup(h.RecsOGroup);
        else
            h.RecsGroupOpen();
        QTreeWidget* tree = scanned ? h.FileOTree : h.FileTree;
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* day = tree->topLevelItem(0)->child(0)->child(0);
        ASSERT_NE(day, nullptr);
        tree->setCurrentItem(day);
        ASSERT_TRUE(waitUntil([&h] { return h.FillThread == nullptr && h.ListItemCount() > 0; }));
        h.RecsListView->selectRow(0);
        h.OnItemDbClick();
        ASSERT_TRUE(IDDetailDlg->isVisible());
    }

    // A scanned record of the type on 2024-05-06.
    void storeScanned(int docType, const QString& validTo)
    {
        inst.execKvo(QStringLiteral("INSERT INTO KvoOTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,"
                                    "有效开始日期,有效结束日期,是否黑名单,证件类型) VALUES('2024-05-06 10:00:00','李四',0,1,"
                                    "'1980-05-07','北京市东城区某某路1号','G12345678','公安部出入境管理局','2020-05-12','%1',0,%2)")
                         .arg(validTo)
                         .arg(docType));
        if (inst.queryKvo(QStringLiteral("SELECT COUNT(*) FROM ReadingODate")).toInt() == 0)
            inst.execKvo(QStringLiteral("INSERT INTO ReadingODate(RDate) VALUES(#2024-5-6#)"));
    }

    // The face's photo on the sheet. The PDF keeps the card bitmap as JPEG,
    // whose blocks of 16 pixels carry a change into their neighbours: the
    // area is taken out to whole blocks of the bitmap.
    QRect photoOnSheet() const
    {
        const CardPageGeometry g = CardPageRect(Dpi, Dpi, printing::printer().paperRect(QPrinter::DevicePixel).toRect().width());
        const double sx = double(g.cardWidth) / CardForm->Panel1->width();
        const double sy = double(g.imageHeight) / int(CardForm->Panel1->height() * 2.1);
        const QRect p = CardForm->Image2->geometry().translated(0, 25);
        const int left = p.left() / 16 * 16, top = p.top() / 16 * 16;
        const int right = (p.right() / 16 + 1) * 16, bottom = (p.bottom() / 16 + 1) * 16;
        // The rendering blends the stretched bitmap's edges over a pixel or two.
        return QRect(QPoint(g.left + int(left * sx), g.top + int(top * sy)),
                     QPoint(g.left + int(right * sx), g.top + int(bottom * sy)))
            .adjusted(-3, -3, 3, 3);
    }

    static constexpr int Dpi = 300;
    testsupport::TempDir out;
};

struct Difference {
    int outside = 0;      // pixels that differ at all outside the area
    double insideMean = 0; // mean absolute channel difference inside it
};

Difference compare(const QImage& a, const QImage& b, const QRect& area)
{
    Difference d;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0, n = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int delta = std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col]))
                              + std::abs(qBlue(p[col]) - qBlue(q[col]));
            if (area.contains(col, row)) {
                sum += delta;
                ++n;
            } else if (delta != 0) {
                ++d.outside;
            }
        }
    }
    d.insideMean = n ? double(sum) / double(3 * n) : 0;
    return d;
}

// Darker than the card's light background: the photo's figure.
int darkPixels(const QImage& page, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(page.pixel(x, y)) < 100;
    return dark;
}

TEST_F(DetailPrint, TheStoredRecordPrintsThePageTheMainWindowPrintedAfterTheRead)
{
    createAll(true);
    ASSERT_EQ(reader.put(cardText()), 0);
    readCard();
    ASSERT_TRUE(form().AutoSaveTimer->isActive());
    form().AutoSaveIdCard();
    ASSERT_EQ(countKvo(QStringLiteral("KvoTable")), 1);
    ASSERT_FALSE(ReadTimeText.isEmpty());

    const QString mainPdf = usePdf(QStringLiteral("main.pdf"));
    answerPrintDialog(QStringLiteral("1"));
    form().PrintButtonClick();
    ASSERT_EQ(testsupport::pdfPageCount(mainPdf), 1);

    openFirstRecord();
    // The stored time, which the main window's page wrote the way the record gives it back.
    EXPECT_EQ(dates::textToDateTime(DetailReadTime), dates::textToDateTime(ReadTimeText));
    const QString detailPdf = usePdf(QStringLiteral("detail.pdf"));
    answerPrintDialog(QStringLiteral("1"));
    IDDetailDlg->PrintBltClick();
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(ToPrintDlg->PrintKind, 2);
    EXPECT_EQ(ToPrintDlg->CardDocType, 0);
    EXPECT_FALSE(ToPrintDlg->RangeGroupBox->isEnabled());
    EXPECT_EQ(printing::printer().docName(), QStringLiteral("证件详细信息打印"));
    EXPECT_TRUE(IDDetailDlg->PagePrinted);
    ASSERT_EQ(testsupport::pdfPageCount(detailPdf), 1);

    const QImage mainPage = testsupport::renderPdfPage(mainPdf, 1, Dpi);
    const QImage detailPage = testsupport::renderPdfPage(detailPdf, 1, Dpi);
    ASSERT_FALSE(mainPage.isNull());
    ASSERT_EQ(detailPage.size(), mainPage.size());
    // The page holds the card: read-time line, face and back.
    EXPECT_EQ(testsupport::inkBounds(detailPage), testsupport::inkBounds(mainPage));
    // Texts, pictures and places are the same to the pixel. The photo went
    // through the stored JPEG and the detail's own flattening of its
    // background (over the whole photo, where the main window's covers its
    // middle), so it differs a little there; its figure is the same.
    const QRect photo = photoOnSheet();
    const Difference d = compare(mainPage, detailPage, photo);
    EXPECT_EQ(d.outside, 0);
    EXPECT_LT(d.insideMean, 6.0);
    const int figure = darkPixels(mainPage, photo);
    EXPECT_GT(figure, photo.width() * photo.height() / 50);
    EXPECT_NEAR(darkPixels(detailPage, photo), figure, figure / 20);
    RecordProperty("photo_mean_difference", QString::number(d.insideMean, 'f', 3).toStdString());

    // The main window prints its own card again, not the record the forms held last.
    const QString againPdf = usePdf(QStringLiteral("again.pdf"));
    answerPrintDialog(QStringLiteral("1"));
    form().PrintButtonClick();
    const QImage again = testsupport::renderPdfPage(againPdf, 1, Dpi);
    EXPECT_EQ(compare(mainPage, again, QRect()).outside, 0);
}

TEST_F(DetailPrint, CopiesAreOneJobAndEachTypeItsOwnPage)
{
    createAll(false, 1);
    storeScanned(3, QStringLiteral("2030-05-12"));
    openFirstRecord(true);
    ASSERT_EQ(IDDetailDlg->DocType, 3);

    // The preview shows the passport's face with its validity row.
    QTimer::singleShot(0, ViewForm, [] { ViewForm->reject(); });
    ToPrintDlg->PrintKind = 2;
    ToPrintDlg->CardDocType = 3;
    ToPrintDlg->CopysEdit->setText(QStringLiteral("1"));
    ToPrintDlg->PriViewBltClick();
    EXPECT_EQ(CardForm->Lname->text(), QStringLiteral("李四"));
    EXPECT_EQ(CardForm->Label6->text(), QStringLiteral("证件号码"));
    EXPECT_EQ(CardForm->Label11->text(), QStringLiteral("2030.05.12"));

    const QString pdf = usePdf(QStringLiteral("passport.pdf"));
    answerPrintDialog(QStringLiteral("3"));
    IDDetailDlg->PrintBltClick();
    EXPECT_EQ(ToPrintDlg->CardDocType, 3);
    ASSERT_EQ(testsupport::pdfPageCount(pdf), 3);
    const CardPageGeometry g = CardPageRect(Dpi, Dpi, printing::printer().paperRect(QPrinter::DevicePixel).toRect().width());
    const int faceBottom = g.top + (25 + CardForm->Panel1->height()) * g.imageHeight / int(CardForm->Panel1->height() * 2.1);
    const QImage first = testsupport::renderPdfPage(pdf, 1, Dpi);
    const QImage third = testsupport::renderPdfPage(pdf, 3, Dpi);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(compare(first, third, QRect()).outside, 0);
    // "有效期限    2030.05.12" below the face, no back and no read-time line.
    const QRect ink = testsupport::inkBounds(first);
    EXPECT_GT(ink.bottom(), faceBottom + 2);
    EXPECT_LT(ink.bottom(), g.top + g.imageHeight * 6 / 10);
    EXPECT_GE(ink.top(), g.top + 25 * g.imageHeight / int(CardForm->Panel1->height() * 2.1) - 2);

    // A driving permit: the face alone.
    inst.execKvo(QStringLiteral("DELETE FROM KvoOTable"));
    storeScanned(2, QStringLiteral("2030-05-12"));
    HistoryForm->LoadScanRecordTree();
    openFirstRecord(true);
    ASSERT_EQ(IDDetailDlg->DocType, 2);
    const QString permitPdf = usePdf(QStringLiteral("permit.pdf"));
    answerPrintDialog(QStringLiteral("1"));
    IDDetailDlg->PrintBltClick();
    const QImage permit = testsupport::renderPdfPage(permitPdf, 1, Dpi);
    ASSERT_FALSE(permit.isNull());
    EXPECT_LE(testsupport::inkBounds(permit).bottom(), faceBottom + 2);
}

TEST_F(DetailPrint, NoPrinterWarnsAndCancelPrintsNothing)
{
    createAll(false, 1);
    storeScanned(3, QStringLiteral("2030-05-12"));
    openFirstRecord(true);

    const QString pdf = usePdf(QStringLiteral("cancelled.pdf"));
    answerPrintDialog(QStringLiteral("1"), false);
    IDDetailDlg->PrintBltClick();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(dialogs.requests.isEmpty());

    // No file output, and the tests' environment has no printer.
    testsupport::resetPrinter();
    ASSERT_FALSE(printing::usable());
    answerPrintDialog(QStringLiteral("2"));
    IDDetailDlg->PrintBltClick();
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Warning);
    EXPECT_FALSE(IDDetailDlg->PagePrinted);
    EXPECT_FALSE(printing::jobActive());
}

} // namespace

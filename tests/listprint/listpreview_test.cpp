// The list print preview: zoom limits, opening on the dialog's settings,
// paging, a printer change, printing from the preview and the wheel.
#include "listprintfixture.h"

#include "listing/Previewform.h"
#include "listing/Toprintdlg.h"
#include "dialogs.h"
#include "pdfpage.h"
#include "printer.h"
#include "reading/Forms.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

using namespace testsupport;

namespace {

// Exercises the preview window against a real list and print dialog, with a PDF file as the
// printer. A test calls usePdf, then prepare, then usually open, and drives the buttons or
// handlers while checking the list, the dialog and the window together. The list is shared by
// printing and preview: PrintFontHeight and PrintingToPrinter change meaning while the preview is
// open and must be back in printer units once it closes. The preview also reads the dialog's
// range, selection and copies, so most tests set these before opening it.
class ListPreview : public ListPrintTest {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<TToPrintDlg>();
        preview = std::make_unique<TPreviewForm>();
        ToPrintDlg = dialog.get();
        PreviewForm = preview.get();
    }
    void TearDown() override
    {
        // Removes any stub a test installed, since it is set outside the fixture and would answer
        // the next test's printer setup.
        printing::setSetupDialog({});
        // A visible preview is closed while both global pointers and the list are still valid,
        // because closing it works on the list. Only then are the pointers cleared and the windows
        // destroyed.
        if (preview->isVisible())
            preview->reject();
        PreviewForm = nullptr;
        ToPrintDlg = nullptr;
        preview.reset();
        dialog.reset();
        ListPrintTest::TearDown();
    }
    // The list laid out for the PDF printer and the dialog prepared as the
    // print command prepares it.
    void prepare(int rows)
    {
        list = VectorList::records(rows);
        // Column widths come first, as the layout derives its font height from them.
        list.MeasureColumns();
        const int pages = list.CalcPrintLayout();
        dialog->PrintKind = 1;
        // Ranges are set before positions, so that the last page is already an allowed position
        // when UpDown2 is moved to it.
        dialog->UpDown1->setRange(1, pages);
        dialog->UpDown2->setRange(1, pages);
        dialog->UpDown1->setPosition(1);
        dialog->UpDown2->setPosition(pages);
        dialog->EnableRange();
        dialog->CopysEdit->setText(QStringLiteral("1"));
        // The preview gets a plain pointer to the fixture's list. The list is declared before the
        // windows and so outlives them.
        preview->List = &list;
    }
    void open()
    {
        preview->show();
        ASSERT_TRUE(preview->isVisible());
    }
    // Fonts drawn while a zoom button is clicked until it turns itself off.
    std::vector<int> clickWhileEnabled(QToolButton* button)
    {
        std::vector<int> fonts;
        // The limit of 40 clicks ends the loop if a button never turns itself off; the longest run
        // expected here is 9 steps, from -4 up to 5 or from -1 up to 8.
        for (int i = 0; i < 40 && button->isEnabled(); ++i) {
            button->click();
            fonts.push_back(preview->DrawnFontHeight);
        }
        return fonts;
    }

    VectorList list;
    std::unique_ptr<TToPrintDlg> dialog;
    std::unique_ptr<TPreviewForm> preview;
};

TEST_F(ListPreview, ZoomRunsInStepsOfTwoPixelsBetweenItsLimits)
{
    usePdf(QStringLiteral("zoom.pdf"), 300);
    prepare(100);
    struct Case {
        double realSize;
        int half, real, lowestStep, lowestFont, highestStep, highestFont;
    };
    // The drawn height is twice HalfFontHeight plus 2 per zoom step, kept between 4 and 22. For
    // 11.3 the half is 6 and real size 12: four steps down give 4 and five up give 22. For 5 the
    // half is 3 and real size 6, so one step down gives 4 and eight up give 22.
    for (const Case& c : {Case{11.3, 6, 12, -4, 4, 5, 22}, Case{5, 3, 6, -1, 4, 8, 22}}) {
        SCOPED_TRACE(c.realSize);
        list.PrintFontHeight = c.realSize;
        // The step is set directly, not through a button, so the page has to be sized and rendered
        // again before the heights are read.
        preview->ZoomStep = 0;
        preview->SizeImage(3);
        preview->RenderCurrentPage();
        EXPECT_EQ(preview->HalfFontHeight, c.half);
        EXPECT_EQ(preview->DrawnFontHeight, c.real);
        // The previous case may have left this button off, and the step was reset behind its back.
        // Here ZoomToHeight makes the font smaller and ZoomToWeight makes it larger.
        preview->ZoomToHeight->setEnabled(true);
        const std::vector<int> down = clickWhileEnabled(preview->ZoomToHeight);
        ASSERT_FALSE(down.empty());
        EXPECT_EQ(preview->ZoomStep, c.lowestStep);
        EXPECT_EQ(down.back(), c.lowestFont);
        EXPECT_EQ(down.front(), c.real - 2);
        // click() on a disabled Qt button does nothing, so the step stays at its lower limit.
        preview->ZoomToHeight->click(); // off: nothing changes
        EXPECT_EQ(preview->ZoomStep, c.lowestStep);

        preview->ZoomToReal->click();
        EXPECT_EQ(preview->ZoomStep, 0);
        EXPECT_EQ(preview->DrawnFontHeight, c.real);
        EXPECT_FALSE(preview->ZoomToReal->isEnabled());

        const std::vector<int> up = clickWhileEnabled(preview->ZoomToWeight);
        EXPECT_EQ(preview->ZoomStep, c.highestStep);
        EXPECT_EQ(up.back(), c.highestFont);
        // The preview's font height is left in its own units.
        EXPECT_DOUBLE_EQ(list.PrintFontHeight, c.realSize);
    }
}

TEST_F(ListPreview, OpensOnTheDialogsSettingsAndClosesInPrinterUnits)
{
    usePdf(QStringLiteral("open.pdf"), 300);
    prepare(200);
    // Kept to compare after closing, because opening the preview puts the list into preview units.
    const double printerFont = list.PrintFontHeight;
    ASSERT_EQ(list.PrintPageCount, 7);

    // A page range does not limit the preview; the status line names it.
    dialog->RangPageRadio->setChecked(true);
    dialog->UpDown1->setPosition(3);
    dialog->UpDown2->setPosition(5);
    open();
    EXPECT_EQ(preview->PageCount, 7);
    EXPECT_EQ(preview->CurrentPage, 1);
    EXPECT_FALSE(list.PrintingToPrinter);
    EXPECT_EQ(preview->StatusBar1->currentMessage(),
              QStringLiteral("共7页   当前为第1页 打印选定为选页打印 打印3到5页  打印份数为1份"));
    EXPECT_FALSE(preview->FirstPage->isEnabled());
    EXPECT_TRUE(preview->NextPage->isEnabled());
    EXPECT_FALSE(preview->ZoomToReal->isEnabled());
    // Real size is narrower than the sheet on the screen: the page is a
    // sheet of the printer's proportions.
    const QImage& page = preview->PageImage();
    // Five pixels are taken off the image's width and height before the ratio is compared with the
    // printer's page.
    EXPECT_NEAR(double(page.width() - 5) / (page.height() - 5),
                double(printing::printer().width()) / printing::printer().height(), 0.01);

    preview->NextPageClick();
    EXPECT_EQ(preview->CurrentPage, 2);
    EXPECT_TRUE(preview->PrevPage->isEnabled());
    preview->LastPageClick();
    EXPECT_EQ(preview->CurrentPage, 7);
    EXPECT_FALSE(preview->NextPage->isEnabled());
    EXPECT_FALSE(preview->LastPage->isEnabled());
    // Calling the handler directly bypasses the disabled button, so the handler itself has to stop
    // at the last page.
    preview->NextPageClick();
    EXPECT_EQ(preview->CurrentPage, 7);
    EXPECT_EQ(preview->StatusBar1->currentMessage(),
              QStringLiteral("共7页   当前为第7页 打印选定为选页打印 打印3到5页  打印份数为1份"));
    // Pictures are saved only when the variable names a directory. This branch also goes back to
    // page 1, so the checks after it must not depend on the current page.
    if (const QString shots = qEnvironmentVariable("QUILLOR_TEST_ARTIFACTS"); !shots.isEmpty()) {
        preview->FirstPageClick();
        preview->grab().save(QDir(shots).filePath(QStringLiteral("listpreview-window.png")));
        preview->PageImage().save(QDir(shots).filePath(QStringLiteral("listpreview-page.png")));
    }

    preview->ExitButtonClick();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(list.PrintingToPrinter);
    EXPECT_DOUBLE_EQ(list.PrintFontHeight, printerFont);
}

TEST_F(ListPreview, ASelectionShowsItsOwnPages)
{
    usePdf(QStringLiteral("selection.pdf"), 300);
    prepare(200);
    // Set before open(), which counts the pages of the choice: three rows fit on one page although
    // the whole list has 7.
    list.SelectedIndexes = {3, 70, 150};
    dialog->SelectRadio->setEnabled(true);
    dialog->SelectRadio->setChecked(true);
    open();
    EXPECT_EQ(preview->PageCount, 1);
    EXPECT_EQ(list.PagesToPrint, 1);
    EXPECT_TRUE(list.PrintingSelection);
    EXPECT_FALSE(preview->NextPage->isEnabled());
    EXPECT_EQ(preview->StatusBar1->currentMessage(),
              QStringLiteral("共1页   当前为第1页 打印选定为选择项打印  打印份数为1份"));
}

TEST_F(ListPreview, APrinterChangeShowsPageOneAtRealSizeAndResetsTheRange)
{
    usePdf(QStringLiteral("change.pdf"), 300);
    prepare(200);
    open();
    // Page and zoom are moved off their defaults first; otherwise the reset after the printer
    // change could not be seen.
    preview->NextPageClick();
    preview->ZoomToWeight->click();
    ASSERT_EQ(preview->ZoomStep, 1);
    // Stands in for the printer setup dialog: it changes the printer and reports acceptance
    // without user input. The smaller A5 sheet holds fewer rows, so the page count rises above 7.
    printing::setSetupDialog([](QWidget*, QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A5));
        return printing::SetupResult::Accepted;
    });
    preview->PrintSetupClick();
    const int pages = list.PrintPageCount;
    EXPECT_GT(pages, 7);
    EXPECT_EQ(preview->PageCount, pages);
    EXPECT_EQ(preview->CurrentPage, 1);
    EXPECT_EQ(preview->ZoomStep, 0);
    EXPECT_EQ(dialog->UpDown1->maximum(), pages);
    EXPECT_EQ(dialog->UpDown2->maximum(), pages);
    EXPECT_EQ(dialog->UpDown1->position(), 1);
    EXPECT_EQ(dialog->UpDown2->position(), pages);
    EXPECT_EQ(dialog->PageNumLabel->text(), QStringLiteral("共有%1页").arg(pages));
    EXPECT_FALSE(list.PrintingToPrinter);

    // A page range keeps what still fits.
    dialog->RangPageRadio->setChecked(true);
    dialog->UpDown1->setPosition(3);
    // The upper end is the last A5 page, which no longer exists on A4. It must come down to 7,
    // while the lower end, 3, still fits and stays.
    dialog->UpDown2->setPosition(pages);
    printing::setSetupDialog([](QWidget*, QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A4));
        return printing::SetupResult::Accepted;
    });
    preview->PrintSetupClick();
    EXPECT_EQ(preview->PageCount, 7);
    EXPECT_EQ(dialog->UpDown1->position(), 3);
    EXPECT_EQ(dialog->UpDown2->position(), 7);
    EXPECT_EQ(dialog->UpDown2->maximum(), 7);

    // Cancelled: nothing changes.
    printing::setSetupDialog([](QWidget*, QPrinter&) { return printing::SetupResult::Cancelled; });
    // On page 2 a cancelled setup can be told from an accepted one, which would return to page 1.
    preview->NextPageClick();
    preview->PrintSetupClick();
    EXPECT_EQ(preview->CurrentPage, 2);
}

TEST_F(ListPreview, PrintsTheDialogsChoiceAndKeepsShowingItsPages)
{
    const QString pdf = usePdf(QStringLiteral("fromPreview.pdf"), 300);
    prepare(200);
    dialog->RangPageRadio->setChecked(true);
    dialog->UpDown1->setPosition(2);
    dialog->UpDown2->setPosition(3);
    dialog->CopysEdit->setText(QStringLiteral("2"));
    open();
    // Printing needs printer units for a while; comparing with this value afterwards shows that
    // the preview's units came back.
    const double previewFont = list.PrintFontHeight;
    dialogs::RecordingDialogs dialogs;
    preview->Print->click();
    EXPECT_TRUE(dialogs.requests.isEmpty());
    // Pages 2 to 3 make a document of two pages, and two copies make four. PDF page 3 therefore
    // starts the second copy and is numbered 1 of 2.
    EXPECT_EQ(pdfPageCount(pdf), 4);
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(QStringLiteral("第1页 共2页")));
    EXPECT_DOUBLE_EQ(list.PrintFontHeight, previewFont);
    EXPECT_FALSE(list.PrintingToPrinter);
    // The count is back to the preview's seven pages, not the two just printed.
    EXPECT_EQ(list.PagesToPrint, 7);
    EXPECT_TRUE(preview->isEnabled());
}

TEST_F(ListPreview, TheWheelScrollsFivePixelsPerEvent)
{
    usePdf(QStringLiteral("wheel.pdf"), 300);
    prepare(200);
    open();
    // Zooming in makes the page taller than the view. Without more than 20 pixels of travel the
    // later positions could be cut off at the end of the bar.
    preview->ZoomToWeight->click();
    QScrollBar* bar = preview->ScrollBox1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20);
    auto wheel = [&](int delta) {
        // Only the angle delta is filled in, as by a plain mouse wheel; 120 is one notch. The
        // event goes to the viewport, where a Qt scroll area receives wheel input.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview->ScrollBox1->viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(bar->value(), 5);
    wheel(-120);
    EXPECT_EQ(bar->value(), 10);
    wheel(120);
    EXPECT_EQ(bar->value(), 5);
}

} // namespace

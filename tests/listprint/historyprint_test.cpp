// The history window's print command: an empty list, no printer, and the
// selected rows of a day printed through the dialog.
#include "historyfixture.h"
#include "listprintfixture.h"

#include "listing/Toprintdlg.h"
#include "dialogs.h"
#include "history/History.h"
#include "pdfpage.h"
#include "printer.h"
#include "reading/Forms.h"

#include <QItemSelectionModel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

using namespace testsupport;

namespace {

// Drives the history window's print command from outside, because the command can open a dialog
// that has to be answered while it runs. Each test builds the window, opens the record group and
// calls print(), which uses a timer to answer the dialog and reports whether it opened. The
// printer object and the ToPrintDlg pointer are shared state: the tests set the printer's output
// before they print, and TearDown puts back the native format with no file name. Messages are
// caught by a RecordingDialogs object that lives for the rest of its test.
class HistoryPrint : public HistoryTest {
protected:
    void SetUp() override
    {
        dialog = std::make_unique<TToPrintDlg>();
        ToPrintDlg = dialog.get();
    }
    void TearDown() override
    {
        // Undoes the PDF output that a test may have set on the shared printer; otherwise a later
        // test would still print into this test's file.
        QPrinter& p = printing::printer();
        p.setOutputFileName(QString());
        p.setOutputFormat(QPrinter::NativeFormat);
        // The base teardown runs while ToPrintDlg still points to a live dialog; the pointer is
        // cleared before the dialog is destroyed, so it never dangles.
        HistoryTest::TearDown();
        ToPrintDlg = nullptr;
        dialog.reset();
    }
    // Runs the print command; the dialog, when it opens, is handed to the
    // answer and closed with its result.
    bool print(const std::function<bool(TToPrintDlg&)>& answer)
    {
        bool opened = false;
        QTimer timer;
        timer.setInterval(10);
        // The lambda holds references to locals of print(), which is sound because the timer is a
        // local too and its connection ends with it.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!dialog->isVisible())
                return;
            // Stopped before the answer runs, so that further ticks cannot answer the same dialog
            // twice.
            timer.stop();
            opened = true;
            if (answer(*dialog))
                dialog->OkBtnClick();
            else
                dialog->CancelBtnClick();
        });
        timer.start();
        form().PrintButtonClick();
        // Needed when the dialog never opened and the timer is still running.
        timer.stop();
        return opened;
    }
    std::unique_ptr<TToPrintDlg> dialog;
    TempDir out;
};

TEST_F(HistoryPrint, AnEmptyListDoesNothing)
{
    create();
    form().RecsGroupOpen();
    dialogs::RecordingDialogs dialogs;
    EXPECT_FALSE(print([](TToPrintDlg&) { return false; }));
    EXPECT_TRUE(dialogs.requests.isEmpty());
}

TEST_F(HistoryPrint, NoPrinterIsAWarning)
{
    // With records in the list the command gets past the empty-list case, so the warning can only
    // come from the printer.
    addRecords(QDate(2024, 5, 6), 3);
    create();
    form().RecsGroupOpen();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    // The system's printers, in the test's own printing environment: none.
    ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty());
    QPrinter& p = printing::printer();
    p.setOutputFileName(QString());
    p.setOutputFormat(QPrinter::NativeFormat);
    ASSERT_FALSE(printing::usable());
    dialogs::RecordingDialogs dialogs;
    EXPECT_FALSE(print([](TToPrintDlg&) { return false; }));
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"));
    EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Warning);
}

TEST_F(HistoryPrint, TheSelectedRowsOfADayPrintAsTheyAreShown)
{
    addRecords(QDate(2024, 5, 6), 60);
    create();
    form().RecsGroupOpen();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    ASSERT_EQ(form().ListItemCount(), 60);
    const QString pdf = out.file(QStringLiteral("day.pdf"));
    QPrinter& p = printing::printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    p.setResolution(300);
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    auto* selection = form().RecsListView->selectionModel();
    selection->clearSelection();
    // Selected out of order on purpose: the printed order must follow the list, not the clicks.
    for (int row : {40, 2, 7})
        selection->select(form().RecsListView->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString pagesText, selectedText;
    bool selectable = false;
    // The labels are read inside the answer, while the dialog is open. Choosing the selection
    // there turns the two pages of the whole list into one printed page.
    ASSERT_TRUE(print([&](TToPrintDlg& d) {
        pagesText = d.PageNumLabel->text();
        selectedText = d.ItemNumberLabel->text();
        selectable = d.SelectRadio->isEnabled();
        d.SelectRadio->setChecked(true);
        return true;
    }));
    EXPECT_EQ(pagesText, QStringLiteral("共有2页"));
    EXPECT_EQ(selectedText, QStringLiteral("共选中3项"));
    EXPECT_TRUE(selectable);
    EXPECT_TRUE(form().isEnabled());
    EXPECT_TRUE(form().SelectedIndexes.empty());
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QString text = pdfPageText(pdf, 1);
    // Newest first: row 2 is 人58, row 7 人53, row 40 人20, in list order.
    const qsizetype a = text.indexOf(QStringLiteral("人58")), b = text.indexOf(QStringLiteral("人53")),
                    c = text.indexOf(QStringLiteral("人20"));
    EXPECT_TRUE(a >= 0 && a < b && b < c) << qPrintable(text);
    // 人57 is row 3, next to the selected row 2, so its absence shows that unselected neighbours
    // are left out.
    EXPECT_FALSE(text.contains(QStringLiteral("人57")));
    EXPECT_TRUE(text.contains(QStringLiteral("第1页 共1页")));
    EXPECT_TRUE(text.contains(QStringLiteral("读证时间")));
    EXPECT_FALSE(renderPdfPage(pdf, 1, 150).isNull());
}

} // namespace

// The list print layout, the pages a choice flags, and printed PDF pages:
// a page range as a document of its own, a selection, copies, the question
// above 1000 pages and a page too short for a row.
#include "listprintfixture.h"

#include "dialogs.h"
#include "pdfpage.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

using namespace testsupport;

namespace {

// Covers list printing from the arithmetic up to finished PDF pages. The first tests call the
// layout, column measuring and page choice without a printer; the ListPrintPdf tests then print to
// a file and read its text and pixels back. The order for a list is records, MeasureColumns,
// CalcPrintLayout where the page count is needed, then PrintList with a choice. Rows are counted
// from 0 in the data (R0 is the first) but from 1 on paper, and a range or selection is renumbered
// from 1.
TEST(ListPrintLayout, FontRowsAndPagesFromThePageAndTheLongestTexts)
{
    struct Case {
        const char* what;
        PrintPageMetrics page;
        int rows, columns, total;
        int digits;
        double font;
        int rowsPerPage, pages;
    };
    const Case cases[] = {
        // 4760 / (75 + 20 + 5 + 2) = 46.67; trunc((6779 - 233.3) / 70) = 93.
        {"worked example", {4760, 6779, 600, 600}, 2345, 10, 150, 4, 4760.0 / 102, 93, 26},
        {"short texts reach a fifth of an inch", {4760, 6779, 600, 600}, 2345, 2, 10, 4, 120, 34, 69},
        {"one row", {4760, 6779, 600, 600}, 1, 10, 150, 1, 4760.0 / 100.5, 92, 1},
        {"dy over dx scales the font", {2380, 6779, 300, 600}, 2345, 10, 150, 4, 2380.0 / 102 * 2, 93, 26},
        {"one row past a full page", {4760, 6779, 600, 600}, 93, 10, 150, 2, 4760.0 / 101, 92, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layout = ComputeListPrintLayout(c.page, c.rows, c.columns, c.total);
        // Must hold before the layout is dereferenced; an empty result means there is no layout.
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->RowNumberDigits, c.digits);
        EXPECT_NEAR(layout->FontHeight, c.font, 1e-9);
        EXPECT_EQ(layout->RowsPerPage, c.rowsPerPage);
        EXPECT_EQ(layout->PageCount, c.pages);
    }
    EXPECT_NEAR(ComputeListPrintLayout({4760, 6779, 600, 600}, 2345, 10, 150)->FontHeight, 46.67, 0.005);
}

TEST(ListPrintLayout, NoLayoutForAnEmptyListOrAPageWithoutRoomForARow)
{
    EXPECT_FALSE(ComputeListPrintLayout({4760, 6779, 600, 600}, 0, 10, 150));
    // 5F + 1.5F > height: not one row fits.
    EXPECT_FALSE(ComputeListPrintLayout({4760, 700, 600, 600}, 100, 2, 10));
    // The font is capped at 120, so one row needs 5 * 120 + 1.5 * 120 = 780. A height of exactly
    // 780 is enough, and 700 is not.
    EXPECT_TRUE(ComputeListPrintLayout({4760, 780, 600, 600}, 100, 2, 10));
    // All-zero metrics must give no layout, although the font formula divides by the horizontal
    // resolution.
    EXPECT_FALSE(ComputeListPrintLayout({0, 0, 0, 0}, 100, 2, 10));
}

TEST(ListPrintMeasure, WidthsInGbkBytesForEveryShownColumn)
{
    VectorList list;
    // Twelve shown columns: one entry each.
    for (int c = 0; c < 12; ++c)
        list.captions << QStringLiteral("列%1").arg(c);
    list.rows.push_back(QStringList(12, QStringLiteral("a")));
    list.rows.push_back(QStringList(12, QString()));
    // A Chinese character takes two bytes in GBK, so 张三 is 4 wide and ab张 is 2 + 2 = 4.
    list.rows[1][0] = QStringLiteral("张三");
    list.rows[1][11] = QStringLiteral("ab张");
    list.MeasureColumns();
    ASSERT_EQ(list.ColumnTextWidths.size(), 12u);
    EXPECT_EQ(list.ColumnTextWidths[0], 4);
    // The caption 列5 would be 3 bytes wide, yet the width is 1: only the cells count, not the
    // captions.
    EXPECT_EQ(list.ColumnTextWidths[5], 1);
    EXPECT_EQ(list.ColumnTextWidths[11], 4);
    EXPECT_EQ(list.TotalTextWidth, 4 + 10 * 1 + 4);
}

TEST(ListPrintChoice, PagesFlaggedAndCounted)
{
    VectorList list = VectorList::records(10);
    // Page count and rows per page are set by hand, so the choice is tested without a layout or a
    // printer.
    list.PrintPageCount = 5;
    list.RowsPerPage = 2;
    auto flagged = [&](const ListPrintChoice& c) {
        QString s;
        const auto flags = list.PagesOfChoice(c);
        if (!flags)
            return QStringLiteral("refused");
        // Element 0 stands for page 1. The results have six flags for five pages, and the last one
        // stays off.
        for (bool f : *flags)
            s += f ? u'x' : u'.';
        return s + QStringLiteral(" %1").arg(list.PagesToPrint);
    };
    EXPECT_EQ(flagged({ListPrintChoice::All, 1, 1, 1}), QStringLiteral("xxxxx. 5"));
    EXPECT_EQ(flagged({ListPrintChoice::Pages, 2, 4, 1}), QStringLiteral(".xxx.. 3"));
    EXPECT_EQ(flagged({ListPrintChoice::Pages, 4, 4, 1}), QStringLiteral("...x.. 1"));
    EXPECT_EQ(flagged({ListPrintChoice::Pages, 4, 3, 1}), QStringLiteral("refused"));
    // A pasted range past the list is held to its pages.
    EXPECT_EQ(flagged({ListPrintChoice::Pages, 0, 99, 1}), QStringLiteral("xxxxx. 5"));
    // Both ends lie past the list and are held to page 5, so one page is left. The backwards range
    // 4 to 3 above is refused instead of being put in order.
    EXPECT_EQ(flagged({ListPrintChoice::Pages, 7, 99, 1}), QStringLiteral("....x. 1"));
    list.SelectedIndexes = {1, 3, 5};
    // Three selected rows at two per page fill two pages, so the flags count pages of the
    // selection, not the list pages the rows come from.
    EXPECT_EQ(flagged({ListPrintChoice::Selection, 1, 1, 1}), QStringLiteral("xx.... 2"));
    EXPECT_TRUE(list.PrintingSelection);
}

class ListPrintPdf : public ListPrintTest {};

// Lines of a printed page that start with a row number, as "number cell".
QStringList numberedRows(const QString& text)
{
    QStringList out;
    // With the multiline option ^ matches at each line start. A line counts only if a number is
    // followed by an R cell, which leaves out the captions and the page footer.
    static const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(R\\d+)\\s"), QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out << m.captured(1) + u' ' + m.captured(2);
    }
    return out;
}

TEST_F(ListPrintPdf, APageRangeIsADocumentOfItsOwn)
{
    const QString pdf = usePdf(QStringLiteral("range.pdf"), 300);
    VectorList list = VectorList::records(200);
    list.MeasureColumns();
    // 200 rows at 33 per page fill six pages and leave 2 rows for the seventh.
    ASSERT_EQ(list.CalcPrintLayout(), 7);
    const int rpp = list.RowsPerPage;
    ASSERT_EQ(rpp, 33);
    dialogs::RecordingDialogs dialogs;
    ASSERT_TRUE(list.PrintList({ListPrintChoice::Pages, 3, 5, 1}));
    EXPECT_TRUE(dialogs.requests.isEmpty());
    ASSERT_EQ(pdfPageCount(pdf), 3);
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdfPageText(pdf, page);
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页 共3页").arg(page))) << qPrintable(text);
        for (const char* caption : {"读证时间", "姓名", "性别", "民族", "出生日期"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(caption)));
        const QStringList rows = numberedRows(text);
        ASSERT_EQ(rows.size(), rpp);
        // List page 2 + page, numbered on from 1.
        const int firstRow = (page + 1) * rpp;
        EXPECT_EQ(rows.front(), QStringLiteral("%1 R%2").arg((page - 1) * rpp + 1).arg(firstRow));
        EXPECT_EQ(rows.back(), QStringLiteral("%1 R%2").arg(page * rpp).arg(firstRow + rpp - 1));
    }
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("张三6")));
    // Everything inside the 10 mm margins (39 pixels at 100 dpi) of the sheet.
    const QImage page = renderPdfPage(pdf, 1, 100);
    ASSERT_FALSE(page.isNull());
    const QRect ink = inkBounds(page);
    EXPECT_GE(ink.left(), 39);
    EXPECT_GE(ink.top(), 39);
    EXPECT_LE(ink.right(), page.width() - 39);
    EXPECT_LE(ink.bottom(), page.height() - 39);
    // The silver caption band: grey pixels on the caption line.
    const int captionY = 39 + int(1.5 * list.PrintFontHeight / 3) + 4;
    int silver = 0;
    for (int x = 0; x < page.width(); ++x)
        silver += page.pixelColor(x, captionY) == QColor(192, 192, 192);
    EXPECT_GT(silver, 100);
}

TEST_F(ListPrintPdf, TheLastPageHoldsTheRemainingRowsAndCopiesFollowEachOther)
{
    const QString pdf = usePdf(QStringLiteral("copies.pdf"), 300);
    VectorList list = VectorList::records(40);
    list.MeasureColumns();
    ASSERT_EQ(list.CalcPrintLayout(), 2);
    ASSERT_TRUE(list.PrintList({ListPrintChoice::All, 1, 1, 2}));
    ASSERT_EQ(pdfPageCount(pdf), 4);
    const QStringList last = numberedRows(pdfPageText(pdf, 2));
    // The second page holds what the first left over. The last of the 40 rows is R39, because the
    // data counts from 0.
    ASSERT_EQ(last.size(), 40 - list.RowsPerPage);
    EXPECT_EQ(last.back(), QStringLiteral("40 R39"));
    EXPECT_TRUE(pdfPageText(pdf, 3).contains(QStringLiteral("第1页 共2页")));
    // Copies come as whole sets, pages 1, 2, 1, 2, so PDF page 4 repeats page 2 row for row.
    EXPECT_EQ(numberedRows(pdfPageText(pdf, 4)), last);
}

TEST_F(ListPrintPdf, FiveSelectedRowsPrintOnePageNumberedFromOne)
{
    const QString pdf = usePdf(QStringLiteral("selection.pdf"), 600);
    VectorList list = VectorList::records(300);
    list.MeasureColumns();
    ASSERT_GT(list.CalcPrintLayout(), 1);
    list.SelectedIndexes = {4, 10, 11, 150, 299};
    ASSERT_TRUE(list.PrintList({ListPrintChoice::Selection, 1, 1, 1}));
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QString text = pdfPageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("第1页 共1页")));
    // The left numbers run on from 1 without gaps, while the R cells keep the rows' places in the
    // full list.
    EXPECT_EQ(numberedRows(text),
              (QStringList{"1 R4", "2 R10", "3 R11", "4 R150", "5 R299"}));
}

TEST_F(ListPrintPdf, MoreThan1000PagesAreAskedFor)
{
    const QString pdf = usePdf(QStringLiteral("many.pdf"), 300);
    VectorList list = VectorList::records(3300);
    list.MeasureColumns();
    ASSERT_EQ(list.CalcPrintLayout(), 100);
    const QString question = QStringLiteral("打印页数超过1000页，打印将耗费很长时间而且可能引起问题，是否继续?");
    // The limit applies to pages times copies: 100 * 11 = 1100, and 91 * 11 = 1001, the smallest
    // product that must ask.
    for (const ListPrintChoice& choice : {ListPrintChoice{ListPrintChoice::All, 1, 1, 11},
                                          ListPrintChoice{ListPrintChoice::Pages, 1, 91, 11}}) {
        // A new recorder for each choice, so that the single request counted below belongs to this
        // call.
        dialogs::RecordingDialogs dialogs;
        dialogs.answers = {dialogs::Answer::No};
        EXPECT_FALSE(list.PrintList(choice));
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].text, question);
        EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::Question);
        EXPECT_EQ(dialogs.requests[0].buttons, dialogs::Buttons::YesNo);
        // No file exists after the answer No, so the question comes before any output is started.
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // Exactly 1000 pages print without asking.
    dialogs::RecordingDialogs dialogs;
    // 100 pages * 10 copies = 1000, which is not above the limit.
    ASSERT_TRUE(list.PrintList({ListPrintChoice::Pages, 1, 100, 10}));
    EXPECT_TRUE(dialogs.requests.isEmpty());
    EXPECT_EQ(pdfPageCount(pdf), 1000);
}

TEST_F(ListPrintPdf, RefusedRangesAndPagesWithoutRoomPrintNothing)
{
    VectorList list = VectorList::records(50);
    list.MeasureColumns();
    {
        const QString pdf = usePdf(QStringLiteral("backwards.pdf"), 300);
        dialogs::RecordingDialogs dialogs;
        EXPECT_FALSE(list.PrintList({ListPrintChoice::Pages, 2, 1, 1}));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("打印范围设置错误，不进行打印")});
        EXPECT_FALSE(QFile::exists(pdf));
    }
    {
        // 10 mm of printable height: not one row at the capped font.
        const QString pdf = usePdf(QStringLiteral("short.pdf"), 300, QPageSize(QSizeF(100, 30), QPageSize::Millimeter));
        dialogs::RecordingDialogs dialogs;
        EXPECT_FALSE(list.PrintList({ListPrintChoice::All, 1, 1, 1}));
        ASSERT_EQ(dialogs.requests.size(), 1);
        EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("打印机错误!请检查打印机以及系统打印设置"));
        EXPECT_EQ(dialogs.requests[0].caption, QStringLiteral("警告"));
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace

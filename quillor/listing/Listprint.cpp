/*
 * Lays out a list on printer pages and draws it. PrintList computes the layout, turns the user's
 * choice into page flags and draws the flagged pages once for each copy. Widths are counted in GBK
 * bytes, each taken as half a font height wide. The column widths come from MeasureColumns, which
 * PrintList does not call itself, so it has to run beforehand and again when the cells change.
 * Layout results and page counters stay in the ListPrinter between these steps, and DrawPrintPage
 * relies on them.
 */
#include "Listprint.h"

#include "Cardfont.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Layout arithmetic truncates toward zero when it becomes a device value.
int toUnit(double v) { return int(v); }

const QString PrinterErrorText = QStringLiteral("打印机错误!请检查打印机以及系统打印设置");

} // namespace

std::optional<ListPrintLayout> ComputeListPrintLayout(const PrintPageMetrics& page, int rows, int columns,
                                                      int totalTextWidth)
{
    if (rows <= 0 || page.PageWidth <= 0 || page.PageHeight <= 0 || page.DpiX <= 0 || page.DpiY <= 0)
        return std::nullopt;
    ListPrintLayout out;
    // Truncation gives the digit count: 99 rows have 2 digits, 100 have 3.
    out.RowNumberDigits = toUnit(std::log10(double(rows)) + 1);
    // The divisor is the full line width in font heights: half for each text byte and digit, 2 for
    // each column's gap and 5 for the rest. With 60 bytes, 5 columns and 2 digits it is 46, so a
    // page 4600 units wide with equal resolutions gives a height of 100.
    double f = page.PageWidth / (0.5 * totalTextWidth + 2.0 * columns + 5 + 0.5 * out.RowNumberDigits) * page.DpiY
               / page.DpiX;
    const int cap = page.DpiY * 60 / 300; // a fifth of an inch
    if (cap < f)
        f = cap;
    out.FontHeight = f;
    // A row takes 1.5 font heights, and 5 are kept for captions, footer and margins. A height of
    // 100 on a page of 6500 units leaves 40 rows.
    out.RowsPerPage = toUnit((page.PageHeight - 5 * f) / (1.5 * f));
    // A page too short for one row prints nothing rather than divide by zero.
    if (out.RowsPerPage < 1)
        return std::nullopt;
    // Rounds up: at 40 rows a page, 80 rows fill 2 pages and 81 need 3.
    out.PageCount = (rows - 1) / out.RowsPerPage + 1;
    return out;
}

QFont ListPrintFont(const QString& face, int cellHeight)
{
    // Without a face the system's fixed-pitch face stands in: half-width
    // Latin and full-width Chinese, as the byte widths of the layout assume.
    static const QString fixedFace = QStringLiteral("Noto Sans Mono CJK SC");
    QFont font = CardFont(face.isEmpty() ? fixedFace : face, std::max(1, cellHeight));
    // Asking Qt for fixed pitch would trade a named Chinese face for a Latin
    // monospace one; the face itself decides.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QString& NumberText(int value, QString& out)
{
    out = QString::number(value);
    return out;
}

void ListPrinter::MeasureColumns()
{
    const int columns = PrintColumnCount();
    const int rows = PrintRowCount();
    ColumnTextWidths.assign(std::size_t(std::max(0, columns)), 0);
    TotalTextWidth = 0;
    // Only cells are measured, not captions, so a caption can be wider than its column.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            ColumnTextWidths[std::size_t(c)] = std::max(ColumnTextWidths[std::size_t(c)], int(gbk::byteLength(PrintCell(r, c))));
    for (int w : ColumnTextWidths)
        TotalTextWidth += w;
}

int ListPrinter::CalcPrintLayout()
{
    if (!printing::usable())
        throw ListPrintError("no usable printer");
    QPrinter& p = printing::printer();
    return CalcPrintLayout(PrintPageMetrics{p.width(), p.height(), p.logicalDpiX(), p.logicalDpiY()});
}

int ListPrinter::CalcPrintLayout(const PrintPageMetrics& page)
{
    const auto layout = ComputeListPrintLayout(page, PrintRowCount(), PrintColumnCount(), TotalTextWidth);
    if (!layout)
        throw ListPrintError("the page holds no row");
    // The members change only once a layout exists; after a throw they keep their earlier values.
    RowNumberDigits = layout->RowNumberDigits;
    PrintFontHeight = layout->FontHeight;
    RowsPerPage = layout->RowsPerPage;
    PrintPageCount = layout->PageCount;
    return PrintPageCount;
}

void ListPrinter::DrawPrintPage(QPainter& canvas, int pageIndex, int pageWidth)
{
    ++PrintedPageCounter;
    // On a printer, pages are numbered by the order drawn in this copy, so choosing pages 5 and 6
    // prints 1 and 2. The row numbers below follow this number too.
    const int page = PrintingToPrinter ? PrintedPageCounter : pageIndex + 1;
    const double f = PrintFontHeight;
    const int d = RowNumberDigits;
    const int y0 = toUnit(1.5 * f);
    const int x0 = toUnit(2 * f);
    // Columns without a measured width are left out, which keeps the width lookups in range.
    const int columns = std::min(PrintColumnCount(), int(ColumnTextWidths.size()));
    const QFontMetrics metrics(canvas.font(), canvas.device());
    const int ascent = metrics.ascent();
    // Text is placed by the top of its cell, as the page geometry counts.
    auto write = [&](int x, int top, const QString& text) { canvas.drawText(QPoint(x, top + ascent), text); };

    // Captions on silver, centred over their column's measured width.
    int x = x0;
    for (int c = 0; c < columns; ++c) {
        const int w = ColumnTextWidths[std::size_t(c)];
        const QString caption = PrintCaption(c);
        // Negative for a caption wider than its column: 性别 over a width of 2 gives -1 and starts
        // half a font height further left.
        const int g = (w - int(gbk::byteLength(caption))) / 2;
        const int cx = toUnit((x + toUnit(g * f * 0.5)) + (d + 4) * f * 0.5);
        canvas.fillRect(QRect(cx, y0, metrics.horizontalAdvance(caption), metrics.height()), QColor(192, 192, 192));
        write(cx, y0, caption);
        // The cell loop below advances by the same step, and the layout counts the same 2 font
        // heights of gap. All three must change together, or cells leave their captions or the
        // page.
        x = toUnit(x + (w + 4) * f * 0.5);
    }

    // The footer's top is 1.2 rows below that of the last full row. With the top margin and its
    // own height this uses about 4.3 of the 5 font heights kept free.
    write(toUnit(pageWidth - 10 * f), toUnit((RowsPerPage + 1.2) * 1.5 * f + y0),
          QStringLiteral("第%1页 共%2页").arg(page).arg(PagesToPrint));

    const int available = PrintingSelection ? int(SelectedIndexes.size()) : PrintRowCount();
    const int first = pageIndex * RowsPerPage;
    int end = (pageIndex + 1) * RowsPerPage;
    if (PrintingSelection ? pageIndex >= PagesToPrint - 1 : pageIndex >= PrintPageCount - 1)
        end = available;
    // With 81 rows at 40 a page, the third page draws row 80 alone.
    end = std::min(end, available);
    QString number;
    for (int i = first, k = 1; i < end; ++i, ++k) {
        const int top = toUnit(y0 + k * 1.5 * f);
        write(x0, top, NumberText((page - 1) * RowsPerPage + k, number));
        const int row = PrintingSelection ? SelectedIndexes[std::size_t(i)] : i;
        int cx = x0;
        for (int c = 0; c < columns; ++c) {
            const QString cell = PrintCell(row, c);
            write(toUnit(cx + (d + 4) * f * 0.5), top, cell.isEmpty() ? QStringLiteral(" ") : cell);
            cx = toUnit(cx + (ColumnTextWidths[std::size_t(c)] + 4) * f * 0.5);
        }
    }
}

std::optional<std::vector<bool>> ListPrinter::PagesOfChoice(const ListPrintChoice& choice)
{
    // The extra flag stays false, so PrintList can look at the page after the last one.
    std::vector<bool> flags(std::size_t(PrintPageCount) + 1, false);
    PrintingSelection = choice.range == ListPrintChoice::Selection;
    switch (choice.range) {
    case ListPrintChoice::All:
        std::fill(flags.begin(), flags.begin() + PrintPageCount, true);
        PagesToPrint = PrintPageCount;
        break;
    case ListPrintChoice::Pages: {
        // PrintList reports a reversed range to the user and prints nothing.
        if (choice.Last < choice.First)
            return std::nullopt;
        // A pasted range may name pages the list does not have.
        const int first = std::clamp(choice.First, 1, PrintPageCount);
        const int last = std::clamp(choice.Last, 1, PrintPageCount);
        // In a list of 10 pages, 8 to 20 becomes 8 to 10, three pages, and 15 to 20 becomes page
        // 10 alone.
        PagesToPrint = last - first + 1;
        for (int p = first; p <= last; ++p)
            flags[std::size_t(p - 1)] = true;
        break;
    }
    case ListPrintChoice::Selection: {
        const int s = int(SelectedIndexes.size());
        // Selected rows are packed onto pages of their own from the first page on, wherever they
        // stand in the list. An empty selection flags no page.
        PagesToPrint = s > 0 ? (s - 1) / RowsPerPage + 1 : 0;
        std::fill(flags.begin(), flags.begin() + std::min(PagesToPrint, PrintPageCount), true);
        break;
    }
    }
    return flags;
}

bool ListPrinter::PrintList(const ListPrintChoice& choice)
{
    try {
        CalcPrintLayout();
    } catch (const ListPrintError&) {
        dialogs::message(nullptr, PrinterErrorText, QStringLiteral("警告"), dialogs::Icon::Warning);
        return false;
    }
    // Needs the page count and rows per page that CalcPrintLayout has just set.
    const auto flags = PagesOfChoice(choice);
    if (!flags) {
        dialogs::message(nullptr, QStringLiteral("打印范围设置错误，不进行打印"), QStringLiteral("提示"),
                         dialogs::Icon::Information);
        return false;
    }
    const int copies = std::max(1, choice.Copies);
    // The product is taken in 64 bits as the number of copies has no upper limit here. 500 pages
    // twice print without asking, 501 twice do not.
    if (qint64(PagesToPrint) * copies > 1000
        && dialogs::message(nullptr, QStringLiteral("打印页数超过1000页，打印将耗费很长时间而且可能引起问题，是否继续?"),
                            QStringLiteral("警告"), dialogs::Icon::Question, dialogs::Buttons::YesNo)
               != dialogs::Answer::Yes)
        return false;

    bool ok = printing::beginJob(QStringLiteral("打印列表记录"));
    if (ok) {
        QPainter& canvas = printing::canvas();
        // Set before drawing, since DrawPrintPage takes its text metrics from the canvas font.
        canvas.setFont(ListPrintFont(PrintFaceName(), toUnit(PrintFontHeight)));
        canvas.setPen(Qt::black);
        const int pageWidth = printing::printer().width();
        for (int copy = 0; copy < copies && ok; ++copy) {
            PrintedPageCounter = 0;
            for (int i = 0; i < PrintPageCount; ++i) {
                if (!(*flags)[std::size_t(i)])
                    continue;
                DrawPrintPage(canvas, i, pageWidth);
                // The flagged pages are contiguous, so a new sheet is started only between two of
                // them: for pages 3 to 5, after 3 and 4. Copies are separated below, and no blank
                // page follows the last.
                if ((*flags)[std::size_t(i) + 1])
                    printing::newPage();
            }
            if (copy + 1 < copies)
                printing::newPage();
            // The state is checked once after each copy; an error stops the remaining copies.
            ok = printing::printer().printerState() != QPrinter::Error;
        }
    }
    if (!ok)
        dialogs::message(nullptr, QStringLiteral("打印发生错误!"), QStringLiteral("错误"), dialogs::Icon::Error);
    printing::endJob();
    return ok;
}

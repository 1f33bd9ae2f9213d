#pragma once
// Printing the history list as a table: the layout (font height from the
// page width and the longest cell texts, rows per page, pages), the drawing
// of one page on any canvas (the printer's or the preview's bitmap) and the
// print job with copies, page ranges and a selection. Widths are counted in
// GBK bytes, one byte taken as half a font height wide.
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

class QFont;
class QPainter;

// The printer's page in device units and its resolution.
struct PrintPageMetrics {
    int PageWidth = 0;
    int PageHeight = 0;
    int DpiX = 0;
    int DpiY = 0;
};

struct ListPrintLayout {
    int RowNumberDigits = 0;
    double FontHeight = 0;
    int RowsPerPage = 0;
    int PageCount = 0;
};

// Nothing when the list is empty or not one row fits on the page.
std::optional<ListPrintLayout> ComputeListPrintLayout(const PrintPageMetrics& page, int rows, int columns,
                                                      int totalTextWidth);

// The list font at a cell height: the card font's face (a fixed-pitch CJK
// face when it is empty), weight 400.
QFont ListPrintFont(const QString& face, int cellHeight);

// What the print dialog chose.
struct ListPrintChoice {
    enum Range { All, Pages, Selection } range = All;
    int First = 1; // the page range, for Pages
    int Last = 1;
    int Copies = 1;
};

// Thrown when the printer cannot be measured or does not lay out one row.
struct ListPrintError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The print state of a list and its page drawing; the history window is one,
// the benchmark another. The list supplies rows, shown columns and cells.
class ListPrinter {
public:
    virtual ~ListPrinter() = default;

    double PrintFontHeight = 0; // printer units after CalcPrintLayout, preview pixels while it renders
    int PrintPageCount = 0;
    int RowsPerPage = 0;
    int PagesToPrint = 0;       // the second number of every footer
    int PrintedPageCounter = 0; // pages drawn in the current copy
    bool PrintingToPrinter = true; // page and row numbers follow the printed order, else the page index
    bool PrintingSelection = false; // rows come from SelectedIndexes
    int RowNumberDigits = 0;
    std::vector<int> ColumnTextWidths; // per shown column, the longest cell in bytes
    int TotalTextWidth = 0;
    std::vector<int> SelectedIndexes; // list indexes of the selected rows, in list order

    virtual int PrintRowCount() const = 0;
    virtual int PrintColumnCount() const = 0;
    virtual QString PrintCaption(int column) const = 0;
    virtual QString PrintCell(int row, int column) const = 0;
    // The card font's face, for the list font.
    virtual QString PrintFaceName() const { return {}; }

    void MeasureColumns();
    // Lays the list out for the printer now chosen and answers the page
    // count; throws ListPrintError when there is no usable printer or not
    // one row fits.
    int CalcPrintLayout();
    int CalcPrintLayout(const PrintPageMetrics& page);
    // One page; the canvas's font must be the list font of PrintFontHeight.
    void DrawPrintPage(QPainter& canvas, int pageIndex, int pageWidth);

    // Flags the pages of the choice (1-based, clamped to the list's pages)
    // and sets PagesToPrint; empty when the range is refused.
    std::optional<std::vector<bool>> PagesOfChoice(const ListPrintChoice& choice);
    // Prints the choice to the program's printer. Messages go through the
    // dialog service: the range refused, the question above 1000 pages, a
    // failing job. Answers whether a job ran to its end.
    bool PrintList(const ListPrintChoice& choice);
};

// The decimal text of an integer, written into the out-parameter and returned.
QString& NumberText(int value, QString& out);

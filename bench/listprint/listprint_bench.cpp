// List printing of a 200000-row record list: measuring the columns, and the
// whole layout and rendering to the PDF test printer (time, pages, peak
// memory). Run with the offscreen platform.
#include "dialogs.h"
#include "listing/Listitem.h"
#include "listing/Listprint.h"
#include "printer.h"
#include "residentmemory.h"
#include "smoke.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times two stages of ListPrinter on one synthetic record list: measuring the columns alone, and
// measuring, layout and PDF output together. RecordList holds the rows in memory and hands them to
// the base class through the Print overrides. Both benchmarks share the instance from list(), so
// widths and layout left by one run are still there in the next, and each pass measures again
// before using them. The printing pass keeps the order MeasureColumns, CalcPrintLayout, PrintList.
const int Rows = benchsmoke::pick(200000, 2000);

// Rows as the history list keeps them: packed cells, ten shown columns.
class RecordList : public ListPrinter {
public:
    RecordList()
    {
        items.reserve(Rows);
        for (int r = 0; r < Rows; ++r) {
            auto item = std::make_unique<ListItemData>();
            // Each value follows from r with its own period, so every run prints the same text.
            // Row 13 gives "2024-02-14 13:13:13" and the name ending in 13. The number stays at 18
            // digits because its tail runs from 10000 to 99999.
            item->SetCells({QStringLiteral("2024-%1-%2 %3:%4:%5")
                                .arg(1 + r % 12, 2, 10, QChar(u'0'))
                                .arg(1 + r % 28, 2, 10, QChar(u'0'))
                                .arg(r % 24, 2, 10, QChar(u'0'))
                                .arg(r % 60, 2, 10, QChar(u'0'))
                                .arg(r % 59, 2, 10, QChar(u'0')),
                            r % 7 ? QStringLiteral("张三%1").arg(r % 100) : QStringLiteral("欧阳娜娜"),
                            QStringLiteral("男"), r % 5 ? QStringLiteral("汉") : QStringLiteral("维吾尔"),
                            QStringLiteral("1980-05-07"),
                            QStringLiteral("北京市东城区景山前街%1号").arg(r % 300),
                            QStringLiteral("1101011980050%1").arg(10000 + r % 90000),
                            QStringLiteral("北京市公安局东城分局"), QStringLiteral("2010.05.12-2030.05.12"),
                            QStringLiteral("二代身份证"), QString::number(r + 1)});
            item->Loaded = true;
            items.push_back(std::move(item));
        }
    }
    int PrintRowCount() const override { return int(items.size()); }
    // Each row holds eleven cells; the last, the row number, is not printed. This count must not
    // exceed the captions, which are indexed by the same column.
    int PrintColumnCount() const override { return 10; }
    QString PrintCaption(int column) const override { return captions[column]; }
    QString PrintCell(int row, int column) const override { return items[std::size_t(row)]->Cell(column); }

    std::vector<std::unique_ptr<ListItemData>> items;
    const QStringList captions = {"读证时间", "姓名", "性别", "民族", "出生日期", "住址", "公民身份号码", "签发机关", "有效期限", "证件类型"};
};

RecordList& list()
{
    // Built on the first call, which both benchmarks make before their timed loop, so filling the
    // rows is not in the times.
    static RecordList l;
    return l;
}

void BM_MeasureColumns(benchmark::State& state)
{
    RecordList& l = list();
    for (auto _ : state) {
        l.MeasureColumns();
        benchmark::DoNotOptimize(l.TotalTextWidth);
    }
    state.counters["rows"] = Rows;
    state.counters["bytes_per_line"] = l.TotalTextWidth;
    benchsmoke::check(state, l.TotalTextWidth > 0, "the columns have widths");
}
BENCHMARK(BM_MeasureColumns)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));

void BM_LayoutAndPrintToPdf(benchmark::State& state)
{
    RecordList& l = list();
    const QString pdf = QDir::temp().filePath(QStringLiteral("listprint_bench.pdf"));
    QPrinter& p = printing::printer();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf);
    p.setResolution(int(state.range(0)));
    p.setPageSize(QPageSize(QPageSize::A4));
    p.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // Read after list() has built the rows, so the figure already includes them.
    const long before = residentKb("VmRSS:");
    int pages = 0;
    dialogs::RecordingDialogs answers; // the question above 1000 pages: yes
    for (auto _ : state) {
        // Set anew for each pass, so every print starts with its Yes at hand.
        answers.answers = {dialogs::Answer::Yes};
        l.MeasureColumns();
        pages = l.CalcPrintLayout();
        if (!l.PrintList({ListPrintChoice::All, 1, 1, 1}))
            state.SkipWithError("the job failed");
    }
    state.counters["pages"] = pages;
    state.counters["rows_per_page"] = l.RowsPerPage;
    state.counters["rss_before_MB"] = before / 1024.0;
    // VmHWM is the high-water mark of the whole process and does not fall between runs: the 600
    // dpi figure also covers the 300 dpi run before it.
    state.counters["peak_MB"] = residentKb("VmHWM:") / 1024.0;
    state.counters["pdf_MB"] = QFile(pdf).size() / 1048576.0;
    // RowsPerPage is tested before it divides. The division rounds down: 2000 rows at 45 a page
    // ask for at least 44 pages.
    benchsmoke::check(state, pages > 0 && l.RowsPerPage > 0 && pages >= Rows / l.RowsPerPage && QFile(pdf).size() > 0,
                      "every row on the pages of the PDF");
    // Only now, since the size is read from the file twice above.
    QFile::remove(pdf);
}
BENCHMARK(BM_LayoutAndPrintToPdf)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    return status;
}

// Exports and deletion on the history window: the .txt of 200000 rows, the
// HTML page of 500 records with 20 KB photos, and deleting 12000 selected
// rows (two key statements, one transaction). Each reports its peak memory;
// run one at a time (--benchmark_filter) for a peak of its own.
//
// EXPORT_BENCH_DIR names a folder to keep the generated installation and the
// exported files in.
#include "connection.h"
#include "dialogs.h"
#include "history/History.h"
#include "listing/Iddetaildlg.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "residentmemory.h"
#include "smoke.h"
#include "setup.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace {

// Empty until the first window() call, which sets it once. The export benchmarks build their
// output paths from it, so they call window() first.
QString folder;
// The smoke run's sizes are small, its installation its own.
const int Records = benchsmoke::pick(200000, 2000);
const int PhotoDay = benchsmoke::pick(500, 50);
const int Deleted = benchsmoke::pick(12000, 200);

// Runs one statement on a query of its own. The default photo is an invalid QVariant, which leaves
// p unbound, so a statement may name :p just when a photo is passed.
void exec(const QString& sql, const QVariant& photo = {})
{
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q.setSql(sql);
    if (photo.isValid())
        q.setParam(QStringLiteral("p"), photo);
    q.execSql();
}

// n records a second apart from the day's 08:00, with the photo when given.
void addDay(const QDate& day, int n, const QByteArray& photo = {})
{
    // The counter starts at 1, so the first record is at 08:00:01 and record 500 at 08:08:20. The
    // same photo.isEmpty() test picks both NULL or :p in the text and the value handed to exec,
    // which keeps placeholder and parameter in step.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,"
                        "有效结束日期,Photo,是否黑名单) SELECT datetime('%2 08:00:00', '+' || i || ' seconds'), '人' || i, 1, 1, "
                        "'1980-05-07 00:00:00', '北京市东城区某某路' || i || '号', printf('1101011980%08d', i), "
                        "'北京市公安局东城分局', '2005-03-07 00:00:00', '2025-03-07 00:00:00', %3, 0 FROM n")
             .arg(n)
             .arg(day.toString(QStringLiteral("yyyy-MM-dd")), photo.isEmpty() ? QStringLiteral("NULL") : QStringLiteral(":p")),
         photo.isEmpty() ? QVariant() : QVariant(photo));
    exec(QStringLiteral("INSERT INTO ReadingDate(RDate) VALUES(#%1#)").arg(day.toString(QStringLiteral("yyyy-M-d"))));
}

// Builds the installation and both forms on the first call and returns the same form afterwards.
// main deletes that form, so nothing may call this once the benchmarks are done.
THistoryForm& window()
{
    // Static, so that the generated folder lasts until after main has closed the connections.
    static std::unique_ptr<QTemporaryDir> temporary;
    static THistoryForm* form = [] {
        // A smoke run ignores the variable: its small tables must not end up in a kept folder, nor
        // a kept folder's rows upset its counts.
        folder = benchsmoke::on() ? QString() : qEnvironmentVariable("EXPORT_BENCH_DIR");
        if (folder.isEmpty()) {
            temporary = std::make_unique<QTemporaryDir>();
            folder = temporary->path();
        }
        QDir().mkpath(folder);
        qputenv("QUILLOR_HOME", QFile::encodeName(folder));
        // A folder that already has the database is used as it stands. After a change to Records
        // or PhotoDay it has to be generated anew, or the row checks below fail.
        if (!QFile::exists(folder + QStringLiteral("/Kvo.mdb"))) {
            database::setup::createInstallation(folder);
            // 200000 records, 720 a day over 278 days, for the text export.
            exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,"
                                "有效开始日期,有效结束日期,是否黑名单) SELECT datetime('2022-01-01 00:00:00', '+' || (i * 120) "
                                "|| ' seconds'), '人' || i, 1, 1, '1980-05-07 00:00:00', '北京市东城区某某路' || i || '号', "
                                "printf('1101011980%08d', i), '北京市公安局东城分局', '2005-03-07 00:00:00', "
                                "'2025-03-07 00:00:00', 0 FROM n").arg(Records));
            // A day of 500 records with 20 KB photos (JPEG headers, arbitrary data).
            QByteArray photo(20 * 1024, '\0');
            for (char& c : photo)
                c = char(QRandomGenerator::global()->bounded(256));
            photo[0] = char(0xFF);
            photo[1] = char(0xD8);
            photo[2] = char(0xFF);
            // One photo is bound for the whole day, so 500 records carry about 10 MB of photo
            // data.
            addDay(QDate(2024, 6, 1), PhotoDay, photo);
        }
        IDDetailDlg = new TIDDetailDlg;
        HistoryForm = new THistoryForm;
        HistoryForm->RecsGroupOpen();
        return HistoryForm;
    }();
    return *form;
}

// Returns at once when no fill runs. Otherwise it sleeps between events, and relies on the main
// thread's event handling to clear FillThread.
void waitForFill(THistoryForm& form)
{
    while (form.FillThread)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Lists the rows matching the condition, newest first, and returns only when the fill has ended,
// so callers can count rows straight away. The old list is cleared and the mode set before the
// columns are laid out; the opened query then passes to the form.
void attach(THistoryForm& form, const QString& where)
{
    auto q = std::make_unique<database::Query>(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q->setSql(QStringLiteral("SELECT * FROM KvoTable WHERE %1 ORDER BY 读证时间 DESC").arg(where));
    q->open();
    form.ClearVirtualList();
    form.ListMode = ModeRecordSearch;
    form.LayoutColumns();
    form.AttachRecordset(std::move(q));
    waitForFill(form);
}

// Row numbers 0 to n - 1, taken from ItemList, so the list must be filled before this is called.
std::vector<int> allRows(THistoryForm& form)
{
    std::vector<int> rows(form.ItemList.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    return rows;
}

void TextExport200000(benchmark::State& state)
{
    THistoryForm& form = window();
    // The 200000 text records end in October 2022, so this bound keeps out the photo day of 2024
    // and the rows of 2030 that the deletion leaves behind.
    attach(form, QStringLiteral("读证时间 < #2024-1-1#"));
    const std::vector<int> rows = allRows(form);
    for (auto _ : state)
        if (!form.ExportList(folder + QStringLiteral("/all.txt"), rows))
            state.SkipWithError("export failed");
    state.counters["rows"] = double(rows.size());
    state.counters["file_MB"] = double(QFileInfo(folder + QStringLiteral("/all.txt")).size()) / 1048576.0;
    // The process's peak since it started, which includes generating the installation if this run
    // had to.
    state.counters["peak_resident_MB"] = double(residentKb("VmHWM:")) / 1024.0;
    benchsmoke::check(state, int(rows.size()) == Records, "every record listed");
}
BENCHMARK(TextExport200000)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(3))->UseRealTime();

void HtmlExport500(benchmark::State& state)
{
    THistoryForm& form = window();
    attach(form, QStringLiteral("读证时间 >= #2024-6-1# AND 读证时间 < #2024-6-2#"));
    const std::vector<int> rows = allRows(form);
    // Only the file name's ending differs from the text export's call.
    for (auto _ : state)
        if (!form.ExportList(folder + QStringLiteral("/page.html"), rows))
            state.SkipWithError("export failed");
    state.counters["rows"] = double(rows.size());
    state.counters["peak_resident_MB"] = double(residentKb("VmHWM:")) / 1024.0;
    benchsmoke::check(state, int(rows.size()) == PhotoDay, "the day's records listed");
}
BENCHMARK(HtmlExport500)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(5))->UseRealTime();

void Delete12000Selected(benchmark::State& state)
{
    THistoryForm& form = window();
    dialogs::RecordingDialogs yes; // the question is answered with its first button
    bool rowsLeft = false;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass leaves one row of 2030 and its day row, also in a kept folder, so both are
        // removed before the day is added again.
        exec(QStringLiteral("DELETE FROM KvoTable WHERE 读证时间 >= #2030-1-1#"));
        exec(QStringLiteral("DELETE FROM ReadingDate WHERE RDate >= #2030-1-1#"));
        // One more than is deleted: 12001 records, from 08:00:01 to 11:20:01. Row 0, the newest,
        // is deselected below, which leaves 12000 selected and one row to survive.
        addDay(QDate(2030, 1, 1), Deleted + 1);
        attach(form, QStringLiteral("读证时间 >= #2030-1-1#"));
        form.SelectAllItems();
        form.RecsListView->selectionModel()->select(form.RecsListView->model()->index(0, 0),
                                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        state.ResumeTiming();
        form.DeleteSelectedRecords();
        if (form.ListItemCount() != 1)
            rowsLeft = true;
    }
    benchsmoke::check(state, !rowsLeft, "only the unselected row left");
    state.counters["peak_resident_MB"] = double(residentKb("VmHWM:")) / 1024.0;
}
BENCHMARK(Delete12000Selected)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(3))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    // Both pointers are still null if the filter ran no benchmark, and delete accepts that. The
    // widgets must go while the QApplication exists, and the connections are closed before the
    // temporary folder is removed at exit.
    delete HistoryForm;
    HistoryForm = nullptr;
    delete IDDetailDlg;
    IDDetailDlg = nullptr;
    database::closeIdleConnections();
    return status;
}

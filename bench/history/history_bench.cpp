// The history list on 200000 records with 4 KB photos: from the request of
// a day or of the whole period to the completion text, against a plain
// SQLite walk of the same rows and columns through the C API; the peak
// memory with the whole period attached; and the column sort of 200000 rows.
//
// HISTORY_BENCH_DIR names a folder to keep the generated installation in
// between runs; HISTORY_BENCH_SHOT a PNG to save the window to, open on a day
// (and its record detail beside it); HISTORY_BENCH_COLS the shown columns.
#include "connection.h"
#include "history/History.h"
#include "jpeg.h"
#include "listing/Iddetaildlg.h"
#include "listing/Listviewfill.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "setup.h"
#include "benchinstall.h"
#include "residentmemory.h"
#include "smoke.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The smoke run: three days of records, and its first two days listed.
const int Records = benchsmoke::pick(200000, 2000);
const int ListedDay = benchsmoke::pick(5, 1);
const int ListedMonth = benchsmoke::pick(3, 1);

// The rows of the listed day and of the whole period as the engine counted
// them, for the raw walks to agree with; -1 until counted.
long engineDayRows = -1;
long engineWholeRows = -1;

QString folder;

// Counts the drawings of the list's rows once no fill runs: the drawing of
// the state a fill left.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && HistoryForm && !HistoryForm->FillThread)
            ++paints;
        return false;
    }
};
PaintCounter listPaints;

// A drawn portrait of about 4 KB as JPEG.
QByteArray portrait()
{
    QImage image(102, 126, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 252));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(60, 60, 70));
    p.drawEllipse(QRect(24, 8, 54, 50));
    p.setBrush(QColor(236, 200, 170));
    p.drawEllipse(QRect(30, 22, 42, 52));
    p.setBrush(QColor(40, 60, 120));
    p.drawRoundedRect(QRect(8, 84, 86, 60), 20, 20);
    p.end();
    return jpeg::encode(image, 98);
}

// 200000 records two minutes apart from 2024-01-01 (720 a day), each with a
// 4 KB photo, and their day rows.
void makeInstallation()
{
    if (benchsupport::UseInstallationFolder("HISTORY_BENCH_DIR", folder))
        return;
    database::setup::createInstallation(folder);
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q.setSql(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                 "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期,"
                 "Photo,是否黑名单) "
                 "SELECT datetime('2024-01-01 00:01:00', '+' || (i * 2) || ' minutes'), "
                 "substr('赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许', (i % 20) + 1, 1) || "
                 "substr('伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平', ((i * 7) % 20) + 1, 1) || "
                 "substr('华建国志红英玉兰文斌', ((i * 13) % 10) + 1, 1), "
                 "i % 2, (i % 56) + 1, '1980-05-07 00:00:00', '北京市东城区某某路某某号院' || i || '号', "
                 "printf('1101011980%08d', i), '北京市公安局东城分局', '2005-03-07 00:00:00', "
                 "CASE WHEN i % 5 = 0 THEN '2100-02-08 00:00:00' ELSE '2025-03-07 00:00:00' END, "
                 ":photo, 0 FROM n")
                 .arg(Records));
    q.setParam(QStringLiteral("photo"), portrait());
    q.execSql();
    q.setSql(QStringLiteral("INSERT INTO ReadingDate(RDate) SELECT DISTINCT date(读证时间) FROM KvoTable"));
    q.execSql();
}

THistoryForm& window()
{
    static THistoryForm* form = [] {
        makeInstallation();
        if (qEnvironmentVariableIsSet("HISTORY_BENCH_COLS")) {
            database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
            q.setSql(QStringLiteral("UPDATE Config SET Cols = :cols"));
            q.setParam(QStringLiteral("cols"), qEnvironmentVariable("HISTORY_BENCH_COLS"));
            q.execSql();
        }
        IDDetailDlg = new TIDDetailDlg;
        HistoryForm = new THistoryForm;
        HistoryForm->resize(1100, 640);
        HistoryForm->show();
        HistoryForm->RecsGroupOpen();
        HistoryForm->RecsListView->viewport()->installEventFilter(&listPaints);
        return HistoryForm;
    }();
    return *form;
}

void waitForFill(THistoryForm& form)
{
    const int before = listPaints.paints;
    // Every step of the fill reaches the main thread as an event; then the
    // event loop runs what the fill left posted (the layout of the list
    // shown again, the drawing let go) until the window is drawn.
    QDeadlineTimer limit(5000);
    while (form.FillThread)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (listPaints.paints == before && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // And what the drawing itself posted.
    QCoreApplication::processEvents();
}

QTreeWidgetItem* dayNode(THistoryForm& form, int year, int month, int day)
{
    const QString y = QStringLiteral("%1年").arg(year), m = QStringLiteral("%1月").arg(month, 2, 10, QChar(u'0')),
                  d = QStringLiteral("%1日").arg(day, 2, 10, QChar(u'0'));
    for (int i = 0; i < form.FileTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* yn = form.FileTree->topLevelItem(i);
        if (yn->text(0) != y)
            continue;
        for (int j = 0; j < yn->childCount(); ++j)
            if (yn->child(j)->text(0) == m)
                for (int k = 0; k < yn->child(j)->childCount(); ++k)
                    if (yn->child(j)->child(k)->text(0) == d)
                        return yn->child(j)->child(k);
    }
    return nullptr;
}

const char* const WholePeriod = "SELECT * FROM KvoTable ORDER BY 读证时间 DESC";

void attachWholePeriod(THistoryForm& form)
{
    form.ClearVirtualList();
    form.ListMode = ModeRecordSearch;
    form.LayoutColumns();
    auto q = std::make_unique<database::Query>(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q->setSql(QString::fromUtf8(WholePeriod));
    q->open();
    form.AttachRecordset(std::move(q));
    waitForFill(form);
}

void DayList(benchmark::State& state)
{
    THistoryForm& form = window();
    form.ListMode = ModeRecords;
    QTreeWidgetItem* a = dayNode(form, 2024, ListedMonth, ListedDay);
    QTreeWidgetItem* b = dayNode(form, 2024, ListedMonth, ListedDay + 1);
    if (!a || !b) {
        state.SkipWithError("no day node");
        return;
    }
    const int paintsBefore = listPaints.paints;
    for (auto _ : state) {
        // Always the other day: choosing the shown day again changes nothing.
        form.FileTree->setCurrentItem(form.FileTree->currentItem() == a ? b : a);
        waitForFill(form);
    }
    // List a once more for its count when the last list was day b.
    if (form.FileTree->currentItem() != a) {
        form.FileTree->setCurrentItem(a);
        waitForFill(form);
    }
    const bool drawnEachTime = listPaints.paints - paintsBefore >= int(state.iterations());
    engineDayRows = form.ListItemCount();
    state.counters["rows"] = double(engineDayRows);
    state.SetLabel(form.StatusText().toStdString());
    benchsmoke::check(state, engineDayRows > 0 && form.StatusText().contains(QString::number(engineDayRows)),
                      "the day's rows and the status text");
    benchsmoke::check(state, drawnEachTime, "the list drawn after every fill");
}
BENCHMARK(DayList)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();

long baselineKb = 0;

// The first attach of the whole period: the program's peak memory with
// 200000 rows attached.
void WholePeriodFirstAttach(benchmark::State& state)
{
    THistoryForm& form = window();
    form.ClearVirtualList();
    baselineKb = residentKb("VmHWM:");
    for (auto _ : state)
        attachWholePeriod(form);
    state.counters["photo_bytes"] = double(portrait().size());
    state.counters["rows"] = form.ListItemCount();
    state.counters["before_MB"] = double(baselineKb) / 1024.0;
    state.counters["peak_resident_MB"] = double(residentKb("VmHWM:")) / 1024.0;
    state.counters["resident_growth_MB"] = double(residentKb("VmRSS:") - baselineKb) / 1024.0;
    benchsmoke::check(state, form.ListItemCount() == Records, "every record listed");
}
BENCHMARK(WholePeriodFirstAttach)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void WholePeriodList(benchmark::State& state)
{
    THistoryForm& form = window();
    for (auto _ : state)
        attachWholePeriod(form);
    state.counters["rows"] = form.ListItemCount();
    state.counters["peak_resident_MB"] = double(residentKb("VmHWM:")) / 1024.0;
    state.counters["resident_MB"] = double(residentKb("VmRSS:")) / 1024.0;
    state.SetLabel(form.StatusText().toStdString());
    engineWholeRows = form.ListItemCount();
    benchsmoke::check(state, engineWholeRows == Records && form.StatusText().contains(QString::number(Records)),
                      "every record listed, and the status text");
}
BENCHMARK(WholePeriodList)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(3))->UseRealTime();

// The database layer's part of the whole period: opening the query alone.
void LayerOpenWholePeriod(benchmark::State& state)
{
    window();
    for (auto _ : state) {
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QString::fromUtf8(WholePeriod));
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
    }
}
BENCHMARK(LayerOpenWholePeriod)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(3))->UseRealTime();

// The database layer's part of the day list: the window's query of the
// listed day and of the next, opened in turn as DayList lists them.
void LayerOpenDay(benchmark::State& state)
{
    window();
    const auto daySql = [](int day) {
        return QStringLiteral("SELECT * from KvoTable where (读证时间 >= #2024-%1-%2# AND 读证时间 < #2024-%1-%3#) "
                              "order by 读证时间 desc")
            .arg(ListedMonth)
            .arg(day)
            .arg(day + 1);
    };
    const QString days[2] = {daySql(ListedDay), daySql(ListedDay + 1)};
    int rows = 0;
    int turn = 0;
    for (auto _ : state) {
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(days[turn ^= 1]);
        q.open();
        rows = q.recordCount();
    }
    state.counters["rows"] = rows;
    benchsmoke::check(state, rows > 0, "the day's rows");
}
BENCHMARK(LayerOpenDay)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();

const std::string ListedColumns =
    "SELECT 编号,读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期 FROM KvoTable ";
const std::string DaySql = ListedColumns +
                           QStringLiteral("WHERE 读证时间 >= '2024-%1-%2 00:00:00' AND 读证时间 < '2024-%1-%3 00:00:00' "
                                          "ORDER BY 读证时间 DESC")
                               .arg(ListedMonth, 2, 10, QChar(u'0'))
                               .arg(ListedDay, 2, 10, QChar(u'0'))
                               .arg(ListedDay + 1, 2, 10, QChar(u'0'))
                               .toStdString();
const std::string WholeSql = ListedColumns + "ORDER BY 读证时间 DESC";

// The same rows and the eleven columns the list shows, as text, through the
// C API; its row count agrees with the engine's when that ran before.
void RawSqliteWalk(benchmark::State& state, const std::string* sql, const long* engineRows)
{
    window();
    benchsupport::RawSqliteWalk(state, folder, sql->c_str());
    if (*engineRows >= 0)
        benchsmoke::check(state, long(state.counters["rows"]) == *engineRows, "the engine's rows are the raw walk's");
}
BENCHMARK_CAPTURE(RawSqliteWalk, day, &DaySql, &engineDayRows)
    ->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();
BENCHMARK_CAPTURE(RawSqliteWalk, whole_period, &WholeSql, &engineWholeRows)
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(3))->UseRealTime();

void Sort200000(benchmark::State& state, int column)
{
    THistoryForm& form = window();
    if (form.ListItemCount() != Records)
        attachWholePeriod(form);
    for (auto _ : state)
        form.OnColumnClick(column);
    state.counters["rows"] = form.ListItemCount();
    // The read times sort as texts: in order one way or the other.
    bool ordered = true;
    if (column == 0) {
        const bool up = form.GetItemData(0)->Cell(0) <= form.GetItemData(Records - 1)->Cell(0);
        for (int r = 1; r < Records && ordered; ++r) {
            const QString a = form.GetItemData(r - 1)->Cell(0), b = form.GetItemData(r)->Cell(0);
            ordered = up ? !(b < a) : !(a < b);
        }
    }
    benchsmoke::check(state, form.ListItemCount() == Records && ordered, "every row kept, in order");
}
BENCHMARK_CAPTURE(Sort200000, name, 1)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(4))->UseRealTime();
BENCHMARK_CAPTURE(Sort200000, read_time, 0)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(4))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    const QString shot = qEnvironmentVariable("HISTORY_BENCH_SHOT");
    if (!shot.isEmpty()) {
        THistoryForm& form = window();
        form.ListMode = ModeRecords;
        form.LoadRecordTree();
        if (QTreeWidgetItem* day = dayNode(form, 2024, ListedMonth, ListedDay))
            form.FileTree->setCurrentItem(day);
        waitForFill(form);
        form.RecsListView->selectRow(2);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        form.grab().save(shot);
        // The record detail of the selected row beside it.
        form.OnItemDbClick();
        settle.restart();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        IDDetailDlg->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-detail.png")));
    }
    benchmark::Shutdown();
    delete HistoryForm;
    HistoryForm = nullptr;
    delete IDDetailDlg;
    IDDetailDlg = nullptr;
    database::closeIdleConnections();
    return status;
}

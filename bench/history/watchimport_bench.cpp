// The watch-list import of 500000 rows of ten columns, without and with a
// photo of 2-6 KB for every row, against the sqlcipher shell's .import of the same
// text into an SQLCipher file with the same key; and reading page 1 and
// page 5000 of the list and of a search result.
#include "connection.h"
#include "connectionstring.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "history/Watchimport.h"
#include "history/Watchpages.h"
#include "query.h"
#include "residentmemory.h"
#include "setup.h"
#include "smoke.h"
#include "watchfolder.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

const QString Password = QStringLiteral("kestrel817");
const qint64 Rows = benchsmoke::pick<qint64>(500000, 2000);

qint64 photoRows()
{
    bool ok = false;
    const qint64 n = qEnvironmentVariable("QUILLOR_BENCH_PHOTO_ROWS").toLongLong(&ok);
    return ok ? n : Rows;
}

QStringList tenColumns(qint64 i)
{
    QStringList p = testsupport::SamplePerson(i);
    p << (i % 2 ? QStringLiteral("男") : QStringLiteral("女")) << QStringLiteral("汉")
      << p[1].mid(6, 8) << QStringLiteral("北京市东城区某某街道%1号").arg(i % 997)
      << QStringLiteral("北京市公安局东城分局") << QStringLiteral("20200101") << QStringLiteral("来源%1").arg(i % 13);
    return p;
}

const QStringList TenColumnNames{"姓名", "公民身份号码", "备注", "性别", "民族", "出生日期", "住址", "签发机关", "有效期", "来源"};

// One folder per kind for the whole run.
QString importFolder(bool photos)
{
    static QTemporaryDir root;
    const QString folder = root.filePath(photos ? "photos" : "plain");
    if (QFileInfo::exists(folder + "/u_blk_data200.txt"))
        return folder;
    testsupport::WatchFolder fixture;
    fixture.columns = TenColumnNames;
    fixture.rows = photos ? photoRows() : Rows;
    fixture.row = tenColumns;
    if (photos)
        // Offsets are signed 32-bit: 500000 photos average 4 KB at most.
        fixture.photo = [](qint64 i) { return testsupport::SamplePhoto(i, 2048 + int((i * 7919) % 4096)); };
    return testsupport::WriteWatchFolder(folder, fixture);
}

class QuietHost : public watchlist::WatchImportHost {
public:
    QString last;
    QWidget* owner() override { return nullptr; }
    void setStatusText(const QString& text) override { last = text; }
    void setWaitCursor(bool) override {}
    void stopListFill() override {}
    void reloadWatchListTree(bool) override {}
};

struct Installation {
    QTemporaryDir dir;
    QString kvo;
    QString kvodl;
    Installation()
    {
        database::setup::createDatabase(dir.filePath("Kvo.mdb"), Password, database::setup::recordsScript());
        database::setup::createDatabase(dir.filePath("KvoDL.mdb"), Password, database::setup::watchListScript());
        kvo = database::jetConnectionString(dir.filePath("Kvo.mdb"), Password);
        kvodl = database::jetConnectionString(dir.filePath("KvoDL.mdb"), Password);
    }
};

void import(benchmark::State& state, bool photos)
{
    const QString folder = importFolder(photos);
    dialogs::RecordingDialogs answers;
    const long before = residentKb("VmRSS:");
    for (auto _ : state) {
        state.PauseTiming();
        auto inst = std::make_unique<Installation>();
        QuietHost host;
        std::vector<watchlist::HeaderItem> items;
        state.ResumeTiming();
        const auto r = watchlist::ImportWatchListFolder(host, folder, inst->kvo, inst->kvodl, items);
        state.PauseTiming();
        if (r.outcome != watchlist::WatchImportResult::Imported) {
            state.SkipWithError(host.last.toUtf8().constData());
            break;
        }
        database::closeIdleConnections();
        inst.reset();
        state.ResumeTiming();
    }
    const qint64 rows = photos ? photoRows() : Rows;
    state.counters["rows_per_s"] = benchmark::Counter(double(rows) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rss_before_kb"] = double(before);
    state.counters["peak_rss_kb"] = double(residentKb("VmHWM:"));
}

void ImportWithoutPhotos(benchmark::State& state)
{
    import(state, false);
}
BENCHMARK(ImportWithoutPhotos)->Unit(benchmark::kSecond)->Iterations(benchsmoke::iterations(2))->UseRealTime();

// The shell's own CSV import of the same bytes into a keyed file, with the
// list's two indexes built in the same transaction (text compared without
// regard to case, as the list's columns are).
void ShellImport(benchmark::State& state)
{
    const QString folder = importFolder(false);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        QProcess shell;
        shell.start(QStringLiteral("sqlcipher"), {dir.filePath("shell.db")});
        // The shell takes the file's GBK bytes as they are, its column
        // names too.
        shell.write(QStringLiteral("PRAGMA key = '%1';\n.mode csv\nBEGIN;\n.import %2/u_blk_data200.txt t\n")
                        .arg(Password, folder)
                        .toUtf8()
                    + "CREATE INDEX xm ON t (" + gbk::encode(TenColumnNames[0]) + " COLLATE NOCASE);\n"
                    + "CREATE INDEX zh ON t (" + gbk::encode(TenColumnNames[1]) + " COLLATE NOCASE);\nCOMMIT;\n.quit\n");
        shell.closeWriteChannel();
        const bool finished = shell.waitForFinished(-1);
        const QByteArray errors = shell.readAllStandardError();
        if (!finished || shell.exitCode() != 0 || !errors.isEmpty())
            state.SkipWithError(errors.constData());
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ShellImport)->Unit(benchmark::kSecond)->Iterations(benchsmoke::iterations(2))->UseRealTime();

// The layer's SELECT ... INTO from the text driver alone: the same work as
// the shell's .import (one pass over the text, rows into a new table).
void SelectIntoFromText(benchmark::State& state)
{
    const QString folder = importFolder(false);
    for (auto _ : state) {
        state.PauseTiming();
        auto inst = std::make_unique<Installation>();
        state.ResumeTiming();
        database::Query q(inst->kvodl);
        q.setSql(QStringLiteral("SELECT * INTO [t] FROM [Text;Database=%1].[u_blk_data200.txt]").arg(folder));
        q.execSql();
        state.PauseTiming();
        database::closeIdleConnections();
        inst.reset();
        state.ResumeTiming();
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(Rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(SelectIntoFromText)->Unit(benchmark::kSecond)->Iterations(benchsmoke::iterations(2))->UseRealTime();

void ImportWithPhotos(benchmark::State& state)
{
    import(state, true);
}
BENCHMARK(ImportWithPhotos)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// One imported list for the paging benchmarks.
const Installation& pagedList()
{
    static Installation* inst = [] {
        auto* i = new Installation;
        QuietHost host;
        std::vector<watchlist::HeaderItem> items;
        dialogs::RecordingDialogs answers;
        watchlist::ImportWatchListFolder(host, importFolder(false), i->kvo, i->kvodl, items);
        return i;
    }();
    return *inst;
}

void page(benchmark::State& state, bool result)
{
    const Installation& inst = pagedList();
    watchlist::WatchListPager pager(inst.kvodl);
    if (result)
        pager.Search({QStringLiteral("测试名单"), QStringLiteral("备注"), watchlist::SearchKind::Contains, QStringLiteral("备注")});
    else
        pager.ChooseList(QStringLiteral("测试名单"));
    pager.SetPage(quint32(state.range(0)));
    if (pager.Bar().pageNumber != quint32(state.range(0)))
        state.SkipWithError("no such page");
    for (auto _ : state) {
        auto q = pager.OpenPage();
        benchmark::DoNotOptimize(q->recordCount());
    }
}

void ListPage(benchmark::State& state)
{
    page(state, false);
}
BENCHMARK(ListPage)->Arg(1)->Arg(benchsmoke::pick(5000, 20))->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));

void SearchResultPage(benchmark::State& state)
{
    page(state, true);
}
BENCHMARK(SearchResultPage)->Arg(1)->Arg(benchsmoke::pick(5000, 20))->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));

// The search itself: the count and the page starts of 500000 matches.
void SearchAllRows(benchmark::State& state)
{
    const Installation& inst = pagedList();
    watchlist::WatchListPager pager(inst.kvodl);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pager.Search({QStringLiteral("测试名单"), QStringLiteral("备注"), watchlist::SearchKind::Contains, QStringLiteral("备注")}));
}
BENCHMARK(SearchAllRows)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(3));

} // namespace

QUILLOR_BENCH_MAIN();

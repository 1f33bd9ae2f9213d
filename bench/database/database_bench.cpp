// The database layer's cost: saving a card through TKVODB against a plain
// prepared INSERT of the same row through the SQLCipher C API (same file
// format, key and journal mode), and opening and walking a 200000-row
// KvoTable result as the history list does.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "connection.h"
#include "samplerecord.h"
#include "query.h"
#include "reading/Cidcard.h"
#include "reading/Kvodb.h"
#include "samplecard.h"
#include "residentmemory.h"
#include "setup.h"
#include "smoke.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const Password = "kestrel817";

QByteArray photo4k()
{
    QByteArray bytes(4096, '\0');
    QRandomGenerator gen(817);
    for (char& c : bytes)
        c = char(gen.generate());
    return bytes;
}

// A program folder with a fresh installation, made some seconds before:
// the settings layer compares the bytes of a file changed in the last three
// seconds on every read, which no real installation's install.ini is.
std::unique_ptr<QTemporaryDir> installation()
{
    constexpr int Needed = 5;
    static std::vector<std::unique_ptr<QTemporaryDir>> ready = [] {
        std::vector<std::unique_ptr<QTemporaryDir>> dirs;
        for (int i = 0; i < Needed; ++i) {
            dirs.push_back(std::make_unique<QTemporaryDir>());
            database::setup::createInstallation(dirs.back()->path());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3200));
        return dirs;
    }();
    std::unique_ptr<QTemporaryDir> dir;
    if (!ready.empty()) {
        dir = std::move(ready.back());
        ready.pop_back();
    } else {
        dir = std::make_unique<QTemporaryDir>();
        database::setup::createInstallation(dir->path());
    }
    qputenv("QUILLOR_HOME", QFile::encodeName(dir->path()));
    return dir;
}

void AddCardRecord(benchmark::State& state)
{
    const auto dir = installation();
    CiDCard card;
    testsupport::fillSampleCard(card);
    card.SetPhotoData(photo4k());
    // The program's connection is open before the first timed save, as the
    // plain insert's is: the key derivation of an open is no cost per record.
    if (!TKVODB().AddCardRecord(card))
        state.SkipWithError("the save failed");
    for (auto _ : state) {
        TKVODB db;
        if (!db.AddCardRecord(card))
            state.SkipWithError("the save failed");
    }
    state.SetItemsProcessed(state.iterations());
    database::Query count(TKVODB().ConnectionString);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM KvoTable"));
    count.open();
    benchsmoke::check(state, count.field(0).asInteger() == qint64(state.iterations()) + 1, "one record per save");
    database::closeIdleConnections();
}
BENCHMARK(AddCardRecord)->Unit(benchmark::kMicrosecond)->MinTime(benchsmoke::minTime(3))->UseRealTime();

// The raw peer's connection, with the layer's journal, and its insert.
bool openRawPeer(const QString& file, sqlite3*& db, sqlite3_stmt*& insert)
{
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, Password, int(std::strlen(Password)));
    sqlite3_exec(db, "PRAGMA journal_mode=PERSIST", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_size_limit=1048576", nullptr, nullptr, nullptr);
    const QByteArray sql = QStringLiteral(
        "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期,"
        "Photo,追加地址1,追加地址2,追加地址3,追加地址4,是否黑名单) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                               .toUtf8();
    return sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr) == SQLITE_OK;
}

void PlainPreparedInsert(benchmark::State& state)
{
    const auto dir = installation();
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    if (!openRawPeer(dir->filePath("Kvo.mdb"), db, insert)) {
        state.SkipWithError("prepare failed");
        return;
    }
    const QByteArray photo = photo4k();
    for (auto _ : state) {
        benchsample::BindRecord(insert, photo);
        sqlite3_bind_int(insert, 16, 0);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("the insert failed");
        sqlite3_reset(insert);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
}
BENCHMARK(PlainPreparedInsert)->Unit(benchmark::kMicrosecond)->MinTime(benchsmoke::minTime(3))->UseRealTime();

// The two saves in turn, each into an installation of its own on the same
// disk, so that both meet the same moments of a shared disk: the median CPU
// time of one save of each, and their ratio.
void SavesInTurn(benchmark::State& state)
{
    const auto rawDir = installation();
    const auto dir = installation();
    CiDCard card;
    testsupport::fillSampleCard(card);
    const QByteArray photo = photo4k();
    card.SetPhotoData(photo);
    if (!TKVODB().AddCardRecord(card))
        state.SkipWithError("the save failed");
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    if (!openRawPeer(rawDir->filePath("Kvo.mdb"), db, insert)) {
        state.SkipWithError("prepare failed");
        return;
    }
    const auto cpuUs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    };
    std::vector<double> layer, raw;
    const auto saveThroughTheLayer = [&] {
        const double start = cpuUs();
        if (!TKVODB().AddCardRecord(card))
            state.SkipWithError("the save failed");
        layer.push_back(cpuUs() - start);
    };
    const auto saveRaw = [&] {
        const double start = cpuUs();
        benchsample::BindRecord(insert, photo);
        sqlite3_bind_int(insert, 16, 0);
        if (sqlite3_step(insert) != SQLITE_DONE)
            state.SkipWithError("the insert failed");
        sqlite3_reset(insert);
        raw.push_back(cpuUs() - start);
    };
    // Each goes first every other time: the first after a pause may find
    // the file system's own journal with more to write.
    bool layerFirst = true;
    for (auto _ : state) {
        if (layerFirst) {
            saveThroughTheLayer();
            saveRaw();
        } else {
            saveRaw();
            saveThroughTheLayer();
        }
        layerFirst = !layerFirst;
    }
    sqlite3_finalize(insert);
    sqlite3_close_v2(db);
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double layerUs = median(layer);
    const double rawUs = median(raw);
    state.counters["layer_cpu_us"] = layerUs;
    state.counters["raw_cpu_us"] = rawUs;
    state.counters["ratio"] = rawUs > 0 ? layerUs / rawUs : 0;
    database::Query count(TKVODB().ConnectionString);
    count.setSql(QStringLiteral("SELECT COUNT(*) FROM KvoTable"));
    count.open();
    benchsmoke::check(state, count.field(0).asInteger() == qint64(state.iterations()) + 1, "one record per save");
    database::closeIdleConnections();
}
BENCHMARK(SavesInTurn)->Unit(benchmark::kMicrosecond)->Iterations(benchsmoke::iterations(1000))->UseRealTime();

const int Records = benchsmoke::pick(200000, 2000);

// 200000 records with 4 KB photos, saved two minutes apart, made once.
const QTemporaryDir& largeInstallation()
{
    static const auto dir = [] {
        auto d = installation();
        database::Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,有效开始日期,有效结束日期,"
            "Photo,是否黑名单) "
            "SELECT datetime('2024-01-01 08:00:00', '+' || (i * 2) || ' minutes'), "
            "'张' || i, 1, 1, '1980-05-07 00:00:00', '北京市东城区某某路某某号院' || i || '号', "
            "printf('1101011980%08d', i), '北京市公安局东城分局', '2005-03-07 00:00:00', '2025-03-07 00:00:00', "
            "randomblob(4096), 0 FROM n")
                     .arg(Records));
        q.execSql();
        return d;
    }();
    return *dir;
}

void OpenAndWalk200000(benchmark::State& state)
{
    largeInstallation();
    const QString connection = TKVODB().ConnectionString;
    long peakGrowthKb = 0;
    double openSeconds = 0;
    int walked = 0;
    for (auto _ : state) {
        const long before = residentKb("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        database::Query q(connection);
        q.setSql(QStringLiteral("SELECT * FROM KvoTable ORDER BY 读证时间 DESC"));
        q.open();
        openSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peakGrowthKb = std::max(peakGrowthKb, residentKb("VmRSS:") - before);
        // As the fill thread: move to each row by number and format its cells.
        walked = q.recordCount();
        for (int recNo = 1; recNo <= q.recordCount(); ++recNo) {
            q.moveBy(recNo - q.recNo());
            for (int c = 0; c <= 10; ++c)
                benchmark::DoNotOptimize(q.field(c).asString());
        }
    }
    state.counters["open_s"] = openSeconds / double(state.iterations());
    state.counters["rows"] = Records;
    state.counters["resident_growth_MB"] = double(peakGrowthKb) / 1024.0;
    state.counters["peak_resident_MB"] = double(residentKb("VmHWM:")) / 1024.0;
    benchsmoke::check(state, walked == Records, "every row walked");
}
BENCHMARK(OpenAndWalk200000)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(3));

} // namespace

QUILLOR_BENCH_MAIN();

// From a card laid on the reader to its record committed, with the find
// timer at 1000 ms: the time the program takes beyond the waits of its own
// timers (the find timer's next tick, 50 ms read, 1 ms completion, 200 ms
// automatic save). Beside it, its raw peer in the same run: one plain
// prepared insert of a record, committed on its own into an installation's
// database on the same disk, as durable as the program's commit.
#include "reading/Forms.h"
#include "reading/Globals.h"
#include "reading/Libraries.h"
#include "reading/Mainform.h"
#include "settings/Setdlg.h"
#include "connection.h"
#include "gbk_qt.h"
#include "narvox.h"
#include "query.h"
#include "reading/Kvodb.h"
#include "setup.h"
#include "smoke.h"
#include "installsettings.h"

#include <sqlite3.h>

#include "samplerecord.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

constexpr int FindInterval = 1000;
constexpr int ChainWaits = 50 + 1 + 200; // ReadTimer, ReadAddTimer, AutoSaveTimer

QString binDir() { return QCoreApplication::applicationDirPath(); }

int narvoxCard(const QString& device, const QStringList& args)
{
    QProcess p;
    p.start(binDir() + QStringLiteral("/narvox-card"), QStringList{QStringLiteral("--device"), device} + args);
    if (!p.waitForFinished(60000))
        throw std::runtime_error("narvox-card did not finish");
    return p.exitCode();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Sleeps in the event loop between events, as the program's own loop does:
// a loop that spins holds a core and is the first to be put aside on a busy
// machine, which the program is not.
void runUntil(const std::function<bool()>& done)
{
    // Wakes the loop at the time limit, should nothing else happen; no
    // other wake-up of its own, which would change when the program's timers fire.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(20000);
    while (!done()) {
        if (!limit.isActive())
            throw std::runtime_error("the card cycle did not get there");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The raw peer: a database of its own, one record committed per call.
class RawCommit {
public:
    explicit RawCommit(const QString& folder)
    {
        QDir().mkpath(folder);
        database::setup::createInstallation(folder);
        const QByteArray key = database::databasePassword(folder).toUtf8();
        if (sqlite3_open_v2(QFile::encodeName(folder + QStringLiteral("/Kvo.mdb")).constData(), &db_,
                            SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_key(db_, key.constData(), int(key.size())) != SQLITE_OK
            || sqlite3_exec(db_, "PRAGMA journal_mode=PERSIST", nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_exec(db_, "PRAGMA journal_size_limit=1048576", nullptr, nullptr, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db_,
                                  "INSERT INTO KvoTable(读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,签发机关,"
                                  "有效开始日期,有效结束日期,Photo,是否黑名单) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
                                  -1, &insert_, nullptr) != SQLITE_OK)
            throw std::runtime_error("the raw peer cannot open its database");
    }
    ~RawCommit()
    {
        sqlite3_finalize(insert_);
        sqlite3_close_v2(db_);
    }
    double commitMs(const QByteArray& photo)
    {
        QElapsedTimer clock;
        clock.start();
        benchsample::BindRecord(insert_, photo);
        sqlite3_bind_int(insert_, 12, 0);
        const int rc = sqlite3_step(insert_);
        sqlite3_reset(insert_);
        if (rc != SQLITE_DONE)
            throw std::runtime_error("the raw insert failed");
        return double(clock.nsecsElapsed()) / 1e6;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

// Notes when each tick of a timer begins, before its handler runs.
class TickClock : public QObject {
public:
    explicit TickClock(QTimer* timer) { timer->installEventFilter(this); }
    qint64 lastTickNs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            lastTickNs = clock_.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

public:
    QElapsedTimer clock_;
};

void BM_CardLaidToRecordCommitted(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("QUILLOR_HOME", home.path().toUtf8());
    const QString device = home.filePath(QStringLiteral("reader")) + u'/';
    qputenv("NARVOX_DEVICE", QFile::encodeName(device));
    database::setup::createInstallation(home.path());
    writeFile(home.filePath(QStringLiteral("schema.ini")),
              gbk::encode(QStringLiteral("[Progtype]\r\nType=0\r\n[Setting]\r\nFindCardTimerInterval=%1\r\n").arg(FindInterval)));
    {
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QStringLiteral("UPDATE Config SET Auto=True, Clear=0, SInterval=0"));
        q.execSql();
    }
    QDir().mkpath(device);
    const QString cards = home.filePath(QStringLiteral("cards"));
    if (narvoxCard(device, {QStringLiteral("sample"), cards}) != 0)
        throw std::runtime_error("no sample card");

    // The program's own forms in its own order: the cycle shows the card on
    // the card forms too.
    CreateForms();
    SamMode = 1;
    BeepType = 2;
    FindCardMode = 1;
    MainForm->StartPortSearch();
    runUntil([] { return ReaderPort != 0 && MainForm->FindCardTimer->isActive(); });

    // Precise timers, so that their waits are the nominal ones and what is
    // left is the program's own time (coarse timers may fire 5 % early or late).
    for (QTimer* t : {MainForm->FindCardTimer, MainForm->ReadTimer, MainForm->ReadAddTimer, MainForm->AutoSaveTimer})
        t->setTimerType(Qt::PreciseTimer);
    TickClock ticks(MainForm->FindCardTimer);
    ticks.clock_.start();
    std::vector<double> overheads;
    std::vector<double> rawCommits;
    RawCommit raw(home.filePath(QStringLiteral("raw")));
    for (auto _ : state) {
        const int before = MainForm->RecordCount;
        if (narvoxCard(device, {QStringLiteral("put"), cards + QStringLiteral("/card.txt")}) != 0)
            throw std::runtime_error("cannot lay the card");
        runUntil([before] { return MainForm->RecordCount > before; });
        // From the start of the tick that found the card (the find timer's
        // own wait ends there) to the commit, less the chain's timer waits.
        const double overheadMs = double(ticks.clock_.nsecsElapsed() - ticks.lastTickNs) / 1e6 - ChainWaits;
        overheads.push_back(overheadMs);
        state.SetIterationTime(std::max(0.0, overheadMs) / 1000.0);

        narvoxCard(device, {QStringLiteral("remove")});
        runUntil([] { return MainForm->CardThread == nullptr && MainForm->FindCardTimer->isActive(); });
        MainForm->SavedIdList.FreeSavedIdList();
        // The photo as the program stored it, so that both commits carry as much.
        database::Query photo(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        photo.setSql(QStringLiteral("SELECT TOP 1 Photo FROM KvoTable ORDER BY 编号 DESC"));
        photo.open();
        rawCommits.push_back(raw.commitMs(photo.field(0).asBytes()));
    }
    std::sort(overheads.begin(), overheads.end());
    if (!overheads.empty()) {
        state.counters["median_ms"] = overheads[overheads.size() / 2];
        state.counters["min_ms"] = overheads.front();
        state.counters["max_ms"] = overheads.back();
        std::sort(rawCommits.begin(), rawCommits.end());
        state.counters["raw_commit_median_ms"] = rawCommits[rawCommits.size() / 2];
        state.counters["raw_commit_min_ms"] = rawCommits.front();
    }
    DestroyForms();
    FreeKeyboardHookLibrary();
    database::closeIdleConnections();
}

} // namespace

BENCHMARK(BM_CardLaidToRecordCommitted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::iterations(41))->Repetitions(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    return status;
}

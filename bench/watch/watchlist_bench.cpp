// The watch-list check of one card against 10 lists of 500000 rows, each
// with both priorities above 0, beside the same indexed lookups prepared
// once through the SQLCipher C API. The setup prints the query plans of
// the check's lookups and fails unless they use the xm and zh indexes.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "connection.h"
#include "jetsql.h"
#include "query.h"
#include "reading/Kvodb.h"
#include "reading/Watchlist.h"
#include "setup.h"
#include "smoke.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int Lists = 10;
// Set during static initialization; the smoke flag is read on its first use, so the order among
// the files' globals doesn't matter.
const int Rows = benchsmoke::pick(500000, 2000);
const char* const Password = "kestrel817";
const QString NotListedId = QStringLiteral("110101199901019999");
// Generated names all begin with 姓名, so this one matches no row. It has blanks on purpose: the
// plain lookups strip them before binding.
const QString NotListedName = QStringLiteral("无 此 人");

QString listName(int k) { return QStringLiteral("核查名单%1").arg(k); }

void exec(const QString& file, const QString& sql)
{
    database::Query q(DatabaseConnectionString(file));
    q.setSql(sql);
    q.execSql();
}

// The native statement the layer runs for a lookup.
QByteArray nativeSql(const WatchHitMatch& match)
{
    // Starts from the program's own lookup SQL, so the plan test and the plain peer run the
    // statement of the check and not a copy that could drift from it. An empty result means that
    // the translation gave no statement.
    const auto t = database::jetsql::translate(WatchLookupSql(match, 1), [](const QString&, const QString&) { return false; });
    return t.statements.value(0).toUtf8();
}

struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        // The key has to be given right after the open, before the first statement reads the
        // encrypted file.
        sqlite3_key(handle, Password, int(std::strlen(Password)));
    }
    ~Db() { sqlite3_close_v2(handle); }
};

// Prints the plan; true when it searches by the index of that name.
bool planUsesIndex(sqlite3* db, const QByteArray& sql, const QString& index)
{
    sqlite3_stmt* st = nullptr;
    // The lookup's parameter stays unbound, as explaining a plan doesn't run the statement. A
    // lookup that can't be prepared counts as one without its index.
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).constData(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    bool uses = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        std::fprintf(stderr, "plan: %s\n    %s\n", sql.constData(), detail.toUtf8().constData());
        // Column 3 of the plan is its readable text. The index is looked for with a # before its
        // name, since every list has an xm and a zh and the name alone doesn't start the native
        // one. The loop goes on after a match, so that the whole plan is printed.
        uses = uses || (detail.contains(QStringLiteral("USING")) && detail.contains(u'#' + index));
    }
    sqlite3_finalize(st);
    return uses;
}

// The installation with its ten lists, made once per run.
const QTemporaryDir& installation()
{
    // Built on the first call and kept until the program exits. The benchmarks call installation()
    // ahead of their timed loops, so the inserts never count in a figure.
    static const auto dir = [] {
        auto d = std::make_unique<QTemporaryDir>();
        database::setup::createInstallation(d->path());
        // Set before the statements below, which name their database files without a folder.
        qputenv("QUILLOR_HOME", QFile::encodeName(d->path()));
        QElapsedTimer clock;
        clock.start();
        const QString dl = QStringLiteral("KvoDL.mdb");
        for (int k = 0; k < Lists; ++k) {
            const QString t = database::bracketName(listName(k));
            exec(dl, QStringLiteral("CREATE TABLE %1 (姓名 text(50), 公民身份号码 char(18), 性别 text(2), 住址 text(100))").arg(t));
            exec(dl, QStringLiteral("ALTER TABLE %1 ADD COLUMN 序号 counter(1,1)").arg(t));
            // The recursive part counts i from 1 to Rows, so one statement fills a list. List 3,
            // row 7 gets the name 姓名3-7; CheckCardOnLastList builds its name by the same pattern,
            // so the two must change together. 序号 is left out for the counter to fill.
            exec(dl, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO %2 (姓名,公民身份号码,性别,住址) SELECT '姓名' || %3 || '-' || i, "
                                    "printf('11010119%02d%08d', %3, i), '男', '某省某市某路' || i || '号' FROM n")
                         .arg(Rows)
                         .arg(t)
                         .arg(k));
            // The indexes come after the rows, which is cheaper than keeping them up to date
            // through 500000 inserts.
            exec(dl, QStringLiteral("CREATE UNIQUE INDEX idx1 ON %1 (序号)").arg(t));
            exec(dl, QStringLiteral("CREATE INDEX xm ON %1 (姓名)").arg(t));
            exec(dl, QStringLiteral("CREATE INDEX zh ON %1 (公民身份号码)").arg(t));
            database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
            // Enters the list in BLKTable with both columns at priority 1, so that both are looked
            // up. The name is bound as plain text here, while the statements above need it in
            // brackets.
            q.setSql(QStringLiteral("INSERT INTO BLKTable VALUES (:t, '公民身份号码', 1, '姓名', 1)"));
            q.setParam(QStringLiteral("t"), listName(k));
            q.execSql();
        }
        std::fprintf(stderr, "made %d lists of %d rows in %.1f s\n", Lists, Rows, double(clock.elapsed()) / 1000.0);
        database::closeIdleConnections();
        return d;
    }();
    return *dir;
}

bool plansUseIndexes()
{
    Db db(installation().filePath(QStringLiteral("KvoDL.mdb")));
    // The first list stands for all ten, which are made by the same statements. When the number's
    // lookup misses its index, the name's plan is neither tested nor printed.
    return planUsesIndex(db.handle, nativeSql({listName(0), QStringLiteral("公民身份号码"), NotListedId}), QStringLiteral("zh"))
        && planUsesIndex(db.handle, nativeSql({listName(0), QStringLiteral("姓名"), NotListedName}), QStringLiteral("xm"));
}

// The check of a card on no list: both lookups in every list, the worst case.
void CheckNotListedCard(benchmark::State& state)
{
    installation();
    // Static because the library may call this function several times while it settles the
    // iteration count; the plans are then printed once.
    static const bool indexed = plansUseIndexes();
    if (!indexed) {
        state.SkipWithError("a lookup does not use its index");
        return;
    }
    const QString kvo = DatabaseConnectionString(QStringLiteral("Kvo.mdb"));
    const QString dl = DatabaseConnectionString(QStringLiteral("KvoDL.mdb"));
    for (auto _ : state) {
        const WatchCheck c = LookUpCard(kvo, dl, NotListedId, NotListedName, false);
        // A failed list must not pass for a list without a hit: it would do less work and make the
        // figure look better.
        if (!c.hits.isEmpty() || c.failed())
            state.SkipWithError("the card was listed or a list failed");
    }
    state.counters["lists"] = Lists;
}
BENCHMARK(CheckNotListedCard)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();

// A card held by the last list by name: what a hit costs at most.
void CheckCardOnLastList(benchmark::State& state)
{
    installation();
    const QString kvo = DatabaseConnectionString(QStringLiteral("Kvo.mdb"));
    const QString dl = DatabaseConnectionString(QStringLiteral("KvoDL.mdb"));
    // The middle row of the last list: 姓名9-250000 in a full run, 姓名9-1000 in the smoke run. The ID
    // number stays the unlisted one, so the hit has to come from the name.
    const QString name = QStringLiteral("姓名%1-%2").arg(Lists - 1).arg(Rows / 2);
    for (auto _ : state) {
        const WatchCheck c = LookUpCard(kvo, dl, NotListedId, name, false);
        // The size is tested first, so hits[0] is read only when there is exactly one hit.
        if (c.hits.size() != 1 || c.hits[0].match.table != listName(Lists - 1))
            state.SkipWithError("the card was not found in the last list");
    }
}
BENCHMARK(CheckCardOnLastList)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();

// The same lookups prepared once through the C API: range(0) per list (1 by
// ID number, 2 by ID number and name as the check of a card on no list).
void PlainIndexedLookups(benchmark::State& state)
{
    installation();
    Db db(installation().filePath(QStringLiteral("KvoDL.mdb")));
    const int perList = int(state.range(0));
    std::vector<sqlite3_stmt*> statements;
    for (int k = 0; k < Lists; ++k) {
        // The order matters: with one lookup per list only the ID number is taken, and with two
        // the statements alternate number and name, 20 in all.
        const QString columns[] = {QStringLiteral("公民身份号码"), QStringLiteral("姓名")};
        for (int c = 0; c < perList; ++c) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db.handle, nativeSql({listName(k), columns[c], QString()}).constData(), -1, &st,
                                   nullptr)
                != SQLITE_OK) {
                state.SkipWithError(sqlite3_errmsg(db.handle));
                return;
            }
            statements.push_back(st);
        }
    }
    const QByteArray id = NotListedId.toUtf8();
    const QByteArray name = RemoveNameBlanks(NotListedName).toUtf8();
    for (auto _ : state) {
        for (std::size_t i = 0; i < statements.size(); ++i) {
            // With two per list, statement 5 is the name lookup of list 2; with one per list it is
            // the number lookup of list 5, so parity must not choose there.
            const QByteArray& value = i % 2 == 0 || perList == 1 ? id : name;
            // SQLITE_STATIC makes no copy; id and name are declared outside the loop and outlive
            // each step.
            sqlite3_bind_text(statements[i], 1, value.constData(), int(value.size()), SQLITE_STATIC);
            if (sqlite3_step(statements[i]) == SQLITE_ROW)
                state.SkipWithError("found a row");
            // Without the reset the next round could not bind the statement again.
            sqlite3_reset(statements[i]);
        }
    }
    // Finalized here, before db closes the connection at the end of the function.
    for (sqlite3_stmt* st : statements)
        sqlite3_finalize(st);
}
BENCHMARK(PlainIndexedLookups)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(2))->UseRealTime();

} // namespace

// Supplies main, which returns 1 when a benchmark fails or an argument is unknown; the declaration
// that ends the macro takes the semicolon.
QUILLOR_BENCH_MAIN();

#pragma once
// What the history benchmarks share: the folder of the generated
// installation, and the plain SQLite walk that their figures are set against.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace benchsupport {

// The folder named by the environment variable (kept between runs), else a
// temporary one for this run; made the program folder. True when it already
// holds Kvo.mdb.
inline bool UseInstallationFolder(const char* variable, QString& folder)
{
    static std::unique_ptr<QTemporaryDir> temporary;
    folder = qEnvironmentVariable(variable);
    if (folder.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path();
    }
    QDir().mkpath(folder);
    qputenv("QUILLOR_HOME", QFile::encodeName(folder));
    return QFile::exists(folder + QStringLiteral("/Kvo.mdb"));
}

// Runs sql with its text parameters on Kvo.mdb through the C API, reading
// the first eleven columns of every row as text; sets the "rows" counter.
inline void RawSqliteWalk(benchmark::State& state, const QString& folder, const char* sql,
                          std::initializer_list<const char*> params = {})
{
    static const char* const password = "kestrel817";
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(folder + QStringLiteral("/Kvo.mdb")).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    sqlite3_key(db, password, int(std::strlen(password)));
    long rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        int position = 0;
        for (const char* p : params)
            sqlite3_bind_text(st, ++position, p, -1, SQLITE_STATIC);
        rows = 0;
        std::string cell;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < 11; ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                cell.assign(t ? reinterpret_cast<const char*>(t) : "");
                benchmark::DoNotOptimize(cell);
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    state.counters["rows"] = double(rows);
}

} // namespace benchsupport

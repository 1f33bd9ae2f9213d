#pragma once
// Open SQLCipher handles, kept per connection string: each open derives the
// key from the password (tens of milliseconds), so handles are reused. A
// handle serves one thread at a time; a transaction pins one to its thread
// so that every statement of that thread runs inside it.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "error.h"
#include "jetsql.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace database::detail {

class Handle {
public:
    explicit Handle(sqlite3* db, QString fileName);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    sqlite3* db() const { return db_; }
    const QString& fileName() const { return fileName_; }

    // A prepared statement for the native SQL, from the handle's cache when
    // it was prepared before. Give it back with release().
    sqlite3_stmt* prepare(const QString& nativeSql);
    void release(sqlite3_stmt* statement);
    // What binding needs of a prepared statement's parameters, worked out
    // once per statement: their lower-case names without ":" (empty for "?"
    // and "?NNN"), and for each where its value stood among the named values
    // of the last run (a caller sets its values in the same order each time).
    struct ParameterSlots {
        std::vector<QString> names;
        std::vector<std::size_t> lastFound;
    };
    ParameterSlots& parameterSlots(sqlite3_stmt* statement);

    // Runs native SQL that returns nothing the caller needs.
    void run(const char* nativeSql);

    // The statements that open and end every transaction, prepared once per
    // handle: SQLite's result code, SQLITE_OK when done.
    enum class Control { BeginImmediate, Commit };
    int runControl(Control which);

    // The translation of a Jet statement kept from an earlier run, if the
    // schema it was made against still stands; nullopt else. Nothing is
    // kept or given while other databases are attached (their schemas are
    // not watched).
    std::optional<jetsql::Translation> keptTranslation(const QString& jetSql);
    // Translates with translate and keeps the result for the schema of
    // the file as it stands now.
    jetsql::Translation translateAndKeep(const QString& jetSql,
                                         const std::function<jetsql::Translation()>& translate);
    void setAttachedCount(int count) { attached_ = count; }

    // Throws the error the handle reports for rc; kind is the class of an
    // SQLITE_ERROR (errors in the command while preparing, else other).
    [[noreturn]] void fail(int rc, ErrorKind kindOfError) const;

private:
    // The versions of the main schema in the file and of the handle's
    // temporary one; nullopt when they cannot be read.
    std::optional<qint64> schemaVersion();
    // Brings the handle's copy of the schema up to the file's.
    bool refreshSchema();

    struct KeptTranslation {
        QString jetSql;
        qint64 schemaVersion;
        jetsql::Translation translation;
    };

    sqlite3* db_;
    QString fileName_;
    struct CachedStatement {
        QString sql;
        sqlite3_stmt* statement;
        std::optional<ParameterSlots> parameters;
    };
    // Idle statements, the last used first, and those in use.
    std::list<CachedStatement> cache_;
    std::list<CachedStatement> lent_;
    ParameterSlots uncachedSlots_;
    std::list<KeptTranslation> translations_;
    sqlite3_stmt* schemaVersionStatement_ = nullptr;
    sqlite3_stmt* tempVersionStatement_ = nullptr;
    sqlite3_stmt* schemaRefreshStatement_ = nullptr;
    sqlite3_stmt* beginStatement_ = nullptr;
    sqlite3_stmt* commitStatement_ = nullptr;
    int attached_ = 0;
};

// Opens the file with the key. Without create, a missing file is an error.
std::unique_ptr<Handle> openHandle(const QString& path, const QByteArray& key, bool create);

class Pool;

// The use of one handle; it goes back to its pool at the end.
class Lease {
public:
    Lease(std::shared_ptr<Pool> pool, Handle* handle, bool owned);
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    ~Lease();

    Handle& operator*() const { return *handle_; }
    Handle* operator->() const { return handle_; }
    Handle* get() const { return handle_; }
    const std::shared_ptr<Pool>& pool() const { return pool_; }

private:
    std::shared_ptr<Pool> pool_;
    Handle* handle_;
    bool owned_;
};

class Pool : public std::enable_shared_from_this<Pool> {
public:
    Pool(QString path, QByteArray key);
    ~Pool();

    // The pool of a connection string, made on first use.
    static std::shared_ptr<Pool> of(const QString& connectionString);
    // Closes every handle not in use, in every pool.
    static void closeIdleHandles();

    // The handle pinned to this thread, else an idle one, else a new one.
    Lease borrow();
    // Pins a borrowed handle to this thread until it is unpinned.
    void pin(Handle* handle);
    Handle* pinned();
    void unpin(std::thread::id thread);

    const QString& path() const { return path_; }
    const QByteArray& key() const { return key_; }

private:
    friend class Lease;
    void giveBack(Handle* handle);

    const QString path_;
    const QByteArray key_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Handle>> idle_;
    // The threads inside a transaction: a few at most, and a pin and its
    // end are made on every save.
    Handle* pinnedLocked() const;
    std::vector<std::pair<std::thread::id, Handle*>> pinned_;
};

} // namespace database::detail

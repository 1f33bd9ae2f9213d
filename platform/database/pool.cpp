/*
 * Hands out open SQLite handles per connection string and keeps compiled statements and Jet
 * translations on each of them. Pool::of finds or makes the pool, borrow wraps a handle in a
 * Lease, and the end of an owning lease returns the handle through giveBack. Within a handle,
 * prepare moves a statement from the idle list to the lent one and release moves it back, so the
 * two calls belong in pairs. A thread that has pinned a handle gets that same one from each borrow
 * until it is unpinned. The registry and each pool have their own mutex, and no code here holds
 * both at once.
 */
#include "pool.h"

#include "connectionstring.h"
#include "jetdate.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace database::detail {
namespace {

constexpr int BusyTimeoutMs = 5000;
// Bounds the idle statements of one handle; those lent out are not counted.
constexpr std::size_t CachedStatements = 16;
constexpr std::size_t KeptTranslations = 16;
// Bounds what a pool keeps idle, not how many handles may be open at once: a fifth one given back
// is closed.
constexpr std::size_t IdleHandles = 4;

// The mask reduces an extended result code to its primary one: 526 (14 + 2 * 256) becomes 14,
// SQLITE_CANTOPEN, and so counts as Open. The caller's kind matters for SQLITE_ERROR alone.
ErrorKind kindOf(int rc, ErrorKind kindOfError)
{
    switch (rc & 0xff) {
    case SQLITE_ERROR:
        return kindOfError;
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_AUTH:
    case SQLITE_PERM:
        return ErrorKind::Open;
    default:
        return ErrorKind::Other;
    }
}

// Jet's DateValue: the date of a date text, without its time; NULL for a
// text that is no date, so one bad stored value never aborts a search.
void dateValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    auto value = dateTextParts(QString::fromUtf8(text));
    if (!value) {
        sqlite3_result_null(context);
        return;
    }
    value->hour = value->minute = value->second = 0;
    const QByteArray canonical = canonicalDateTime(*value).toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because canonical is destroyed
    // on return.
    sqlite3_result_text(context, canonical.constData(), int(canonical.size()), SQLITE_TRANSIENT);
}

std::mutex registryMutex;

QHash<QString, std::shared_ptr<Pool>>& registry()
{
    static QHash<QString, std::shared_ptr<Pool>> pools;
    return pools;
}

} // namespace

Handle::Handle(sqlite3* db, QString fileName)
    : db_(db)
    , fileName_(std::move(fileName))
{
}

// Statements are finalised before the connection closes, since sqlite3_close_v2 would keep it
// alive as long as one remained. Finalising a null pointer does nothing, so control statements
// that were never prepared need no test.
Handle::~Handle()
{
    for (const auto* statements : {&cache_, &lent_})
        for (const CachedStatement& entry : *statements)
            sqlite3_finalize(entry.statement);
    sqlite3_finalize(schemaVersionStatement_);
    sqlite3_finalize(tempVersionStatement_);
    sqlite3_finalize(schemaRefreshStatement_);
    sqlite3_finalize(beginStatement_);
    sqlite3_finalize(commitStatement_);
    sqlite3_close_v2(db_);
}

// A hit leaves cache_ while it is in use, so the same text prepared again before release is
// compiled a second time instead of sharing one cursor. Splicing moves the list node itself, which
// keeps the entry's address and its parameter slots.
sqlite3_stmt* Handle::prepare(const QString& nativeSql)
{
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->sql == nativeSql) {
            lent_.splice(lent_.begin(), cache_, it);
            return it->statement;
        }
    }
    const QByteArray sql = nativeSql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(rc, ErrorKind::Command);
    }
    // Text holding nothing but blanks or comments compiles with SQLITE_OK and a null statement.
    if (!statement)
        throw Error(ErrorKind::Command, QStringLiteral("the statement is empty"));
    lent_.push_front(CachedStatement{nativeSql, statement, std::nullopt});
    return statement;
}

// The reset ends the statement's run and with it any read it held open. Bindings survive a reset,
// so they are cleared separately, or the next user would inherit old values.
void Handle::release(sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    auto it = std::find_if(lent_.begin(), lent_.end(), [statement](const CachedStatement& c) { return c.statement == statement; });
    // A statement that did not come from prepare is adopted here: it joins the cache under its own
    // SQL text and belongs to the handle from then on.
    if (it == lent_.end())
        it = lent_.insert(lent_.begin(), CachedStatement{QString::fromUtf8(sqlite3_sql(statement)), statement, std::nullopt});
    cache_.splice(cache_.begin(), lent_, it);
    // New arrivals go to the front, so the entry dropped at the back is the one released longest
    // ago.
    if (cache_.size() > CachedStatements) {
        sqlite3_finalize(cache_.back().statement);
        cache_.pop_back();
    }
}

// The reference points into the statement's list entry and holds until that entry is evicted. For
// a statement not on loan it points to uncachedSlots_, which the next such call overwrites.
Handle::ParameterSlots& Handle::parameterSlots(sqlite3_stmt* statement)
{
    const auto workOut = [statement] {
        ParameterSlots known;
        known.names.resize(std::size_t(sqlite3_bind_parameter_count(statement)));
        known.lastFound.assign(known.names.size(), 0);
        // SQLite numbers parameters from 1, the vectors from 0. "a = :Name AND b = ?" gives the
        // names {"name", ""}; a lone "?3" counts as three parameters, all with empty names.
        for (std::size_t i = 0; i < known.names.size(); ++i) {
            const char* name = sqlite3_bind_parameter_name(statement, int(i + 1));
            if (name && name[0] != '?')
                known.names[i] = QString::fromUtf8(name + 1).toLower();
        }
        return known;
    };
    // The statement just lent is the first.
    const auto it = std::find_if(lent_.begin(), lent_.end(), [statement](const CachedStatement& c) { return c.statement == statement; });
    if (it == lent_.end()) {
        uncachedSlots_ = workOut();
        return uncachedSlots_;
    }
    if (!it->parameters)
        it->parameters = workOut();
    return *it->parameters;
}

void Handle::run(const char* nativeSql)
{
    const int rc = sqlite3_exec(db_, nativeSql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, ErrorKind::Other);
}

// Returns the code instead of throwing, so the caller can react to a busy database. BEGIN
// IMMEDIATE takes the write lock at once, which lets a conflict show here and not at the first
// write.
int Handle::runControl(Control which)
{
    sqlite3_stmt*& statement = which == Control::BeginImmediate ? beginStatement_ : commitStatement_;
    if (!statement) {
        const char* sql = which == Control::BeginImmediate ? "BEGIN IMMEDIATE" : "COMMIT";
        const int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            statement = nullptr;
            return rc;
        }
    }
    // The reset keeps the step's error for sqlite3_errmsg.
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

namespace {

// Runs a one-row statement prepared on first use; false when it fails.
bool stepKept(sqlite3* db, sqlite3_stmt*& statement, const char* sql, int* firstColumn)
{
    if (!statement && sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
        return false;
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstColumn)
        *firstColumn = sqlite3_column_int(statement, 0);
    sqlite3_reset(statement);
    // A caller that wants a value needs a row; without one, a finished run is enough, as with the
    // LIMIT 0 query that never yields a row.
    return rc == SQLITE_ROW || (rc == SQLITE_DONE && !firstColumn);
}

} // namespace

std::optional<qint64> Handle::schemaVersion()
{
    int main = 0;
    int temp = 0;
    if (!stepKept(db_, schemaVersionStatement_, "PRAGMA main.schema_version", &main)
        || !stepKept(db_, tempVersionStatement_, "PRAGMA temp.schema_version", &temp))
        return std::nullopt;
    // Main version in the upper half, temporary in the lower: 7 and 2 give 7 * 2^32 + 2 =
    // 30064771074. The quint32 casts stop a negative value from spreading its sign over the other
    // half.
    return (qint64(quint32(main)) << 32) | quint32(temp);
}

bool Handle::refreshSchema()
{
    // A statement over a table checks the schema's version first and
    // reloads the schema when another connection changed it.
    return stepKept(db_, schemaRefreshStatement_, "SELECT 1 FROM main.sqlite_master LIMIT 0", nullptr);
}

std::optional<jetsql::Translation> Handle::keptTranslation(const QString& jetSql)
{
    if (attached_ != 0 || translations_.empty())
        return std::nullopt;
    for (auto it = translations_.begin(); it != translations_.end(); ++it) {
        if (it->jetSql != jetSql)
            continue;
        const std::optional<qint64> version = schemaVersion();
        if (!version || *version != it->schemaVersion) {
            translations_.erase(it);
            return std::nullopt;
        }
        translations_.splice(translations_.begin(), translations_, it);
        return it->translation;
    }
    return std::nullopt;
}

jetsql::Translation Handle::translateAndKeep(const QString& jetSql,
                                             const std::function<jetsql::Translation()>& translate)
{
    // The version is read before the schema is brought up to date: a change
    // in between leaves a kept version older than the translation's schema,
    // and the next use translates again.
    const std::optional<qint64> version = attached_ == 0 ? schemaVersion() : std::nullopt;
    // If the schema cannot be refreshed, the translation is still made but not kept, as its
    // version could not be relied on.
    if (version && !refreshSchema())
        return translate();
    jetsql::Translation translation = translate();
    // A statement that changes the schema would outdate its own entry by running, so it is not
    // stored.
    if (!version || translation.changesSchema)
        return translation;
    translations_.push_front(KeptTranslation{jetSql, *version, translation});
    if (translations_.size() > KeptTranslations)
        translations_.pop_back();
    return translation;
}

// sqlite3_errmsg describes the connection's latest call, so this must run before another call on
// the handle replaces the message.
void Handle::fail(int rc, ErrorKind kindOfError) const
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
    throw Error(kindOf(rc, kindOfError), QStringLiteral("%1: %2").arg(fileName_, message));
}

std::unique_ptr<Handle> openHandle(const QString& path, const QByteArray& key, bool create)
{
    const QString name = QFileInfo(path).fileName();
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection; leases and pins must therefore keep a
    // handle to one thread at a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        // Even a failed open can leave a connection object that has to be closed.
        sqlite3_close_v2(db);
        throw Error(ErrorKind::Open, QStringLiteral("%1: the database file cannot be opened").arg(name));
    }
    // From here the Handle owns db, so each later throw closes it. The key must be set before the
    // first read, hence the order of the steps below.
    auto handle = std::make_unique<Handle>(db, name);
    if (!key.isEmpty() && sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        throw Error(ErrorKind::Open, QStringLiteral("%1: the database key cannot be set").arg(name));
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // The first read decrypts the first page: a wrong password shows here.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(ErrorKind::Open,
                    QStringLiteral("%1: the file is not a database or the password is wrong").arg(name));
    // A rollback journal keeps a transaction across attached files atomic.
    // Kept on disk between transactions: the commit zeroes and syncs its
    // header (a commit by deletion is not durable until the folder is
    // synced, and makes the next write create and sync the file anew).
    // Beyond 1 MiB it is cut back after the transaction.
    handle->run("PRAGMA journal_mode=PERSIST");
    handle->run("PRAGMA journal_size_limit=1048576");
    // Functions belong to a connection, so each new handle registers its own.
    sqlite3_create_function_v2(db, "DateValue", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, dateValue,
                               nullptr, nullptr, nullptr);
    return handle;
}

// owned is false for a pinned handle: such a lease merely borrows it, and its end leaves the
// handle with the transaction.
Lease::Lease(std::shared_ptr<Pool> pool, Handle* handle, bool owned)
    : pool_(std::move(pool))
    , handle_(handle)
    , owned_(owned)
{
}

Lease::Lease(Lease&& other) noexcept
    : pool_(std::move(other.pool_))
    , handle_(other.handle_)
    , owned_(other.owned_)
{
    // The emptied source no longer gives the handle back, so it returns to the pool once.
    other.handle_ = nullptr;
    other.owned_ = false;
}

Lease::~Lease()
{
    if (owned_ && handle_)
        pool_->giveBack(handle_);
}

Pool::Pool(QString path, QByteArray key)
    : path_(std::move(path))
    , key_(std::move(key))
{
}

Pool::~Pool() = default;

namespace {

// Lookup, parsing and insertion share one lock, so two threads cannot make two pools for the same
// text. The key is the exact text: two spellings that name the same file get separate pools. If
// parsing throws, nothing is registered.
std::shared_ptr<Pool> registeredPool(const QString& connectionString)
{
    std::lock_guard lock(registryMutex);
    auto& pools = registry();
    auto it = pools.find(connectionString);
    if (it != pools.end())
        return *it;
    const ConnectionTarget target = parseConnectionString(connectionString);
    auto pool = std::make_shared<Pool>(QFileInfo(target.file).absoluteFilePath(), target.password.toUtf8());
    pools.insert(connectionString, pool);
    return pool;
}

} // namespace

std::shared_ptr<Pool> Pool::of(const QString& connectionString)
{
    // Pools stay while the program runs: the last one this thread asked
    // for is found again without the registry's lock. A caller asks with
    // the same text again and again, mostly one it has kept.
    struct Last {
        QString connectionString;
        std::shared_ptr<Pool> pool;
    };
    thread_local Last last;
    if (last.pool && last.connectionString == connectionString)
        return last.pool;
    last = {connectionString, registeredPool(connectionString)};
    return last.pool;
}

void Pool::closeIdleHandles()
{
    // The pools are copied so that closing handles does not hold up threads that need the
    // registry.
    std::vector<std::shared_ptr<Pool>> pools;
    {
        std::lock_guard lock(registryMutex);
        for (const auto& pool : registry())
            pools.push_back(pool);
    }
    for (const auto& pool : pools) {
        // Declared before the lock and so destroyed after it: the handles close once the pool's
        // mutex is free again.
        std::vector<std::unique_ptr<Handle>> closing;
        std::lock_guard lock(pool->mutex_);
        closing.swap(pool->idle_);
    }
}

Lease Pool::borrow()
{
    {
        std::lock_guard lock(mutex_);
        // The pin comes first, since another handle would run outside this thread's transaction
        // and could not see its uncommitted changes.
        if (Handle* pin = pinnedLocked())
            return Lease(shared_from_this(), pin, false);
        if (!idle_.empty()) {
            Handle* handle = idle_.back().release();
            idle_.pop_back();
            return Lease(shared_from_this(), handle, true);
        }
    }
    // Opening takes long; other threads go on meanwhile.
    return Lease(shared_from_this(), openHandle(path_, key_, false).release(), true);
}

// The caller must hold mutex_; it is not recursive, so locking it again here would deadlock.
Handle* Pool::pinnedLocked() const
{
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& [thread, handle] : pinned_)
        if (thread == self)
            return handle;
    return nullptr;
}

// Replaces an earlier pin of this thread. A pin does not own the handle: the owning lease must
// outlast it, or the handle would become idle and open to other threads while still pinned.
void Pool::pin(Handle* handle)
{
    std::lock_guard lock(mutex_);
    const std::thread::id self = std::this_thread::get_id();
    for (auto& pin : pinned_) {
        if (pin.first == self) {
            pin.second = handle;
            return;
        }
    }
    pinned_.emplace_back(self, handle);
}

Handle* Pool::pinned()
{
    std::lock_guard lock(mutex_);
    return pinnedLocked();
}

// Takes the thread's id, so a pin can also be removed from another thread. The handle itself is
// left as it is.
void Pool::unpin(std::thread::id thread)
{
    std::lock_guard lock(mutex_);
    std::erase_if(pinned_, [thread](const auto& pin) { return pin.first == thread; });
}

void Pool::giveBack(Handle* handle)
{
    // Takes ownership at once, so a handle that finds no room in idle_ is closed on return, after
    // the lock declared later has been released.
    std::unique_ptr<Handle> owned(handle);
    // A handle given back inside a transaction that failed half-way must
    // not carry it to the next user.
    if (!sqlite3_get_autocommit(handle->db()))
        sqlite3_exec(handle->db(), "ROLLBACK", nullptr, nullptr, nullptr);
    std::lock_guard lock(mutex_);
    if (idle_.size() < IdleHandles)
        idle_.push_back(std::move(owned));
}

} // namespace database::detail

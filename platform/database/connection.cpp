/*
 * Lists tables, quotes names, carries a cancel flag and runs transactions on pooled SQLite
 * handles. The outermost Transaction borrows a handle, attaches any extra databases, begins and
 * then pins the handle; a Transaction that finds a pinned handle becomes a savepoint on it. Both
 * kinds end in finish, reached through commit or the destructor, and the outer one then undoes its
 * set-up in reverse.
 */
#include "connection.h"

#include "connectionstring.h"
#include "gbk_qt.h"
#include "jetsql.h"
#include "pool.h"
#include "query.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace database {
namespace {

QByteArray sortKey(const QString& name)
{
    QByteArray key = gbk::encode(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

// Shared by all threads, so concurrent transactions draw different savepoint names.
std::atomic<int> savepoints{0};

// Relaxed order is enough, since the flag announces no other data. Being lock-free, it can also be
// set from a signal handler.
std::atomic<bool> cancelled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void requestCancel() noexcept { cancelled.store(true, std::memory_order_relaxed); }

void clearCancel() noexcept { cancelled.store(false, std::memory_order_relaxed); }

// Long work has to call this at intervals. The flag stays set after the throw, so later calls
// throw too until clearCancel.
void throwIfCancelled()
{
    if (cancelled.load(std::memory_order_relaxed))
        throw Error(ErrorKind::Other, QStringLiteral("the work was cancelled"));
}

QStringList tableNames(const QString& connectionString)
{
    Query q(connectionString);
    q.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view')"));
    q.open();
    QStringList names;
    for (; !q.eof(); q.next()) {
        const QString name = q.field(0).asString();
        // Leaves out SQLite's own tables and those with the layer's prefix, whatever their case.
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String(LayerTablePrefix), Qt::CaseInsensitive))
            continue;
        names.append(name);
    }
    // Compares the GBK bytes as unsigned, so that bytes above 7F sort after ASCII instead of
    // before it.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const QByteArray ka = sortKey(a);
        const QByteArray kb = sortKey(b);
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    return names;
}

// SQLite has no escape for "]" inside a bracketed name, so such a name is refused rather than
// quoted.
QString bracketName(const QString& name)
{
    if (!jetsql::isAcceptableName(name))
        throw Error(ErrorKind::Command,
                    QStringLiteral("a name may not be empty or hold \"[\", \"]\" or control characters"));
    return u'[' + name + u']';
}

void checkConnection(const QString& connectionString)
{
    // Borrowing is the whole check; the lease ends at the closing brace.
    detail::Lease lease = detail::Pool::of(connectionString)->borrow();
}

void closeIdleConnections()
{
    detail::Pool::closeIdleHandles();
}

Transaction::Transaction(const QString& connectionString, const QList<QPair<QString, QString>>& attached)
    : pool_(detail::Pool::of(connectionString))
{
    // A pinned handle already has a transaction open, and SQLite does not nest BEGIN, so the inner
    // level uses a savepoint.
    if (detail::Handle* pinned = pool_->pinned()) {
        if (!attached.isEmpty())
            throw Error(ErrorKind::Other, QStringLiteral("a nested transaction cannot attach databases"));
        handle_ = pinned;
        savepoint_ = QStringLiteral("jet_transaction_%1").arg(++savepoints);
        handle_->run(("SAVEPOINT " + savepoint_).toUtf8().constData());
        return;
    }
    lease_ = std::make_unique<detail::Lease>(pool_->borrow());
    handle_ = lease_->get();
    try {
        for (const auto& [schema, other] : attached) {
            const ConnectionTarget target = parseConnectionString(other);
            const QString path = QFileInfo(target.file).absoluteFilePath();
            // ATTACH would create a missing file.
            if (!QFileInfo(path).isFile())
                throw Error(ErrorKind::Open,
                            QStringLiteral("%1: the database file cannot be opened").arg(QFileInfo(path).fileName()));
            // The schema is an identifier and must be quoted into the text; path and password are
            // values and can be bound.
            sqlite3_stmt* statement =
                handle_->prepare(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(jetsql::quoteIdentifier(schema)));
            const QByteArray file = path.toUtf8();
            const QByteArray key = target.password.toUtf8();
            sqlite3_bind_text(statement, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(statement, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(statement);
            handle_->release(statement);
            if (rc != SQLITE_DONE)
                handle_->fail(rc, ErrorKind::Open);
            // Recorded before the check below, so that the handler also detaches this database if
            // the check throws.
            attached_.append(schema);
            handle_->setAttachedCount(int(attached_.size()));
            // Reading the schema table makes a wrong password or a foreign file show here at the
            // latest, not in the middle of the transaction.
            const QString check = QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(jetsql::quoteIdentifier(schema));
            if (sqlite3_exec(handle_->db(), check.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                throw Error(ErrorKind::Open, QStringLiteral("%1: the file is not a database or the password is wrong")
                                                 .arg(QFileInfo(path).fileName()));
        }
        if (attached_.isEmpty()) {
            // IMMEDIATE takes the write lock now, so a competing writer makes the start fail
            // rather than a later statement.
            if (const int rc = handle_->runControl(detail::Handle::Control::BeginImmediate); rc != SQLITE_OK)
                handle_->fail(rc, ErrorKind::Other);
        } else {
            // Compiled afresh, so that it covers the files just attached.
            handle_->run("BEGIN IMMEDIATE");
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the attachments
        // have to be undone here.
        for (const QString& schema : attached_)
            sqlite3_exec(handle_->db(), ("DETACH DATABASE " + jetsql::quoteIdentifier(schema)).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        handle_->setAttachedCount(0);
        throw;
    }
    // Comes last, so that no nested Transaction can find a handle whose BEGIN failed.
    pool_->pin(handle_);
}

Transaction::~Transaction()
{
    // Without a commit the work is rolled back. With false, finish leaves rc at SQLITE_OK and
    // reaches neither of its throws, which matters in a destructor.
    if (!done_)
        finish(false);
}

void Transaction::commit()
{
    if (done_)
        throw Error(ErrorKind::Other, QStringLiteral("the transaction has ended"));
    finish(true);
}

void Transaction::finish(bool commit)
{
    // Set first: if a failed commit throws below, the destructor must not finish a second time.
    done_ = true;
    sqlite3* db = handle_->db();
    int rc = SQLITE_OK;
    if (!savepoint_.isEmpty()) {
        if (commit)
            rc = sqlite3_exec(db, ("RELEASE " + savepoint_).toUtf8().constData(), nullptr, nullptr, nullptr);
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; the RELEASE takes
        // it off.
        if (!commit || rc != SQLITE_OK)
            sqlite3_exec(db, ("ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
    } else {
        if (commit)
            rc = handle_->runControl(detail::Handle::Control::Commit);
        QString failure;
        // Copied now, because the statements that follow overwrite the connection's message.
        if (rc != SQLITE_OK)
            failure = QString::fromUtf8(sqlite3_errmsg(db));
        // Autocommit is off while a transaction is open. This covers both a requested rollback and
        // a COMMIT that failed and left the transaction open.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        pool_->unpin(thread_);
        // Must follow the end of the transaction, as SQLite refuses to detach a database inside
        // one.
        for (const QString& schema : attached_)
            sqlite3_exec(db, ("DETACH DATABASE " + jetsql::quoteIdentifier(schema)).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
        handle_->setAttachedCount(0);
        // The name is taken before the lease is given up, since handle_ is not to be used after
        // that.
        const QString file = handle_->fileName();
        lease_.reset();
        if (rc != SQLITE_OK)
            throw Error(ErrorKind::Other, QStringLiteral("%1: %2").arg(file, failure));
        return;
    }
    // Only a savepoint gets here; its changes are already rolled back, while the outer transaction
    // remains open.
    if (rc != SQLITE_OK)
        throw Error(ErrorKind::Other, QStringLiteral("%1: the changes could not be kept").arg(handle_->fileName()));
}

} // namespace database

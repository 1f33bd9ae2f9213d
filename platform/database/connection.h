#pragma once
// Connection-level services of the database layer: the table list, names
// from data, transactions, and the cache of open handles.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace database {

namespace detail {
class Pool;
class Lease;
class Handle;
} // namespace detail

// Names of the layer's own tables start with this; they are never listed.
inline constexpr const char* LayerTablePrefix = "quillor_layer_";

// Tables and views of the database, SQLite's and the layer's own left out,
// in one fixed order: by the GBK bytes of the name with ASCII letters
// folded to lower case.
QStringList tableNames(const QString& connectionString);

// "[name]" for a table or column name that comes from data. Throws Error
// (Command) for an empty name or one holding "[", "]", NUL or a control
// character, before any SQL is run.
QString bracketName(const QString& name);

// Opens the database (or takes a cached handle): throws Error (Open) when
// the file is missing, is no database or the password is wrong.
void checkConnection(const QString& connectionString);

// Closes every cached handle that nothing uses. Call it before a database
// file is replaced, removed or compacted by another program.
void closeIdleConnections();

// Asks the long row loops (a text table read whole, a table filled row by
// row) to stop: throwIfCancelled then fails with an Error of kind Other, and
// the transaction around them rolls back. Safe in a signal handler.
void requestCancel() noexcept;
void clearCancel() noexcept;
void throwIfCancelled();

// Writes that belong together. While it lives, every statement of this
// thread on the same connection string runs inside it; another thread's
// writes wait for it. Nested on one thread, it is a savepoint. It belongs
// to the thread that made it.
class Transaction {
public:
    // attached: (schema name, connection string) of further databases that
    // join the transaction, reached as schema.table; their commit is atomic
    // with this one's.
    explicit Transaction(const QString& connectionString,
                         const QList<QPair<QString, QString>>& attached = {});
    // Rolls back unless committed.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws Error when the commit fails; the transaction is then rolled back.
    void commit();

private:
    void finish(bool commit);

    std::shared_ptr<detail::Pool> pool_;
    std::unique_ptr<detail::Lease> lease_;
    detail::Handle* handle_ = nullptr;
    QString savepoint_;
    QStringList attached_;
    std::thread::id thread_ = std::this_thread::get_id();
    bool done_ = false;
};

} // namespace database

/*
 * Carries out a handful of Jet statements by hand on an SQLite handle: reading a text table into a
 * database table, and dropping, renaming or altering tables and their columns. The statement is
 * split into tokens and matched by shape; a shape that is not recognised gives nullopt and leaves
 * it to the caller, while one that is recognised but malformed throws an Error. The changes run
 * inside one savepoint, so a failure at a late step undoes the early ones. Text rows reach SQLite
 * through a temporary virtual table. A catalogue table remembers the Jet type given to an altered
 * column, which declaredJetType reads back.
 */
#include "emulation.h"

#include "connection.h"
#include "error.h"
#include "jetsql.h"
#include "pool.h"
#include "texttable.h"

#include <QByteArray>
#include <QStringList>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace database {
namespace detail {
namespace {

using jetsql::Token;
using jetsql::TokenKind;
using jetsql::quoteIdentifier;

// Both names begin with LayerTablePrefix, which keeps these tables out of tableNames.
const QString Catalogue = QStringLiteral("quillor_layer_columns");
const QString RebuildTable = QStringLiteral("quillor_layer_rebuild");

[[noreturn]] void commandError(const QString& message)
{
    throw Error(ErrorKind::Command, message);
}

// A statement of the handle's cache with text values bound in order.
class Native {
public:
    Native(Handle& handle, const QString& sql, const QStringList& values = {})
        : handle_(handle)
        , statement_(handle.prepare(sql))
    {
        // SQLite counts parameters from 1, so values[0] goes to ?1. The bytes die at the end of
        // each pass, hence SQLITE_TRANSIENT, which makes SQLite take its own copy.
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QByteArray bytes = values[i].toUtf8();
            sqlite3_bind_text(statement_, int(i + 1), bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
    }
    // Gives the statement back to the handle, so a Native must end before its handle does. Where a
    // later step drops or alters a table, the query that read it is kept in a block of its own to
    // end first.
    ~Native() { handle_.release(statement_); }
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    // True while there is a row to read, false once the statement is done. Any other result code
    // goes to the handle's fail with the kind Other.
    bool step()
    {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            handle_.fail(rc, ErrorKind::Other);
        return false;
    }
    void run()
    {
        while (step()) {
        }
    }
    // SQL NULL comes back as a null QString, an empty text as an empty one that is not null. The
    // column index counts from 0.
    QString text(int column) const
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return t ? QString::fromUtf8(t) : QString();
    }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    sqlite3_stmt* get() const { return statement_; }

private:
    Handle& handle_;
    sqlite3_stmt* statement_;
};

void exec(Handle& handle, const QString& sql, const QStringList& values = {})
{
    Native(handle, sql, values).run();
}

// The type is "table" or "view" as sqlite_master spells it. The name is compared without regard to
// ASCII case, as SQLite itself compares table names.
bool exists(Handle& handle, const QString& type, const QString& name)
{
    Native q(handle, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE"),
             {type, name});
    return q.step();
}

// The whole statement inside one savepoint: all of it or nothing.
int atomically(Handle& handle, const std::function<int()>& work)
{
    // A savepoint works both inside an open Transaction and alone, where it starts a transaction
    // of its own; BEGIN would fail inside one.
    handle.run("SAVEPOINT jet_ddl");
    try {
        const int changes = work();
        handle.run("RELEASE jet_ddl");
        return changes;
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE has to
        // follow. The result is ignored on purpose of the rethrow: the caller gets the first
        // error, not one from the clean-up.
        sqlite3_exec(handle.db(), "ROLLBACK TO jet_ddl; RELEASE jet_ddl", nullptr, nullptr, nullptr);
        throw;
    }
}

// One column as rebuild writes it. The definition and nativeType overlap: for TEXT NOT NULL with
// the collation NOCASE, definition is "TEXT NOT NULL COLLATE NOCASE" and nativeType is "TEXT
// COLLATE NOCASE", which alterColumn compares with the wanted type.
struct ColumnInfo {
    QString name;
    QString definition; // type and constraints, without the name
    QString nativeType; // declared type with its collation
    bool primaryKey = false;
    QString source;     // what a rebuild fills it from; the column itself when empty
};

std::vector<ColumnInfo> columnsOf(Handle& handle, const QString& table)
{
    std::vector<ColumnInfo> columns;
    std::vector<QString> defaults;
    {
        // In a row of table_info, column 1 is the name and column 4 the text of the default, NULL
        // where there is none.
        Native q(handle, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
        while (q.step()) {
            ColumnInfo c;
            c.name = q.text(1);
            columns.push_back(c);
            defaults.push_back(q.isNull(4) ? QString() : q.text(4));
        }
    }
    if (columns.empty())
        commandError(QStringLiteral("there is no table %1").arg(table));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        ColumnInfo& c = columns[i];
        const char* type = nullptr;
        const char* collation = nullptr;
        int notNull = 0;
        int primary = 0;
        int autoIncrement = 0;
        const QByteArray t = table.toUtf8();
        const QByteArray n = c.name.toUtf8();
        if (sqlite3_table_column_metadata(handle.db(), "main", t.constData(), n.constData(), &type, &collation, &notNull,
                                          &primary, &autoIncrement)
            != SQLITE_OK)
            handle.fail(SQLITE_ERROR, ErrorKind::Command);
        const QString declared = QString::fromUtf8(type ? type : "");
        const QString coll = QString::fromUtf8(collation ? collation : "BINARY");
        c.nativeType = declared;
        // BINARY is SQLite's default collation and is left out, so that a plain column compares
        // equal to a native type written without COLLATE.
        if (coll.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
            c.nativeType += QStringLiteral(" COLLATE ") + coll;
        c.primaryKey = primary;
        c.definition = declared;
        // Only an AUTOINCREMENT key is written into the definition. Another key is just marked in
        // primaryKey, and rebuild makes the table constraint from it, which also covers a key of
        // several columns.
        if (primary && autoIncrement)
            c.definition += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (notNull)
            c.definition += QStringLiteral(" NOT NULL");
        if (!defaults[i].isNull())
            c.definition += QStringLiteral(" DEFAULT ") + defaults[i];
        if (coll.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
            c.definition += QStringLiteral(" COLLATE ") + coll;
    }
    return columns;
}

// The position of the first column with that name, without regard to case, or -1. Callers use the
// stored spelling from the entry afterwards.
qsizetype findColumn(const std::vector<ColumnInfo>& columns, const QString& name)
{
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    return -1;
}

// Makes the table anew with the given columns; indexes come back as they
// were. A key that is not AUTOINCREMENT becomes a table constraint.
void rebuild(Handle& handle, const QString& table, const std::vector<ColumnInfo>& columns)
{
    // The index statements must be read before the old table is dropped, because its indexes go
    // with it. Automatic indexes have a NULL sql and are skipped; that of a primary key returns
    // with the constraint.
    QStringList indexes;
    {
        Native q(handle,
                 QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 COLLATE NOCASE "
                                "AND sql IS NOT NULL"),
                 {table});
        while (q.step())
            indexes.append(q.text(0));
    }
    QStringList definitions;
    QStringList names;
    QStringList sources;
    QStringList keys;
    for (const ColumnInfo& c : columns) {
        definitions.append(quoteIdentifier(c.name) + u' ' + c.definition);
        names.append(quoteIdentifier(c.name));
        // A source replaces the column's own name in the SELECT, for a column the old table does
        // not have. It goes in as raw SQL, so it must be an expression and not a name from data.
        sources.append(c.source.isEmpty() ? quoteIdentifier(c.name) : c.source);
        if (c.primaryKey && !c.definition.contains(QLatin1String("AUTOINCREMENT")))
            keys.append(quoteIdentifier(c.name));
    }
    if (!keys.isEmpty())
        definitions.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u',')));
    exec(handle, QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(RebuildTable)));
    exec(handle, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(RebuildTable), definitions.join(u',')));
    // Names and sources are built in step, so the n-th source fills the n-th column. Reading by
    // rowid keeps the order of the rows in the new table.
    exec(handle, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                     .arg(quoteIdentifier(RebuildTable), names.join(u','), sources.join(u','), quoteIdentifier(table)));
    exec(handle, QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table)));
    exec(handle, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(RebuildTable), quoteIdentifier(table)));
    // The statements name the table by its final name, so they can run only after the rename. An
    // index over a column that is gone would fail here, which is why dropColumn looks for one
    // first.
    for (const QString& sql : indexes)
        exec(handle, sql);
}

// Names are NOCASE, so lookups ignore ASCII case, and the pair is the primary key, which lets
// INSERT OR REPLACE overwrite an earlier type. The table is made at the first altered column;
// others must ask hasCatalogue before they touch it.
void ensureCatalogue(Handle& handle)
{
    exec(handle, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT COLLATE NOCASE, column_name TEXT "
                                "COLLATE NOCASE, jet_type TEXT, PRIMARY KEY (table_name, column_name))")
                     .arg(Catalogue));
}

bool hasCatalogue(Handle& handle)
{
    return exists(handle, QStringLiteral("table"), Catalogue);
}

// ---------------------------------------------------------------- statements

class Statement {
public:
    explicit Statement(const QString& sql)
    {
        for (const Token& t : jetsql::tokenize(sql))
            if (t.kind != TokenKind::Space && t.kind != TokenKind::Comment)
                tokens_.push_back(t);
        if (!tokens_.empty() && tokens_.back().kind == TokenKind::Punct && tokens_.back().value == u";")
            tokens_.pop_back();
    }

    int size() const { return int(tokens_.size()); }
    bool word(int i, const char* w) const
    {
        return i < size() && tokens_[std::size_t(i)].kind == TokenKind::Word
            && tokens_[std::size_t(i)].value.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool punct(int i, const char* p) const
    {
        return i < size() && tokens_[std::size_t(i)].kind == TokenKind::Punct && tokens_[std::size_t(i)].value == QLatin1String(p);
    }
    // A bare word or a quoted name, so a keyword passes as well; where that matters, test word
    // first. word itself matches bare words alone, so a quoted [from] is not taken for FROM.
    bool name(int i) const
    {
        return i < size() && (tokens_[std::size_t(i)].kind == TokenKind::Word || tokens_[std::size_t(i)].kind == TokenKind::Quoted);
    }
    bool quoted(int i) const { return i < size() && tokens_[std::size_t(i)].kind == TokenKind::Quoted; }
    const QString& value(int i) const { return tokens_[std::size_t(i)].value; }

private:
    std::vector<Token> tokens_;
};

// The first part, the kind of source, is skipped. From "Text;HDR=Yes;Database=data" the result is
// "data". With several Database parts the last one counts; none, or an empty one, is an error.
QString textFolder(const QString& connect)
{
    QString folder;
    bool database = false;
    const QStringList parts = connect.split(u';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qsizetype eq = parts[i].indexOf(u'=');
        if (eq > 0 && parts[i].left(eq).trimmed().compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
            folder = parts[i].mid(eq + 1).trimmed();
            database = true;
        }
    }
    if (!database || folder.isEmpty())
        commandError(QStringLiteral("the text connection names no folder"));
    return folder;
}

// The rows of a text table as a virtual table of the connection, read once
// from start to end, so that all rows go in through one run of one INSERT
// ... SELECT: a run per row would pay the counter's bookkeeping per row.
// Its columns c0, c1, ... are the reader's columns of sources, handed over
// where the reader holds them. The reader throws; nothing may be thrown
// through SQLite, so a failure is kept and thrown again after the run.
struct TextRows {
    TextTableReader* reader = nullptr;
    const std::vector<qsizetype>* sources = nullptr;
    std::exception_ptr failure;
    bool atEnd = false;
};

// The rows a CREATE VIRTUAL TABLE on this thread connects to.
thread_local TextRows* connectingRows = nullptr;

const char* const TextRowsModule = "quillor_layer_text";

// SQLite hands back pointers to the base, which are cast to the whole type, so base must stay the
// first member here and in the cursor below.
struct TextRowsTable {
    sqlite3_vtab base {};
    TextRows* rows = nullptr;
};

struct TextRowsCursor {
    sqlite3_vtab_cursor base {};
    TextRows* rows = nullptr;
    sqlite3_int64 row = 0;
};

// Declares one untyped column for each entry of sources, so three sources give "CREATE TABLE
// x(c0,c1,c2)". Without connectingRows there is nothing to read and the connect fails. The table
// keeps the pointer, so the TextRows must outlive it.
int textRowsConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**)
{
    if (!connectingRows)
        return SQLITE_ERROR;
    std::string schema = "CREATE TABLE x(";
    for (std::size_t k = 0; k < connectingRows->sources->size(); ++k)
        schema += (k ? ",c" : "c") + std::to_string(k);
    schema += ")";
    const int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK)
        return rc;
    auto* t = new TextRowsTable;
    t->rows = connectingRows;
    *table = &t->base;
    return SQLITE_OK;
}

int textRowsDisconnect(sqlite3_vtab* table)
{
    delete reinterpret_cast<TextRowsTable*>(table);
    return SQLITE_OK;
}

// No constraint is taken over, so SQLite plans a full scan and would check conditions itself. The
// huge cost says that a scan is dear.
int textRowsBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1e12;
    return SQLITE_OK;
}

int textRowsOpen(sqlite3_vtab* table, sqlite3_vtab_cursor** cursor)
{
    auto* c = new TextRowsCursor;
    c->rows = reinterpret_cast<TextRowsTable*>(table)->rows;
    *cursor = &c->base;
    return SQLITE_OK;
}

int textRowsClose(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<TextRowsCursor*>(cursor);
    return SQLITE_OK;
}

// Reads one row ahead and notes whether there was one, which textRowsEof then reports. It is also
// where a cancel request is noticed, once per row. The exception is stored in the shared TextRows,
// and SQLITE_ERROR ends the INSERT.
int textRowsNext(sqlite3_vtab_cursor* cursor)
{
    auto* c = reinterpret_cast<TextRowsCursor*>(cursor);
    try {
        throwIfCancelled();
        c->rows->atEnd = !c->rows->reader->next();
        // The filter's call raises this from 0, so the first row has the rowid 1.
        ++c->row;
        return SQLITE_OK;
    } catch (...) {
        c->rows->failure = std::current_exception();
        return SQLITE_ERROR;
    }
}

// The reader goes forward only: the one scan starts where it stands.
int textRowsFilter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    return textRowsNext(cursor);
}

int textRowsEof(sqlite3_vtab_cursor* cursor)
{
    return reinterpret_cast<TextRowsCursor*>(cursor)->rows->atEnd;
}

int textRowsColumn(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    // The column number is an index into sources, not into the reader: with sources (2,0), c0 is
    // the reader's column 2.
    const TextRows& rows = *reinterpret_cast<TextRowsCursor*>(cursor)->rows;
    const qsizetype source = (*rows.sources)[std::size_t(column)];
    if (rows.reader->isNull(source)) {
        sqlite3_result_null(context);
    } else {
        // Valid until the next row is read, by when the row is stored.
        const std::string_view v = rows.reader->field(source);
        sqlite3_result_text(context, v.data(), int(v.size()), SQLITE_STATIC);
    }
    return SQLITE_OK;
}

int textRowsRowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = reinterpret_cast<TextRowsCursor*>(cursor)->row;
    return SQLITE_OK;
}

// Create and connect are the same function, as are destroy and disconnect, because the table
// stores nothing of its own. There is no xUpdate, which makes it read-only.
sqlite3_module makeTextRowsModule()
{
    sqlite3_module m {};
    m.iVersion = 1;
    m.xCreate = textRowsConnect;
    m.xConnect = textRowsConnect;
    m.xBestIndex = textRowsBestIndex;
    m.xDisconnect = textRowsDisconnect;
    m.xDestroy = textRowsDisconnect;
    m.xOpen = textRowsOpen;
    m.xClose = textRowsClose;
    m.xFilter = textRowsFilter;
    m.xNext = textRowsNext;
    m.xEof = textRowsEof;
    m.xColumn = textRowsColumn;
    m.xRowid = textRowsRowid;
    return m;
}

// SQLite keeps the pointer given at registration, so the structure must live as long as the
// connections; it is static for that reason.
const sqlite3_module textRowsModule = makeTextRowsModule();

// Every row of the reader into the table in one statement: sources[k] of a
// row is the value of targets[k]. The rows inserted.
int insertTextRows(Handle& handle, TextTableReader& reader, const QString& table, const QStringList& targets,
                   const std::vector<qsizetype>& sources)
{
    // Registered once per connection; a second registration is refused.
    sqlite3_create_module(handle.db(), TextRowsModule, &textRowsModule, nullptr);
    TextRows rows;
    rows.reader = &reader;
    rows.sources = &sources;
    const QString source = QStringLiteral("temp.%1").arg(QLatin1String(TextRowsModule));
    // Must be set before CREATE VIRTUAL TABLE, since textRowsConnect takes the rows from here.
    connectingRows = &rows;
    // Runs on success and on failure alike. It is declared after rows and so destroyed before it:
    // the virtual table is gone while the TextRows it points to still lives. Errors of the drop
    // are ignored, as a destructor may run during another exception.
    struct Ending {
        Handle& handle;
        QString source;
        ~Ending()
        {
            connectingRows = nullptr;
            sqlite3_exec(handle.db(), QStringLiteral("DROP TABLE IF EXISTS %1").arg(source).toUtf8().constData(), nullptr,
                         nullptr, nullptr);
        }
    } ending{handle, source};
    // CREATE VIRTUAL TABLE would fail if a table of that name were still there. The temp schema
    // keeps it out of the database file.
    exec(handle, QStringLiteral("DROP TABLE IF EXISTS %1").arg(source));
    exec(handle, QStringLiteral("CREATE VIRTUAL TABLE %1 USING %2").arg(source, QLatin1String(TextRowsModule)));
    QStringList names;
    QStringList columns;
    for (qsizetype k = 0; k < targets.size(); ++k) {
        names.append(quoteIdentifier(targets[k]));
        columns.append(QStringLiteral("c%1").arg(k));
    }
    // SQLite's own error only says that the statement failed. When the reader or a cancel request
    // caused it, the stored exception carries the true kind and message and is thrown in its
    // place.
    try {
        exec(handle, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                         .arg(quoteIdentifier(table), names.join(u','), columns.join(u','), source));
    } catch (const Error&) {
        if (rows.failure)
            std::rethrow_exception(rows.failure);
        throw;
    }
    // The count of the INSERT just run, taken before ending drops the virtual table.
    return sqlite3_changes(handle.db());
}

// Creates the table from the text table's column names, all of them TEXT without regard to case,
// and fills it. The name is checked before the savepoint opens. A failure while reading also takes
// the new table away again.
int selectIntoFromText(Handle& handle, const QString& table, const QString& connect, const QString& file)
{
    const QString folder = textFolder(connect);
    if (!jetsql::isAcceptableName(table) || table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        commandError(QStringLiteral("%1 cannot be a table name").arg(table));
    return atomically(handle, [&] {
        if (exists(handle, QStringLiteral("table"), table) || exists(handle, QStringLiteral("view"), table))
            commandError(QStringLiteral("the table %1 exists already").arg(table));
        TextTableReader reader(folder, file);
        QStringList definitions;
        std::vector<qsizetype> sources;
        for (const QString& column : reader.columns()) {
            definitions.append(quoteIdentifier(column) + QStringLiteral(" TEXT COLLATE NOCASE"));
            // Each source is its own position, 0, 1, 2 and so on, because every column is taken in
            // the reader's order.
            sources.push_back(qsizetype(sources.size()));
        }
        exec(handle, QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table), definitions.join(u',')));
        return insertTextRows(handle, reader, table, reader.columns(), sources);
    });
}

// INSERT INTO t (a, b) SELECT x, y FROM [Text;...].[file]: the named columns
// of the text table, by name, into the named columns of t.
int insertFromText(Handle& handle, const QString& table, const QStringList& targets, const QStringList& selected,
                   const QString& connect, const QString& file)
{
    const QString folder = textFolder(connect);
    return atomically(handle, [&] {
        TextTableReader reader(folder, file);
        const QStringList& columns = reader.columns();
        // An empty selection stands for SELECT *, so the caller must refuse a statement that
        // selects nothing.
        const QStringList& chosen = selected.isEmpty() ? columns : selected;
        std::vector<qsizetype> sources;
        // Turns names into reader positions. With text columns id, name, age and a selection of
        // age, id the sources are (2,0), so the first target gets age.
        for (const QString& name : chosen) {
            qsizetype at = -1;
            for (qsizetype i = 0; i < columns.size() && at < 0; ++i)
                if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
                    at = i;
            if (at < 0)
                commandError(QStringLiteral("the text table has no column %1").arg(name));
            sources.push_back(at);
        }
        // The lists are paired by position, and insertTextRows relies on equal lengths.
        if (targets.size() != qsizetype(sources.size()))
            commandError(QStringLiteral("the insert names %1 columns for %2 values").arg(targets.size()).arg(sources.size()));
        return insertTextRows(handle, reader, table, targets, sources);
    });
}

// A list of names in parentheses from token i: the names, and i after it.
std::optional<QStringList> nameList(const Statement& s, int& i)
{
    if (!s.punct(i, "("))
        return std::nullopt;
    QStringList names;
    ++i;
    while (s.name(i)) {
        names.append(s.value(i++));
        if (!s.punct(i, ","))
            break;
        ++i;
    }
    if (!s.punct(i, ")"))
        commandError(QStringLiteral("a list of columns is not closed"));
    ++i;
    return names;
}

// Looks at the part before the first semicolon only, so [Text;Database=data] passes. Whether a
// folder is named is left to textFolder.
bool isTextConnect(const Statement& s, int i)
{
    return s.quoted(i) && s.value(i).section(u';', 0, 0).trimmed().compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0;
}

// Removes the column by rebuilding the table without it. A column in an index is refused, and
// index_list also reports the automatic indexes of UNIQUE constraints and of keys that are not the
// rowid.
int dropColumn(Handle& handle, const QString& table, const QString& column)
{
    return atomically(handle, [&] {
        std::vector<ColumnInfo> columns = columnsOf(handle, table);
        const qsizetype at = findColumn(columns, column);
        if (at < 0)
            commandError(QStringLiteral("the table %1 has no column %2").arg(table, column));
        // An SQLite table needs at least one column, so the rebuild could not create the new one.
        if (columns.size() == 1)
            commandError(QStringLiteral("the last column of %1 cannot be removed").arg(table));
        QStringList indexes;
        {
            Native q(handle, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
            while (q.step())
                indexes.append(q.text(1));
        }
        for (const QString& index : indexes) {
            Native q(handle, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(index)));
            while (q.step())
                if (q.text(2).compare(columns[std::size_t(at)].name, Qt::CaseInsensitive) == 0)
                    commandError(QStringLiteral("the column %1 is part of an index").arg(column));
        }
        // Copied before the erase, because the catalogue entry is deleted by this name afterwards.
        const QString name = columns[std::size_t(at)].name;
        columns.erase(columns.begin() + at);
        rebuild(handle, table, columns);
        if (hasCatalogue(handle))
            exec(handle, QStringLiteral("DELETE FROM %1 WHERE table_name = ?1 AND column_name = ?2").arg(Catalogue),
                 {table, name});
        return 0;
    });
}

// A counter added to a table without an integer key becomes that key: the
// rows, in the order they were written, are numbered 1..n, and rows added
// later count on. Nullopt for a table that has an integer key already.
std::optional<int> addCounter(Handle& handle, const QString& table, const QString& column)
{
    return atomically(handle, [&]() -> int {
        std::vector<ColumnInfo> columns = columnsOf(handle, table);
        if (findColumn(columns, column) >= 0)
            commandError(QStringLiteral("the table %1 has a column %2 already").arg(table, column));
        // A primary key column ends the work with -1 and nothing changed. That leaves the
        // savepoint in the normal way and becomes nullopt below, whereas an exception would reach
        // the caller as an error.
        for (const ColumnInfo& c : columns)
            if (c.primaryKey)
                return -1;
        ColumnInfo counter;
        counter.name = column;
        // SQLite accepts AUTOINCREMENT only on the column itself. rebuild sees the word in the
        // definition and adds no table constraint for it.
        counter.definition = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        // The old table has no column of the new name, so the value is read from its rowid.
        counter.source = QStringLiteral("rowid");
        columns.push_back(counter);
        rebuild(handle, table, columns);
        return 0;
    }) < 0 ? std::nullopt : std::optional<int>(0);
}

// Checks the type and width first, then the stored values, and rebuilds the table only if the
// native type differs. The Jet type is recorded in either case, since SQLite's declaration does
// not show it.
int alterColumn(Handle& handle, const QString& table, const QString& column, const QString& type,
                const QStringList& args)
{
    bool counter = false;
    const auto native = jetsql::nativeColumnType(type, args, counter);
    if (!native)
        commandError(QStringLiteral("%1 is not a column type").arg(type));
    if (counter)
        commandError(QStringLiteral("a column cannot be changed into a counter"));
    // A width is checked for text types alone and must be a single number from 1 to 255; 0 means
    // that none was given. Arguments of other types only go into the recorded name.
    const bool text = native->startsWith(QLatin1String("TEXT"));
    int width = 0;
    if (text && !args.isEmpty()) {
        bool ok = false;
        width = args.front().toInt(&ok);
        if (!ok || width <= 0 || width > 255 || args.size() > 1)
            commandError(QStringLiteral("%1 is not a width of a text column").arg(args.join(u',')));
    }
    // VarChar with the argument 50 is recorded as "varchar(50)", a type without arguments as its
    // lower-case name.
    const QString jetType = args.isEmpty() ? type.toLower() : QStringLiteral("%1(%2)").arg(type.toLower(), args.join(u','));
    return atomically(handle, [&] {
        std::vector<ColumnInfo> columns = columnsOf(handle, table);
        const qsizetype at = findColumn(columns, column);
        if (at < 0)
            commandError(QStringLiteral("the table %1 has no column %2").arg(table, column));
        ColumnInfo& c = columns[std::size_t(at)];
        // NULL has no length and passes. The query ends with this block, because SQLite will not
        // drop a table that a running SELECT still reads, and the rebuild drops it.
        if (width > 0) {
            // Jet refuses a width that would cut stored values.
            Native q(handle, QStringLiteral("SELECT 1 FROM %1 WHERE length(%2) > %3 LIMIT 1")
                                 .arg(quoteIdentifier(table), quoteIdentifier(c.name))
                                 .arg(width));
            if (q.step())
                throw Error(ErrorKind::Other,
                            QStringLiteral("values of the column %1 are longer than %2 characters").arg(c.name).arg(width));
        }
        // When only the width changes and the native type stays the same, the data is left alone
        // and just the catalogue is written. In a rebuild the values are copied without a cast;
        // the new column's affinity converts those it can.
        if (c.nativeType.compare(*native, Qt::CaseInsensitive) != 0) {
            if (c.primaryKey)
                commandError(QStringLiteral("the key column %1 cannot change its type").arg(c.name));
            c.definition = *native;
            rebuild(handle, table, columns);
        }
        ensureCatalogue(handle);
        exec(handle, QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (?1, ?2, ?3)").arg(Catalogue),
             {table, c.name, jetType});
        return 0;
    });
}

int dropTable(Handle& handle, const QString& table)
{
    return atomically(handle, [&] {
        exec(handle, QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(table)));
        // Without this, a later table of the same name would report the Jet types of the dropped
        // one.
        if (hasCatalogue(handle))
            exec(handle, QStringLiteral("DELETE FROM %1 WHERE table_name = ?1").arg(Catalogue), {table});
        return 0;
    });
}

int renameTable(Handle& handle, const QString& from, const QString& to)
{
    return atomically(handle, [&] {
        exec(handle, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(from), quoteIdentifier(to)));
        if (hasCatalogue(handle)) {
            // Entries left under the new name would clash with the primary key in the UPDATE that
            // follows.
            exec(handle, QStringLiteral("DELETE FROM %1 WHERE table_name = ?1").arg(Catalogue), {to});
            exec(handle, QStringLiteral("UPDATE %1 SET table_name = ?2 WHERE table_name = ?1").arg(Catalogue), {from, to});
        }
        return 0;
    });
}

} // namespace

// The result is the number of rows inserted, or 0 for a change of structure. The order of the
// tests matters: each shape is tried from its first words, and positions behind an optional word
// are counted from i.
std::optional<int> runEmulated(Handle& handle, const QString& jetSql)
{
    const Statement s(jetSql);
    // SELECT * INTO t FROM [Text;...].[file]
    if (s.word(0, "SELECT") && s.punct(1, "*") && s.word(2, "INTO") && s.name(3) && s.word(4, "FROM") && s.quoted(5)
        && isTextConnect(s, 5)) {
        // The source is known to be a text table by now, so any other form is an error and not
        // nullopt.
        if (!(s.punct(6, ".") && s.name(7) && s.size() == 8))
            commandError(QStringLiteral("a text table is read whole, as SELECT * INTO t FROM [Text;Database=...].[file]"));
        return selectIntoFromText(handle, s.value(3), s.value(5), s.value(7));
    }
    // INSERT INTO t (columns) SELECT columns|* FROM [Text;...].[file]
    if (s.word(0, "INSERT") && s.word(1, "INTO") && s.name(2)) {
        int i = 3;
        const std::optional<QStringList> targets = nameList(s, i);
        if (!s.word(i, "SELECT"))
            return std::nullopt;
        const int select = ++i;
        QStringList selected;
        if (s.punct(i, "*")) {
            ++i;
        } else {
            // Only plain names separated by commas are taken. At an expression such as a+1 the
            // loop stops before the sign, FROM is not found there, and the statement is given back
            // with nullopt.
            while (s.name(i) && !s.word(i, "FROM")) {
                selected.append(s.value(i++));
                if (!s.punct(i, ","))
                    break;
                ++i;
            }
        }
        if (!(s.word(i, "FROM") && isTextConnect(s, i + 1)))
            return std::nullopt;
        // Here select == i means that nothing stood between SELECT and FROM. It must be refused,
        // because insertFromText would take the empty list for *.
        if (!(targets && s.punct(i + 2, ".") && s.name(i + 3) && s.size() == i + 4) || (select == i))
            commandError(QStringLiteral("rows of a text table go in as INSERT INTO t (columns) SELECT columns FROM "
                                        "[Text;Database=...].[file]"));
        return insertFromText(handle, s.value(2), *targets, selected, s.value(i + 1), s.value(i + 3));
    }
    if (s.word(0, "DROP") && s.word(1, "TABLE") && s.name(2) && s.size() == 3)
        return dropTable(handle, s.value(2));
    if (!(s.word(0, "ALTER") && s.word(1, "TABLE") && s.name(2)))
        return std::nullopt;
    const QString table = s.value(2);
    if (s.word(3, "RENAME") && s.word(4, "TO") && s.name(5) && s.size() == 6)
        return renameTable(handle, table, s.value(5));
    int i = 4;
    if (s.word(3, "ADD")) {
        if (s.word(i, "COLUMN"))
            ++i;
        const bool counter = s.name(i) && (s.word(i + 1, "COUNTER") || s.word(i + 1, "AUTOINCREMENT") || s.word(i + 1, "IDENTITY"));
        // Allows the counter type bare or with (1,1), and nothing after it. In ALTER TABLE t ADD
        // COLUMN id COUNTER(1,1) there are 12 tokens and i is 5, so the size is i + 7. Another
        // start or step gives nullopt.
        const bool plain = s.size() == i + 2
            || (s.size() == i + 7 && s.punct(i + 2, "(") && s.value(i + 3) == u"1" && s.punct(i + 4, ",")
                && s.value(i + 5) == u"1" && s.punct(i + 6, ")"));
        if (!counter || !plain)
            return std::nullopt;
        return addCounter(handle, table, s.value(i));
    }
    const bool drop = s.word(3, "DROP");
    const bool alter = s.word(3, "ALTER");
    if (!drop && !alter)
        return std::nullopt;
    // COLUMN is optional here as well. From this point on, a statement that does not fit throws.
    if (s.word(i, "COLUMN"))
        ++i;
    if (!s.name(i))
        commandError(QStringLiteral("the column to change is not named"));
    const QString column = s.value(i++);
    if (drop) {
        if (i != s.size())
            commandError(QStringLiteral("one column is removed at a time"));
        return dropColumn(handle, table, column);
    }
    if (!(i < s.size() && s.name(i)))
        commandError(QStringLiteral("the column's new type is not given"));
    const QString type = s.value(i++);
    QStringList args;
    if (s.punct(i, "(")) {
        ++i;
        // Commas are skipped and the rest is collected, so DECIMAL(10,2) gives the arguments "10"
        // and "2".
        while (i < s.size() && !s.punct(i, ")")) {
            if (!s.punct(i, ","))
                args.append(s.value(i));
            ++i;
        }
        if (!s.punct(i, ")"))
            commandError(QStringLiteral("the column type is not closed"));
        ++i;
    }
    // Anything behind the type, such as NOT NULL, is refused rather than ignored.
    if (i != s.size())
        commandError(QStringLiteral("only the type of a column can be changed"));
    return alterColumn(handle, table, column, type, args);
}

} // namespace detail

// The type recorded by alterColumn, or a null string when the column has no entry. The catalogue
// is looked for first, because a SELECT from a missing table is an error. The query is declared
// after the lease and so ends before the handle is given back.
QString declaredJetType(const QString& connectionString, const QString& table, const QString& column)
{
    detail::Lease lease = detail::Pool::of(connectionString)->borrow();
    if (!detail::hasCatalogue(*lease))
        return QString();
    detail::Native q(*lease, QStringLiteral("SELECT jet_type FROM %1 WHERE table_name = ?1 AND column_name = ?2")
                                 .arg(detail::Catalogue),
                     {table, column});
    return q.step() ? q.text(0) : QString();
}

} // namespace database

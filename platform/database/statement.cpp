/*
 * Runs translated SQL on a SQLite handle: readRows collects a query's rows, hasRow looks for the
 * first one, and runStatements executes commands and counts changes. Each of them takes its
 * statement through Prepared, binds the parameters and then steps. Text and date bytes are bound
 * without SQLite copying them, so a HeldBytes is declared before the Prepared it serves and is
 * destroyed after it. translateFor turns Jet SQL into the statements run here and tells which
 * parameters go into date columns.
 */
#include "statement.h"

#include "jetdate.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace database::detail {
namespace {

// A prepared statement that goes back to its handle's cache.
class Prepared {
public:
    Prepared(Handle& handle, const QString& sql)
        : handle_(handle)
        , statement_(handle.prepare(sql))
    {
    }
    ~Prepared() { handle_.release(statement_); }
    // A copy would give the same statement back to the cache twice.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    operator sqlite3_stmt*() const { return statement_; }

private:
    Handle& handle_;
    sqlite3_stmt* statement_;
};

QString upper(const char* text)
{
    return QString::fromUtf8(text ? text : "").toUpper();
}

// Whether the declared type holds one of the words (upper case ASCII),
// without regard to case.
bool typeHolds(const char* declaredType, std::initializer_list<const char*> words)
{
    // SQLite gives no declared type for an expression or for a column declared without one; such a
    // column matches nothing.
    if (!declaredType)
        return false;
    std::string ascii;
    for (const char* c = declaredType; *c; ++c) {
        if (uchar(*c) >= 0x80) {
            // Upper-cased as Unicode, as the type was read before.
            const QString t = upper(declaredType);
            return std::any_of(words.begin(), words.end(), [&t](const char* w) { return t.contains(QLatin1String(w)); });
        }
        ascii += *c >= 'a' && *c <= 'z' ? char(*c - 'a' + 'A') : *c;
    }
    return std::any_of(words.begin(), words.end(), [&ascii](const char* w) { return ascii.find(w) != std::string::npos; });
}

// The words match anywhere in the type, so "varbinary(50)" counts through BINARY.
bool isBlobType(const char* declaredType)
{
    return typeHolds(declaredType, {"BLOB", "IMAGE", "BINARY"});
}

// UTF-8 as QString::toUtf8 writes it, straight into out; nullptr for a text
// holding a surrogate, whose lone halves toUtf8 writes its own way.
char* writeUtf8(QStringView text, char* out)
{
    // Needs up to three bytes of room for each UTF-16 unit: U+00E9 becomes c3 a9, and U+20AC
    // becomes e2 82 ac.
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xc0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3f));
        } else if (c >= 0xd800 && c <= 0xdfff) {
            // Bytes already written at out are abandoned, so the caller must convert the whole
            // text again.
            return nullptr;
        } else {
            *out++ = char(0xe0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3f));
            *out++ = char(0x80 | (c & 0x3f));
        }
    }
    return out;
}

// Bound in place, not copied by SQLite: held keeps the bytes until the
// statement has run.
void bindText(sqlite3_stmt* statement, int index, QStringView text, HeldBytes& held)
{
    // Room for the worst case, 30 bytes for 10 units; only the part really written is then marked
    // as used.
    char* const begin = held.room(3 * text.size());
    if (const char* end = writeUtf8(text, begin)) {
        held.used(end);
        sqlite3_bind_text(statement, index, begin, int(end - begin), SQLITE_STATIC);
        return;
    }
    // Puts the mark back where it was, so that the room of the abandoned attempt in the local
    // buffer can be given out again.
    held.used(begin);
    const QByteArray& bytes = held.keep(text.toUtf8());
    sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
}

void bindDate(sqlite3_stmt* statement, int index, const DateParts& parts, HeldBytes& held)
{
    char text[CanonicalDateTimeLength];
    // The text is tried in a local array first, so room in held is taken only once the form is
    // known to fit. Parts the writer declines go through bindText instead.
    if (!writeCanonicalDateTime(parts, text)) {
        bindText(statement, index, canonicalDateTime(parts), held);
        return;
    }
    char* const out = held.room(CanonicalDateTimeLength);
    std::memcpy(out, text, CanonicalDateTimeLength);
    held.used(out + CanonicalDateTimeLength);
    sqlite3_bind_text(statement, index, out, CanonicalDateTimeLength, SQLITE_STATIC);
}

[[noreturn]] void notADate(sqlite3_stmt* statement, int index)
{
    // A plain ? parameter has no name in SQLite.
    const char* name = sqlite3_bind_parameter_name(statement, index);
    throw Error(ErrorKind::Other,
                QStringLiteral("the value of parameter %1 is not a date").arg(QString::fromUtf8(name ? name : "?")));
}

// A text into a date column: its canonical form, NULL when blank.
void bindDateText(sqlite3_stmt* statement, int index, QStringView text, HeldBytes& held)
{
    if (text.trimmed().isEmpty()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    // Text that cannot be read as a date ends in an Error and is not stored as it stands, so this
    // path binds canonical text or NULL.
    const std::optional<DateParts> parts = dateTextParts(text);
    if (!parts)
        notADate(statement, index);
    bindDate(statement, index, *parts, held);
}

// Fractions of a second are dropped here.
DateParts partsOf(const QDate& date, const QTime& time)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    return DateParts{year, month, day, time.hour(), time.minute(), time.second()};
}

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value, bool intoDate, HeldBytes& held)
{
    // An empty but non-null string passes this test: it is bound as empty text, or as NULL when it
    // goes into a date column.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        // Read as held, as the numbers below.
        const QString& text = *static_cast<const QString*>(value.constData());
        if (intoDate)
            bindDateText(statement, index, text, held);
        else
            bindText(statement, index, text, held);
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime& t = *static_cast<const QDateTime*>(value.constData());
        // Takes the date and time as the value shows them in its own time zone, with no conversion
        // to UTC. Date values are bound in canonical form whether or not intoDate is set.
        bindDate(statement, index, partsOf(t.date(), t.time()), held);
        return;
    }
    case QMetaType::QDate:
        // A date alone gets midnight: 5 March 2024 is bound as "2024-03-05 00:00:00".
        bindDate(statement, index, partsOf(*static_cast<const QDate*>(value.constData()), QTime(0, 0)), held);
        return;
    case QMetaType::Bool:
        // Jet writes true as -1.
        sqlite3_bind_int64(statement, index, value.toBool() ? -1 : 0);
        return;
    case QMetaType::Int:
        // Read as held: Qt's conversion machinery costs more than the bind.
        sqlite3_bind_int64(statement, index, *static_cast<const int*>(value.constData()));
        return;
    case QMetaType::LongLong:
        sqlite3_bind_int64(statement, index, *static_cast<const qlonglong*>(value.constData()));
        return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(statement, index, value.toLongLong());
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        sqlite3_bind_double(statement, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        // The value outlives the run: the query holds it.
        const QByteArray& bytes = *static_cast<const QByteArray*>(value.constData());
        // No photo is NULL, so that a search for rows without one finds it.
        if (bytes.isEmpty())
            sqlite3_bind_null(statement, index);
        else
            sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_STATIC);
        return;
    }
    default:
        break;
    }
    // Types not listed above are bound as the text Qt converts them to. This string ends with the
    // function, which is harmless because the bytes bound lie in held.
    const QString text = value.toString();
    if (intoDate)
        bindDateText(statement, index, text, held);
    else
        bindText(statement, index, text, held);
}

} // namespace

// Matches anywhere in the type as well, so TIMESTAMP counts through TIME.
bool isDateType(const char* declaredType)
{
    return typeHolds(declaredType, {"DATE", "TIME"});
}

jetsql::Translation translateFor(Handle& handle, const QString& jetSql)
{
    if (auto kept = handle.keptTranslation(jetSql))
        return std::move(*kept);
    sqlite3* db = handle.db();
    // With no schema named, SQLite searches the attached databases for the table. A view or an
    // unknown column gives an error code and counts as no date column.
    const jetsql::DateColumnTest isDate = [db](const QString& table, const QString& column) {
        const char* type = nullptr;
        const int rc = sqlite3_table_column_metadata(db, nullptr, table.toUtf8().constData(),
                                                     column.toUtf8().constData(), &type, nullptr, nullptr,
                                                     nullptr, nullptr);
        return rc == SQLITE_OK && isDateType(type);
    };
    return handle.translateAndKeep(jetSql, [&] { return jetsql::translate(jetSql, isDate); });
}

// Reserves nothing by itself: until used() moves the mark, the next call may give the same place
// in the local buffer. Each caller therefore writes and calls used() before asking again.
char* HeldBytes::room(qsizetype size)
{
    // The test is on the size asked for, not on what gets written. With 10 bytes left, a text of 4
    // units asks for 12 and goes to the heap, even if it is plain ASCII; the 10 bytes stay for a
    // smaller request.
    if (qsizetype(sizeof local_) - localUsed_ >= size)
        return local_ + localUsed_;
    heap_.emplace_back(size, Qt::Uninitialized);
    return heap_.back().data();
}

void HeldBytes::used(const char* end)
{
    // An end in a heap array needs no mark, as that array serves one request only.
    if (end >= local_ && end <= local_ + sizeof local_)
        localUsed_ = end - local_;
}

const QByteArray& HeldBytes::keep(QByteArray bytes)
{
    heap_.push_back(std::move(bytes));
    return heap_.back();
}

void bindParameters(Handle& handle, sqlite3_stmt* statement, const Parameters& parameters, HeldBytes& held)
{
    static const QVariant none;
    Handle::ParameterSlots& known = handle.parameterSlots(statement);
    const auto& named = parameters.named;
    // SQLite numbers parameters from 1, the vectors count from 0. Each slot is bound on every run,
    // with NULL when no value was given, so nothing rests on what an earlier use of the cached
    // statement bound.
    for (int i = 1; i <= int(known.names.size()); ++i) {
        const QString& name = known.names[std::size_t(i - 1)];
        const QVariant* value = &none;
        if (!name.isEmpty()) {
            std::size_t& found = known.lastFound[std::size_t(i - 1)];
            // The remembered position is only a hint, since this call may bring another list: it
            // is used when it lies inside the list and the name there still matches. A failed
            // search leaves named.size(), which selects the NULL below and forces a new search
            // next time.
            if (found >= named.size() || named[found].first != name) {
                const auto it = std::find_if(named.begin(), named.end(),
                                             [&name](const auto& n) { return n.first == name; });
                found = std::size_t(it - named.begin());
            }
            if (found < named.size())
                value = &named[found].second;
        } else {
            // Positional values are keyed by SQLite's parameter number itself, so the first one is
            // under 1.
            const auto it = parameters.positional.constFind(i);
            if (it != parameters.positional.constEnd())
                value = &*it;
        }
        bindValue(statement, i, *value, !parameters.dates.isEmpty() && parameters.dates.contains(i), held);
    }
}

std::shared_ptr<const ResultData> readRows(Lease& lease, const QString& nativeSql, const Parameters& parameters)
{
    Handle& handle = *lease;
    HeldBytes held;
    // Held by pointer so that the outer select below can take its place.
    auto prepared = std::make_unique<Prepared>(handle, nativeSql);
    sqlite3_stmt* statement = *prepared;
    const int count = sqlite3_column_count(statement);
    if (count == 0)
        throw Error(ErrorKind::Command, QStringLiteral("the statement returns no rows"));

    std::vector<Column> columns(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Column& c = columns[std::size_t(i)];
        c.name = QString::fromUtf8(sqlite3_column_name(statement, i));
        const char* type = sqlite3_column_decltype(statement, i);
        c.type = isDateType(type) ? ColumnType::Date : isBlobType(type) ? ColumnType::Blob : ColumnType::Plain;
        // For an expression SQLite gives no database, table or origin name; the strings are then
        // empty and the column is never deferred.
        c.schema = QString::fromUtf8(sqlite3_column_database_name(statement, i));
        c.table = QString::fromUtf8(sqlite3_column_table_name(statement, i));
        c.origin = QString::fromUtf8(sqlite3_column_origin_name(statement, i));
    }

    // A BLOB of a table whose integer key is in the result stays in the
    // database until it is asked for.
    bool deferred = false;
    for (Column& blob : columns) {
        if (blob.type != ColumnType::Blob || blob.table.isEmpty())
            continue;
        for (int k = 0; k < count; ++k) {
            const Column& key = columns[std::size_t(k)];
            if (key.table != blob.table || key.schema != blob.schema || key.origin.isEmpty())
                continue;
            const char* type = nullptr;
            int primary = 0;
            const int rc = sqlite3_table_column_metadata(handle.db(), key.schema.toUtf8().constData(),
                                                         key.table.toUtf8().constData(),
                                                         key.origin.toUtf8().constData(), &type, nullptr,
                                                         nullptr, &primary, nullptr);
            // In SQLite a primary key stands for the rowid only when its type is exactly INTEGER;
            // INT does not do.
            if (rc == SQLITE_OK && primary && upper(type) == QLatin1String("INTEGER")) {
                blob.keyColumn = k;
                blob.keyOrigin = key.origin;
                deferred = true;
                break;
            }
        }
    }
    // The outer select names the columns: each name must be unique.
    const auto unique = [&columns] {
        // Compared in lower case because SQLite ignores case in column names: with both "Photo"
        // and "photo" the outer select could not tell them apart.
        QSet<QString> names;
        for (const Column& c : columns) {
            const QString name = c.name.toLower();
            if (names.contains(name))
                return false;
            names.insert(name);
        }
        return true;
    };
    if (deferred && unique()) {
        // Read the statement's rows through an outer select that asks only
        // for the BLOBs' lengths: SQLite then leaves their pages unread.
        QStringList select;
        // For the columns ID and Photo, with Photo deferred, this gives ID,length(Photo), each
        // name quoted. Order and count stay the same, so the entries of columns still fit the new
        // statement.
        for (const Column& c : columns)
            select.append(c.keyColumn >= 0 ? QStringLiteral("length(%1)").arg(jetsql::quoteIdentifier(c.name))
                                           : jetsql::quoteIdentifier(c.name));
        const QString outer = QStringLiteral("SELECT %1 FROM (%2)").arg(select.join(u','), nativeSql);
        try {
            // The new statement is prepared before the old one is released. If that fails,
            // prepared and statement still refer to the plain query, and its rows are read with
            // the BLOBs whole.
            prepared = std::make_unique<Prepared>(handle, outer);
            statement = *prepared;
        } catch (const Error&) {
            deferred = false;
        }
    } else {
        deferred = false;
    }
    // The rows now carry the BLOBs themselves and not their lengths, so no column may stay marked
    // as deferred.
    if (!deferred)
        for (Column& c : columns)
            c.keyColumn = -1;

    auto data = std::make_shared<ResultData>(lease.pool(), std::move(columns));
    // Bound only now, to the statement that will really run. The outer select adds no parameters
    // of its own, so their numbers are unchanged.
    bindParameters(handle, statement, parameters, held);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        data->appendRow(statement);
    if (rc != SQLITE_DONE)
        handle.fail(rc, ErrorKind::Other);
    return data;
}

bool hasRow(Handle& handle, const QString& nativeSql, const Parameters& parameters)
{
    HeldBytes held;
    Prepared statement(handle, nativeSql);
    if (sqlite3_column_count(statement) == 0)
        throw Error(ErrorKind::Command, QStringLiteral("the statement returns no rows"));
    bindParameters(handle, statement, parameters, held);
    // One step answers the question; further rows are not fetched.
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        handle.fail(rc, ErrorKind::Other);
    return rc == SQLITE_ROW;
}

int runStatements(Handle& handle, const QStringList& nativeSql, const Parameters& parameters)
{
    // A single statement is atomic in SQLite by itself; several need a savepoint to succeed or
    // fail together. Unlike BEGIN, it also works inside an open transaction.
    const bool several = nativeSql.size() > 1;
    if (several)
        handle.run("SAVEPOINT jet_emulation");
    try {
        int changes = 0;
        for (qsizetype i = 0; i < nativeSql.size(); ++i) {
            HeldBytes held;
            Prepared statement(handle, nativeSql[i]);
            // The parameters belong to the first statement alone; the later ones run without any
            // bound here.
            if (i == 0)
                bindParameters(handle, statement, parameters, held);
            // The running total also counts rows changed by triggers and foreign key actions. A
            // total of 40 before and 43 after gives 3.
            const int before = sqlite3_total_changes(handle.db());
            int rc;
            // Rows a statement may return are passed over, as it is finished only at SQLITE_DONE.
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                handle.fail(rc, ErrorKind::Other);
            // Later statements do their work without adding to the count returned.
            if (i == 0)
                changes = sqlite3_total_changes(handle.db()) - before;
        }
        if (several)
            handle.run("RELEASE jet_emulation");
        return changes;
    } catch (...) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE. The
        // result is ignored so that the first error is the one passed on.
        if (several)
            sqlite3_exec(handle.db(), "ROLLBACK TO jet_emulation; RELEASE jet_emulation", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace database::detail

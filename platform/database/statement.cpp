#include "statement.h"

#include "jetdate.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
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

bool isBlobType(const char* declaredType)
{
    return typeHolds(declaredType, {"BLOB", "IMAGE", "BINARY"});
}

// Bound in place, not copied by SQLite: held keeps the bytes until the
// statement has run.
void bindText(sqlite3_stmt* statement, int index, const QString& text, HeldBytes& held)
{
    held.push_back(text.toUtf8());
    sqlite3_bind_text(statement, index, held.back().constData(), int(held.back().size()), SQLITE_STATIC);
}

void bindValue(sqlite3_stmt* statement, int index, const QVariant& value, bool intoDate, const char* name,
               HeldBytes& held)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        bindText(statement, index, canonicalDateTime(value.toDateTime()), held);
        return;
    case QMetaType::QDate: {
        int year = 0, month = 0, day = 0;
        value.toDate().getDate(&year, &month, &day);
        bindText(statement, index, canonicalDateTime(DateParts{year, month, day, 0, 0, 0}), held);
        return;
    }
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
        held.push_back(value.toByteArray());
        const QByteArray& bytes = held.back();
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
    const QString text = value.toString();
    if (!intoDate) {
        bindText(statement, index, text, held);
        return;
    }
    if (text.trimmed().isEmpty()) {
        sqlite3_bind_null(statement, index);
        return;
    }
    const auto canonical = canonicalDateText(text);
    if (!canonical)
        throw Error(ErrorKind::Other, QStringLiteral("the value of parameter %1 is not a date")
                                          .arg(QString::fromUtf8(name ? name : "?")));
    bindText(statement, index, *canonical, held);
}

} // namespace

bool isDateType(const char* declaredType)
{
    return typeHolds(declaredType, {"DATE", "TIME"});
}

jetsql::Translation translateFor(Handle& handle, const QString& jetSql)
{
    if (auto kept = handle.keptTranslation(jetSql))
        return std::move(*kept);
    sqlite3* db = handle.db();
    const jetsql::DateColumnTest isDate = [db](const QString& table, const QString& column) {
        const char* type = nullptr;
        const int rc = sqlite3_table_column_metadata(db, nullptr, table.toUtf8().constData(),
                                                     column.toUtf8().constData(), &type, nullptr, nullptr,
                                                     nullptr, nullptr);
        return rc == SQLITE_OK && isDateType(type);
    };
    return handle.translateAndKeep(jetSql, [&] { return jetsql::translate(jetSql, isDate); });
}

void bindParameters(Handle& handle, sqlite3_stmt* statement, const Parameters& parameters, HeldBytes& held)
{
    static const QVariant none;
    const std::vector<QString>& names = handle.parameterNames(statement);
    held.reserve(held.size() + names.size());
    for (int i = 1; i <= int(names.size()); ++i) {
        const QString& name = names[std::size_t(i - 1)];
        const QVariant* value = &none;
        if (!name.isEmpty()) {
            const auto it = std::find_if(parameters.named.begin(), parameters.named.end(),
                                         [&name](const auto& named) { return named.first == name; });
            if (it != parameters.named.end())
                value = &it->second;
        } else {
            const auto it = parameters.positional.constFind(i);
            if (it != parameters.positional.constEnd())
                value = &*it;
        }
        bindValue(statement, i, *value, parameters.dates.contains(i), sqlite3_bind_parameter_name(statement, i), held);
    }
}

std::shared_ptr<const ResultData> readRows(Lease& lease, const QString& nativeSql, const Parameters& parameters)
{
    Handle& handle = *lease;
    HeldBytes held;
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
        for (const Column& c : columns)
            select.append(c.keyColumn >= 0 ? QStringLiteral("length(%1)").arg(jetsql::quoteIdentifier(c.name))
                                           : jetsql::quoteIdentifier(c.name));
        const QString outer = QStringLiteral("SELECT %1 FROM (%2)").arg(select.join(u','), nativeSql);
        try {
            prepared = std::make_unique<Prepared>(handle, outer);
            statement = *prepared;
        } catch (const Error&) {
            deferred = false;
        }
    } else {
        deferred = false;
    }
    if (!deferred)
        for (Column& c : columns)
            c.keyColumn = -1;

    auto data = std::make_shared<ResultData>(lease.pool(), std::move(columns));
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
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        handle.fail(rc, ErrorKind::Other);
    return rc == SQLITE_ROW;
}

int runStatements(Handle& handle, const QStringList& nativeSql, const Parameters& parameters)
{
    const bool several = nativeSql.size() > 1;
    if (several)
        handle.run("SAVEPOINT jet_emulation");
    try {
        int changes = 0;
        for (qsizetype i = 0; i < nativeSql.size(); ++i) {
            HeldBytes held;
            Prepared statement(handle, nativeSql[i]);
            if (i == 0)
                bindParameters(handle, statement, parameters, held);
            const int before = sqlite3_total_changes(handle.db());
            int rc;
            while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                handle.fail(rc, ErrorKind::Other);
            if (i == 0)
                changes = sqlite3_total_changes(handle.db()) - before;
        }
        if (several)
            handle.run("RELEASE jet_emulation");
        return changes;
    } catch (...) {
        if (several)
            sqlite3_exec(handle.db(), "ROLLBACK TO jet_emulation; RELEASE jet_emulation", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace database::detail

/*
 * Runs SQL text with parameters on a handle borrowed from the connection's pool, and gives the
 * resulting rows out as Qt values. A query translates its text for that handle and attaches the
 * rows it read to its dataset part, which keeps a current row and two edge flags. A field is only
 * a pointer to those rows with a row and a column, and decodes its cell when asked. The text must
 * be set before the parameters, since setting it clears them. Opening, testing for rows and
 * executing each drop the earlier rows first, which leaves fields taken from them dangling unless
 * storedRows() is still held.
 */
#include "query.h"

#include "dates.h"
#include "emulation.h"
#include "jetdate.h"
#include "jetsql.h"
#include "resultdata.h"
#include "statement.h"

#include <QDate>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace database {

using detail::Cell;
using detail::CellTag;
using detail::ColumnType;

namespace {

// Local time, like the values asDateTime() builds from stored dates, so that the two compare
// alike.
const QDateTime& zeroDate()
{
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
    return zero;
}

// Never returns, which lets the conversions end in a call to it without a value. what finishes the
// sentence, as in "a number".
[[noreturn]] void conversionError(const QString& field, const char* what)
{
    throw Error(ErrorKind::Other, QStringLiteral("the value of field %1 is not %2").arg(field, QLatin1String(what)));
}

QString cellText(const Cell& c)
{
    if (c.wide) {
        QString text(qsizetype(c.size), Qt::Uninitialized);
        // Copied rather than read in place: cells are packed without alignment, so the bytes may
        // not start where a QChar can. For a wide cell size counts UTF-16 units, hence twice as
        // many bytes; otherwise it counts bytes.
        std::memcpy(text.data(), c.bytes, 2 * std::size_t(c.size));
        return text;
    }
    return QString::fromUtf8(c.bytes, qsizetype(c.size));
}

// A text's stored UTF-8 bytes.
QByteArray cellUtf8(const Cell& c)
{
    return c.wide ? cellText(c).toUtf8() : QByteArray(c.bytes, qsizetype(c.size));
}

// Empty when the text is no date. The parser takes bytes, so a narrow cell is parsed where it lies
// and only a wide one is converted first.
std::optional<std::pair<QDate, QTime>> cellDate(const Cell& c)
{
    if (!c.wide)
        return parseStoredDate(c.bytes, qsizetype(c.size));
    const QByteArray bytes = cellUtf8(c);
    return parseStoredDate(bytes.constData(), bytes.size());
}

// Decoded straight behind the text already there.
void appendText(QString& out, const Cell& c)
{
    if (c.wide) {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(c.size));
        std::memcpy(out.data() + at, c.bytes, 2 * std::size_t(c.size));
        return;
    }
    const QByteArrayView bytes(c.bytes, qsizetype(c.size));
    // ConvertInitialBom keeps a byte-order mark at the start as a character instead of dropping
    // it. Stateless keeps no unfinished sequence waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const qsizetype at = out.size();
    // requiredSpace() is an upper bound: room is made for the worst case, and the text is then cut
    // back to where the decoder stopped. Three bytes of one Chinese character end up as a single
    // unit.
    out.resize(at + utf8.requiredSpace(bytes.size()));
    QChar* end = utf8.appendToBuffer(out.data() + at, bytes);
    out.resize(end - out.constData());
}

QDate dateOf(const DateParts& d)
{
    return QDate(d.year, d.month, d.day);
}

QTime timeOf(const DateParts& d)
{
    return QTime(d.hour, d.minute, d.second);
}

} // namespace

// ---------------------------------------------------------------- StoredRows

void StoredRows::appendStoredText(int row, int column, QString& out) const
{
    // The cast is not checked at run time: it relies on a StoredRows being the base part of a
    // ResultData.
    const Cell c = static_cast<const detail::ResultData*>(this)->cell(row, column);
    if (c.tag == CellTag::Date) {
        char text[detail::CanonicalDateLength];
        detail::writeCanonicalDate(c.date, text);
        // The array has no terminating zero, so its length has to be given.
        out.append(QLatin1StringView(text, qsizetype(sizeof text)));
    } else if (c.tag == CellTag::Text) {
        appendText(out, c);
    }
}

// Neither the row nor the column is checked, here or when the cell is read. The field does not
// keep the rows alive; the caller must.
Field StoredRows::field(int row, int column) const
{
    return Field(static_cast<const detail::ResultData*>(this), row, column);
}

// ---------------------------------------------------------------- Field

QString Field::name() const
{
    return data_->column(column_).name;
}

bool Field::isNull() const
{
    return data_->cell(row_, column_).tag == CellTag::Null;
}

// Tells of the column, not of the value: it is also true for a NULL or a number in a date column.
bool Field::isDate() const
{
    return data_->column(column_).type == ColumnType::Date;
}

QString Field::asString() const
{
    const Cell c = data_->cell(row_, column_);
    switch (c.tag) {
    case CellTag::Null:
        return QString();
    case CellTag::Integer:
        return QString::number(c.integer);
    case CellTag::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3", not
        // "0.30000000000000004".
        return QString::number(c.real, 'g', 15);
    case CellTag::Text:
        if (isDate())
            if (const auto value = cellDate(c))
                // UTC: only the date and time are formatted, and local
                // time would look up the time zone for every value.
                return dates::dateTimeToText(QDateTime(value->first, value->second, Qt::UTC));
        // Also reached by a text in a date column that cannot be parsed, which is shown as stored.
        return cellText(c);
    case CellTag::Date:
        return dates::dateTimeToText(QDateTime(dateOf(c.date), timeOf(c.date), Qt::UTC));
    case CellTag::Blob:
    case CellTag::DeferredBlob:
        break;
    }
    // Only BLOBs come here, one character for each byte. asBytes() calls asString() for numbers
    // alone, so the two never call each other in a circle.
    return QString::fromLatin1(asBytes());
}

void Field::appendString(QString& out) const
{
    const Cell c = data_->cell(row_, column_);
    // A text of a date column has to be rewritten in the program's date form, so it cannot be
    // appended as stored.
    if (c.tag != CellTag::Text || isDate()) {
        out.append(asString());
        return;
    }
    appendText(out, c);
}

// parts is left untouched when the result is false.
bool Field::storedDate(DateParts& parts) const
{
    const Cell c = data_->cell(row_, column_);
    if (c.tag == CellTag::Date) {
        parts = c.date;
        return true;
    }
    if (c.tag != CellTag::Text || !isDate())
        return false;
    // fromRawData() borrows the cell's bytes without a copy, which holds because the rows outlive
    // this call.
    const QByteArray bytes = c.wide ? cellUtf8(c) : QByteArray::fromRawData(c.bytes, qsizetype(c.size));
    const auto value = parseStoredDateParts(bytes.constData(), bytes.size());
    if (!value)
        return false;
    parts = *value;
    return true;
}

bool Field::isPlainText() const
{
    return data_->cell(row_, column_).tag == CellTag::Text && !isDate();
}

// The tag is given when a row is packed: a text of a date column that readCanonicalDate() refuses
// stays a text, and this is false for it even if asDateTime() can read it.
bool Field::isCanonicalDate() const
{
    return data_->cell(row_, column_).tag == CellTag::Date;
}

qint64 Field::asInteger() const
{
    const Cell c = data_->cell(row_, column_);
    switch (c.tag) {
    case CellTag::Null:
        return 0;
    case CellTag::Integer:
        return c.integer;
    case CellTag::Float:
        // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(c.real));
    case CellTag::Text: {
        bool ok = false;
        // The whole text must be a number apart from spaces around it: " 42 " gives 42, while
        // "4.5" goes on to the error below.
        const qint64 v = cellText(c).trimmed().toLongLong(&ok);
        if (ok)
            return v;
        break;
    }
    case CellTag::Blob:
    case CellTag::DeferredBlob:
    case CellTag::Date:
        break;
    }
    conversionError(name(), "a whole number");
}

double Field::asFloat() const
{
    const Cell c = data_->cell(row_, column_);
    switch (c.tag) {
    case CellTag::Null:
        return 0;
    case CellTag::Integer:
        return double(c.integer);
    case CellTag::Float:
        return c.real;
    case CellTag::Text: {
        bool ok = false;
        // Read in the C locale whatever the user's settings: "1.5" is a number, "1,5" throws.
        const double v = cellText(c).trimmed().toDouble(&ok);
        if (ok)
            return v;
        break;
    }
    case CellTag::Blob:
    case CellTag::DeferredBlob:
    case CellTag::Date:
        break;
    }
    conversionError(name(), "a number");
}

bool Field::asBoolean() const
{
    const Cell c = data_->cell(row_, column_);
    // The two words are tried first; any other text must be a number. So "-1" is true, "0" is
    // false, "yes" throws, and NULL is false because asFloat() gives 0 for it.
    if (c.tag == CellTag::Text) {
        const QString t = cellText(c).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return asFloat() != 0;
}

// Does not ask for a date column: a text in any column is tried as a date. Numbers and BLOBs
// throw.
QDateTime Field::asDateTime() const
{
    const Cell c = data_->cell(row_, column_);
    if (c.tag == CellTag::Null)
        return zeroDate();
    if (c.tag == CellTag::Date)
        return QDateTime(dateOf(c.date), timeOf(c.date));
    if (c.tag == CellTag::Text)
        if (const auto value = cellDate(c))
            return QDateTime(value->first, value->second);
    conversionError(name(), "a date");
}

// Gives dates as stored, not in the form asString() shows. A deferred BLOB costs a query of its
// own at every call, and is empty if its row has been deleted meanwhile.
QByteArray Field::asBytes() const
{
    const Cell c = data_->cell(row_, column_);
    switch (c.tag) {
    case CellTag::Null:
        return QByteArray();
    case CellTag::Text:
        return cellUtf8(c);
    case CellTag::Date: {
        char text[detail::CanonicalDateLength];
        detail::writeCanonicalDate(c.date, text);
        return QByteArray(text, qsizetype(sizeof text));
    }
    case CellTag::Blob:
    case CellTag::DeferredBlob:
        return data_->blob(row_, column_);
    case CellTag::Integer:
    case CellTag::Float:
        break;
    }
    return asString().toUtf8();
}

QVariant Field::value() const
{
    const Cell c = data_->cell(row_, column_);
    switch (c.tag) {
    case CellTag::Null:
        return QVariant();
    case CellTag::Integer:
        return QVariant(c.integer);
    case CellTag::Float:
        return QVariant(c.real);
    case CellTag::Text:
        // A text that is no date comes back as a QString even from a date column, so callers must
        // look at the variant's type.
        if (isDate())
            if (const auto value = cellDate(c))
                return QVariant(QDateTime(value->first, value->second));
        return QVariant(cellText(c));
    case CellTag::Date:
        return QVariant(QDateTime(dateOf(c.date), timeOf(c.date)));
    case CellTag::Blob:
    case CellTag::DeferredBlob:
        break;
    }
    return QVariant(asBytes());
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset() = default;
Dataset::~Dataset() = default;
Dataset::Dataset(Dataset&&) noexcept = default;
Dataset& Dataset::operator=(Dataset&&) noexcept = default;

bool Dataset::isOpen() const
{
    return bool(data_);
}

int Dataset::recordCount() const
{
    return data_ ? data_->rowCount() : 0;
}

int Dataset::recNo() const
{
    return row_ + 1;
}

void Dataset::setRecNo(int recNo)
{
    const int count = recordCount();
    // Without rows the range below would run from 1 to 0, which qBound() does not allow.
    if (count == 0)
        return;
    // Out-of-range numbers are clamped: with 10 rows, 0 selects the first and 99 the tenth. Both
    // flags are cleared even on an edge row.
    row_ = qBound(1, recNo, count) - 1;
    bof_ = eof_ = false;
}

void Dataset::first()
{
    const int count = recordCount();
    row_ = count ? 0 : -1;
    bof_ = true;
    eof_ = count == 0;
}

// Sets Eof at once, so a loop that runs until eof() does nothing after this call. Without rows
// row_ becomes -1, which stands for no current row.
void Dataset::last()
{
    const int count = recordCount();
    row_ = count - 1;
    eof_ = true;
    bof_ = count == 0;
}

// Eof is raised by the call that cannot move, not by reaching the last row: with 3 rows, the
// second call lands on row 3 with Eof still false, and the third raises it. That is what lets a
// loop until eof() see the last row.
void Dataset::next()
{
    if (row_ + 1 < recordCount()) {
        ++row_;
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void Dataset::prior()
{
    if (row_ > 0) {
        --row_;
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

int Dataset::moveBy(int distance)
{
    const int count = recordCount();
    if (count == 0 || distance == 0)
        return 0;
    // Summed in 64 bits, as a large distance could overflow an int.
    const qint64 target = qBound<qint64>(0, qint64(row_) + distance, qint64(count) - 1);
    const int moved = int(target - row_);
    row_ = int(target);
    // A flag is set only when the move was cut short. With 10 rows and row_ at 7, a distance of 5
    // stops at 9, returns 2 and sets Eof; a distance of 2 also lands on 9 but leaves Eof false.
    bof_ = distance < 0 && moved != distance;
    eof_ = distance > 0 && moved != distance;
    return moved;
}

int Dataset::fieldCount() const
{
    return data_ ? data_->columnCount() : 0;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        names.append(data_->column(i).name);
    return names;
}

int Dataset::fieldIndex(const QString& name) const
{
    return data_ ? data_->columnIndex(name) : -1;
}

void Dataset::noField(int index) const
{
    // field() comes here for either cause, so the missing row is ruled out before the index is
    // blamed.
    if (!data_ || row_ < 0)
        throw Error(ErrorKind::Other, QStringLiteral("there is no current row"));
    throw Error(ErrorKind::Other, QStringLiteral("there is no field %1").arg(index));
}

Field Dataset::field(const QString& name) const
{
    // The name is looked up first: a closed dataset therefore reports an unknown field, an open
    // one without rows a missing current row.
    const int index = fieldIndex(name);
    if (index < 0)
        throw Error(ErrorKind::Other, QStringLiteral("there is no field %1").arg(name));
    return field(index);
}

bool Dataset::rowHolds(std::span<const StoredKinds> kinds) const
{
    // holds() does not check the row itself, so a missing one must be stopped here.
    return data_ && row_ >= 0 && data_->holds(row_, kinds);
}

// Shares ownership, so the rows live on after the query is closed or opened again.
std::shared_ptr<const StoredRows> Dataset::storedRows() const
{
    return data_;
}

void Dataset::attach(std::shared_ptr<const detail::ResultData> data)
{
    data_ = std::move(data);
    // Kept beside the pointer for the range check in the inline field(), and must change together
    // with it.
    columns_ = data_ ? data_->columnCount() : 0;
    // Has to follow the assignment, since it counts the new rows. Null data ends in the same state
    // as detach().
    first();
}

void Dataset::detach()
{
    data_.reset();
    columns_ = 0;
    row_ = -1;
    bof_ = eof_ = true;
}

// ---------------------------------------------------------------- Query

Query::Query(QString connectionString)
    : connectionString_(std::move(connectionString))
{
}

Query::~Query() = default;

// The text and its parameters stay, so the same statement can be run on another database.
void Query::setConnectionString(const QString& connectionString)
{
    close();
    connectionString_ = connectionString;
}

void Query::setSql(const QString& sql)
{
    close();
    sql_ = sql;
    named_.clear();
    positional_.clear();
}

namespace {

// The name as parameters are found by: without ":", in lower case. A
// program's names are mostly that already, and are then taken as they are.
QString parameterKey(const QString& name)
{
    // ":CardNo" becomes "cardno", while "cardno" is returned as it is. Only one leading colon is
    // taken off.
    const bool plain = std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x80 && c != u':' && !(c >= u'A' && c <= u'Z');
    });
    if (plain)
        return name;
    return (name.startsWith(u':') ? name.mid(1) : name).toLower();
}

} // namespace

// Overwrites a value set before, so a key is in the list only once. Rows already open do not
// change; the value counts from the next run.
void Query::setParam(const QString& name, const QVariant& value)
{
    QString key = parameterKey(name);
    for (auto& [known, known_value] : named_) {
        if (known == key) {
            known_value = value;
            return;
        }
    }
    if (named_.empty())
        named_.reserve(16);
    named_.emplace_back(std::move(key), value);
}

void Query::setParam(int position, const QVariant& value)
{
    positional_.insert(position, value);
}

namespace {

// A handle of the connection's pool and the one statement of a query that
// returns rows.
struct RowStatement {
    // Kept together because the translation is made for this very handle.
    detail::Lease lease;
    jetsql::Translation translation;
};

RowStatement rowStatement(const QString& connectionString, const QString& sql)
{
    RowStatement s{detail::Pool::of(connectionString)->borrow(), {}};
    s.translation = detail::translateFor(*s.lease, sql);
    // Exactly one statement is required: callers take front() without a check of their own.
    if (s.translation.statements.size() != 1)
        throw Error(ErrorKind::Command, QStringLiteral("the statement returns no rows"));
    return s;
}

} // namespace

void Query::open()
{
    // Closed before anything can throw, so a failed open leaves no rows of an earlier run behind.
    close();
    RowStatement s = rowStatement(connectionString_, sql_);
    const detail::Parameters parameters{named_, positional_, s.translation.dateParameters};
    attach(detail::readRows(s.lease, s.translation.statements.front(), parameters));
}

bool Query::hasRows()
{
    close();
    RowStatement s = rowStatement(connectionString_, sql_);
    const detail::Parameters parameters{named_, positional_, s.translation.dateParameters};
    return detail::hasRow(*s.lease, s.translation.statements.front(), parameters);
}

int Query::execSql()
{
    close();
    auto pool = detail::Pool::of(connectionString_);
    detail::Lease lease = pool->borrow();
    // A statement translated before is none that the layer carries out itself.
    std::optional<jetsql::Translation> translation = lease->keptTranslation(sql_);
    if (!translation) {
        // The optional tells "carried out, 0 rows changed" from "not a statement for this": only
        // the latter goes on to translation. Unlike open(), the path below takes a text of several
        // statements.
        if (const auto changes = detail::runEmulated(*lease, sql_))
            return *changes;
        translation = detail::translateFor(*lease, sql_);
    }
    const detail::Parameters parameters{named_, positional_, translation->dateParameters};
    return detail::runStatements(*lease, translation->statements, parameters);
}

// Keeps the text and parameters, so open() can run again as before. Closing twice does no harm.
void Query::close()
{
    detach();
}

} // namespace database

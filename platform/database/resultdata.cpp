#include "resultdata.h"

#include "jetdate.h"
#include "jetsql.h"

#include <cstring>

namespace database::detail {
namespace {

// Rows are packed into blocks of at most this size; a block is never moved, so
// filling a large result never copies what it already holds.
constexpr std::size_t BlockSize = 1 << 20;
constexpr std::size_t FirstBlockSize = 4096;

// A cell is one tag byte and what the tag needs: a whole number of -48 to
// 191 (flags, codes, small counts) is the tag itself, a larger one takes the
// fewest bytes that hold it, a text or BLOB its length in 7-bit groups before
// its bytes, a canonical date its six numbers in seven bytes. A text that
// takes fewer bytes in UTF-16 (Chinese) is kept so. A row of the record
// tables takes about half of what fixed-size cells took.
enum Tag : std::uint8_t {
    NullTag = 0,
    FloatTag = 1,
    TextTag = 2,
    BlobTag = 3,
    DeferredBlobTag = 4,
    DateTag = 5,
    WideTextTag = 6,
    IntegerTag = 7, // + the number of bytes, 1-8
    SmallZero = 64, // small numbers from 16 on
};
constexpr qint64 SmallLeast = 16 - SmallZero;
constexpr qint64 SmallMost = 255 - SmallZero;

template <typename T>
void put(std::vector<char>& out, const T& value)
{
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

void putByte(std::vector<char>& out, unsigned value)
{
    out.push_back(char(std::uint8_t(value)));
}

void putLength(std::vector<char>& out, std::uint32_t length)
{
    while (length >= 0x80) {
        putByte(out, (length & 0x7F) | 0x80);
        length >>= 7;
    }
    putByte(out, length);
}

void putInteger(std::vector<char>& out, qint64 value)
{
    if (value >= SmallLeast && value <= SmallMost) {
        putByte(out, unsigned(value + SmallZero));
        return;
    }
    int bytes = 1;
    while (bytes < 8 && (value < -(qint64(1) << (8 * bytes - 1)) || value >= (qint64(1) << (8 * bytes - 1))))
        ++bytes;
    putByte(out, unsigned(IntegerTag + bytes));
    const auto bits = quint64(value);
    for (int i = 0; i < bytes; ++i)
        putByte(out, unsigned(bits >> (8 * i)) & 0xFF);
}

template <typename T>
T take(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

std::uint8_t takeByte(const char*& p)
{
    return std::uint8_t(*p++);
}

std::uint32_t takeLength(const char*& p)
{
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t b = takeByte(p);
        length |= std::uint32_t(b & 0x7F) << shift;
        if (!(b & 0x80))
            return length;
    }
}

// The UTF-16 code units of valid UTF-8 when they take fewer bytes than it
// does; 0 otherwise, and for a text that begins with a byte-order mark,
// which decoding would drop.
std::size_t shorterInUtf16(const char* bytes, std::size_t size)
{
    if (size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        return 0;
    std::size_t units = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto b = std::uint8_t(bytes[i]);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    if (2 * units >= size || !QByteArrayView(bytes, qsizetype(size)).isValidUtf8())
        return 0;
    return units;
}

} // namespace

void writeCanonicalDate(const DateParts& date, char (&out)[CanonicalDateLength])
{
    auto digits = [&](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[at + i] = char('0' + value % 10);
    };
    digits(0, date.year, 4);
    out[4] = '-';
    digits(5, date.month, 2);
    out[7] = '-';
    digits(8, date.day, 2);
    out[10] = ' ';
    digits(11, date.hour, 2);
    out[13] = ':';
    digits(14, date.minute, 2);
    out[16] = ':';
    digits(17, date.second, 2);
}

ResultData::ResultData(std::shared_ptr<Pool> pool, std::vector<Column> columns)
    : pool_(std::move(pool))
    , columns_(std::move(columns))
{
    // The first of two equal names wins, as field lookups by name did.
    for (int i = int(columns_.size()) - 1; i >= 0; --i)
        byName_.insert(columns_[std::size_t(i)].name.toLower(), i);
}

void ResultData::appendRow(sqlite3_stmt* statement)
{
    // The row is written here first, then copied into its block whole.
    row_.clear();
    const int count = int(columns_.size());
    for (int c = 0; c < count; ++c) {
        const Column& column = columns_[std::size_t(c)];
        const int type = sqlite3_column_type(statement, c);
        if (type == SQLITE_NULL) {
            putByte(row_, NullTag);
        } else if (column.keyColumn >= 0) {
            // Read by key when asked for; the statement gave only its length.
            putByte(row_, DeferredBlobTag);
        } else if (type == SQLITE_INTEGER) {
            putInteger(row_, sqlite3_column_int64(statement, c));
        } else if (type == SQLITE_FLOAT) {
            putByte(row_, FloatTag);
            put(row_, sqlite3_column_double(statement, c));
        } else {
            const bool text = type == SQLITE_TEXT;
            const char* bytes = text ? reinterpret_cast<const char*>(sqlite3_column_text(statement, c))
                                     : static_cast<const char*>(sqlite3_column_blob(statement, c));
            const auto length = std::uint32_t(sqlite3_column_bytes(statement, c));
            if (text && column.type == ColumnType::Date) {
                if (const auto date = canonicalDateParts(bytes, qsizetype(length))) {
                    putByte(row_, DateTag);
                    put(row_, std::uint16_t(date->year));
                    for (int part : {date->month, date->day, date->hour, date->minute, date->second})
                        putByte(row_, unsigned(part));
                    continue;
                }
            }
            if (text && column.type == ColumnType::Plain) {
                if (const std::size_t units = shorterInUtf16(bytes, length)) {
                    putByte(row_, WideTextTag);
                    putLength(row_, std::uint32_t(units));
                    const std::size_t at = row_.size();
                    row_.resize(at + 2 * units);
                    const QString wide = QString::fromUtf8(bytes, qsizetype(length));
                    std::memcpy(row_.data() + at, wide.constData(), 2 * units);
                    continue;
                }
            }
            putByte(row_, text ? TextTag : BlobTag);
            putLength(row_, length);
            row_.insert(row_.end(), bytes, bytes + length);
        }
    }
    const std::size_t size = row_.size();
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
        // Small results stay small: the blocks grow from 4 KB to BlockSize.
        const std::size_t grown = blocks_.empty() ? FirstBlockSize : std::min(blocks_.back().size * 2, BlockSize);
        const std::size_t room = std::max(grown, size);
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(room), room, 0});
    }
    Block& block = blocks_.back();
    std::memcpy(block.bytes.get() + block.used, row_.data(), size);
    rows_.push_back(RowPlace{std::uint32_t(blocks_.size() - 1), std::uint32_t(block.used)});
    block.used += size;
}

int ResultData::columnIndex(const QString& name) const
{
    return byName_.value(name.toLower(), -1);
}

Cell ResultData::cell(int row, int column) const
{
    const RowPlace place = rows_[std::size_t(row)];
    const char* p = blocks_[place.block].bytes.get() + place.offset;
    for (int c = 0;; ++c) {
        Cell cell;
        const std::uint8_t tag = takeByte(p);
        switch (tag) {
        case NullTag:
            break;
        case FloatTag:
            cell.tag = CellTag::Float;
            cell.real = take<double>(p);
            break;
        case DeferredBlobTag:
            cell.tag = CellTag::DeferredBlob;
            break;
        case DateTag:
            cell.tag = CellTag::Date;
            cell.date.year = take<std::uint16_t>(p);
            cell.date.month = takeByte(p);
            cell.date.day = takeByte(p);
            cell.date.hour = takeByte(p);
            cell.date.minute = takeByte(p);
            cell.date.second = takeByte(p);
            break;
        case WideTextTag:
            cell.tag = CellTag::Text;
            cell.wide = true;
            cell.size = takeLength(p);
            cell.bytes = p;
            p += 2 * std::size_t(cell.size);
            break;
        case TextTag:
        case BlobTag:
            cell.tag = tag == TextTag ? CellTag::Text : CellTag::Blob;
            cell.size = takeLength(p);
            cell.bytes = p;
            p += cell.size;
            break;
        default:
            cell.tag = CellTag::Integer;
            if (tag >= 16) {
                cell.integer = qint64(tag) - SmallZero;
            } else {
                const int bytes = tag - IntegerTag;
                quint64 bits = 0;
                for (int i = 0; i < bytes; ++i)
                    bits |= quint64(takeByte(p)) << (8 * i);
                // Sign-extended from its top byte.
                const int unused = 64 - 8 * bytes;
                cell.integer = unused ? qint64(bits << unused) >> unused : qint64(bits);
            }
            break;
        }
        if (c == column)
            return cell;
    }
}

QByteArray ResultData::blob(int row, int column) const
{
    const Cell c = cell(row, column);
    if (c.tag == CellTag::Null)
        return QByteArray();
    if (c.tag != CellTag::DeferredBlob)
        return QByteArray(c.bytes, qsizetype(c.size));
    const Column& info = columns_[std::size_t(column)];
    const Cell key = cell(row, info.keyColumn);
    Lease lease = pool_->borrow();
    const QString sql = QStringLiteral("SELECT %1 FROM %2.%3 WHERE %4 = ?")
                            .arg(jetsql::quoteIdentifier(info.origin), jetsql::quoteIdentifier(info.schema),
                                 jetsql::quoteIdentifier(info.table), jetsql::quoteIdentifier(info.keyOrigin));
    sqlite3_stmt* statement = lease->prepare(sql);
    sqlite3_bind_int64(statement, 1, key.integer);
    const int rc = sqlite3_step(statement);
    QByteArray bytes;
    if (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
        bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                           sqlite3_column_bytes(statement, 0));
    lease->release(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        lease->fail(rc, ErrorKind::Other);
    // A row deleted since the query opened has no photo left to give.
    return bytes;
}

} // namespace database::detail

#include "resultdata.h"

#include "jetdate.h"
#include "error.h"
#include "jetsql.h"

#include <atomic>
#include <cstring>

namespace database::detail {
namespace {

// Rows are packed into blocks of at most this size; a block is never moved, so
// filling a large result never copies what it already holds.
constexpr int OffsetBits = 20;
constexpr std::size_t BlockSize = std::size_t(1) << OffsetBits;
// A row's place keeps its block's number in the bits above its offset.
constexpr std::size_t MostBlocks = std::size_t(1) << (32 - OffsetBits);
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
void put(char*& out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}

void putByte(char*& out, unsigned value)
{
    *out++ = char(std::uint8_t(value));
}

void putLength(char*& out, std::uint32_t length)
{
    while (length >= 0x80) {
        putByte(out, (length & 0x7F) | 0x80);
        length >>= 7;
    }
    putByte(out, length);
}

void putInteger(char*& out, qint64 value)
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

// The bytes put down for a length.
int lengthBytes(std::uint32_t length)
{
    int bytes = 1;
    for (; length >= 0x80; length >>= 7)
        ++bytes;
    return bytes;
}

// Writes (shortest-form) UTF-8 as UTF-16 code units, unaligned, checking
// and converting in one pass: the number of units, or 0 for bytes that are
// no such UTF-8 or whose units take no fewer bytes (it then stops before
// writing size + 4 bytes).
std::size_t writeUtf16(const std::uint8_t* s, std::size_t size, char* out)
{
    char* const begin = out;
    const auto unit = [&out](char32_t value) {
        const auto u = char16_t(value);
        std::memcpy(out, &u, sizeof u);
        out += sizeof u;
    };
    // Whether both bytes are 10xxxxxx.
    const auto continuations = [](std::uint8_t a, std::uint8_t b) { return ((a ^ 0x80) | (b ^ 0x80)) < 0x40; };
    const std::uint8_t* const end = s + size;
    while (s < end) {
        if (std::size_t(out - begin) >= size)
            return 0;
        const std::uint8_t b = *s;
        const std::size_t left = std::size_t(end - s);
        if (b < 0x80) {
            unit(b);
            ++s;
        } else if ((b & 0xF0) == 0xE0) {
            // Three bytes: the Chinese characters.
            if (left < 3 || !continuations(s[1], s[2]))
                return 0;
            const char32_t c = char32_t(b & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
            // Neither overlong nor a surrogate.
            if (c < 0x800 || (c ^ 0xD800) < 0x800)
                return 0;
            unit(c);
            s += 3;
        } else if (b >= 0xC2 && b < 0xE0) {
            if (left < 2 || (s[1] & 0xC0) != 0x80)
                return 0;
            unit(char32_t(b & 0x1F) << 6 | (s[1] & 0x3F));
            s += 2;
        } else if (b >= 0xF0 && b < 0xF8) {
            if (left < 4 || !continuations(s[1], s[2]) || (s[3] & 0xC0) != 0x80)
                return 0;
            const char32_t c = char32_t(b & 0x07) << 18 | char32_t(s[1] & 0x3F) << 12 | char32_t(s[2] & 0x3F) << 6
                               | (s[3] & 0x3F);
            if (c < 0x10000 || c > 0x10FFFF)
                return 0;
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            s += 4;
        } else {
            // A continuation byte, C0, C1 or F8 on.
            return 0;
        }
    }
    const auto bytes = std::size_t(out - begin);
    return bytes < size ? bytes / 2 : 0;
}

// Past the cell that begins at p.
const char* skipCell(const char* p)
{
    const std::uint8_t tag = takeByte(p);
    switch (tag) {
    case NullTag:
    case DeferredBlobTag:
        return p;
    case FloatTag:
        return p + 8;
    case DateTag:
        return p + 7;
    case TextTag:
    case BlobTag: {
        const std::uint32_t size = takeLength(p);
        return p + size;
    }
    case WideTextTag: {
        const std::uint32_t units = takeLength(p);
        return p + 2 * std::size_t(units);
    }
    default:
        return tag >= 16 ? p : p + (tag - IntegerTag);
    }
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
    , values_(columns_.size())
{
    static std::atomic<std::uint64_t> results{0};
    serial_ = ++results;
    // The first of two equal names wins, as field lookups by name did.
    for (int i = int(columns_.size()) - 1; i >= 0; --i)
        byName_.insert(columns_[std::size_t(i)].name.toLower(), i);
    packing_.reserve(columns_.size());
    for (const Column& c : columns_)
        packing_.push_back(c.keyColumn >= 0               ? Packing::Deferred
                           : c.type == ColumnType::Date  ? Packing::Date
                           : c.type == ColumnType::Plain ? Packing::Text
                                                         : Packing::Other);
}

char* ResultData::room(std::size_t bound)
{
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < bound) {
        // Small results stay small: the blocks grow from 4 KB to BlockSize.
        const std::size_t grown = blocks_.empty() ? FirstBlockSize : std::min(blocks_.back().size * 2, BlockSize);
        const std::size_t size = std::max(grown, bound);
        if (blocks_.size() == MostBlocks)
            throw Error(ErrorKind::Other, QStringLiteral("the result is too large to keep"));
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size), size, 0});
    }
    return blocks_.back().bytes.get() + blocks_.back().used;
}

void ResultData::appendRow(sqlite3_stmt* statement)
{
    // The values first, with a bound of the row's size; then the row is
    // written straight into its block. Each value is found once: the
    // connections use no mutex, so its value may be read without one.
    const std::size_t count = values_.size();
    Value* const values = values_.data();
    const Packing* const packing = packing_.data();
    std::size_t bound = 0;
    for (std::size_t c = 0; c < count; ++c) {
        Value& v = values[c];
        v.value = sqlite3_column_value(statement, int(c));
        v.type = sqlite3_value_type(v.value);
        v.size = 0;
        if ((v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) && packing[c] != Packing::Deferred) {
            v.bytes = v.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v.value))
                                            : static_cast<const char*>(sqlite3_value_blob(v.value));
            v.size = std::uint32_t(sqlite3_value_bytes(v.value));
        }
        bound += 16 + v.size;
    }
    char* const start = room(bound);
    char* out = start;
    for (std::size_t c = 0; c < count; ++c) {
        const Value& v = values[c];
        switch (v.type) {
        case SQLITE_NULL:
            putByte(out, NullTag);
            continue;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            if (packing[c] == Packing::Deferred)
                break;
            if (v.type == SQLITE_INTEGER) {
                putInteger(out, sqlite3_value_int64(v.value));
            } else {
                putByte(out, FloatTag);
                put(out, sqlite3_value_double(v.value));
            }
            continue;
        case SQLITE_TEXT: {
            char* const end = packing[c] == Packing::Date   ? putDate(out, v)
                              : packing[c] == Packing::Text ? putWideText(out, v)
                                                            : nullptr;
            if (end) {
                out = end;
                continue;
            }
            break;
        }
        default:
            break;
        }
        if (packing[c] == Packing::Deferred) {
            // Read by key when asked for; the statement gave only its length.
            putByte(out, DeferredBlobTag);
            continue;
        }
        putByte(out, v.type == SQLITE_TEXT ? TextTag : BlobTag);
        putLength(out, v.size);
        if (v.size)
            std::memcpy(out, v.bytes, v.size);
        out += v.size;
    }
    // Past BlockSize a block holds one row, at its start.
    Block& block = blocks_.back();
    rows_.push_back(std::uint32_t((blocks_.size() - 1) << OffsetBits | block.used));
    block.used += std::size_t(out - start);
}

char* ResultData::putDate(char* out, const Value& v)
{
    DateParts date;
    if (!readCanonicalDate(v.bytes, qsizetype(v.size), date))
        return nullptr;
    out[0] = char(DateTag);
    const auto year = std::uint16_t(date.year);
    std::memcpy(out + 1, &year, sizeof year);
    out[3] = char(date.month);
    out[4] = char(date.day);
    out[5] = char(date.hour);
    out[6] = char(date.minute);
    out[7] = char(date.second);
    return out + 8;
}

char* ResultData::putWideText(char* out, const Value& v)
{
    // A text takes fewer bytes in UTF-16 only with more characters of three
    // bytes than of one: never when its first quarter is ASCII (the number
    // of a card), as the rest holds at most a third of its bytes in such
    // characters.
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(v.bytes);
    const std::size_t quarter = (std::size_t(v.size) + 3) / 4;
    std::size_t ascii = 0;
    while (ascii < quarter && bytes[ascii] < 0x80)
        ++ascii;
    if (ascii == quarter)
        return nullptr;
    // A byte-order mark at the start would be lost in decoding.
    if (v.size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return nullptr;
    // Converted behind the room its length may take: a text kept so has
    // fewer units than half its bytes.
    const int room = lengthBytes((v.size - 1) / 2);
    const std::size_t units = writeUtf16(bytes, v.size, out + 1 + room);
    if (units == 0)
        return nullptr;
    char* at = out;
    putByte(at, WideTextTag);
    putLength(at, std::uint32_t(units));
    if (at != out + 1 + room)
        std::memmove(at, out + 1 + room, 2 * units);
    return at + 2 * units;
}

int ResultData::columnIndex(const QString& name) const
{
    return byName_.value(name.toLower(), -1);
}

Cell ResultData::cell(int row, int column) const
{
    // The cells of a row are read one after the other (a list row's texts,
    // a field asked what it is and then for its value): the walk to a cell
    // goes on from the one found last on this thread when it is not past it.
    struct Place {
        std::uint64_t serial;
        int row;
        int column;
        const char* at;
    };
    thread_local Place last{0, 0, 0, nullptr};
    const char* p;
    int c;
    if (last.serial == serial_ && last.row == row && last.column <= column) {
        p = last.at;
        c = last.column;
    } else {
        const std::uint32_t place = rows_[std::size_t(row)];
        p = blocks_[place >> OffsetBits].bytes.get() + (place & (BlockSize - 1));
        c = 0;
    }
    for (; c < column; ++c)
        p = skipCell(p);
    last = Place{serial_, row, column, p};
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
    return cell;
}

bool ResultData::holds(int row, std::span<const StoredKinds> kinds) const
{
    if (kinds.size() > columns_.size())
        return false;
    const std::uint32_t place = rows_[std::size_t(row)];
    const char* p = blocks_[place >> OffsetBits].bytes.get() + (place & (BlockSize - 1));
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        StoredKinds kind;
        switch (std::uint8_t(*p)) {
        case NullTag:
            kind = StoredNull;
            break;
        case FloatTag:
            kind = StoredFloat;
            break;
        case DateTag:
            kind = StoredDate;
            break;
        case TextTag:
        case WideTextTag:
            // A text of a date column is one that is no canonical date.
            kind = packing_[c] == Packing::Date ? StoredOther : StoredText;
            break;
        case BlobTag:
        case DeferredBlobTag:
            kind = StoredOther;
            break;
        default:
            kind = StoredInteger;
            break;
        }
        if (!(kinds[c] & kind))
            return false;
        p = skipCell(p);
    }
    return true;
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

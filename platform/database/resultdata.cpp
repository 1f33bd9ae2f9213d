#include "resultdata.h"

#include "jetsql.h"

#include <cstring>

namespace database::detail {
namespace {

// Rows are packed into blocks of at most this size; a block is never moved, so
// filling a large result never copies what it already holds.
constexpr std::size_t BlockSize = 1 << 20;
constexpr std::size_t FirstBlockSize = 4096;

template <typename T>
void put(char*& out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}

template <typename T>
T take(const char*& p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    p += sizeof(T);
    return value;
}

} // namespace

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
    // The row's size first, then its cells straight into their block.
    const int count = int(columns_.size());
    types_.resize(std::size_t(count));
    std::size_t size = 0;
    for (int c = 0; c < count; ++c) {
        const int type = sqlite3_column_type(statement, c);
        types_[std::size_t(c)] = type;
        size += sizeof(CellTag);
        if (type == SQLITE_NULL)
            continue;
        if (columns_[std::size_t(c)].keyColumn >= 0)
            size += sizeof(std::uint32_t);
        else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            size += 8;
        else {
            // The text's UTF-8 bytes: asked for as text before its length.
            if (type == SQLITE_TEXT)
                sqlite3_column_text(statement, c);
            size += sizeof(std::uint32_t) + std::size_t(sqlite3_column_bytes(statement, c));
        }
    }
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < size) {
        // Small results stay small: the blocks grow from 4 KB to BlockSize.
        const std::size_t grown = blocks_.empty() ? FirstBlockSize : std::min(blocks_.back().size * 2, BlockSize);
        const std::size_t room = std::max(grown, size);
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(room), room, 0});
    }
    Block& block = blocks_.back();
    char* out = block.bytes.get() + block.used;
    for (int c = 0; c < count; ++c) {
        const int type = types_[std::size_t(c)];
        if (type == SQLITE_NULL) {
            put(out, CellTag::Null);
        } else if (columns_[std::size_t(c)].keyColumn >= 0) {
            put(out, CellTag::DeferredBlob);
            put(out, std::uint32_t(sqlite3_column_int64(statement, c)));
        } else if (type == SQLITE_INTEGER) {
            put(out, CellTag::Integer);
            put(out, qint64(sqlite3_column_int64(statement, c)));
        } else if (type == SQLITE_FLOAT) {
            put(out, CellTag::Float);
            put(out, sqlite3_column_double(statement, c));
        } else {
            const bool text = type == SQLITE_TEXT;
            const char* bytes = text ? reinterpret_cast<const char*>(sqlite3_column_text(statement, c))
                                     : static_cast<const char*>(sqlite3_column_blob(statement, c));
            const auto length = std::uint32_t(sqlite3_column_bytes(statement, c));
            put(out, text ? CellTag::Text : CellTag::Blob);
            put(out, length);
            if (length)
                std::memcpy(out, bytes, length);
            out += length;
        }
    }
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
        cell.tag = take<CellTag>(p);
        switch (cell.tag) {
        case CellTag::Null:
            break;
        case CellTag::Integer:
            cell.integer = take<qint64>(p);
            break;
        case CellTag::Float:
            cell.real = take<double>(p);
            break;
        case CellTag::DeferredBlob:
            cell.size = take<std::uint32_t>(p);
            break;
        case CellTag::Text:
        case CellTag::Blob:
            cell.size = take<std::uint32_t>(p);
            cell.bytes = p;
            p += cell.size;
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

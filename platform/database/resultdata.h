#pragma once
// The rows an open query holds: plain values packed row by row, BLOBs of a
// table with an integer key left in the database and read by that key.
#include "dateparts.h"
#include "pool.h"
#include "query.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace database::detail {

enum class ColumnType { Plain, Date, Blob };

struct Column {
    QString name;
    ColumnType type = ColumnType::Plain;
    // Where a deferred BLOB comes from: schema, table, column, and the
    // result column holding the table's integer key.
    QString schema;
    QString table;
    QString origin;
    QString keyOrigin;
    int keyColumn = -1;
};

// Date: a date column's text in the canonical form "YYYY-MM-DD HH:MM:SS"
// naming a valid date and time, kept as its numbers.
enum class CellTag : std::uint8_t { Null, Integer, Float, Text, Blob, DeferredBlob, Date };

struct Cell {
    CellTag tag = CellTag::Null;
    qint64 integer = 0;
    double real = 0;
    // A text's UTF-8 bytes, or with wide its UTF-16 code units (unaligned),
    // size counting those.
    const char* bytes = nullptr;
    std::uint32_t size = 0;
    bool wide = false;
    DateParts date{};
};

// The canonical text of a Date cell.
constexpr int CanonicalDateLength = 19;
void writeCanonicalDate(const DateParts& date, char (&out)[CanonicalDateLength]);

class ResultData : public StoredRows {
public:
    ResultData(std::shared_ptr<Pool> pool, std::vector<Column> columns);

    // Appends the current row of the statement.
    void appendRow(sqlite3_stmt* statement);

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return int(columns_.size()); }
    const Column& column(int index) const { return columns_[std::size_t(index)]; }
    int columnIndex(const QString& name) const;
    Cell cell(int row, int column) const;
    // Whether the row's first kinds.size() values are of the kinds allowed.
    bool holds(int row, std::span<const StoredKinds> kinds) const;
    // The bytes of a BLOB cell; a deferred one is read by its row's key.
    QByteArray blob(int row, int column) const;

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size;
        std::size_t used;
    };
    // How a column's values are packed, looked up once per column.
    enum class Packing : std::uint8_t { Text, Date, Other, Deferred };
    // The value of a cell of the row being appended.
    struct Value {
        sqlite3_value* value;
        int type;
        const char* bytes;
        std::uint32_t size;
    };

    char* room(std::size_t bound);
    // Each writes its cell at out and gives the end of it, or nullptr when
    // the value is not one it keeps. The place is passed by value: a char
    // written through a pointer held in memory makes the compiler read the
    // pointer again after every byte.
    static char* putDate(char* out, const Value& v);
    static char* putWideText(char* out, const Value& v);

    std::shared_ptr<Pool> pool_;
    std::vector<Column> columns_;
    std::vector<Packing> packing_;
    QHash<QString, int> byName_;
    std::vector<Block> blocks_;
    // Each row's block (high bits) and its offset in the block (low bits).
    std::vector<std::uint32_t> rows_;
    std::vector<Value> values_;
    // Tells this result from any other for the place of the cell last found.
    std::uint64_t serial_;
};

} // namespace database::detail

#pragma once
// Queries over the databases in the way the program's ADO queries worked:
// SQL text with :name parameters, Open for rows and ExecSQL for changes.
// An open query keeps its rows' keys and plain values in memory and holds
// no lock; photos and other BLOBs are read by key when asked for, so other
// connections may change the tables while a large result is walked.
#include "dateparts.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace database {

namespace detail {
class ResultData;
}

class Field;

// What a stored value is, in Field's terms, as bits to allow several at
// once: NULL; a whole number (value() is a qint64); a float; a text of a
// column that is no date column (isPlainText); a date in the canonical form
// (isCanonicalDate); anything else (a BLOB, another text of a date column).
using StoredKinds = std::uint8_t;
inline constexpr StoredKinds StoredNull = 1, StoredInteger = 2, StoredFloat = 4, StoredText = 8, StoredDate = 16,
                             StoredOther = 32;

// The rows of an open query as they were read. A holder of texts taken
// from them keeps them by this, past the query's current row or its life.
class StoredRows {
public:
    // Appends the stored text of a cell: a text as it is, a date in its
    // canonical form "YYYY-MM-DD HH:MM:SS", nothing for any other value.
    // row is 0-based.
    void appendStoredText(int row, int column, QString& out) const;
    // A value of a row (0-based) and column that are there.
    Field field(int row, int column) const;

protected:
    StoredRows() = default;
    ~StoredRows() = default;
};

// One value of the current row. It stays valid while its query is open.
class Field {
public:
    QString name() const;
    bool isNull() const;
    // The column is declared as a date column.
    bool isDate() const;

    // Dates in the program's date form (2024-1-5 09:03:07, a date alone at
    // midnight); numbers in decimal; empty for NULL.
    QString asString() const;
    // Appends asString() to out, text cells without a copy between.
    void appendString(QString& out) const;
    // The numbers of a date column's stored date, without making its text
    // or a date: false for NULL, another column or a text that is no date.
    bool storedDate(DateParts& parts) const;
    // What StoredRows::appendStoredText gives of this value: a text of a
    // column that is no date column (asString gives it unchanged), or a date
    // stored in the canonical form.
    bool isPlainText() const;
    bool isCanonicalDate() const;
    // 0 for NULL; a text that is no number throws Error (Other).
    qint64 asInteger() const;
    double asFloat() const;
    // Non-zero is true (Jet writes true as -1).
    bool asBoolean() const;
    // NULL reads as 1899-12-30 00:00, as the program's date values did; a
    // value that is no date throws Error (Other).
    QDateTime asDateTime() const;
    // BLOBs are read here, by the row's key.
    QByteArray asBytes() const;
    // QDateTime for dates, qint64, double, QString, QByteArray, or an
    // invalid QVariant for NULL.
    QVariant value() const;

private:
    friend class Dataset;
    friend class StoredRows;
    // Not a holder of the rows: a list fill reads a dozen fields of every
    // row, and counting each in and out is dearer than reading it.
    Field(const detail::ResultData* data, int row, int column)
        : data_(data)
        , row_(row)
        , column_(column)
    {
    }
    const detail::ResultData* data_;
    int row_;
    int column_;
};

// The rows of an open query with a current row. Not for two threads at once.
class Dataset {
public:
    Dataset();
    virtual ~Dataset();
    Dataset(Dataset&&) noexcept;
    Dataset& operator=(Dataset&&) noexcept;

    bool isOpen() const;
    int recordCount() const;
    // Eof after next() from the last row (which stays current) or for no
    // rows; Bof likewise at the first row.
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    // The current row, 1-based; 0 when there is none.
    int recNo() const;
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    // Moves by distance rows, stopping at the first or last row; returns
    // the distance moved.
    int moveBy(int distance);

    int fieldCount() const;
    QStringList fieldNames() const;
    // -1 when no field has that name (found without regard to case).
    int fieldIndex(const QString& name) const;
    // Throw Error (Other) when there is no current row or no such field.
    // Inline: a list fill asks a dozen fields of every row.
    Field field(int index) const
    {
        if (!data_ || row_ < 0 || index < 0 || index >= columns_)
            noField(index);
        return Field(data_.get(), row_, index);
    }
    Field field(const QString& name) const;
    // Whether the current row's first kinds.size() values are each of a kind
    // its entry allows, told from the stored row in one walk, without a
    // Field or a value made; false without a current row or that many fields.
    bool rowHolds(std::span<const StoredKinds> kinds) const;
    // The rows, for texts kept past the current row; none when not open.
    std::shared_ptr<const StoredRows> storedRows() const;

protected:
    void attach(std::shared_ptr<const detail::ResultData> data);
    void detach();

private:
    [[noreturn]] void noField(int index) const;

    std::shared_ptr<const detail::ResultData> data_;
    int columns_ = 0;
    int row_ = -1;
    bool eof_ = true;
    bool bof_ = true;
};

class Query : public Dataset {
public:
    explicit Query(QString connectionString = QString());
    ~Query() override;

    void setConnectionString(const QString& connectionString);
    const QString& connectionString() const { return connectionString_; }

    // Setting the text clears the parameters, as re-parsing them did.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    // A QString, integer, bool, double, QDate, QDateTime, QByteArray (a
    // BLOB; empty is NULL) or an invalid QVariant (NULL). Names are found
    // without regard to case; a parameter given no value is NULL.
    void setParam(const QString& name, const QVariant& value);
    // The position-th parameter (1-based), for "?".
    void setParam(int position, const QVariant& value);

    // Runs a statement that returns rows and makes them the query's rows.
    void open();
    // Runs a statement that returns rows: whether it returns any. The query
    // stays closed.
    bool hasRows();
    // Runs a statement that changes something; the number of rows changed.
    int execSql();
    void close();

private:
    QString connectionString_;
    QString sql_;
    // Lower-case names in the order set: a statement has a few, and a list
    // is cheaper to fill and search than a hash.
    std::vector<std::pair<QString, QVariant>> named_;
    QMap<int, QVariant> positional_;
};

} // namespace database

#pragma once
// A text table read the way the text driver read one: a file of delimited
// lines in a folder that stands for the database, its first line naming the
// columns. The folder's description file (schema.ini, the driver's own
// kind) may set the format in the file's section; only the keys Format,
// ColNameHeader, CharacterSet and TextDelimiter are honoured, and no other
// file is ever opened. Rows are streamed, never read whole, and nothing of
// the text is ever changed on its way: a row that does not fit the columns
// or text that is not in the file's character set fails the read, naming
// the line.
#include "error.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

namespace database {

struct TextTableFormat {
    char delimiter = ',';
    // No quote character when 0: "TextDelimiter=none".
    char quote = '"';
    bool headerLine = true;
    bool utf8 = false; // else GBK, the system's ANSI code page
};

// A record longer than this fails the read.
inline constexpr qint64 MaxTextRecordBytes = 1 << 20;
// A table of the text driver has at most as many columns as a Jet table.
inline constexpr int MaxTextColumns = 255;

// A text table that cannot be read, with what is wrong and where.
class TextTableError : public Error {
public:
    enum class Fault {
        Format,      // the description file sets a format the reader cannot read (Command)
        Names,       // no column names, or a name that cannot be one or repeats (Command)
        Columns,     // more than MaxTextColumns columns (Command)
        FieldCount,  // a row with fields missing or with surplus fields that hold text (Other)
        Encoding,    // bytes that are not text of the file's character set (Other)
        Length,      // a record over MaxTextRecordBytes (Other)
        Unreadable,  // the file cannot be read (Other)
    };
    TextTableError(Fault fault, qint64 line, const QString& message);
    Fault fault() const { return fault_; }
    // The line of the file, from 1, where the record starts; 0 for the file
    // as a whole.
    qint64 line() const { return line_; }

private:
    Fault fault_;
    qint64 line_;
};

// The format of file in folder: the defaults, changed by the description
// file's section for that file when there is one. Throws TextTableError
// (Format) for a format the reader cannot read (fixed-length, an unknown
// kind, a delimiter or quote outside ASCII).
TextTableFormat textTableFormat(const QString& folder, const QString& file);

class TextTableReader {
public:
    // Opens folder/file and reads its column names. file must be a plain
    // file name. Throws Error (Open) when the file cannot be opened, (Command)
    // for a name that is not a plain file name, and TextTableError.
    TextTableReader(const QString& folder, const QString& file);

    // Empty header fields are named "NoName", "NoName1", ...; without a
    // header line the columns are F1, F2, ... as wide as the first row.
    const QStringList& columns() const { return columns_; }

    // Reads the next row: as many fields as columns, an empty field null;
    // false at the end. Blank lines are no rows. A row may end in empty
    // surplus fields (a trailing delimiter), and may lack the unnamed
    // columns at its end; any other difference from the columns throws
    // TextTableError (FieldCount), as do the faults of the text.
    bool next();
    // A field of the row read last, as UTF-8; valid until the next read.
    std::string_view field(qsizetype column) const
    {
        const Field& f = fields_[std::size_t(column)];
        return std::string_view(values_.data() + f.offset, f.size);
    }
    bool isNull(qsizetype column) const { return fields_[std::size_t(column)].null; }

    // The next row as text (null for an empty field).
    bool next(QStringList& row);

private:
    struct Field {
        std::size_t offset = 0;
        std::size_t size = 0;
        bool null = true;
    };
    bool readRecord();
    bool readLine(std::string_view& raw);
    void appendText(std::string_view raw, bool first);
    bool split();
    [[noreturn]] void fail(TextTableError::Fault fault, const QString& message) const;

    QFile file_;
    TextTableFormat format_;
    QStringList columns_;
    std::vector<bool> unnamed_;
    QByteArray buffer_;
    std::string record_; // the record as UTF-8
    std::string values_; // the fields' values, one after the other
    std::vector<Field> fields_;
    qint64 lineNumber_ = 0;
    qint64 recordLine_ = 0;
    bool hasPending_ = false;
};

// Rows of the table, counting stopped at limit + 1. Throws as the reader.
qint64 countTextTableRows(const QString& folder, const QString& file, qint64 limit);

} // namespace database

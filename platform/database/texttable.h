#pragma once
// A text table read the way the text driver read one: a file of delimited
// lines in a folder that stands for the database, its first line naming the
// columns. The folder's description file (schema.ini, the driver's own
// kind) may set the format in the file's section; only the keys Format,
// ColNameHeader, CharacterSet and TextDelimiter are honoured, and no other
// file is ever opened. Rows are streamed, never read whole.
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

namespace database {

struct TextTableFormat {
    QChar delimiter = u',';
    // No quote character when null: "TextDelimiter=none".
    QChar quote = u'"';
    bool headerLine = true;
    bool utf8 = false; // else GBK, the system's ANSI code page
};

// A record longer than this fails the read.
inline constexpr qint64 MaxTextRecordBytes = 1 << 20;

// The format of file in folder: the defaults, changed by the description
// file's section for that file when there is one. Throws Error (Command)
// for a Format the reader cannot read (fixed-length, an unknown kind).
TextTableFormat textTableFormat(const QString& folder, const QString& file);

class TextTableReader {
public:
    // Opens folder/file and reads its column names. file must be a plain
    // file name. Throws Error: Open when the file cannot be opened, Command
    // for a name that is not a plain file name or a column name that cannot
    // be a name (it holds "[", "]" or a control character, or repeats one),
    // Other for a record over MaxTextRecordBytes.
    TextTableReader(const QString& folder, const QString& file);

    // Empty header fields are named "NoName", "NoName1", ...; without a
    // header line the columns are F1, F2, ... as wide as the first row.
    const QStringList& columns() const { return columns_; }

    // The next row, as many values as columns (missing fields and empty
    // ones are null, surplus fields dropped); false at the end. Blank lines
    // are no rows. Throws Error (Other) for a record over the limit or a
    // read failure.
    bool next(QStringList& row);

private:
    bool readRecord(QStringList& fields);
    std::optional<QString> readLine(bool& ok);

    QFile file_;
    TextTableFormat format_;
    QStringList columns_;
    QStringList pending_; // the first row when it named no columns
    QByteArray buffer_;
    bool hasPending_ = false;
    bool atStart_ = true;
};

// Rows of the table, counting stopped at limit + 1. Throws as the reader.
qint64 countTextTableRows(const QString& folder, const QString& file, qint64 limit);

} // namespace database

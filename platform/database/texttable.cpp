/*
 * Streams a delimited text file as rows of UTF-8 fields. The reader's constructor settles the
 * format from the folder's description file, then takes the first record for the column names;
 * after that next() hands out one record per call. readRecord() gathers a record from one or more
 * lines: readLine() fills buffer_, appendText() converts the line onto record_, and split() cuts
 * that into values_, with fields_ holding offsets and sizes. The following read reuses these
 * buffers, which is why a view from field() ends there.
 */
#include "texttable.h"

#include "error.h"
#include "gbk_qt.h"
#include "jetsql.h"
#include "profile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <optional>

namespace database {
namespace {

const QString DescriptionFile = QStringLiteral("schema.ini");

[[noreturn]] void commandError(const QString& message)
{
    throw Error(ErrorKind::Command, message);
}

// Keeps the path joined from folder and name inside the folder: a separator or a dot name would
// lead elsewhere.
bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && jetsql::isAcceptableName(name);
}

// The description file is found without regard to case, as on Windows.
QString descriptionFile(const QString& folder)
{
    // The name filter is case-sensitive, so the exact spelling wins when several lie side by side;
    // without it, the loop below takes the first name that matches when case is ignored.
    const QStringList found = QDir(folder).entryList({DescriptionFile}, QDir::Files | QDir::Readable | QDir::CaseSensitive);
    if (!found.isEmpty())
        return QDir(folder).filePath(found.front());
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Readable))
        if (name.compare(DescriptionFile, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(name);
    return QString();
}

// For a fault of one physical line, which in a record of several lines can lie below the record's
// start; fail() names the starting line instead.
[[noreturn]] void failAt(TextTableError::Fault fault, qint64 line, const QString& message)
{
    throw TextTableError(fault, line, message);
}

[[noreturn]] void formatError(const QString& message)
{
    throw TextTableError(TextTableError::Fault::Format, 0, message);
}

// A tab that is the delimiter is not blank: skipping it would swallow empty fields and shift the
// values after them.
bool isBlank(char c, char delimiter)
{
    return (c == ' ' || c == '\t') && c != delimiter;
}

// Also true for an empty line. Tabs count as blank here whatever the delimiter is.
bool isBlankLine(std::string_view raw)
{
    for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
            return false;
    return true;
}

// Decodes each sequence to its code point and checks it: E4 B8 AD starts with cp = 4, becomes
// 0x138 and then 0x4E2D, which needs three bytes and is accepted.
bool isUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = uchar(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A character cut off by the end of the line; the check also keeps the loop below within
        // the text.
        if (i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = uchar(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses forms longer than needed (C0 80 would decode to 0), surrogates, and values above
        // 0x10FFFF.
        if ((length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A delimiter or quote of the description file: one ASCII character, so
// that it can never be part of another character.
std::optional<char> asciiMark(QChar c)
{
    // Space, control characters and DEL are refused too, so a tab can become the delimiter only
    // through TabDelimited.
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
        return std::nullopt;
    return char(c.unicode());
}

} // namespace

TextTableError::TextTableError(Fault fault, qint64 line, const QString& message)
    : Error(fault == Fault::Format || fault == Fault::Names || fault == Fault::Columns ? ErrorKind::Command : ErrorKind::Other,
            message)
    , fault_(fault)
    , line_(line)
{
}

TextTableFormat textTableFormat(const QString& folder, const QString& file)
{
    TextTableFormat format;
    const QString ini = descriptionFile(folder);
    if (ini.isEmpty())
        return format;
    // An empty value leaves the default of TextTableFormat in place for the header line, delimiter
    // and quote.
    auto read = [&](const char* key) {
        return profile::readString(ini, file, QLatin1String(key), QString(), 256).trimmed();
    };
    const QString header = read("ColNameHeader");
    // Anything but "false" or "0" counts as true.
    if (!header.isEmpty())
        format.headerLine = header.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0
                            && header != QLatin1String("0");
    const QString kind = read("Format");
    if (kind.isEmpty() || kind.compare(QLatin1String("CSVDelimited"), Qt::CaseInsensitive) == 0) {
        // the default
    } else if (kind.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0) {
        format.delimiter = '\t';
    } else if (kind.startsWith(QLatin1String("Delimited("), Qt::CaseInsensitive) && kind.endsWith(u')')
               && kind.size() == 12 && kind[10] != u'"' && asciiMark(kind[10])) {
        // In "Delimited(;)" the mark is at index 10 of 12 characters. A double quote is refused
        // there because it is the default quote, and one character cannot serve as both.
        format.delimiter = *asciiMark(kind[10]);
    } else {
        formatError(QStringLiteral("the text format %1 cannot be read").arg(kind));
    }
    const QString charset = read("CharacterSet");
    if (charset.isEmpty() || charset.compare(QLatin1String("ANSI"), Qt::CaseInsensitive) == 0
        || charset.compare(QLatin1String("OEM"), Qt::CaseInsensitive) == 0 || charset == QLatin1String("936")) {
        format.utf8 = false;
    } else if (charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 || charset == QLatin1String("65001")) {
        format.utf8 = true;
    } else {
        formatError(QStringLiteral("the character set %1 cannot be read").arg(charset));
    }
    // Read after Format, because the quote is compared with the delimiter already chosen.
    const QString quote = read("TextDelimiter");
    if (quote.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        format.quote = 0;
    else if (quote.size() == 1 && asciiMark(quote[0]) && *asciiMark(quote[0]) != format.delimiter)
        format.quote = *asciiMark(quote[0]);
    else if (!quote.isEmpty())
        formatError(QStringLiteral("the text delimiter %1 cannot be used").arg(quote));
    return format;
}

TextTableReader::TextTableReader(const QString& folder, const QString& file)
{
    if (!isPlainFileName(file))
        commandError(QStringLiteral("%1 is not a file name").arg(file));
    format_ = textTableFormat(folder, file);
    file_.setFileName(QDir(folder).filePath(file));
    if (!QFileInfo(file_.fileName()).isFile() || !file_.open(QIODevice::ReadOnly))
        throw Error(ErrorKind::Open, QStringLiteral("the text file %1 cannot be opened").arg(file));
    // False when the file is empty or has nothing but blank lines.
    const bool any = readRecord();
    if (!any || fields_.empty())
        failAt(TextTableError::Fault::Names, 1, QStringLiteral("the text file %1 names no columns").arg(file));
    if (fields_.size() > std::size_t(MaxTextColumns))
        fail(TextTableError::Fault::Columns,
             QStringLiteral("the text file has %1 columns, more than %2").arg(fields_.size()).arg(MaxTextColumns));
    if (!format_.headerLine) {
        for (std::size_t i = 0; i < fields_.size(); ++i)
            columns_.append(QStringLiteral("F%1").arg(i + 1));
        unnamed_.assign(fields_.size(), false);
        // The first record is already a row here: next() must hand it out before reading on, or it
        // would be lost.
        hasPending_ = true;
        return;
    }
    QSet<QString> seen;
    int unnamed = 0;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // The view from field() is copied into a string; the record's buffers are overwritten by
        // the first row.
        QString name = QString::fromUtf8(field(qsizetype(i))).trimmed();
        unnamed_.push_back(name.isEmpty());
        // The counter moves before the name is built: the first empty field finds 0 and gets
        // NoName, the second finds 1, leaves 2 and gets NoName1.
        if (name.isEmpty())
            name = unnamed++ ? QStringLiteral("NoName%1").arg(unnamed - 1) : QStringLiteral("NoName");
        if (!jetsql::isAcceptableName(name))
            fail(TextTableError::Fault::Names, QStringLiteral("the column name %1 is not a name").arg(name));
        // Names that differ only in case collide, and so does a written name with a generated one.
        if (seen.contains(name.toLower()))
            fail(TextTableError::Fault::Names, QStringLiteral("the column name %1 is given twice").arg(name));
        seen.insert(name.toLower());
        columns_.append(name);
    }
}

void TextTableReader::fail(TextTableError::Fault fault, const QString& message) const
{
    throw TextTableError(fault, recordLine_, message);
}

bool TextTableReader::readLine(std::string_view& raw)
{
    if (file_.atEnd())
        return false;
    // One buffer for every line: a fresh one of the limit's size per line
    // would cost more than the line itself.
    if (buffer_.size() < MaxTextRecordBytes + 3)
        buffer_.resize(MaxTextRecordBytes + 3);
    // readLine() stores at most one byte less than the size given and ends with a null byte. The
    // three extra bytes are for that null and a "\r\n", so a line of exactly the limit still fits.
    const qint64 read = file_.readLine(buffer_.data(), buffer_.size());
    ++lineNumber_;
    if (read < 0)
        failAt(TextTableError::Fault::Unreadable, lineNumber_, QStringLiteral("the text file cannot be read"));
    qint64 length = read;
    // Without a line feed the line is whole only at the end of the file; otherwise the buffer
    // filled up first and the line is too long.
    const bool complete = (length > 0 && buffer_[length - 1] == '\n') || file_.atEnd();
    if (length > 0 && buffer_[length - 1] == '\n')
        --length;
    if (length > 0 && buffer_[length - 1] == '\r')
        --length;
    if (!complete || length > MaxTextRecordBytes)
        failAt(TextTableError::Fault::Length, lineNumber_,
               QStringLiteral("line %1 of the text file is longer than %2 bytes").arg(lineNumber_).arg(MaxTextRecordBytes));
    // The view points into buffer_, so the next call overwrites it.
    raw = std::string_view(buffer_.constData(), std::size_t(length));
    return true;
}

// The line's text, converted to UTF-8, onto the record; bytes that are not
// text of the file's character set fail the read at their line.
void TextTableReader::appendText(std::string_view raw, bool first)
{
    // Conversion comes before splitting: the second byte of a GBK character can equal an ASCII
    // character such as '|', and split() would take it for a delimiter. In UTF-8 that cannot
    // happen.
    if (format_.utf8) {
        // A byte order mark left in place would become part of the first column's name.
        if (first && raw.substr(0, 3) == "\xEF\xBB\xBF")
            raw.remove_prefix(3);
        if (!isUtf8(raw))
            failAt(TextTableError::Fault::Encoding, lineNumber_,
                   QStringLiteral("line %1 of the text file is not UTF-8").arg(lineNumber_));
        record_.append(raw);
    } else if (!gbk::appendUtf8Strict(raw, record_)) {
        failAt(TextTableError::Fault::Encoding, lineNumber_,
               QStringLiteral("line %1 of the text file is not GBK").arg(lineNumber_));
    }
}

// Splits the record into fields: false while a quoted field is still open.
// A quoted field may hold delimiters, doubled quotes and line breaks; text
// after its closing quote is kept, as the driver did.
bool TextTableReader::split()
{
    // Starts afresh on each call, since readRecord() calls again with a longer record. For
    // example, "a""b"x, ,c gives the value a"bx, a null field and c.
    fields_.clear();
    values_.clear();
    const char delimiter = format_.delimiter;
    const char quote = format_.quote;
    const std::size_t n = record_.size();
    std::size_t i = 0;
    while (true) {
        while (i < n && isBlank(record_[i], delimiter))
            ++i;
        Field f;
        f.offset = values_.size();
        bool quoted = false;
        if (quote && i < n && record_[i] == quote) {
            quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const std::size_t run = i;
                while (i < n && record_[i] != quote)
                    ++i;
                values_.append(record_, run, i - run);
                if (i >= n)
                    break;
                // A doubled quote stands for one quote and does not close the field.
                if (i + 1 < n && record_[i + 1] == quote) {
                    values_ += quote;
                    i += 2;
                    continue;
                }
                ++i;
                closed = true;
                break;
            }
            // The fields gathered so far are incomplete; readRecord() must split again before
            // anyone uses them.
            if (!closed)
                return false;
        }
        const std::size_t rest = i;
        while (i < n && record_[i] != delimiter)
            ++i;
        // Trimming stops at rest, where the text after a closing quote begins, so blanks inside
        // the quotes survive.
        std::size_t tail = i;
        while (tail > rest && isBlank(record_[tail - 1], delimiter))
            --tail;
        values_.append(record_, rest, tail - rest);
        f.size = values_.size() - f.offset;
        // A quoted empty field is a value, an empty text, and therefore not null.
        f.null = !quoted && f.size == 0; // an empty field is null
        fields_.push_back(f);
        if (i >= n)
            return true;
        ++i; // the delimiter; a record ending in one has an empty last field
    }
}

bool TextTableReader::readRecord()
{
    std::string_view raw;
    do {
        if (!readLine(raw))
            return false;
    } while (isBlankLine(raw));
    // Kept for fail(), as later lines of the same record move lineNumber_ on.
    recordLine_ = lineNumber_;
    record_.clear();
    appendText(raw, recordLine_ == 1);
    // Without a quote character split() cannot return false, so the code below that uses
    // format_.quote runs only when there is one.
    bool open = !split();
    while (open) {
        if (!readLine(raw))
            break; // the open quote runs to the end of the file
        // The line break inside the quotes was removed by readLine(); it comes back as a line feed
        // even where the file had "\r\n".
        record_ += '\n';
        // Searching from here looks at the new line alone, which spares a full split for lines
        // that cannot end the field.
        const std::size_t from = record_.size();
        appendText(raw, false);
        if (record_.size() > std::size_t(MaxTextRecordBytes))
            fail(TextTableError::Fault::Length,
                 QStringLiteral("the record of line %1 is longer than %2 bytes").arg(recordLine_).arg(MaxTextRecordBytes));
        // Only a line with a quote can close the field.
        if (record_.find(format_.quote, from) != std::string::npos)
            open = !split();
    }
    if (open) {
        // Unclosed at the end of the file: the rest is the field's text.
        record_ += format_.quote;
        split();
    }
    return true;
}

bool TextTableReader::next()
{
    if (hasPending_)
        hasPending_ = false;
    else if (!readRecord())
        return false;
    const std::size_t width = std::size_t(columns_.size());
    const std::size_t n = fields_.size();
    // Only what holds nothing may differ: empty surplus fields, or the
    // unnamed columns at the end. Anything else would lose a value or
    // invent empty ones.
    bool fits = true;
    // With three columns, "a,b,c,," has five fields and fits, as the last two are null; "a,b,c,d"
    // does not.
    for (std::size_t k = width; k < n; ++k)
        fits = fits && fields_[k].null;
    // A header "a,b," makes a third, unnamed column, so the row "1,2" fits. Without a header line
    // no column counts as unnamed and short rows fail.
    for (std::size_t k = n; k < width; ++k)
        fits = fits && unnamed_[k];
    if (!fits)
        fail(TextTableError::Fault::FieldCount, QStringLiteral("line %1 has %2 fields for %3 columns")
                                                    .arg(recordLine_).arg(n).arg(width));
    // Drops the empty surplus, or adds default fields, which are null, so that every column has a
    // field to ask for.
    fields_.resize(width);
    return true;
}

bool TextTableReader::next(QStringList& row)
{
    // At the end of the table row keeps its former content.
    if (!next())
        return false;
    row.clear();
    for (qsizetype i = 0; i < columns_.size(); ++i)
        row.append(isNull(i) ? QString() : QString::fromUtf8(field(i)));
    return true;
}

qint64 countTextTableRows(const QString& folder, const QString& file, qint64 limit)
{
    TextTableReader reader(folder, file);
    qint64 rows = 0;
    // With a limit of 2 the loop stops at 3, so a result above the limit means more rows than
    // allowed; later rows are neither read nor checked.
    while (rows <= limit && reader.next())
        ++rows;
    return rows;
}

} // namespace database

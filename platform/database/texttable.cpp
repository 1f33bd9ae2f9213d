#include "texttable.h"

#include "error.h"
#include "gbk_qt.h"
#include "jetsql.h"
#include "profile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace database {
namespace {

const QString DescriptionFile = QStringLiteral("schema.ini");

[[noreturn]] void commandError(const QString& message)
{
    throw Error(ErrorKind::Command, message);
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && jetsql::isAcceptableName(name);
}

// The description file is found without regard to case, as on Windows.
QString descriptionFile(const QString& folder)
{
    const QStringList found = QDir(folder).entryList({DescriptionFile}, QDir::Files | QDir::Readable | QDir::CaseSensitive);
    if (!found.isEmpty())
        return QDir(folder).filePath(found.front());
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Readable))
        if (name.compare(DescriptionFile, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(name);
    return QString();
}

bool isBlank(QChar c, QChar delimiter)
{
    return (c == u' ' || c == u'\t') && c != delimiter;
}

enum class Parse { Complete, OpenQuote };

// Splits one record. A quoted field may hold delimiters, doubled quotes and
// line breaks; text after its closing quote is kept, as the driver did.
Parse splitRecord(const QString& text, const TextTableFormat& format, QStringList& fields)
{
    fields.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && isBlank(text[i], format.delimiter))
            ++i;
        QString value;
        bool quoted = false;
        if (!format.quote.isNull() && i < n && text[i] == format.quote) {
            quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == format.quote) {
                    if (i + 1 < n && text[i + 1] == format.quote) {
                        value += format.quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                return Parse::OpenQuote;
        }
        const qsizetype rest = i;
        while (i < n && text[i] != format.delimiter)
            ++i;
        QString tail = text.mid(rest, i - rest);
        while (!tail.isEmpty() && isBlank(tail.back(), format.delimiter))
            tail.chop(1);
        value += tail;
        if (!quoted && value.isEmpty())
            value = QString(); // an empty field is null
        fields.append(value);
        if (i >= n)
            return Parse::Complete;
        ++i; // the delimiter; a record ending in one has an empty last field
    }
}

} // namespace

TextTableFormat textTableFormat(const QString& folder, const QString& file)
{
    TextTableFormat format;
    const QString ini = descriptionFile(folder);
    if (ini.isEmpty())
        return format;
    auto read = [&](const char* key) {
        return profile::readString(ini, file, QLatin1String(key), QString(), 256).trimmed();
    };
    const QString header = read("ColNameHeader");
    if (!header.isEmpty())
        format.headerLine = header.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0
                            && header != QLatin1String("0");
    const QString kind = read("Format");
    if (kind.isEmpty() || kind.compare(QLatin1String("CSVDelimited"), Qt::CaseInsensitive) == 0) {
        // the default
    } else if (kind.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0) {
        format.delimiter = u'\t';
    } else if (kind.startsWith(QLatin1String("Delimited("), Qt::CaseInsensitive) && kind.endsWith(u')')
               && kind.size() == 12 && kind[10] != u'"' && kind[10] != u'\r' && kind[10] != u'\n') {
        format.delimiter = kind[10];
    } else {
        commandError(QStringLiteral("the text format %1 cannot be read").arg(kind));
    }
    const QString charset = read("CharacterSet");
    if (charset.isEmpty() || charset.compare(QLatin1String("ANSI"), Qt::CaseInsensitive) == 0
        || charset.compare(QLatin1String("OEM"), Qt::CaseInsensitive) == 0 || charset == QLatin1String("936")) {
        format.utf8 = false;
    } else if (charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 || charset == QLatin1String("65001")) {
        format.utf8 = true;
    } else {
        commandError(QStringLiteral("the character set %1 cannot be read").arg(charset));
    }
    const QString quote = read("TextDelimiter");
    if (quote.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        format.quote = QChar();
    else if (quote.size() == 1 && quote[0] != format.delimiter)
        format.quote = quote[0];
    else if (!quote.isEmpty())
        commandError(QStringLiteral("the text delimiter %1 cannot be used").arg(quote));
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
    QStringList first;
    if (!readRecord(first))
        first.clear();
    if (first.isEmpty())
        commandError(QStringLiteral("the text file %1 names no columns").arg(file));
    if (!format_.headerLine) {
        for (qsizetype i = 0; i < first.size(); ++i)
            columns_.append(QStringLiteral("F%1").arg(i + 1));
        pending_ = first;
        hasPending_ = !first.isEmpty();
        return;
    }
    QSet<QString> seen;
    int unnamed = 0;
    for (QString name : first) {
        name = name.trimmed();
        if (name.isEmpty())
            name = unnamed++ ? QStringLiteral("NoName%1").arg(unnamed - 1) : QStringLiteral("NoName");
        if (!jetsql::isAcceptableName(name))
            commandError(QStringLiteral("the column name %1 is not a name").arg(name));
        if (seen.contains(name.toLower()))
            commandError(QStringLiteral("the column name %1 is given twice").arg(name));
        seen.insert(name.toLower());
        columns_.append(name);
    }
}

std::optional<QString> TextTableReader::readLine(bool& ok)
{
    ok = true;
    if (file_.atEnd())
        return std::nullopt;
    // One buffer for every line: a fresh one of the limit's size per line
    // would cost more than the line itself.
    if (buffer_.size() < MaxTextRecordBytes + 3)
        buffer_.resize(MaxTextRecordBytes + 3);
    const qint64 read = file_.readLine(buffer_.data(), buffer_.size());
    if (read < 0) {
        ok = false;
        return std::nullopt;
    }
    QByteArray line = QByteArray::fromRawData(buffer_.constData(), read);
    const bool complete = line.endsWith('\n') || file_.atEnd();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (!complete || line.size() > MaxTextRecordBytes)
        throw Error(ErrorKind::Other, QStringLiteral("a line of the text file is longer than %1 bytes").arg(MaxTextRecordBytes));
    const bool first = atStart_;
    atStart_ = false;
    if (format_.utf8) {
        if (first && line.startsWith("\xEF\xBB\xBF"))
            line.remove(0, 3);
        return QString::fromUtf8(line);
    }
    return gbk::decode(line);
}

bool TextTableReader::readRecord(QStringList& fields)
{
    while (true) {
        bool ok = true;
        auto line = readLine(ok);
        if (!ok)
            throw Error(ErrorKind::Other, QStringLiteral("the text file cannot be read"));
        if (!line)
            return false;
        if (line->trimmed().isEmpty())
            continue;
        QString record = *line;
        bool open = splitRecord(record, format_, fields) == Parse::OpenQuote;
        while (open) {
            auto more = readLine(ok);
            if (!ok)
                throw Error(ErrorKind::Other, QStringLiteral("the text file cannot be read"));
            if (!more)
                break; // the open quote runs to the end of the file
            record += u'\n' + *more;
            if (record.size() > MaxTextRecordBytes)
                throw Error(ErrorKind::Other,
                            QStringLiteral("a record of the text file is longer than %1 bytes").arg(MaxTextRecordBytes));
            // Only a line with a quote can close the field.
            if (more->contains(format_.quote))
                open = splitRecord(record, format_, fields) == Parse::OpenQuote;
        }
        if (splitRecord(record, format_, fields) == Parse::OpenQuote) {
            // Unclosed at the end of the file: the rest is the field's text.
            record += format_.quote;
            splitRecord(record, format_, fields);
        }
        return true;
    }
}

bool TextTableReader::next(QStringList& row)
{
    if (hasPending_) {
        row = pending_;
        hasPending_ = false;
    } else if (!readRecord(row)) {
        return false;
    }
    const qsizetype width = columns_.size();
    if (row.size() > width)
        row.resize(width);
    while (row.size() < width)
        row.append(QString());
    return true;
}

qint64 countTextTableRows(const QString& folder, const QString& file, qint64 limit)
{
    TextTableReader reader(folder, file);
    QStringList row;
    qint64 rows = 0;
    while (rows <= limit && reader.next(row))
        ++rows;
    return rows;
}

} // namespace database

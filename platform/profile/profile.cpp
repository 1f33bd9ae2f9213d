#include "profile.h"

#include "atomicfile.h"
#include "gbk_qt.h"
#include "readonlyfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace profile {
namespace {

// The profile functions of Windows serialise all callers; so do we, so that
// two threads writing one file do not lose each other's change.
std::mutex& fileLock()
{
    static std::mutex m;
    return m;
}

const QByteArray Crlf = QByteArrayLiteral("\r\n");

bool isBlank(char c)
{
    // 0x1a is the old end-of-file mark that editors leave behind.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

// GBK trail bytes are never below 0x40, so trimming bytes cannot split a character.
QByteArray trimmed(const QByteArray& bytes)
{
    qsizetype b = 0;
    qsizetype e = bytes.size();
    while (b < e && isBlank(bytes[b]))
        ++b;
    while (e > b && isBlank(bytes[e - 1]))
        --e;
    return bytes.mid(b, e - b);
}

struct Line {
    enum Kind { Other, Section, Key };
    QByteArray text;   // without its line ending
    QByteArray ending; // "\r\n", "\n", or nothing on a last line without one
    Kind kind = Other;
    QString name;      // section or key name, trimmed
    QByteArray rawName;
    QByteArray value;  // trimmed, quotes still on
};

Line parseLine(QByteArray text, QByteArray ending)
{
    Line line;
    line.text = std::move(text);
    line.ending = std::move(ending);
    const QByteArray t = trimmed(line.text);
    if (t.isEmpty() || t.startsWith(';'))
        return line;
    if (t.startsWith('[')) {
        const qsizetype close = t.lastIndexOf(']');
        if (close > 0) {
            line.kind = Line::Section;
            line.rawName = trimmed(t.mid(1, close - 1));
            line.name = gbk::decode(line.rawName);
            return line;
        }
    }
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return line;
    line.rawName = trimmed(t.left(eq));
    if (line.rawName.isEmpty())
        return line;
    line.kind = Line::Key;
    line.name = gbk::decode(line.rawName);
    line.value = trimmed(t.mid(eq + 1));
    return line;
}

struct Document {
    bool exists = false;
    QList<Line> lines;
};

// Fails only when the file exists but cannot be read. Anything but a
// regular file (a FIFO, a device) reads as missing: opening a FIFO for
// reading would wait for a writer, a device might never end.
bool load(const QString& file, Document& doc)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return true;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    doc.exists = true;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        const qsizetype end = nl < 0 ? bytes.size() : nl;
        qsizetype textEnd = end;
        if (nl >= 0 && textEnd > pos && bytes[textEnd - 1] == '\r')
            --textEnd;
        doc.lines.append(parseLine(bytes.mid(pos, textEnd - pos), nl < 0 ? QByteArray() : bytes.mid(textEnd, nl + 1 - textEnd)));
        pos = nl < 0 ? bytes.size() : nl + 1;
    }
    return true;
}

// For reading: a file that cannot be read reads as an empty one.
Document loaded(const QString& file)
{
    Document doc;
    if (!load(file, doc))
        return Document();
    return doc;
}

bool sameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Names are looked up as Windows does, with blanks at both ends ignored.
QString lookupName(const QString& name) { return gbk::decode(trimmed(gbk::encode(name))); }

// The line index of the first section of that name, or -1.
qsizetype findSection(const Document& doc, const QString& name, qsizetype from = 0)
{
    for (qsizetype i = from; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Line::Section && sameName(doc.lines[i].name, name))
            return i;
    return -1;
}

// One past the section's last line: the next section header or the end.
qsizetype sectionEnd(const Document& doc, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < doc.lines.size() && doc.lines[i].kind != Line::Section)
        ++i;
    return i;
}

qsizetype findKey(const Document& doc, qsizetype header, const QString& key)
{
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Key && sameName(doc.lines[i].name, key))
            return i;
    return -1;
}

std::optional<QByteArray> findValue(const QString& file, const QString& section, const QString& key)
{
    const Document doc = loaded(file);
    const qsizetype header = findSection(doc, lookupName(section));
    if (header < 0)
        return std::nullopt;
    const qsizetype k = findKey(doc, header, lookupName(key));
    if (k < 0)
        return std::nullopt;
    return doc.lines[k].value;
}

// A value enclosed in a pair of matching quotes is read without them.
QByteArray unquoted(const QByteArray& value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Also what is there but is no regular file (QFileInfo counts devices as
// files): it is not replaced.
bool isReadOnly(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return true;
    return systemlayer::isReadOnlyFile(QFileInfo(file));
}

// Writes the whole file to a temporary file beside it and renames it over
// the old one, so that a failed write leaves the old file as it was.
bool save(const QString& file, const Document& doc)
{
    if (isReadOnly(file))
        return false;
    QByteArray bytes;
    for (const Line& line : doc.lines)
        bytes += line.text + line.ending;
    // A writable file in a folder we cannot create files in is still
    // written, in place, as Windows would.
    return systemlayer::writeFileAtomically(file, bytes, true);
}

bool hasLineBreak(const QByteArray& bytes)
{
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0');
}

// Names and values that would read back as other lines, or not at all, are
// refused rather than written.
bool validSection(const QByteArray& name) { return !name.isEmpty() && !hasLineBreak(name) && !name.contains(']'); }

bool validKey(const QByteArray& name)
{
    return !name.isEmpty() && !hasLineBreak(name) && !name.contains('=') && !name.startsWith('[') && !name.startsWith(';');
}

void terminateLastLine(Document& doc)
{
    if (!doc.lines.isEmpty() && doc.lines.back().ending.isEmpty())
        doc.lines.back().ending = Crlf;
}

} // namespace

QString readString(const QString& file, const QString& section, const QString& key, const QString& defaultValue, int bufferSize)
{
    if (bufferSize <= 0)
        return QString();
    std::optional<QByteArray> value;
    {
        std::lock_guard lock(fileLock());
        value = findValue(file, section, key);
    }
    QString text;
    if (value) {
        text = gbk::decode(unquoted(*value));
    } else {
        // Windows drops trailing blanks from the default too.
        text = defaultValue;
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    }
    return gbk::cutToBytes(text, bufferSize - 1);
}

int readInt(const QString& file, const QString& section, const QString& key, int defaultValue)
{
    std::optional<QByteArray> value;
    {
        std::lock_guard lock(fileLock());
        value = findValue(file, section, key);
    }
    if (!value)
        return defaultValue;
    const QByteArray text = unquoted(*value);
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > static_cast<long long>(INT_MAX) + 1)
            n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        n = INT_MAX;
    return static_cast<int>(n);
}

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    const QByteArray sectionBytes = trimmed(gbk::encode(section));
    const QByteArray keyBytes = trimmed(gbk::encode(key));
    const QByteArray valueBytes = gbk::encode(value);
    if (!validSection(sectionBytes) || !validKey(keyBytes) || hasLineBreak(valueBytes))
        return false;

    std::lock_guard lock(fileLock());
    Document doc;
    if (!load(file, doc))
        return false;
    const QString sectionName = gbk::decode(sectionBytes);
    const QString keyName = gbk::decode(keyBytes);
    const qsizetype header = findSection(doc, sectionName);
    if (header < 0) {
        terminateLastLine(doc);
        doc.lines.append(parseLine('[' + sectionBytes + ']', Crlf));
        doc.lines.append(parseLine(keyBytes + '=' + valueBytes, Crlf));
        return save(file, doc);
    }
    const qsizetype k = findKey(doc, header, keyName);
    if (k >= 0) {
        Line& line = doc.lines[k];
        // The same value again leaves the file alone, as Windows does.
        if (line.value == valueBytes)
            return true;
        line = parseLine(line.rawName + '=' + valueBytes, Crlf);
        return save(file, doc);
    }
    // A new key goes after the section's last key, ahead of any blank lines
    // or comments that lead into the next section.
    qsizetype after = header;
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Key)
            after = i;
    if (doc.lines[after].ending.isEmpty())
        doc.lines[after].ending = Crlf;
    doc.lines.insert(after + 1, parseLine(keyBytes + '=' + valueBytes, Crlf));
    return save(file, doc);
}

bool deleteKey(const QString& file, const QString& section, const QString& key)
{
    std::lock_guard lock(fileLock());
    Document doc;
    if (!load(file, doc))
        return false;
    const qsizetype header = findSection(doc, lookupName(section));
    if (header < 0)
        return true;
    const QString keyName = lookupName(key);
    bool removed = false;
    for (qsizetype k; (k = findKey(doc, header, keyName)) >= 0; removed = true)
        doc.lines.removeAt(k);
    return !removed || save(file, doc);
}

bool deleteSection(const QString& file, const QString& section)
{
    std::lock_guard lock(fileLock());
    Document doc;
    if (!load(file, doc))
        return false;
    const QString name = lookupName(section);
    bool removed = false;
    for (qsizetype header; (header = findSection(doc, name)) >= 0; removed = true)
        doc.lines.remove(header, sectionEnd(doc, header) - header);
    return !removed || save(file, doc);
}

QStringList keys(const QString& file, const QString& section)
{
    std::lock_guard lock(fileLock());
    const Document doc = loaded(file);
    QStringList names;
    const qsizetype header = findSection(doc, lookupName(section));
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Line::Key && !names.contains(doc.lines[i].name, Qt::CaseInsensitive))
            names.append(doc.lines[i].name);
    return names;
}

QStringList sections(const QString& file)
{
    std::lock_guard lock(fileLock());
    const Document doc = loaded(file);
    QStringList names;
    for (const Line& line : doc.lines)
        if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names.append(line.name);
    return names;
}

} // namespace profile

#include "profile.h"

#include "atomicfile.h"
#include "gbk_qt.h"
#include "readonlyfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

enum class Kind : quint8 { Other, Section, Key };

// One line of the file as offsets into its bytes; names and values are
// decoded only when asked for.
struct Line {
    quint32 begin = 0;   // first byte
    quint32 textEnd = 0; // end of the text, before the line ending
    quint32 end = 0;     // after the line ending
    quint32 nameBegin = 0, nameEnd = 0;   // trimmed section or key name
    quint32 valueBegin = 0, valueEnd = 0; // trimmed value, quotes still on
    Kind kind = Kind::Other;
};

// Files beyond this are not read: offsets are 32 bits.
constexpr qint64 MaxFileBytes = qint64(1) << 30;

QByteArrayView span(const QByteArray& bytes, quint32 b, quint32 e) { return QByteArrayView(bytes).sliced(b, e - b); }

void trim(const QByteArray& bytes, quint32& b, quint32& e)
{
    while (b < e && isBlank(bytes[b]))
        ++b;
    while (e > b && isBlank(bytes[e - 1]))
        --e;
}

// Names are only compared, never stored from here: the lenient decoding
// does for them.
QString nameText(QByteArrayView name)
{
    bool ascii = true;
    for (char c : name)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(name);
    return gbk::decode(name.toByteArray());
}

bool isAsciiText(QByteArrayView bytes)
{
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

size_t nameKey(const QString& name)
{
    // An ASCII name folds to its lower case: hashed from the stack, the
    // same hash as the folded QString's.
    constexpr qsizetype Short = 64;
    if (name.size() <= Short) {
        char16_t folded[Short];
        bool ascii = true;
        for (qsizetype i = 0; i < name.size() && ascii; ++i) {
            const char16_t c = name[i].unicode();
            ascii = c < 0x80;
            folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
        if (ascii)
            return qHash(QStringView(folded, name.size()));
    }
    return qHash(name.toCaseFolded());
}

struct Document {
    bool exists = false;
    QByteArray bytes;
    std::vector<Line> lines;
    // (name key, line) of every section header, sorted, for lookups.
    std::vector<std::pair<size_t, quint32>> sectionIndex;

    QByteArrayView text(const Line& l) const { return span(bytes, l.begin, l.textEnd); }
    QByteArrayView rawName(const Line& l) const { return span(bytes, l.nameBegin, l.nameEnd); }
    QByteArrayView value(const Line& l) const { return span(bytes, l.valueBegin, l.valueEnd); }
    QString name(const Line& l) const { return nameText(rawName(l)); }
    bool hasEnding(const Line& l) const { return l.end > l.textEnd; }
};

Line parseLine(const QByteArray& bytes, quint32 begin, quint32 textEnd, quint32 end)
{
    Line line;
    line.begin = begin;
    line.textEnd = textEnd;
    line.end = end;
    quint32 b = begin;
    quint32 e = textEnd;
    trim(bytes, b, e);
    if (b == e || bytes[b] == ';')
        return line;
    if (bytes[b] == '[') {
        quint32 close = e;
        while (close > b + 1 && bytes[close - 1] != ']')
            --close;
        if (close > b + 1) {
            line.kind = Kind::Section;
            line.nameBegin = b + 1;
            line.nameEnd = close - 1;
            trim(bytes, line.nameBegin, line.nameEnd);
            return line;
        }
    }
    const void* eq = std::memchr(bytes.constData() + b, '=', e - b);
    if (!eq)
        return line;
    const auto at = quint32(static_cast<const char*>(eq) - bytes.constData());
    line.nameBegin = b;
    line.nameEnd = at;
    trim(bytes, line.nameBegin, line.nameEnd);
    if (line.nameBegin == line.nameEnd)
        return line;
    line.kind = Kind::Key;
    line.valueBegin = at + 1;
    line.valueEnd = e;
    trim(bytes, line.valueBegin, line.valueEnd);
    return line;
}

void parse(Document& doc)
{
    const QByteArray& bytes = doc.bytes;
    const auto size = quint32(bytes.size());
    quint32 pos = 0;
    while (pos < size) {
        const void* nl = std::memchr(bytes.constData() + pos, '\n', size - pos);
        const quint32 end = nl ? quint32(static_cast<const char*>(nl) - bytes.constData()) + 1 : size;
        quint32 textEnd = nl ? end - 1 : size;
        if (nl && textEnd > pos && bytes[textEnd - 1] == '\r')
            --textEnd;
        doc.lines.push_back(parseLine(bytes, pos, textEnd, end));
        pos = end;
    }
    for (quint32 i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].kind == Kind::Section)
            doc.sectionIndex.emplace_back(nameKey(doc.name(doc.lines[i])), i);
    std::sort(doc.sectionIndex.begin(), doc.sectionIndex.end());
}

using DocumentPtr = std::shared_ptr<const Document>;

// What tells one state of a file from another without reading it.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    explicit Identity(const struct stat& st = {})
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim)
    {
    }
    bool operator==(const Identity& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The parsed files, so that a file that has not changed is not parsed again
// for every key. A parsed file stands for the file while the file's identity
// is the one seen last and its time stamps are older than a few seconds:
// any change after that moves its change time, which no program can set.
// Within those seconds two changes may share a time stamp, so there the
// bytes are read and compared, which still spares the parse.
class Cache {
public:
    struct Entry {
        QString file;
        // The file's name for the system, made once: every save reads the
        // installation settings.
        QByteArray path;
        Identity id;
        DocumentPtr doc;
    };
    const Entry* find(const QString& file) const
    {
        for (const Entry& e : entries_)
            if (e.file == file)
                return &e;
        return nullptr;
    }
    void put(const QString& file, const Identity& id, DocumentPtr doc)
    {
        drop(file);
        if (entries_.size() >= MaxEntries)
            entries_.erase(entries_.begin());
        entries_.push_back(Entry{file, QFile::encodeName(file), id, std::move(doc)});
    }
    void drop(const QString& file)
    {
        std::erase_if(entries_, [&](const Entry& e) { return e.file == file; });
    }

private:
    static constexpr std::size_t MaxEntries = 8;
    std::vector<Entry> entries_;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Changes within this many seconds of a read may share a time stamp with
// the next one (file systems keep times as coarse as 2 s).
constexpr time_t SettleSeconds = 3;

bool settled(const struct stat& st)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return st.st_mtim.tv_sec + SettleSeconds < now.tv_sec && st.st_ctim.tv_sec + SettleSeconds < now.tv_sec;
}

bool readAll(int fd, qint64 size, QByteArray& bytes)
{
    bytes.resize(size);
    qint64 done = 0;
    while (true) {
        if (done == bytes.size()) {
            // The file may have grown since it was measured.
            if (bytes.size() >= MaxFileBytes)
                return false;
            bytes.resize(std::min<qint64>(MaxFileBytes, bytes.size() + 65536));
        }
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    return true;
}

// The file as it is now; nullptr only when it exists but cannot be read.
// Anything but a regular file (a FIFO, a device) reads as missing: opening
// a FIFO for reading would wait for a writer, a device might never end.
DocumentPtr load(const QString& file)
{
    static const DocumentPtr missing = std::make_shared<const Document>();
    const Cache::Entry* known = cache().find(file);
    const QByteArray path = known ? known->path : QFile::encodeName(file);
    // An unchanged file is known from its path's stat alone: the same
    // identity as the open file's below, without opening it.
    if (known) {
        struct stat st {};
        if (::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && known->id == Identity(st) && settled(st))
            return known->doc;
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? missing : nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return missing;
    }
    const Identity id(st);
    if (known && known->id == id && settled(st)) {
        ::close(fd);
        return known->doc;
    }
    auto doc = std::make_shared<Document>();
    const bool read = st.st_size < MaxFileBytes && readAll(fd, st.st_size, doc->bytes);
    ::close(fd);
    if (!read)
        return nullptr;
    if (known && known->doc->exists && known->doc->bytes == doc->bytes) {
        DocumentPtr same = known->doc;
        cache().put(file, id, same);
        return same;
    }
    doc->exists = true;
    parse(*doc);
    cache().put(file, id, doc);
    return doc;
}

// For reading: a file that cannot be read reads as an empty one.
DocumentPtr loaded(const QString& file)
{
    DocumentPtr doc = load(file);
    return doc ? doc : std::make_shared<const Document>();
}

bool sameName(const Document& doc, const Line& line, const QString& name)
{
    const QByteArrayView raw = doc.rawName(line);
    if (isAsciiText(raw))
        return QString::compare(QLatin1StringView(raw), name, Qt::CaseInsensitive) == 0;
    return QString::compare(doc.name(line), name, Qt::CaseInsensitive) == 0;
}

// Names are looked up as Windows does, with blanks at both ends ignored.
QString lookupName(const QString& name)
{
    // ASCII is the same in GBK: no conversion needed to trim it.
    qsizetype b = 0;
    qsizetype e = name.size();
    for (QChar c : name)
        if (c.unicode() >= 0x80)
            return gbk::decode(trimmed(gbk::encode(name)));
    while (b < e && isBlank(char(name[b].unicode())))
        ++b;
    while (e > b && isBlank(char(name[e - 1].unicode())))
        --e;
    return b == 0 && e == name.size() ? name : name.mid(b, e - b);
}

// The line index of the first section of that name, or -1.
qsizetype findSection(const Document& doc, const QString& name)
{
    const size_t key = nameKey(name);
    auto it = std::lower_bound(doc.sectionIndex.begin(), doc.sectionIndex.end(), std::pair<size_t, quint32>(key, 0));
    for (; it != doc.sectionIndex.end() && it->first == key; ++it)
        if (sameName(doc, doc.lines[it->second], name))
            return it->second;
    return -1;
}

// One past the section's last line: the next section header or the end.
qsizetype sectionEnd(const Document& doc, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < qsizetype(doc.lines.size()) && doc.lines[i].kind != Kind::Section)
        ++i;
    return i;
}

qsizetype findKey(const Document& doc, qsizetype header, const QString& key)
{
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Kind::Key && sameName(doc, doc.lines[i], key))
            return i;
    return -1;
}

// The raw value of [section] key, or nothing.
std::optional<QByteArray> findValue(const DocumentPtr& doc, const QString& section, const QString& key,
                                    qsizetype maxBytes = -1)
{
    const qsizetype header = findSection(*doc, lookupName(section));
    if (header < 0)
        return std::nullopt;
    const qsizetype k = findKey(*doc, header, lookupName(key));
    if (k < 0)
        return std::nullopt;
    QByteArrayView value = doc->value(doc->lines[k]);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    // Cut before decoding: a value of megabytes is never decoded whole.
    if (maxBytes >= 0) {
        const std::string_view cut = gbk::cutGbkBytes(std::string_view(value.data(), size_t(value.size())), size_t(maxBytes));
        value = QByteArrayView(cut.data(), qsizetype(cut.size()));
    }
    return value.toByteArray();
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
// the old one, so that a failed write leaves the old file as it was. The
// cache then holds what was written: these bytes are known.
bool save(const QString& file, QByteArray bytes)
{
    cache().drop(file);
    if (isReadOnly(file) || bytes.size() >= MaxFileBytes)
        return false;
    // A writable file in a folder we cannot create files in is still
    // written, in place, as Windows would.
    if (!systemlayer::writeFileAtomically(file, bytes, true))
        return false;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == bytes.size()) {
        auto doc = std::make_shared<Document>();
        doc->exists = true;
        doc->bytes = std::move(bytes);
        parse(*doc);
        cache().put(file, Identity(st), std::move(doc));
    }
    return true;
}

// The file's bytes with the lines [from, to) replaced by the given text.
QByteArray spliced(const Document& doc, qsizetype from, qsizetype to, const QByteArray& text)
{
    const quint32 b = from < qsizetype(doc.lines.size()) ? doc.lines[from].begin : quint32(doc.bytes.size());
    const quint32 e = to < qsizetype(doc.lines.size()) ? doc.lines[to].begin : quint32(doc.bytes.size());
    return doc.bytes.left(b) + text + doc.bytes.mid(e);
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

// A text is stored only as it reads back: bytes that are not GBK would come
// back as other characters, and so does the value's own reading.
std::optional<QString> storedText(const QByteArray& bytes)
{
    // ASCII is the same in GBK.
    if (isAsciiText(bytes))
        return QString::fromLatin1(bytes);
    return gbk::decodeStrict(bytes);
}

} // namespace

namespace {

QString readText(const DocumentPtr& doc, const QString& section, const QString& key, const QString& defaultValue,
                 int bufferSize)
{
    // A value that is not GBK reads as a missing one: turned into other
    // characters it would be written back so on the next change.
    if (const std::optional<QByteArray> value = findValue(doc, section, key, bufferSize - 1))
        if (std::optional<QString> text = storedText(*value))
            return *text;
    // Windows drops trailing blanks from the default too.
    QString text = defaultValue;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return gbk::cutToBytes(text, bufferSize - 1);
}

// The last text read, with what it was read from: every save reads the
// database password of a file that has not changed. The parsed file is
// kept with it, so that the same file state is the same object.
struct LastText {
    DocumentPtr doc;
    QString file;
    QString section;
    QString key;
    QString defaultValue;
    int bufferSize = 0;
    QString text;
};

} // namespace

QString readString(const QString& file, const QString& section, const QString& key, const QString& defaultValue, int bufferSize)
{
    if (bufferSize <= 0)
        return QString();
    static LastText last;
    std::lock_guard lock(fileLock());
    const DocumentPtr doc = loaded(file);
    if (doc != last.doc || bufferSize != last.bufferSize || file != last.file || section != last.section
        || key != last.key || defaultValue != last.defaultValue)
        last = {doc, file, section, key, defaultValue, bufferSize, readText(doc, section, key, defaultValue, bufferSize)};
    return last.text;
}

int readInt(const QString& file, const QString& section, const QString& key, int defaultValue)
{
    std::optional<QByteArray> value;
    {
        std::lock_guard lock(fileLock());
        value = findValue(loaded(file), section, key);
    }
    if (!value)
        return defaultValue;
    const QByteArray& text = *value;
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
    // A character GBK cannot hold would be stored as another one: the write fails instead.
    if (gbk::decodeStrict(valueBytes) != std::optional<QString>(value))
        return false;

    std::lock_guard lock(fileLock());
    const DocumentPtr loadedDoc = load(file);
    if (!loadedDoc)
        return false;
    const Document& doc = *loadedDoc;
    const QString sectionName = gbk::decode(sectionBytes);
    const QString keyName = gbk::decode(keyBytes);
    const qsizetype header = findSection(doc, sectionName);
    const qsizetype count = qsizetype(doc.lines.size());
    if (header < 0) {
        const bool open = count > 0 && !doc.hasEnding(doc.lines.back());
        return save(file, doc.bytes + (open ? Crlf : QByteArray()) + '[' + sectionBytes + ']' + Crlf + keyBytes + '='
                              + valueBytes + Crlf);
    }
    const qsizetype k = findKey(doc, header, keyName);
    if (k >= 0) {
        const Line& line = doc.lines[k];
        // The same value again leaves the file alone, as Windows does.
        if (doc.value(line) == valueBytes)
            return true;
        return save(file, spliced(doc, k, k + 1, doc.rawName(line).toByteArray() + '=' + valueBytes + Crlf));
    }
    // A new key goes after the section's last key, ahead of any blank lines
    // or comments that lead into the next section.
    qsizetype after = header;
    const qsizetype end = sectionEnd(doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc.lines[i].kind == Kind::Key)
            after = i;
    const Line& last = doc.lines[after];
    QByteArray text = span(doc.bytes, last.begin, last.end).toByteArray();
    if (!doc.hasEnding(last))
        text += Crlf;
    text += keyBytes + '=' + valueBytes + Crlf;
    return save(file, spliced(doc, after, after + 1, text));
}

bool deleteKey(const QString& file, const QString& section, const QString& key)
{
    std::lock_guard lock(fileLock());
    const DocumentPtr doc = load(file);
    if (!doc)
        return false;
    const qsizetype header = findSection(*doc, lookupName(section));
    if (header < 0)
        return true;
    const QString keyName = lookupName(key);
    const qsizetype end = sectionEnd(*doc, header);
    QByteArray bytes = doc->bytes.left(doc->lines[header].end);
    bool removed = false;
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& l = doc->lines[i];
        if (l.kind == Kind::Key && sameName(*doc, l, keyName))
            removed = true;
        else
            bytes += span(doc->bytes, l.begin, l.end);
    }
    if (!removed)
        return true;
    bytes += doc->bytes.mid(end < qsizetype(doc->lines.size()) ? doc->lines[end].begin : doc->bytes.size());
    return save(file, std::move(bytes));
}

bool deleteSection(const QString& file, const QString& section)
{
    std::lock_guard lock(fileLock());
    const DocumentPtr doc = load(file);
    if (!doc)
        return false;
    const QString name = lookupName(section);
    QByteArray bytes;
    bool removed = false;
    const qsizetype count = qsizetype(doc->lines.size());
    for (qsizetype i = 0; i < count;) {
        const Line& l = doc->lines[i];
        if (l.kind == Kind::Section && sameName(*doc, l, name)) {
            removed = true;
            i = sectionEnd(*doc, i);
            continue;
        }
        bytes += span(doc->bytes, l.begin, l.end);
        ++i;
    }
    return !removed || save(file, std::move(bytes));
}

QStringList keys(const QString& file, const QString& section)
{
    std::lock_guard lock(fileLock());
    const DocumentPtr doc = loaded(file);
    QStringList names;
    const qsizetype header = findSection(*doc, lookupName(section));
    if (header < 0)
        return names;
    const qsizetype end = sectionEnd(*doc, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (doc->lines[i].kind == Kind::Key) {
            const QString name = doc->name(doc->lines[i]);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
    return names;
}

QStringList sections(const QString& file)
{
    std::lock_guard lock(fileLock());
    const DocumentPtr doc = loaded(file);
    QStringList names;
    for (const Line& line : doc->lines)
        if (line.kind == Kind::Section) {
            const QString name = doc->name(line);
            if (!names.contains(name, Qt::CaseInsensitive))
                names.append(name);
        }
    return names;
}

} // namespace profile

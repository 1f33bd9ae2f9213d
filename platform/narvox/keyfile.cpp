/*
 * Reading is split in two: a snapshot records a file's state and bytes through one descriptor, and
 * the parser turns that snapshot into trimmed entries with their line numbers without touching the
 * disk. A caller can therefore compare two snapshots and parse only after a change. An unreadable,
 * oversized or non-UTF-8 file ends the parse with one error and no entries, while a malformed line
 * adds an error and parsing goes on.
 */
#include "keyfile.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace narvox {

QString KeyFile::problem(const KeyEntry& entry, const QString& message) const
{
    return QStringLiteral("%1:%2: %3").arg(path).arg(entry.line).arg(message);
}

QString KeyFile::problem(const QString& message) const
{
    return QStringLiteral("%1: %2").arg(path, message);
}

FileSnapshot snapshotFile(const QString& path, qint64 limit)
{
    FileSnapshot file;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        struct stat st {};
        // A failed open need not mean a missing file: one without read permission still passes
        // stat, giving exists without opened, which the parser reports as an error. errno is
        // tested first because stat may overwrite it.
        file.exists = errno != ENOENT && errno != ENOTDIR && ::stat(name.constData(), &st) == 0;
        return file;
    }
    file.exists = true;
    struct stat st {};
    // A folder opens, but is not a file to read (QFile refuses it too).
    if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) {
        file.opened = true;
        file.size = st.st_size;
        // The size stays recorded when it is over the limit, so the parser can tell an oversized
        // file from an empty one.
        if (file.size <= limit) {
            char chunk[4096];
            for (;;) {
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                file.bytes.append(chunk, n);
            }
        }
    }
    ::close(fd);
    return file;
}

KeyFile readKeyFile(const QString& path)
{
    return parseKeyFile(path, snapshotFile(path, MaxKeyFileSize));
}

KeyFile parseKeyFile(const QString& path, const FileSnapshot& snapshot)
{
    KeyFile file;
    file.path = path;
    if (!snapshot.exists)
        return file;
    file.exists = true;
    if (!snapshot.opened) {
        file.errors << file.problem(QStringLiteral("cannot be read"));
        return file;
    }
    if (snapshot.size > MaxKeyFileSize) {
        file.errors << file.problem(QStringLiteral("is larger than %1 bytes").arg(MaxKeyFileSize));
        return file;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(snapshot.bytes);
    if (utf8.hasError()) {
        file.errors << file.problem(QStringLiteral("is not UTF-8 text"));
        return file;
    }
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        KeyEntry entry;
        entry.line = int(i + 1);
        const qsizetype eq = line.indexOf(u'=');
        // No "=" gives -1 and a leading "=" gives 0, so a key is never empty. Only the first "="
        // splits: "a = b=c" has the value "b=c", and "a =" has an empty value.
        if (eq <= 0) {
            file.errors << file.problem(entry, QStringLiteral("expected \"key = value\", found \"%1\"").arg(line));
            continue;
        }
        entry.key = line.left(eq).trimmed().toLower();
        entry.value = line.mid(eq + 1).trimmed();
        file.entries << entry;
    }
    return file;
}

} // namespace narvox

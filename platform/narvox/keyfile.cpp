#include "keyfile.h"

#include <QFile>
#include <QStringDecoder>

namespace narvox {
namespace {

// Larger files are not settings a person wrote.
constexpr qint64 MaxKeyFileSize = 64 * 1024;

} // namespace

QString KeyFile::problem(const KeyEntry& entry, const QString& message) const
{
    return QStringLiteral("%1:%2: %3").arg(path).arg(entry.line).arg(message);
}

QString KeyFile::problem(const QString& message) const
{
    return QStringLiteral("%1: %2").arg(path, message);
}

KeyFile readKeyFile(const QString& path)
{
    KeyFile file;
    file.path = path;
    QFile f(path);
    if (!f.exists())
        return file;
    file.exists = true;
    if (!f.open(QIODevice::ReadOnly)) {
        file.errors << file.problem(QStringLiteral("cannot be read"));
        return file;
    }
    if (f.size() > MaxKeyFileSize) {
        file.errors << file.problem(QStringLiteral("is larger than %1 bytes").arg(MaxKeyFileSize));
        return file;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(f.readAll());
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

/*
 * Keeps DWORD values in a text file that is read afresh on each call and held only as a list of
 * lines. Reading and writing share the same two searches, first for the section line and then for
 * the value line within that section. A write changes or inserts lines in the list and then
 * replaces the file as a whole, so lines it does not understand pass through in their old order.
 */
#include "registry.h"

#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace systemlayer::registry {
namespace {

QString sectionLine(const QString& keyPath) { return u'[' + keyPath + u']'; }

bool isSection(const QString& line) { return line.startsWith(u'[') && line.endsWith(u']'); }

// The value name of a "name"=... line, or nothing.
std::optional<QString> valueName(const QString& line)
{
    if (!line.startsWith(u'"'))
        return std::nullopt;
    // The name ends at the first quote followed by "=". In "Size"=dword:0000000a that quote is at
    // index 5, so mid(1, 4) gives Size.
    const qsizetype end = line.indexOf(QStringLiteral("\"="), 1);
    if (end < 0)
        return std::nullopt;
    return line.mid(1, end - 1);
}

QStringList readLines()
{
    QFile f(registryFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // Splitting text that ends in a line break leaves an empty last entry. With trailing blanks
    // gone, a write can add its own separator and final line break without blank lines piling up.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Index of the section line of keyPath, or -1.
qsizetype findSection(const QStringList& lines, const QString& keyPath)
{
    const QString wanted = sectionLine(keyPath);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Index of the value line inside the section that starts at `section`, or -1.
qsizetype findValue(const QStringList& lines, qsizetype section, const QString& name)
{
    // Stopping at the next section line keeps a value of the same name under another key from
    // being found.
    for (qsizetype i = section + 1; i < lines.size() && !isSection(lines[i]); ++i) {
        const auto n = valueName(lines[i]);
        if (n && n->compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString registryFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quillor/registry");
}

bool writeDword(const QString& keyPath, const QString& name, quint32 value)
{
    // These characters would end the name or key path early when the line is read back, or split
    // it in two.
    if (name.contains(u'"') || keyPath.contains(u']') || keyPath.contains(u'\n') || name.contains(u'\n'))
        return false;
    QStringList lines = readLines();
    const auto line = [value](const QString& n) {
        // Eight hex digits padded with zeros: 255 is written as dword:000000ff.
        return QStringLiteral("\"%1\"=dword:%2").arg(n).arg(value, 8, 16, QChar(u'0'));
    };
    const qsizetype section = findSection(lines, keyPath);
    if (section < 0) {
        if (!lines.isEmpty())
            lines << QString();
        lines << sectionLine(keyPath) << line(name);
    } else if (const qsizetype at = findValue(lines, section, name); at >= 0) {
        // The name keeps the case it was first written in.
        lines[at] = line(*valueName(lines[at]));
    } else {
        // The new value goes after the section's last line but above a blank line, so the gap
        // before the next section stays where it was.
        qsizetype end = section + 1;
        while (end < lines.size() && !isSection(lines[end]) && !lines[end].isEmpty())
            ++end;
        lines.insert(end, line(name));
    }

    const QString file = registryFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    return writeFileAtomically(file, lines.join(u'\n').toUtf8() + '\n');
}

std::optional<quint32> readDword(const QString& keyPath, const QString& name)
{
    const QStringList lines = readLines();
    const qsizetype section = findSection(lines, keyPath);
    if (section < 0)
        return std::nullopt;
    const qsizetype at = findValue(lines, section, name);
    if (at < 0)
        return std::nullopt;
    const QString line = lines[at];
    const qsizetype colon = line.indexOf(QStringLiteral("=dword:"));
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    // The 7 skips "=dword:". Text after it that is not a hex number, or does not fit 32 bits,
    // leaves ok false and reads as no value.
    const quint32 v = line.mid(colon + 7).toUInt(&ok, 16);
    return ok ? std::optional<quint32>(v) : std::nullopt;
}

} // namespace systemlayer::registry

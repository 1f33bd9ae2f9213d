/*
 * Turns the fixed-layout records of an import folder into names, header items and photo entries,
 * and tests them before the import uses them. The import takes the list name from the version
 * record and passes it to isAcceptableListName; later it reads the header, and headerCheckText
 * words a failed check. Photo entries are decoded and tested in two calls, because the data file's
 * size comes from the caller. The functions share no state.
 */
#include "Watchfolder.h"

#include "connection.h"
#include "gbk_qt.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <new>

namespace watchlist {
namespace {

// A name up to its NUL. A name that is not GBK keeps U+FFFD where its
// bytes were: such a list name is refused, and such a column name matches
// no column of the data file (whose text is GBK), so neither is stored.
QString textUpToNul(const char* bytes, qsizetype width)
{
    // The search stops at width, so a field filled to its last byte without a NUL is taken whole.
    const void* nul = std::memchr(bytes, 0, std::size_t(width));
    const qsizetype length = nul ? static_cast<const char*>(nul) - bytes : width;
    return gbk::decode(QByteArray(bytes, length));
}

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.unicode() == 0x7f;
}

QString trimmedName(QString name)
{
    while (!name.isEmpty() && isBlankOrControl(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && isBlankOrControl(name.back()))
        name.chop(1);
    return name;
}

} // namespace

QString listNameFromVersion(const QByteArray& record)
{
    // left() caps the record at 260 bytes, so the padding size can't be negative; a 70-byte record
    // gets 190 NULs and leaves at most 6 bytes of name.
    QByteArray padded = record.left(VersionRecordBytes);
    padded.append(QByteArray(VersionRecordBytes - padded.size(), '\0'));
    return textUpToNul(padded.constData() + NameOffset, VersionRecordBytes - NameOffset);
}

bool isAcceptableListName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0xFFFD)) || name.contains(u'"'))
        return false;
    // SQLite reserves the sqlite_ prefix and ignores case in table names, hence the
    // case-insensitive tests.
    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String(database::LayerTablePrefix), Qt::CaseInsensitive))
        return false;
    for (QChar c : name)
        if (c == u'[' || c == u']' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

HeaderCheck readListHeader(const QString& path, ListHeader& header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return HeaderCheck::CannotOpen;
    const qint64 size = file.size();
    if (size < HeaderBytes)
        return HeaderCheck::TooShort;
    char head[HeaderBytes];
    if (file.read(head, HeaderBytes) != HeaderBytes)
        return HeaderCheck::CannotRead;
    if (std::memcmp(head, "BLKSCRIB", 8) != 0)
        return HeaderCheck::Magic;
    if (qFromLittleEndian<quint16>(head + 10) != 0)
        return HeaderCheck::Descriptor;
    const qint64 count = qFromLittleEndian<qint32>(head + 16);
    // The 64-bit count keeps the product from overflowing; 3 items need exactly 40 + 144 = 184
    // bytes.
    if (count < 0 || count > MaxHeaderItems || size != HeaderBytes + HeaderItemBytes * count)
        return HeaderCheck::Length;
    std::vector<HeaderItem> items;
    try {
        items.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return HeaderCheck::Items;
    }
    for (HeaderItem& item : items)
        if (file.read(item.data(), HeaderItemBytes) != HeaderItemBytes)
            return HeaderCheck::Items;
    // The caller's header is reset only once all items are read, so a failed check leaves it
    // untouched.
    header = ListHeader();
    for (const HeaderItem& item : items) {
        // In an item, bytes 0 to 31 hold the column name, byte 32 the role and bytes 36 to 39 the
        // priority.
        const auto role = static_cast<std::uint8_t>(item[32]);
        const qint32 priority = qFromLittleEndian<qint32>(item.data() + 36);
        if (role == std::uint8_t(Role::Name)) {
            header.nameColumn = trimmedName(textUpToNul(item.data(), 32));
            header.namePriority = priority;
        } else if (role == std::uint8_t(Role::IdNumber)) {
            header.idColumn = trimmedName(textUpToNul(item.data(), 32));
            header.idPriority = priority;
        }
    }
    header.items = std::move(items);
    return HeaderCheck::Ok;
}

QString headerCheckText(HeaderCheck check)
{
    switch (check) {
    case HeaderCheck::Ok:
        break;
    case HeaderCheck::CannotOpen:
    case HeaderCheck::TooShort:
        return QStringLiteral("加载核查名单表头失败！");
    case HeaderCheck::CannotRead:
        return QStringLiteral("读取核查名单表头长度失败！");
    case HeaderCheck::Magic:
        return QStringLiteral("读取核查名单表头标志失败！");
    case HeaderCheck::Descriptor:
        return QStringLiteral("读取核查名单表头描述失败！");
    case HeaderCheck::Length:
        return QStringLiteral("核查名单表头文件长度校验失败！");
    case HeaderCheck::Items:
        return QStringLiteral("读取核查名单表头项失败！");
    }
    return QString();
}

PhotoEntry photoEntryFrom(const char* bytes)
{
    return PhotoEntry{qFromLittleEndian<qint32>(bytes), qFromLittleEndian<qint32>(bytes + 4)};
}

bool photoEntryFits(const PhotoEntry& entry, qint64 dataSize)
{
    // Widened before the sum: offset 2147483647 plus length 409600 would overflow 32 bits.
    const qint64 offset = entry.offset;
    const qint64 length = entry.length;
    return offset >= 0 && length > 0 && length <= MaxPhotoBytes && offset + length <= dataSize;
}

} // namespace watchlist

#include "watchfolder.h"

#include "gbk_qt.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <cstdint>
#include <stdexcept>

namespace testsupport {
namespace {

// Overwrites four bytes in place and does not grow the array, so at + 4 must not pass its end.
void put32(QByteArray& bytes, qsizetype at, qint32 value)
{
    qToLittleEndian<qint32>(value, bytes.data() + at);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A field goes in quotes when it holds the delimiter, a quote or a line end.
QByteArray csvField(const QString& value)
{
    // Searching the encoded bytes works because the second byte of a GBK character is 0x40 or
    // higher, never a comma, quote or line feed. The value a"b becomes "a""b".
    QByteArray bytes = gbk::encode(value);
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            line += ',';
        line += csvField(fields[i]);
    }
    return line + "\r\n";
}

} // namespace

QByteArray VersionRecord(const QString& listName)
{
    QByteArray record(260, '\0');
    // The name starts at 64, and 64 + 196 = 260, so a longer one is cut and the record keeps its
    // size.
    const QByteArray name = gbk::encode(listName).left(196);
    record.replace(64, name.size(), name);
    return record;
}

QByteArray HeaderBytes(const QList<WatchItem>& items, std::optional<qint32> itemCount)
{
    QByteArray bytes(40, '\0');
    bytes.replace(0, 8, "BLKSCRIB");
    // Only the stored number changes with itemCount; the entries still follow items, so the two
    // can be made to disagree.
    put32(bytes, 16, itemCount.value_or(qint32(items.size())));
    for (const WatchItem& item : items) {
        QByteArray entry(48, '\0');
        // Cut at 32 so that the name ends before the role byte; a name of the full length has no
        // NUL after it.
        const QByteArray name = gbk::encode(item.column).left(32);
        entry.replace(0, name.size(), name);
        entry[32] = char(item.role);
        put32(entry, 36, item.priority);
        bytes += entry;
    }
    return bytes;
}

QStringList SamplePerson(qint64 i)
{
    static const QStringList surnames{"张", "王", "李", "赵", "刘", "陈", "杨", "黄"};
    static const QStringList given{"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
    // For i = 83 the indexes are 3, 0 and 1, giving 赵伟芳. Names repeat after 800 people, and i must
    // not be negative.
    const QString name = surnames[i % surnames.size()] + given[(i / 8) % given.size()] + given[(i / 80) % given.size()];
    // 110101 + birth date + a sequence, then the ISO 7064 check digit.
    const int birth = (1950 + int(i % 50)) * 10000 + (1 + int(i % 12)) * 100 + 1 + int(i % 28);
    // For i = 1 the birth date is 19510202 and the sequence 001. Days stop at 28, so the date
    // exists in every month.
    QString id = QStringLiteral("110101%1%2").arg(birth).arg(i % 1000, 3, 10, QChar(u'0'));
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int k = 0; k < 17; ++k)
        sum += (id[k].unicode() - u'0') * weights[k];
    // For i = 1 the weighted sum is 99, remainder 0, which picks the digit 1; remainder 2 picks X.
    id += QStringLiteral("10X98765432")[sum % 11];
    return {name, id, QStringLiteral("备注%1").arg(i)};
}

QByteArray SamplePhoto(qint64 i, int bytes)
{
    // The size must be at least 2, as the two marker bytes are written unconditionally.
    QByteArray photo(bytes, '\0');
    photo[0] = char(0xFF);
    photo[1] = char(0xD8);
    // Only the low byte is kept, so i and i + 256 give the same pattern.
    for (int k = 2; k < bytes; ++k)
        photo[k] = char((i * 31 + k) & 0xff);
    return photo;
}

QString WriteWatchFolder(const QString& folder, const WatchFolder& fixture)
{
    QDir().mkpath(folder);
    const QDir dir(folder);
    writeFile(dir.filePath("u_blk_ver.db"), fixture.version.value_or(VersionRecord(fixture.listName)));
    writeFile(dir.filePath("u_blk_header200.db"), fixture.header.value_or(HeaderBytes(fixture.items)));

    QFile data(dir.filePath("u_blk_data200.txt"));
    if (!data.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the data file");
    data.write(csvLine(fixture.columns));
    QByteArray chunk;
    for (qint64 i = 1; i <= fixture.rows; ++i) {
        chunk += csvLine(fixture.row ? fixture.row(i) : SamplePerson(i));
        // Rows go out in pieces of about 1 MiB, so a large table is not held in memory; the write
        // after the loop takes the remainder.
        if (chunk.size() > (1 << 20)) {
            data.write(chunk);
            chunk.clear();
        }
    }
    data.write(chunk);
    data.close();

    if (fixture.photo) {
        QFile photos(dir.filePath("u_blk_photo_data.db"));
        if (!photos.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the photo data");
        QByteArray index;
        qint64 offset = 0;
        for (qint64 i = 1; i <= fixture.rows; ++i) {
            const QByteArray photo = fixture.photo(i);
            if (offset + photo.size() > INT32_MAX)
                throw std::runtime_error("photo offsets are signed 32-bit: the data would pass 2 GiB");
            QByteArray entry(8, '\0');
            // Photos of 100, 0 and 50 bytes give the offset and length pairs (0, 100), (0, 0) and
            // (100, 50).
            put32(entry, 0, qint32(photo.isEmpty() ? 0 : offset));
            put32(entry, 4, qint32(photo.size()));
            index += entry;
            photos.write(photo);
            offset += photo.size();
        }
        writeFile(dir.filePath("u_blk_photo_index.db"), fixture.photoIndex.value_or(index));
    } else if (fixture.photoIndex) {
        // Gives an index without a data file beside it.
        writeFile(dir.filePath("u_blk_photo_index.db"), *fixture.photoIndex);
    }
    return folder;
}

} // namespace testsupport

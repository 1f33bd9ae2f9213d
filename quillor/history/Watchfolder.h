#pragma once
// The watch-list import folder: its file names, the version record with the
// list name, the list header with the column roles and priorities, and the
// photo index. Integers are little-endian, names GBK. Every length and
// offset is checked in 64-bit arithmetic before anything is read.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace watchlist {

inline const QString VersionFile = QStringLiteral("u_blk_ver.db");
inline const QString HeaderFile = QStringLiteral("u_blk_header200.db");
inline const QString DataFile = QStringLiteral("u_blk_data200.txt");
inline const QString PhotoIndexFile = QStringLiteral("u_blk_photo_index.db");
inline const QString PhotoDataFile = QStringLiteral("u_blk_photo_data.db");

inline constexpr qint64 MaxRows = 500000;
inline constexpr int MaxLists = 10;
inline constexpr qint64 VersionRecordBytes = 260;
inline constexpr qint64 NameOffset = 64;
inline constexpr qint64 HeaderBytes = 40;
inline constexpr qint64 HeaderItemBytes = 48;
// Far more columns than any list has; a count beyond it is a broken header.
inline constexpr qint64 MaxHeaderItems = 4096;
inline constexpr qint64 PhotoEntryBytes = 8;
inline constexpr qint64 MaxPhotoBytes = 409600;

enum class Role : std::uint8_t { Name = 1, IdNumber = 2 };

using HeaderItem = std::array<char, HeaderItemBytes>;

// The list name of a version record (its first 260 bytes; a shorter record
// reads as if padded with NUL): GBK from offset 64 to the first NUL.
// Bytes that are not GBK come back as U+FFFD.
QString listNameFromVersion(const QByteArray& record);

// A list name that can name a table: not empty, valid GBK, without "[",
// "]", '"', NUL or control characters, and not one of SQLite's or the
// database layer's own names.
bool isAcceptableListName(const QString& name);

enum class HeaderCheck { Ok, CannotOpen, TooShort, CannotRead, Magic, Descriptor, Length, Items };

struct ListHeader {
    std::vector<HeaderItem> items;
    // The last item of each role counts; none gives an empty name and 0.
    QString nameColumn;
    qint32 namePriority = 0;
    QString idColumn;
    qint32 idPriority = 0;
};

// Reads and checks the header file; the item count must be 0..4096 and the
// file exactly 40 + 48 * count bytes long.
HeaderCheck readListHeader(const QString& path, ListHeader& header);

// The message of a failed check, as the import shows it.
QString headerCheckText(HeaderCheck check);

struct PhotoEntry {
    qint32 offset = 0;
    qint32 length = 0; // 0 or less: no photo
};

PhotoEntry photoEntryFrom(const char* bytes);

// A photo entry with a length above 0 must lie wholly inside a data file of
// dataSize bytes and be at most MaxPhotoBytes long.
bool photoEntryFits(const PhotoEntry& entry, qint64 dataSize);

} // namespace watchlist

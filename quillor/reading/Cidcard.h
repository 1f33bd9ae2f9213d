#pragma once
// The card-holder record of one read or one scan, and the layout of the
// reader's data blocks it is built from.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// Sizes of the reader's buffers and blocks, in bytes.
inline constexpr std::size_t CardTextBufferSize = 512;
inline constexpr std::size_t CardTextBlockSize = 256;   // the chip text block at the head of the text buffer
inline constexpr std::size_t CardPhotoBlockSize = 1024; // the photo buffer
inline constexpr std::size_t NewAddressBlockSize = 280; // four entries
inline constexpr std::size_t NewAddressEntrySize = 70;  // 35 UCS-2 characters

class CiDCard {
public:
    static constexpr int MaxNewAddresses = 4;

    // An empty record: no text, no photo, four empty new-address slots.
    CiDCard();
    // A record from the chip text block (UCS-2 LE, blank-padded). A block
    // shorter than CardTextBlockSize reads as if padded with blanks.
    CiDCard(std::span<const std::uint8_t> textBlock, std::int32_t readTime);
    virtual ~CiDCard();

    CiDCard(const CiDCard&) = delete;
    CiDCard& operator=(const CiDCard&) = delete;

    // Stores the text in the first empty slot; does nothing when all four are filled.
    void AddNewAddress(const QString& address);
    // Keeps the bitmap as JPEG bytes (libjpeg's default settings).
    void SetPhotoFromBitmap(const QImage& bitmap);
    // Replaces the photo bytes; empty bytes leave no photo.
    void SetPhotoData(const QByteArray& jpegBytes);
    QByteArray Photo() const;

    // Trims a NUL-terminated UCS-2 field of at most count characters in place:
    // trailing blanks go, inner blanks stay, a leading blank empties the field.
    static void TrimUcs2Field(char16_t* field, int count);

    // Text forms of the fixed-size fields.
    QString NameText() const { return QString::fromUtf16(Name); }
    QString AddressText() const { return QString::fromUtf16(Address); }
    QString AgencyText() const { return QString::fromUtf16(Agency); }
    QString IdCodeText() const { return QString::fromLatin1(IdCode); }

    char IdCode[19] = {};           // 18 ASCII characters and a NUL
    char16_t Name[40] = {};         // at most 15 characters from a chip, 39 from a passport's zone; NUL-terminated
    std::uint8_t Sex = 0;           // 1 male, 0 female
    std::uint8_t Nationality = 0;   // nation code
    std::uint16_t BirthYear = 0;
    std::uint8_t BirthMonth = 0;
    std::uint8_t BirthDay = 0;
    char16_t Address[36] = {};      // at most 35 characters, NUL-terminated
    char16_t Agency[16] = {};       // issuing authority, at most 15 characters
    std::int32_t ExpireBegin = 0;   // yyyymmdd
    std::int32_t ExpireEnd = 0;     // yyyymmdd; 0 means long-term (长期)
    std::int32_t ReadTime = 0;      // seconds; only compared between reads
    std::uint8_t NewAddressCount = 0;
    std::int32_t PhotoSize = 0;     // bytes in PhotoData
    std::unique_ptr<std::uint8_t[]> PhotoData; // JPEG bytes; none when PhotoSize is 0
    QString NewAddress[MaxNewAddresses];
    std::int32_t InWatchList = 0;   // 1 when found on a watch list
};

// The new addresses of a block the reader returned with the given length.
// Only whole 70-byte entries inside both the length and the buffer are read;
// every blank is removed from an entry and entries left empty are skipped.
QStringList NewAddressesFromBlock(std::span<const std::uint8_t> buffer, std::int64_t length);

// The data of an other (vendor) card as shown: the bytes in decimal joined by
// "-", then the same bytes in upper-case hex in parentheses: 1-171(01-AB).
// At most the buffer's bytes are shown, whatever length the reader gave.
QString VendorCardText(std::span<const std::uint8_t> buffer, std::int64_t length);

// Writes the photo block to photo.wlt in the folder and has the photo decoder
// turn it into photo.bmp beside it. Returns 1 on success, 0 when photo.wlt
// cannot be written or the length is not that of a photo block (negative or
// above CardPhotoBlockSize), otherwise the decoder's failure code.
int DecodePhotoFile(std::int64_t length, const std::uint8_t* photo, const QString& folder);

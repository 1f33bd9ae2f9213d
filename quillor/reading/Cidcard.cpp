/*
 * Turns the raw byte blocks of a card reader into a card record and into text for display. The
 * constructor first lays the text block over a blank-filled buffer of full size, and the helpers
 * above it then cut characters, ASCII text and numbers out of that copy. The photo is held as a
 * pointer and a byte count, which SetPhotoData sets together and Photo copies out again. The free
 * functions at the end need no record: they take a buffer and the length the reader reported, and
 * check or clamp that length before reading.
 */
#include "Cidcard.h"

#include "Jpegexport.h"
#include "chipblock.h"
#include "dewlt.h"
#include "jpeg.h"
#include "narvox.h"
#include "scratchfile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

// The record, the chip layout and the reader library each have their own constants for the same
// blocks. The build stops here if they drift apart.
static_assert(CardTextBlockSize == chipblock::Size && CardTextBlockSize == NARVOX_TEXT_BLOCK);
static_assert(CardTextBufferSize == NARVOX_TEXT_BUFFER && CardPhotoBlockSize == NARVOX_PHOTO_BUFFER);
static_assert(NewAddressBlockSize == NARVOX_NEWADDRESS_BUFFER && NewAddressEntrySize == NARVOX_NEWADDRESS_ENTRY);

namespace {

using Block = std::array<std::uint8_t, CardTextBlockSize>;

char16_t charAt(const Block& block, std::size_t offset, std::size_t index)
{
    // Two bytes per character, low byte first: 0x2D 0x4E gives U+4E2D. The caller must keep offset
    // + 2 * index + 1 inside the block.
    const std::size_t at = offset + 2 * index;
    return char16_t(block[at] | block[at + 1] << 8);
}

// Copies a text field into a NUL-terminated array of field.chars + 1 characters.
template <std::size_t N>
void copyText(const Block& block, chipblock::Field field, char16_t (&to)[N])
{
    static_assert(N >= 1);
    // A field too long for the array is cut, so the last place is left for the NUL: an array of 16
    // takes at most 15 characters.
    const std::size_t n = std::min(field.chars, N - 1);
    for (std::size_t i = 0; i < n; ++i)
        to[i] = charAt(block, field.offset, i);
    to[n] = u'\0';
}

// The field as 8-bit text. Only ASCII characters are kept as they are; any
// other becomes '?', so one character is always one byte.
std::string asciiText(const Block& block, chipblock::Field field)
{
    std::string text;
    for (std::size_t i = 0; i < field.chars; ++i) {
        const char16_t c = charAt(block, field.offset, i);
        text += c < 0x80 ? char(c) : '?';
    }
    return text;
}

// The decimal value at the head of the text; 0 when it has no leading digits.
long leadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

} // namespace

CiDCard::CiDCard() = default;

CiDCard::CiDCard(std::span<const std::uint8_t> textBlock, std::int32_t readTime) : ReadTime(readTime)
{
    Block block;
    for (std::size_t i = 0; i < block.size(); i += 2) {
        // A blank is 0x20 0x00 in the block's byte order. Whatever the copy below does not cover
        // stays blank, so an empty block gives empty texts, zero numbers and an IdCode of 18
        // blanks.
        block[i] = u' ';
        block[i + 1] = 0;
    }
    std::copy_n(textBlock.begin(), std::min(textBlock.size(), block.size()), block.begin());

    copyText(block, chipblock::Name, Name);
    TrimUcs2Field(Name, 16);
    // Any other character, a blank included, counts as 0.
    Sex = charAt(block, chipblock::Sex.offset, 0) == u'1' ? 1 : 0;
    // The digits are read as decimal, so "05" gives 5, and a blank field gives 0.
    Nationality = std::uint8_t(leadingNumber(asciiText(block, chipblock::Nation)));
    BirthYear = std::uint16_t(leadingNumber(asciiText(block, chipblock::BirthYear)));
    BirthMonth = std::uint8_t(leadingNumber(asciiText(block, chipblock::BirthMonth)));
    BirthDay = std::uint8_t(leadingNumber(asciiText(block, chipblock::BirthDay)));
    copyText(block, chipblock::Address, Address);
    TrimUcs2Field(Address, 36);
    const std::string id = asciiText(block, chipblock::IdNumber);
    // Ties the array to the field's length. asciiText returns exactly one byte per character, so
    // the copy and the NUL fill IdCode completely; blanks in it are not trimmed.
    static_assert(sizeof IdCode == chipblock::IdNumber.chars + 1);
    std::memcpy(IdCode, id.data(), chipblock::IdNumber.chars);
    IdCode[chipblock::IdNumber.chars] = '\0';
    copyText(block, chipblock::Agency, Agency);
    TrimUcs2Field(Agency, 16);
    ExpireBegin = std::int32_t(leadingNumber(asciiText(block, chipblock::ValidFrom)));
    ExpireEnd = std::int32_t(leadingNumber(asciiText(block, chipblock::ValidTo)));
}

CiDCard::~CiDCard() = default;

void CiDCard::AddNewAddress(const QString& address)
{
    // An empty text would fill no slot and leave the count wrong.
    if (address.isEmpty())
        return;
    for (QString& slot : NewAddress)
        if (slot.isEmpty()) {
            slot = address;
            ++NewAddressCount;
            return;
        }
}

void CiDCard::SetPhotoFromBitmap(const QImage& bitmap) { SetPhotoData(jpeg::encode(bitmap)); }

void CiDCard::SetPhotoData(const QByteArray& jpegBytes)
{
    // The old photo goes before the check for empty bytes, so empty input clears the record and
    // PhotoSize never describes a freed buffer.
    PhotoData.reset();
    PhotoSize = 0;
    if (jpegBytes.isEmpty())
        return;
    PhotoData = std::make_unique<std::uint8_t[]>(std::size_t(jpegBytes.size()));
    std::memcpy(PhotoData.get(), jpegBytes.constData(), std::size_t(jpegBytes.size()));
    PhotoSize = std::int32_t(jpegBytes.size());
}

QByteArray CiDCard::Photo() const
{
    // The QByteArray holds its own copy and stays valid after the record is gone or its photo is
    // replaced.
    return PhotoSize > 0 ? QByteArray(reinterpret_cast<const char*>(PhotoData.get()), PhotoSize) : QByteArray();
}

void CiDCard::TrimUcs2Field(char16_t* field, int count)
{
    if (!field)
        return;
    // Index of the last character to keep. For "AB C" and two blanks it ends at 3, and places 4
    // and 5 are cleared below.
    int last = -1;
    bool other = false;
    int walked = 0;
    for (; walked < count && field[walked] != u'\0'; ++walked) {
        if (field[walked] != u' ') {
            other = true;
            last = walked;
        } else if (!other) {
            // Only blanks ahead of the first other character get here. The NUL at the front makes
            // the string read as empty, though later characters remain in the array.
            field[walked] = u'\0';
            last = walked;
        }
    }
    for (int i = last + 1; i < walked; ++i)
        field[i] = u'\0';
}

QStringList NewAddressesFromBlock(std::span<const std::uint8_t> buffer, std::int64_t length)
{
    QStringList addresses;
    // A negative length becomes 0 and one beyond the buffer becomes its size. With 150 usable
    // bytes, the entries at 0 and 70 are read and the part left at 140 is not.
    const std::size_t usable = std::size_t(std::clamp<std::int64_t>(length, 0, std::int64_t(buffer.size())));
    for (std::size_t at = 0; at + NewAddressEntrySize <= usable; at += NewAddressEntrySize) {
        QString entry;
        for (std::size_t i = at; i < at + NewAddressEntrySize; i += 2) {
            const char16_t c = char16_t(buffer[i] | buffer[i + 1] << 8);
            // Ends this entry only; the next one still starts at its own 70-byte step.
            if (c == u'\0')
                break;
            if (c != u' ')
                entry += QChar(c);
        }
        if (!entry.isEmpty())
            addresses << entry;
    }
    return addresses;
}

QString VendorCardText(std::span<const std::uint8_t> buffer, std::int64_t length)
{
    const std::size_t n = std::size_t(std::clamp<std::int64_t>(length, 0, std::int64_t(buffer.size())));
    QStringList decimal, hex;
    for (std::size_t i = 0; i < n; ++i) {
        decimal << QString::number(buffer[i]);
        hex << QStringLiteral("%1").arg(buffer[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    // With no bytes both lists are empty and the result is "()".
    return decimal.join(u'-') + u'(' + hex.join(u'-') + u')';
}

int DecodePhotoFile(std::int64_t length, const std::uint8_t* photo, const QString& folder)
{
    // A reader reporting more than its buffer holds gave no photo we can trust.
    if (length < 0 || length > std::int64_t(CardPhotoBlockSize) || (length > 0 && !photo))
        return 0;
    // Written over the old block: emptying or replacing the file makes the
    // file system free and allocate its blocks again, the dearest step of a
    // read on a busy disk.
    const QString path = FileInFolder(folder, QStringLiteral("photo.wlt"));
    if (!systemlayer::overwriteScratchFile(path, reinterpret_cast<const char*>(photo), qsizetype(length)))
        return 0;
    // The encoded path is a temporary that lives until the call returns, so dewlt can use the
    // pointer while it runs.
    return dewlt(QFile::encodeName(path).constData());
}

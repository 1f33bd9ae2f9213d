// The card record, built from cards laid on the simulated reader and read
// through the reader's functions as the card cycle reads them.
#include "reading/Cidcard.h"
#include "jpeg.h"
#include "narvox.h"
#include "simreader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstring>
#include <memory>

using testsupport::cardText;
using testsupport::SimReader;

namespace {

constexpr int Usb = 1001;

QString s(const char* text) { return QString::fromUtf8(text); }

// The blocks of one read.
struct ChipRead {
    // The buffers have their full size from the start because the reader functions get bare
    // pointers and cannot make them grow.
    std::vector<std::uint8_t> text = std::vector<std::uint8_t>(CardTextBufferSize);
    std::vector<std::uint8_t> photo = std::vector<std::uint8_t>(CardPhotoBlockSize);
    std::vector<std::uint8_t> addresses = std::vector<std::uint8_t>(NewAddressBlockSize);
    unsigned textLength = 0, photoLength = 0, addressLength = 0;
};

// Lays the card and reads it as the card cycle does; fails the test when the reader refuses.
ChipRead readLaid(const SimReader& reader, const QByteArray& card)
{
    ChipRead r;
    QString output;
    // EXPECT and not ASSERT, since a failing ASSERT returns without a value and so cannot be used
    // in a function that returns one.
    EXPECT_EQ(reader.put(card, &output), 0) << output.toStdString();
    unsigned char find[NARVOX_FIND_BUFFER] = {};
    EXPECT_EQ(SDT_OpenPort(Usb), NARVOX_OK);
    EXPECT_EQ(SDT_StartFindIDCard(Usb, find, 0), NARVOX_CARD_FOUND);
    // The answer to the selection goes to the text buffer only for the moment: the read that
    // follows uses the same buffer for the card's text.
    EXPECT_EQ(SDT_SelectIDCard(Usb, r.text.data(), 0), NARVOX_OK);
    EXPECT_EQ(SDT_ReadBaseMsg(Usb, r.text.data(), &r.textLength, r.photo.data(), &r.photoLength, 0), NARVOX_OK);
    // The result is not checked, so the read goes on whatever the answer; a test that needs
    // addresses looks at addressLength.
    SDT_ReadNewAppMsg(Usb, r.addresses.data(), &r.addressLength, 0);
    return r;
}

std::unique_ptr<CiDCard> cardOf(const ChipRead& r, std::int32_t readTime = 0)
{
    // The buffer is sized by another constant than the block, so the record is given just the
    // CardTextBlockSize bytes that are the text.
    return std::make_unique<CiDCard>(std::span<const std::uint8_t>(r.text.data(), CardTextBlockSize), readTime);
}

// A chip text block of blanks with the given UCS-2 text at a byte offset.
std::vector<std::uint8_t> blankBlock()
{
    // The vector starts as zeros, so setting each even byte to a blank gives 20 00, a blank in
    // little-endian UCS-2.
    std::vector<std::uint8_t> block(CardTextBlockSize);
    for (std::size_t i = 0; i < block.size(); i += 2)
        block[i] = ' ';
    return block;
}

// Stores the low byte first, so 张 (U+5F20) becomes 20 5F. There is no bounds check: offset plus
// two bytes per character must stay within the block.
void place(std::vector<std::uint8_t>& block, std::size_t offset, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        block[offset + 2 * std::size_t(i)] = std::uint8_t(text[i].unicode() & 0xFF);
        block[offset + 2 * std::size_t(i) + 1] = std::uint8_t(text[i].unicode() >> 8);
    }
}

} // namespace

TEST(CiDCard, FieldsFromFriendlyCardsThroughTheReader)
{
    SimReader reader;
    // Only sex and ID number are given here. The other values expected below, such as the name 张三,
    // are those cardText fills in by itself.
    const ChipRead r = readLaid(reader, cardText({{s("sex"), s("男")}, {s("id"), s("11010119850307123X")}}));
    EXPECT_EQ(r.textLength, CardTextBlockSize);
    const auto card = cardOf(r, 1234567);
    EXPECT_EQ(card->NameText(), s("张三"));
    EXPECT_EQ(card->Sex, 1);
    EXPECT_EQ(card->Nationality, 1);
    EXPECT_EQ(card->BirthYear, 1985);
    EXPECT_EQ(card->BirthMonth, 3);
    EXPECT_EQ(card->BirthDay, 7);
    EXPECT_EQ(card->AddressText(), s("北京市东城区景山前街4号"));
    EXPECT_STREQ(card->IdCode, "11010119850307123X");
    EXPECT_EQ(card->AgencyText(), s("北京市公安局东城分局"));
    EXPECT_EQ(card->ExpireBegin, 20100501);
    EXPECT_EQ(card->ExpireEnd, 20300501);
    EXPECT_EQ(card->ReadTime, 1234567);
    // The record is built from the text block alone, so the photo and addresses that were read
    // along with it have not reached it yet.
    EXPECT_EQ(card->PhotoSize, 0);
    EXPECT_EQ(card->NewAddressCount, 0);
    EXPECT_EQ(card->InWatchList, 0);
}

TEST(CiDCard, ChipBlockEdgeCases)
{
    // Fifteen characters fill the name field completely, so neither a blank nor a terminator in
    // the block marks its end.
    const QString fifteen = s("一二三四五六七八九十一二三四五");
    // Each case changes one field and still expects the usual values in the others, which would
    // show a field read at a wrong offset. For sex, everything tried here other than 男 ends as 0,
    // and the end 长期 is stored as 0.
    struct Case {
        QList<QPair<QString, QString>> changes;
        QString name;
        int sex, nation;
        std::int32_t begin, end;
    } cases[] = {
        {{{s("name"), s("")}}, s(""), 1, 1, 20100501, 20300501},                     // 15 blanks
        {{{s("name"), s("李四")}}, s("李四"), 1, 1, 20100501, 20300501},              // two characters, 13 blanks
        {{{s("name"), s("欧阳 娜娜")}}, s("欧阳 娜娜"), 1, 1, 20100501, 20300501},     // an inner blank stays
        {{{s("name"), fifteen}}, fifteen, 1, 1, 20100501, 20300501},                   // no room for a blank
        {{{s("end"), s("长期")}}, s("张三"), 1, 1, 20100501, 0},
        {{{s("sex"), s("2")}}, s("张三"), 0, 1, 20100501, 20300501},
        {{{s("sex"), s("女")}}, s("张三"), 0, 1, 20100501, 20300501},
        {{{s("sex"), s("9")}}, s("张三"), 0, 1, 20100501, 20300501},
        {{{s("nation"), s("01")}}, s("张三"), 1, 1, 20100501, 20300501},
        {{{s("nation"), s("97")}}, s("张三"), 1, 97, 20100501, 20300501},
        {{{s("nation"), s("5")}}, s("张三"), 1, 5, 20100501, 20300501},
    };
    // One reader serves all cases; readLaid puts the next card in place and runs the whole find,
    // select and read sequence again.
    SimReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(cardText(c.changes).toStdString());
        const auto card = cardOf(readLaid(reader, cardText(c.changes)));
        EXPECT_EQ(card->NameText(), c.name);
        EXPECT_EQ(card->Sex, c.sex);
        EXPECT_EQ(card->Nationality, c.nation);
        EXPECT_EQ(card->ExpireBegin, c.begin);
        EXPECT_EQ(card->ExpireEnd, c.end);
    }
}

TEST(CiDCard, RawBlocksThatNoFriendlyCardWrites)
{
    SimReader reader;
    // Offsets are in bytes: the name is at 0 and the ID number at 122. Each full-width digit
    // becomes one question mark, so 14 digits and 4 marks still make 18. The NUL literal is in two
    // pieces because \0 followed by digits would be read as a longer octal escape.
    struct Case {
        const char* what;
        std::size_t offset;
        QString text;
        const char* id;
        QString name;
    } cases[] = {
        {"a leading blank empties the name", 0, s(" 张三"), "                  ", s("")},
        {"non-ASCII in the ID number", 122, s("11010119850307１２３４"), "11010119850307????", s("")},
        {"an ID number with NUL inside", 122, QString::fromUtf16(u"1101\0" "0119850307123X", 18), "1101", s("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> block = blankBlock();
        place(block, c.offset, c.text);
        reader.writeCardFile(s("text.bin"), QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        const auto card = cardOf(readLaid(reader, "textblock = text.bin\nphoto = photo.jpg\n"));
        EXPECT_STREQ(card->IdCode, c.id);
        // The string comparison stops at the first NUL, which in the last case comes after 1101,
        // so the terminator behind the 18 characters is checked by itself.
        EXPECT_EQ(card->IdCode[18], '\0');
        EXPECT_EQ(card->NameText(), c.name);
    }
}

TEST(CiDCard, ShortTextBlockReadsAsBlankPadded)
{
    std::vector<std::uint8_t> block = blankBlock();
    place(block, 0, s("王五"));
    // Ten bytes hold 王五 and three blanks. The ID number lies wholly beyond them and comes out as
    // 18 blanks, and the date as 0.
    const CiDCard card(std::span<const std::uint8_t>(block.data(), 10), 0);
    EXPECT_EQ(card.NameText(), s("王五"));
    EXPECT_STREQ(card.IdCode, "                  ");
    EXPECT_EQ(card.ExpireBegin, 0);
    const CiDCard empty(std::span<const std::uint8_t>(), 0);
    EXPECT_EQ(empty.NameText(), s(""));
}

TEST(CiDCard, TrimUcs2FieldWalksNoFurtherThanItsCount)
{
    // Blanks at the end go and inner ones stay, but a field that begins with a blank comes out
    // empty, whatever follows.
    struct Case {
        std::u16string field;
        int count;
        std::u16string trimmed;
    } cases[] = {
        {u"ab  ", 4, u"ab"},
        {u"a b ", 4, u"a b"},
        {u"  ab", 4, u""},
        {u"    ", 4, u""},
        {u"abcd", 4, u"abcd"},
        {u"ab  ", 2, u"ab"},
    };
    for (const Case& c : cases) {
        // Exactly count characters, no NUL after them: a walk past the count is an over-read.
        auto field = std::make_unique<char16_t[]>(std::size_t(c.count));
        std::copy_n(c.field.begin(), c.count, field.get());
        CiDCard::TrimUcs2Field(field.get(), c.count);
        std::u16string result;
        // A full field such as abcd has no room for a NUL, so the count has to end this loop too.
        for (int i = 0; i < c.count && field[std::size_t(i)] != u'\0'; ++i)
            result += field[std::size_t(i)];
        EXPECT_EQ(result, c.trimmed) << QString::fromStdU16String(c.field).toStdString();
    }
}

TEST(CiDCard, AddNewAddressFillsFourSlots)
{
    CiDCard card;
    EXPECT_EQ(card.NameText(), s(""));
    EXPECT_STREQ(card.IdCode, "");
    // One more than there are slots: the fifth address is dropped without moving the first four,
    // and the null string after it changes nothing either.
    for (int i = 1; i <= 5; ++i)
        card.AddNewAddress(QStringLiteral("地址%1").arg(i));
    card.AddNewAddress(QString());
    EXPECT_EQ(card.NewAddressCount, 4);
    EXPECT_EQ(card.NewAddress[0], s("地址1"));
    EXPECT_EQ(card.NewAddress[3], s("地址4"));
}

TEST(CiDCard, NewAddressesFromTheReadersBlock)
{
    SimReader reader;
    const ChipRead r = readLaid(reader, cardText() + "newaddress = 北京市朝阳区 样例街12号\nnewaddress = 天津市和平区1号\n");
    // Two entries of 70 bytes each.
    ASSERT_EQ(r.addressLength, 140u);
    const std::span<const std::uint8_t> block(r.addresses);
    // The blank inside the first address is gone from the result. Below, a length of 100 covers
    // one whole entry and 30 bytes of the next, so one address comes back, and 5000 is held to
    // what the buffer has.
    EXPECT_EQ(NewAddressesFromBlock(block, r.addressLength), (QStringList{s("北京市朝阳区样例街12号"), s("天津市和平区1号")}));
    EXPECT_EQ(NewAddressesFromBlock(block, 100), QStringList{s("北京市朝阳区样例街12号")}) << "a part entry is not read";
    EXPECT_EQ(NewAddressesFromBlock(block, 5000).size(), 2) << "a length beyond the buffer";
    EXPECT_TRUE(NewAddressesFromBlock(block, -70).isEmpty());
    EXPECT_TRUE(NewAddressesFromBlock(block.first(69), 140).isEmpty()) << "a buffer smaller than an entry";

    std::vector<std::uint8_t> blanks(NewAddressEntrySize);
    for (std::size_t i = 0; i < blanks.size(); i += 2)
        blanks[i] = ' ';
    EXPECT_TRUE(NewAddressesFromBlock(blanks, 70).isEmpty()) << "an entry of blanks only";
}

TEST(CiDCard, VendorCardText)
{
    const std::uint8_t bytes[] = {1, 171, 0, 255};
    // The bytes appear in decimal and again in hexadecimal within parentheses, so 171 is also AB.
    // A negative length counts as no bytes and leaves only the parentheses.
    EXPECT_EQ(VendorCardText(std::span(bytes).first(2), 2), s("1-171(01-AB)"));
    EXPECT_EQ(VendorCardText(bytes, 4), s("1-171-0-255(01-AB-00-FF)"));
    EXPECT_EQ(VendorCardText(bytes, 400), s("1-171-0-255(01-AB-00-FF)")) << "a length beyond the buffer";
    EXPECT_EQ(VendorCardText(bytes, -1), s("()"));
}

TEST(CiDCard, SetPhotoFromBitmapKeepsJpegBytes)
{
    QImage bitmap(102, 126, QImage::Format_RGB32);
    bitmap.fill(QColor(200, 30, 30));
    CiDCard card;
    card.SetPhotoFromBitmap(bitmap);
    ASSERT_GT(card.PhotoSize, 0);
    const QImage back = jpeg::decode(card.Photo());
    EXPECT_EQ(back.size(), bitmap.size());
    // JPEG is lossy, so the colour is only close to the 200 that was filled in.
    EXPECT_NEAR(back.pixelColor(50, 60).red(), 200, 10);
    // A null image clears the photo: the size and the pointer have to go together, or one would
    // describe a photo the other no longer has.
    card.SetPhotoFromBitmap(QImage());
    EXPECT_EQ(card.PhotoSize, 0);
    EXPECT_EQ(card.PhotoData, nullptr);
}

TEST(DecodePhotoFile, WritesPhotoWltAndDecodesIt)
{
    SimReader reader;
    const ChipRead r = readLaid(reader, cardText());
    const QString folder = reader.cardsFolder();
    // A longer block of an earlier read leaves nothing behind.
    reader.writeCardFile(s("photo.wlt"), QByteArray(CardPhotoBlockSize, 'j'));
    EXPECT_EQ(DecodePhotoFile(r.photoLength, r.photo.data(), folder), 1);
    EXPECT_EQ(QImage(folder + s("photo.bmp")).size(), QSize(102, 126));
    QFile wlt(folder + s("photo.wlt"));
    ASSERT_TRUE(wlt.open(QIODevice::ReadOnly));
    // Compared over the whole file, so any of the 'j' bytes left behind the new block would show.
    EXPECT_EQ(wlt.readAll(), QByteArray(reinterpret_cast<const char*>(r.photo.data()), qsizetype(r.photoLength)));
}

TEST(DecodePhotoFile, RefusesWhatItCannotWriteWithoutCallingTheDecoder)
{
    // The decoder would answer -6 for anything it is given.
    SimReader reader("decoder = -6\n");
    // One byte longer than a photo block, so that the oversized length below still describes
    // memory that exists.
    const std::vector<std::uint8_t> photo(CardPhotoBlockSize + 1, 0x42);
    const QString folder = reader.cardsFolder();
    EXPECT_EQ(DecodePhotoFile(16, photo.data(), folder), -6) << "the decoder is reached with a good folder";
    // The call above wrote this file. It has to go, or the last check could not tell that the
    // refused calls wrote nothing.
    QFile::remove(folder + s("photo.wlt"));

    // A plain file with a slash behind its name passes for a folder path, but nothing can be
    // created below it. The answer 0 instead of -6 shows that the decoder was not called.
    const QString notAFolder = reader.writeCardFile(s("plain-file"), "x") + u'/';
    EXPECT_EQ(DecodePhotoFile(16, photo.data(), notAFolder), 0);
    EXPECT_EQ(DecodePhotoFile(CardPhotoBlockSize + 1, photo.data(), folder), 0) << "more than the photo buffer holds";
    EXPECT_EQ(DecodePhotoFile(-1, photo.data(), folder), 0);
    EXPECT_FALSE(QFile::exists(folder + s("photo.wlt")));
}

// narvox-card: laying, checking and showing cards.
#include "jpeg.h"
#include "simreader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

using testsupport::cardText;
using testsupport::SimReader;

namespace {

QString s(const char* text) { return QString::fromUtf8(text); }

} // namespace

// Each case changes one key of a card that put accepts, so the expected message comes from that
// change. Lengths are tried one step beyond the limit: a name of 16 characters against 15, an
// address of 36 against 35, an ID number of 17 against 18.
TEST(CardFile, PutRefusesBadCardsWithAClearMessage)
{
    struct Case {
        QList<QPair<QString, QString>> changes;
        const char* message;
    } cases[] = {
        {{{s("name"), s("一二三四五六七八九十一二三四五六")}}, "name: \"一二三四五六七八九十一二三四五六\" is 16 characters; the card holds at most 15"},
        {{{s("id"), s("11010119850307123")}}, "is 17 characters; an ID number has 18"},
        {{{s("id"), s("1101011985030712AB")}}, "must be 17 digits and a digit or X"},
        {{{s("id"), QString()}}, "\"id\" is missing"},
        {{{s("colour"), s("red")}}, "unknown key \"colour\""},
        {{{s("birth"), s("19850230")}}, "birth: must be a date yyyymmdd"},
        {{{s("end"), s("forever")}}, "end: must be a date yyyymmdd or 长期"},
        {{{s("sex"), s("male")}}, "sex: must be 男, 女 or a one-character code"},
        {{{s("nation"), s("123")}}, "nation: must be a code of one or two digits"},
        {{{s("address"), QString(36, u'路')}}, "the card holds at most 35"},
        {{{s("photo"), s("missing.jpg")}}, "photo: cannot read \"missing.jpg\""},
        {{{s("photo"), s("card.txt")}}, "card.txt is not a JPEG file"},
        {{{s("serial"), s("12345")}}, "serial: must be 16 hexadecimal digits"},
        {{{s("textblock"), s("photo.jpg")}}, "\"name\" cannot stand beside textblock"},
        {{{s("photolength"), s("-1")}}, "photolength: must be a length 0-65535"},
    };
    SimReader reader;
    // A good card must lie on the reader first; without it there would be no card.txt to compare
    // the refusals with.
    ASSERT_EQ(reader.put(cardText()), 0);
    QFile before(reader.folder() + s("card.txt"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray good = before.readAll();
    for (const Case& c : cases) {
        QString output;
        EXPECT_EQ(reader.put(cardText(c.changes), &output), 1) << c.message;
        EXPECT_TRUE(output.contains(s(c.message))) << output.toStdString();
        // Opened anew for each case, so that the bytes are those in the folder after this refusal,
        // also if card.txt had been replaced by another file.
        QFile after(reader.folder() + s("card.txt"));
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), good) << "a refused card leaves the one on the reader";
    }
}

TEST(CardFile, MoreThanFourNewAddressesAreRefused)
{
    SimReader reader;
    QByteArray text = cardText();
    // Numbers 0 to 4 make five lines, one more than the limit. The put with a single address at
    // the end shows that the key itself is accepted and that the count caused the refusal.
    for (int i = 0; i < 5; ++i)
        text += "newaddress = 北京市朝阳区" + QByteArray::number(i) + "号\n";
    QString output;
    EXPECT_EQ(reader.put(text, &output), 1);
    EXPECT_TRUE(output.contains(s("a card holds at most 4 new addresses"))) << output.toStdString();
    EXPECT_EQ(reader.put(cardText() + "newaddress = 北京市朝阳区1号\n"), 0);
}

TEST(CardFile, PhotoCommandMakesAnyImageFitTheCard)
{
    SimReader reader;
    // A noisy picture whose plain JPEG is many times too large for the card.
    QImage big(800, 1000, QImage::Format_RGB32);
    // The fixed seed makes the same noise in each run, so the JPEG sizes do not vary from run to
    // run.
    QRandomGenerator random(7);
    for (int y = 0; y < big.height(); ++y)
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, random.generate() | 0xFF000000u);
    const QString source = reader.cardsFolder() + s("big.jpg");
    const QByteArray bigJpeg = jpeg::encode(big, 90);
    reader.writeCardFile(s("big.jpg"), bigJpeg);
    QString output;
    // Proves that the picture as it stands is refused for its size; otherwise the success with
    // fits.jpg below would say nothing about the photo command.
    EXPECT_EQ(reader.put(cardText({{s("photo"), s("big.jpg")}}), &output), 1);
    EXPECT_TRUE(output.contains(s("the reader's photo holds a JPEG of at most 1014 bytes"))) << output.toStdString();

    // The result goes into the cards folder because the card file names its photo by the bare name
    // fits.jpg.
    ASSERT_EQ(reader.command({s("photo"), source, reader.cardsFolder() + s("fits.jpg")}, &output), 0) << output.toStdString();
    QFile fits(reader.cardsFolder() + s("fits.jpg"));
    ASSERT_TRUE(fits.open(QIODevice::ReadOnly));
    const QByteArray bytes = fits.readAll();
    EXPECT_LE(bytes.size(), 1014);
    EXPECT_FALSE(jpeg::decode(bytes).isNull());
    EXPECT_EQ(reader.put(cardText({{s("photo"), s("fits.jpg")}})), 0);
}

TEST(CardFile, StatusShowsTheReaderAndTheCard)
{
    // No card is laid yet, so the first status shows the settings of device.ini and an empty
    // reader.
    SimReader reader("port = 5, 8159\nvendor = yes\nfirmware = 1.2.10\n");
    QString output;
    reader.command({s("status")}, &output);
    EXPECT_TRUE(output.contains(s("reader: ports 5, 8159; security module yes; vendor operations yes"))) << output.toStdString();
    EXPECT_TRUE(output.contains(s("no card on the reader")));
    ASSERT_EQ(reader.put(cardText({{s("end"), s("长期")}})), 0);
    reader.command({s("status")}, &output);
    // Status prints the stored code, not the word of the card file: 男 was laid and 1 is shown.
    for (const char* line : {"name: 张三", "sex: 1", "birth: 19850307", "id: 110101198503071235", "end: 长期", "firmware: 1.2.10"})
        EXPECT_TRUE(output.contains(s(line))) << line << "\n" << output.toStdString();
    ASSERT_EQ(reader.remove(), 0);
    reader.command({s("status")}, &output);
    EXPECT_TRUE(output.contains(s("no card on the reader")));
    // The pattern does not match card.txt itself; it looks for the files that belong to the card.
    EXPECT_TRUE(QDir(reader.folder()).entryList({s("card-*")}).isEmpty()) << "the card's files went with it";
}

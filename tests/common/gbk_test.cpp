#include "gbk_qt.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripsChineseAndAscii)
{
    const QString text = QStringLiteral("张三丰 AB12 ·（）");
    const QByteArray bytes = gbk::encode(text);
    // 张 is D5 C5 in GBK.
    EXPECT_EQ(bytes.left(2), QByteArray("\xD5\xC5"));
    EXPECT_EQ(gbk::decode(bytes), text);
}

TEST(Gbk, UnrepresentableAndInvalidInput)
{
    // An emoji (a surrogate pair) has no GBK form: one '?' for the character.
    EXPECT_EQ(gbk::encode(QString::fromUtf8("a\U0001F600b")), QByteArray("a?b"));
    // A lead byte without a valid trail byte, and a lone lead byte at the end.
    // (0xD5 0x61 would be one character: GBK trail bytes start at 0x40.)
    const QString d = gbk::decode(QByteArray("\xD5" " " "\xD5", 3));
    EXPECT_EQ(d, QString::fromUtf8("\uFFFD \uFFFD"));
}

TEST(Gbk, ByteLengthAndCut)
{
    const QString text = QStringLiteral("ab张三c");
    EXPECT_EQ(gbk::byteLength(text), 7);
    struct Case { qsizetype max; const char16_t* expect; };
    const Case cases[] = {
        {0, u""}, {2, u"ab"}, {3, u"ab"}, {4, u"ab张"}, {5, u"ab张"}, {6, u"ab张三"}, {7, u"ab张三c"}, {99, u"ab张三c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbk::cutToBytes(text, c.max), QString::fromUtf16(c.expect)) << c.max;
}

TEST(Gbk, ByteLengthIsTheLengthOfTheEncoding)
{
    // Counted without converting: what GBK has in one or two bytes, the euro
    // sign, characters it has not (Thai, an emoji pair, lone surrogates) as '?'.
    const QString texts[] = {
        QStringLiteral("张三丰 AB12 ·（）€"),
        QString::fromUtf8("\u0E01a\U0001F600b\u00E9\u20AC\u3000"),
        QString(QChar(0xD800)) + u'x' + QChar(0xDC00) + QChar(0xDBFF),
        QString(QChar(0xD83D)),
        QString(),
    };
    for (const QString& t : texts) {
        EXPECT_EQ(gbk::byteLength(t), gbk::encode(t).size()) << t.toStdString();
        const QByteArray cut = gbk::encode(gbk::cutToBytes(t, 5));
        EXPECT_LE(cut.size(), 5);
        EXPECT_TRUE(gbk::encode(t).startsWith(cut)) << t.toStdString();
    }
}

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

#include "gbk_qt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// The strict forms are for text that is kept: they refuse what the lenient
// one would show as U+FFFD, and take every GBK text as it is.
TEST(Gbk, StrictFormsRefuseWhatIsNotGbk)
{
    struct Case { const char* what; QByteArray bytes; std::optional<QString> text; std::size_t firstBad; };
    const std::size_t none = std::string_view::npos;
    const Case cases[] = {
        {"empty", "", QString(), none},
        {"ASCII", "ab 1", QStringLiteral("ab 1"), none},
        {"Chinese", "\xD5\xC5\xC8\xFD", QStringLiteral("张三"), none},
        {"the euro sign of the code page", "a\x80", QStringLiteral("a€"), none},
        {"FF", "ab\xFF", std::nullopt, 2},
        {"FF FE 80 80", "\xFF\xFE\x80\x80", std::nullopt, 0},
        {"a lead byte with a blank after it", "\xD5 x", std::nullopt, 0},
        {"a lead byte at the end", "\xD5\xC5\xD5", std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string_view view(c.bytes.constData(), size_t(c.bytes.size()));
        const std::optional<QString> text = gbk::decodeStrict(c.bytes);
        ASSERT_EQ(text.has_value(), c.text.has_value());
        if (text) {
            EXPECT_EQ(*text, *c.text);
        }
        EXPECT_EQ(gbk::firstNonGbk(view), c.firstBad);
        EXPECT_EQ(gbk::isGbk(c.bytes), c.text.has_value());
        std::string utf8 = "x";
        EXPECT_EQ(gbk::appendUtf8Strict(view, utf8), c.text.has_value());
        if (c.text) {
            EXPECT_EQ(QString::fromStdString(utf8), u'x' + *c.text);
        }
        // The lenient form shows the same text, or U+FFFD where it is not GBK.
        EXPECT_EQ(gbk::decode(c.bytes).contains(QChar(0xFFFD)), !c.text.has_value());
    }
}

// The table the conversion into UTF-8 reads agrees with iconv on every
// sequence of one and two bytes.
TEST(Gbk, Utf8ConversionAgreesWithIconvOnEveryShortSequence)
{
    for (int a = 0; a < 256; ++a)
        for (int b = -1; b < 256; ++b) {
            QByteArray bytes(1, char(a));
            if (b >= 0)
                bytes.append(char(b));
            const std::optional<QString> viaIconv = gbk::decodeStrict(bytes);
            std::string utf8;
            const bool ok = gbk::appendUtf8Strict(std::string_view(bytes.constData(), size_t(bytes.size())), utf8);
            ASSERT_EQ(ok, viaIconv.has_value()) << a << " " << b;
            if (ok) {
                ASSERT_EQ(QString::fromStdString(utf8), *viaIconv) << a << " " << b;
            }
        }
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

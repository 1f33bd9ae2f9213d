#include "typing/Widthconv.h"

#include "gbk_qt.h"

#include <gtest/gtest.h>

TEST(WidthConv, ConvertsOnlyTheWidthForms)
{
    using Convert = QString (*)(const QString&);
    const Convert half = FullWidthToHalfWidth, full = HalfWidthToFullWidth;
    struct Case { Convert convert; const char16_t* text; const char16_t* expect; };
    const Case cases[] = {
        {half, u"ＡＢＣ　１２３", u"ABC 123"},
        {half, u"张三丰", u"张三丰"},
        // ～ is 0xA1AB, outside the full-width row; ￣ is 0xA3FE.
        {half, u"（ｘ）－～￣", u"(x)-～~"},
        // Characters whose GBK trail byte looks like a lead byte or like
        // ASCII stay whole and leave their neighbours alone.
        {half, u"。Ａ·Ｂ", u"。A·B"},
        {half, u"丂Ａ", u"丂A"},
        {half, u"😀Ａ", u"😀A"}, // not in GBK: kept as it is
        {half, u"", u""},
        {full, u"张 三", u"张　三"},
        {full, u"丂@", u"丂＠"},
        {full, u"a\tb\x7F", u"ａ\tｂ\x7F"},
        {full, u"·1", u"·１"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.convert(QString::fromUtf16(c.text)), QString::fromUtf16(c.expect)) << QString::fromUtf16(c.text).toStdString();

    // The GBK forms of A, 1, blank and hyphen.
    EXPECT_EQ(gbk::encode(HalfWidthToFullWidth(QStringLiteral("A1 -"))), QByteArray("\xA3\xC1\xA3\xB1\xA1\xA1\xA3\xAD"));
}

TEST(WidthConv, EveryPrintableAsciiRoundTrips)
{
    QString ascii;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        ascii += QChar(c);
    const QString full = HalfWidthToFullWidth(ascii);
    const QByteArray bytes = gbk::encode(full);
    ASSERT_EQ(bytes.size(), 2 * ascii.size());
    EXPECT_EQ(bytes.left(2), QByteArray("\xA1\xA1"));
    for (qsizetype i = 1; i < ascii.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(bytes[2 * i]), 0xA3) << i;
        EXPECT_EQ(static_cast<unsigned char>(bytes[2 * i + 1]), ascii[i].unicode() + 0x80) << i;
    }
    EXPECT_EQ(FullWidthToHalfWidth(full), ascii);
}

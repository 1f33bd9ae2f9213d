/*
 * Checks how a card record is turned into the texts and the scale used to show it. The date
 * functions take plain numbers in the form 20250101, and CardDisplayTexts gathers all fields of a
 * record into one set of strings. The tests fill the record by hand, so no reader is needed, and
 * they concentrate on the values at the edges of each rule.
 */
#include "reading/Carddisplay.h"
#include "reading/Cidcard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CardDisplay, Validity)
{
    struct Case {
        std::int32_t begin, end;
        const char* text;
    };
    // Zero means long-term only as the end; as the beginning it is shown as 0. A minus sign keeps
    // a value from being dotted, so the last case shows the separator followed by the sign.
    const Case cases[] = {
        {20050101, 20250101, "2005.01.01-2025.01.01"},
        {20100501, 0, "2010.05.01-长期"},
        // Only 8-digit values are dotted; anything else is shown as it is.
        {2005011, 20250101, "2005011-2025.01.01"},
        {20050101, 123456789, "2005.01.01-123456789"},
        {0, 0, "0-长期"},
        {-1, -20250101, "-1--20250101"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidityText(c.begin, c.end), QString::fromUtf8(c.text)) << c.begin << " " << c.end;
}

TEST(CardDisplay, ValidityEndsAfterTheLastDay)
{
    // As text this day is 20240307. The end 2024 is a head of it and sorts before it, so it has
    // ended; 2025 is greater at its fourth character, so it has not.
    const QDate today(2024, 3, 7);
    struct Case {
        std::int32_t end;
        bool ended;
    };
    const Case cases[] = {
        {0, false},        // long-term
        {20240307, false}, // ends today
        {20240306, true},  // ended yesterday
        {20240308, false},
        {20231231, true},
        {2024, true},      // compared as texts: a head of the day comes first
        {2025, false},
        {99999999, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidityEnded(c.end, today), c.ended) << c.end;
}

TEST(CardDisplay, FieldTexts)
{
    CiDCard card;
    const char16_t name[] = u"张三";
    // sizeof takes in the literal's terminating NUL, so the field ends where the text does.
    std::memcpy(card.Name, name, sizeof name);
    const char16_t address[] = u"北京市东城区景山前街4号";
    std::memcpy(card.Address, address, sizeof address);
    const char16_t agency[] = u"北京市公安局东城分局";
    std::memcpy(card.Agency, agency, sizeof agency);
    std::strcpy(card.IdCode, "11010519850307123X");
    card.Sex = 1;
    card.Nationality = 1;
    card.BirthYear = 1985;
    card.BirthMonth = 3;
    card.BirthDay = 7;
    card.ExpireBegin = 20100501;
    card.ExpireEnd = 20300501;

    CardFieldTexts t = CardDisplayTexts(card);
    EXPECT_EQ(t.Name, QStringLiteral("张三"));
    EXPECT_EQ(t.Sex, QStringLiteral("男"));
    EXPECT_EQ(t.Nationality, QStringLiteral("汉"));
    EXPECT_EQ(t.BirthYear, QStringLiteral("1985"));
    EXPECT_EQ(t.BirthMonth, QStringLiteral("03"));
    EXPECT_EQ(t.BirthDay, QStringLiteral("07"));
    EXPECT_EQ(t.Address, QStringLiteral("北京市东城区景山前街4号"));
    EXPECT_EQ(t.IdCode, QStringLiteral("11010519850307123X"));
    EXPECT_EQ(t.Agency, QStringLiteral("北京市公安局东城分局"));
    EXPECT_EQ(t.Expire, QStringLiteral("2010.05.01-2030.05.01"));

    // Codes 56 and 98 still have names of their own, while their neighbours 57, 93 and 99 fall
    // back to the common text, as 0 does.
    const std::pair<int, const char*> nations[] = {
        {0, "其他族"}, {1, "汉"}, {56, "基诺"}, {57, "其他族"}, {93, "其他族"},
        {94, "芒人"}, {98, "入籍"}, {99, "其他族"}, {255, "其他族"},
    };
    for (const auto& [code, text] : nations) {
        card.Nationality = std::uint8_t(code);
        EXPECT_EQ(CardDisplayTexts(card).Nationality, QString::fromUtf8(text)) << code;
    }

    // Only 0 gives 女 here; the undefined value 2 further down gives 男. The year is padded to four
    // digits, so 800 becomes 0800.
    card.Sex = 0;
    card.BirthYear = 800;
    card.BirthMonth = 12;
    card.BirthDay = 31;
    t = CardDisplayTexts(card);
    EXPECT_EQ(t.Sex, QStringLiteral("女"));
    EXPECT_EQ(t.BirthYear + t.BirthMonth + t.BirthDay, QStringLiteral("08001231"));
    card.Sex = 2;
    EXPECT_EQ(CardDisplayTexts(card).Sex, QStringLiteral("男"));
}

TEST(CardDisplay, CardFormScale)
{
    // 640 / 1024 is 0.625, below the limit; 1024 and 1920 would give 1 and more and are held at
    // 0.7.
    EXPECT_DOUBLE_EQ(CardFormScale(1024), 0.7);
    EXPECT_DOUBLE_EQ(CardFormScale(640), 0.625);
    EXPECT_DOUBLE_EQ(CardFormScale(1920), 0.7);
}

} // namespace

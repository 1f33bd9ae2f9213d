// The rules of a scanned document's review: the recognised dates, the
// validity, the nation, the checks in their order and the key filters.
#include "reading/Scanreview.h"

#include <gtest/gtest.h>

namespace {

TEST(ScanReview, RecognisedDatesSplitIntoTheirParts)
{
    // The year is the text before 年, the month what lies between 年 and 月, the day what lies
    // between 月 and 日. A part whose marker is missing becomes "0". Digits are kept as written, so
    // "05" is not shortened to "5".
    struct Case {
        const char* text;
        const char* year;
        const char* month;
        const char* day;
    } cases[] = {
        {"1996年2月29日", "1996", "2", "29"},
        {"1980年05月07日", "1980", "05", "07"},
        {"1980年5月", "1980", "5", "0"},
        {"19800507", "0", "0", "0"}, // without 年 nothing is read
        {"", "0", "0", "0"},
        {"1980月5年", "1980月5", "", "0"}, // markers out of order give an empty part
    };
    for (const Case& c : cases) {
        const RecognisedDateParts p = SplitRecognisedDate(QString::fromUtf8(c.text));
        EXPECT_EQ(p.year, QString::fromUtf8(c.year)) << c.text;
        EXPECT_EQ(p.month, QString::fromUtf8(c.month)) << c.text;
        EXPECT_EQ(p.day, QString::fromUtf8(c.day)) << c.text;
    }
    // The years are the text before 年. Without that character the result is "0", which the review
    // of an identity card later refuses as a validity.
    EXPECT_EQ(RecognisedValidityYears(QStringLiteral("20年")), QStringLiteral("20"));
    EXPECT_EQ(RecognisedValidityYears(QStringLiteral("长期")), QStringLiteral("0"));
}

TEST(ScanReview, ValidityFromIssueDateAndYears)
{
    // The end is the same day some years later, with 29 February moved to the 28th if the end year
    // has none: 1996 plus 10 gives 2006.02.28, plus 4 gives 2000.02.29. Empty years count as 0, so
    // begin and end coincide. The two values are the dates written as one number, as in 2006 *
    // 10000 + 2 * 100 + 28 = 20060228.
    struct Case {
        const char* y;
        const char* m;
        const char* d;
        const char* years;
        const char* text;
        int begin;
        int end;
    } cases[] = {
        {"1996", "2", "29", "10", "1996.02.29-2006.02.28", 19960229, 20060228},
        {"1996", "02", "29", "4", "1996.02.29-2000.02.29", 19960229, 20000229},
        {"2000", "2", "29", "100", "2000.02.29-2100.02.29", 20000229, 21000229}, // 2100 counts as a leap year
        {"2005", "3", "5", "20", "2005.03.05-2025.03.05", 20050305, 20250305},
        {"2005", "12", "31", "", "2005.12.31-2005.12.31", 20051231, 20051231},
    };
    for (const Case& c : cases) {
        const ScanValidity v = ScanValidityOf(QString::fromUtf8(c.y), QString::fromUtf8(c.m), QString::fromUtf8(c.d),
                                              QString::fromUtf8(c.years));
        EXPECT_EQ(v.text, QString::fromUtf8(c.text));
        EXPECT_EQ(v.beginValue, c.begin) << c.text;
        EXPECT_EQ(v.endValue, c.end) << c.text;
    }
}

TEST(ScanReview, NationCodesAndShownNames)
{
    // A name is found with or without 族. Text that matches no nation, and empty text too, gives 99
    // instead of an error.
    EXPECT_EQ(ScanNationCode(QStringLiteral("汉族")), 1);
    EXPECT_EQ(ScanNationCode(QStringLiteral("汉")), 1);
    EXPECT_EQ(ScanNationCode(QStringLiteral("基诺族")), 56);
    EXPECT_EQ(ScanNationCode(QStringLiteral("穿青人")), 97);
    EXPECT_EQ(ScanNationCode(QStringLiteral("汉人")), 99);
    EXPECT_EQ(ScanNationCode(QString()), 99);
    EXPECT_EQ(ShownScanNation(QStringLiteral("汉族")), QStringLiteral("汉"));
    // The suffix stays here because 其他族 is a listed name as a whole; in 汉族 it is only an addition.
    EXPECT_EQ(ShownScanNation(QStringLiteral("其他族")), QStringLiteral("其他族"));
    EXPECT_EQ(ShownScanNation(QStringLiteral("蒙古")), QStringLiteral("蒙古"));
}

// A document of type 1 that passes every check, so that a case has to change just the field it is
// about. The number has a correct check character: its weighted digit sum is 166, which leaves 1
// when divided by 11, and 1 stands for "0".
ScanReviewFields goodCard()
{
    return {QStringLiteral("张三"), QStringLiteral("男"),  QStringLiteral("汉族"),
            QStringLiteral("1980"), QStringLiteral("5"),   QStringLiteral("7"),
            QStringLiteral("110101198005070010"), QStringLiteral("北京市东城区"),
            QStringLiteral("2005"), QStringLiteral("3"),   QStringLiteral("5"),
            QStringLiteral("20")};
}

// The checks in their order: each case breaks one field of a document
// that passes every check before it.
TEST(ScanReview, ChecksInTheirOrder)
{
    using Set = void (*)(ScanReviewFields&);
    // The review stops at the first failure, so the message shows which check was reached. Type 1
    // is an identity card, 2 a permit and 3 a passport. The three sign fields hold the issue date
    // for type 1 but the end of validity for type 3, which is why the same field has two messages
    // and why 2011 is refused for one and accepted for the other. An empty message means the
    // document is accepted.
    struct Case {
        int type;
        Set set;
        const char* message;
    } cases[] = {
        {1, [](ScanReviewFields& f) { f.name.clear(); }, "姓名不能为空"},
        {1, [](ScanReviewFields& f) { f.name = QString(16, QChar(0x5F20)); }, "姓名太长"},
        {1, [](ScanReviewFields& f) { f.sex = QStringLiteral("M"); }, "性别不符"},
        {1, [](ScanReviewFields& f) { f.nation = QStringLiteral("汉人"); }, "民族不符"},
        {1, [](ScanReviewFields& f) { f.birthYear = QStringLiteral("1849"); }, "出生年不正确"},
        {1, [](ScanReviewFields& f) { f.birthYear = QStringLiteral("2021"); }, "出生年不正确"},
        {1, [](ScanReviewFields& f) { f.birthMonth = QStringLiteral("13"); }, "出生月不正确"},
        {1, [](ScanReviewFields& f) { f.birthDay = QStringLiteral("0"); }, "出生日不正确"},
        {1, [](ScanReviewFields& f) { f.birthMonth = QStringLiteral("2"), f.birthDay = QStringLiteral("30"); }, "出生日期不是有效日期"},
        {1, [](ScanReviewFields& f) { f.idCode = QStringLiteral("11010119800507001"); }, "公民身份证号码不正确"},
        {3, [](ScanReviewFields& f) { f.idCode = QStringLiteral("E 1234567"); }, "证件号码不正确"},
        {1, [](ScanReviewFields& f) { f.address.clear(); }, "地址不能为空"},
        {1, [](ScanReviewFields& f) { f.address = QString(36, QChar(0x5F20)); }, "地址太长"},
        {1, [](ScanReviewFields& f) { f.signYear = QStringLiteral("2011"); }, "签发年不正确"},
        {3, [](ScanReviewFields& f) { f.signYear = QStringLiteral("2101"); }, "有效期限年不正确"},
        {1, [](ScanReviewFields& f) { f.signMonth = QStringLiteral("0"); }, "签发月不正确"},
        {3, [](ScanReviewFields& f) { f.signMonth = QStringLiteral("13"); }, "有效期限月不正确"},
        {1, [](ScanReviewFields& f) { f.signDay = QStringLiteral("32"); }, "签发日不正确"},
        {3, [](ScanReviewFields& f) { f.signDay = QStringLiteral("x"); }, "有效期限日不正确"},
        {1, [](ScanReviewFields& f) { f.signMonth = QStringLiteral("4"), f.signDay = QStringLiteral("31"); }, "签发日期不是有效日期"},
        {3, [](ScanReviewFields& f) { f.signMonth = QStringLiteral("2"), f.signDay = QStringLiteral("30"); }, "有效期限日期不是有效日期"},
        {1, [](ScanReviewFields& f) { f.expire = QStringLiteral("0"); }, "有效期限不正确"},
        {1, [](ScanReviewFields& f) { f.expire = QStringLiteral("101"); }, "有效期限不正确"},
        // Accepted: a passport ignores the years, a permit everything after the address.
        {3, [](ScanReviewFields& f) { f.signYear = QStringLiteral("2011"), f.expire.clear(); }, ""},
        {2, [](ScanReviewFields& f) { f.nation.clear(), f.birthDay.clear(), f.signYear.clear(), f.expire.clear(); }, ""},
        {1, [](ScanReviewFields& f) { f.sex = QStringLiteral("女性"), f.idCode = QStringLiteral("11010119800507007x"); }, ""},
        // A number that disproves itself: its check character, or its date.
        {1, [](ScanReviewFields& f) { f.idCode = QStringLiteral("110101198005070011"); }, "公民身份证号码不正确"},
        {1, [](ScanReviewFields& f) { f.idCode = QStringLiteral("110101801307001"); }, "公民身份证号码不正确"},
        {2, [](ScanReviewFields& f) { f.idCode = QStringLiteral("110101198005070011"); }, "证件号码不正确"},
        {2, [](ScanReviewFields& f) { f.idCode = QStringLiteral("110101198005070010"); }, ""},
        // A passport's zone holds names of up to 39 characters.
        {3, [](ScanReviewFields& f) { f.name = QString(39, u'A'); }, ""},
        {3, [](ScanReviewFields& f) { f.name = QString(40, u'A'); }, "姓名太长"},
    };
    for (const Case& c : cases) {
        ScanReviewFields f = goodCard();
        // Replaced before the case makes its change, so a case about the number can still set its
        // own.
        if (c.type != 1)
            f.idCode = QStringLiteral("E12345678");
        c.set(f);
        EXPECT_EQ(ScanReviewFailure(f, c.type), QString::fromUtf8(c.message)) << "type " << c.type << ": " << c.message;
    }
}

TEST(ScanReview, NumberRules)
{
    // An identity number has 15 digits with a two-digit year, or 18 characters with a check
    // character, and holds a real date: 110101801307001 fails because its month is 13. A document
    // number is judged by its form alone: letters, digits and underscores, not empty, and 19
    // characters are too many. It therefore accepts 110101198005070011, whose check character is
    // wrong; refusing that for a permit is left to ScanReviewFailure.
    struct Case {
        const char* text;
        bool id;
        bool doc;
    } cases[] = {
        {"110101800507001", true, true},  {"010101800507001", false, true}, {"11010119800507007x", true, true},
        {"11010119800507007X", true, true}, {"11010119800507001", false, true}, {"11010119800507001A", false, true},
        {"11010119800507001X", false, true}, {"110101198005070011", false, true}, {"110101801307001", false, true},
        {"E12345678", false, true},       {"E 1234567", false, false},      {"E-1234567", false, false},
        {"E_1234567", false, true},       {"E123456789012345678", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidIdNumber(QString::fromUtf8(c.text)), c.id) << c.text;
        EXPECT_EQ(IsValidDocNumber(QString::fromUtf8(c.text)), c.doc) << c.text;
    }
}

TEST(ScanReview, KeyFilters)
{
    using V = ScanKeyVerdict;
    // Exactly as long as an identity card name may be, so one more character is too many, while a
    // passport name still has room up to 39.
    const QString fifteen(15, QChar(0x5F20));
    // Pass lets the key through, Refuse drops it, and Enter puts another character in its place,
    // such as X for x or the middle dot for a full stop. The selected text matters in a full name:
    // typing replaces it, so with one character selected a new one fits. The length limit holds
    // for the replaced full stop as well, but not for keys that add no text, such as backspace.
    struct Case {
        ScanEdit edit;
        int type;
        char16_t key;
        QString text;
        QString selected;
        V::Action action;
        char16_t enter;
    } cases[] = {
        {ScanEdit::Digits, 1, u'7', {}, {}, V::Pass, 0},
        {ScanEdit::Digits, 1, u'a', {}, {}, V::Refuse, 0},
        {ScanEdit::Digits, 1, u'\b', {}, {}, V::Pass, 0},
        {ScanEdit::Digits, 1, 0x16, {}, {}, V::Pass, 0}, // Ctrl+V
        {ScanEdit::Number, 1, u'x', {}, {}, V::Enter, u'X'},
        {ScanEdit::Number, 3, u'x', {}, {}, V::Enter, u'X'},
        {ScanEdit::Number, 1, u'a', {}, {}, V::Refuse, 0},
        {ScanEdit::Number, 2, u'a', {}, {}, V::Pass, 0},
        {ScanEdit::Number, 3, u'_', {}, {}, V::Pass, 0},
        {ScanEdit::Number, 3, u'-', {}, {}, V::Refuse, 0},
        {ScanEdit::Name, 1, u'.', QStringLiteral("阿"), {}, V::Enter, 0x00B7},
        {ScanEdit::Name, 1, u'.', fifteen, {}, V::Refuse, 0},
        {ScanEdit::Name, 1, u'.', fifteen, QStringLiteral("张"), V::Enter, 0x00B7},
        {ScanEdit::Name, 1, u',', {}, {}, V::Refuse, 0},
        {ScanEdit::Name, 1, u'A', fifteen, {}, V::Refuse, 0},
        {ScanEdit::Name, 1, u'A', fifteen, QStringLiteral("张"), V::Pass, 0},
        {ScanEdit::Name, 1, u'\b', fifteen, {}, V::Pass, 0},
        {ScanEdit::Name, 1, u' ', {}, {}, V::Pass, 0},
        // Editing keys type nothing: Ctrl+A selects in a full name as anywhere.
        {ScanEdit::Name, 1, 0x01, fifteen, {}, V::Pass, 0},
        {ScanEdit::Digits, 1, 0x01, {}, {}, V::Pass, 0},
        {ScanEdit::Number, 1, 0x01, {}, {}, V::Pass, 0},
        // A passport name takes 39 characters.
        {ScanEdit::Name, 3, u'A', fifteen, {}, V::Pass, 0},
        {ScanEdit::Name, 3, u'.', fifteen, {}, V::Enter, 0x00B7},
        {ScanEdit::Name, 3, u'A', QString(39, u'A'), {}, V::Refuse, 0},
    };
    for (const Case& c : cases) {
        const V v = FilterScanKey(c.edit, c.type, QChar(c.key), c.text, c.selected);
        EXPECT_EQ(v.action, c.action) << int(c.edit) << " key " << int(c.key);
        // The character to enter has a meaning only with this action; the other cases leave it at
        // 0 in the table.
        if (c.action == V::Enter) {
            EXPECT_EQ(v.enter, QChar(c.enter));
        }
    }
}

} // namespace

// The typed forms of the card fields: one table over the formats and the
// document types.
#include "typing/Fieldformat.h"

#include "gbk_qt.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The starting card of the tests: a complete record whose validity is written "start-end" with
// dotted dates and whose birth date is split over three labels. The document type stays at its
// default, and a case that needs another one sets it.
CardLabels chipCard()
{
    CardLabels l;
    l.name = QStringLiteral("张三丰");
    l.sex = QStringLiteral("女");
    l.nation = QStringLiteral("汉");
    l.birthYear = QStringLiteral("1980");
    l.birthMonth = QStringLiteral("05");
    l.birthDay = QStringLiteral("07");
    l.address = QStringLiteral("北京市东城区景山前街4号");
    l.idCode = QStringLiteral("11010119800507002X");
    l.agency = QStringLiteral("北京市公安局东城分局");
    l.expire = QStringLiteral("2006.07.12-2016.07.12");
    return l;
}

// One row of the table. The set function changes a fresh card and fresh formats; text and presses
// are what must come out. Because presses defaults to 0, a row that expects text also checks that
// no arrow presses are asked for.
struct Case {
    const char* what;
    const char* token;
    std::function<void(CardLabels&, FieldFormats&)> set;
    const char* text;
    int presses = 0;
};

// A field comes out either as text to type or as a number of down-arrow presses that pick an entry
// in a list, so every row checks both. The helpers below build the set functions; they capture by
// value, since the functions run after the helper has returned.
TEST(FieldFormat, EveryFieldByItsChoices)
{
    // Choices 5 and 6 select by presses, and 6 needs one fewer than 5: 汉 takes 1 and 0, 穿青人 98 and
    // 97. An unknown nation gives no text and no presses.
    auto nation = [](const char* n, int choice) {
        return [=](CardLabels& l, FieldFormats& f) {
            l.nation = QString::fromUtf8(n);
            f.NationalityFormat = choice;
        };
    };
    // Choice 1 appends 性 to whatever the label says, so 未知 becomes 未知性, but choice 2 has no code
    // for it and gives nothing. With choice 5 female takes 2 presses and male 1; choice 6 takes
    // one fewer for each.
    auto sex = [](const char* s, int choice) {
        return [=](CardLabels& l, FieldFormats& f) {
            l.sex = QString::fromUtf8(s);
            f.SexFormat = choice;
        };
    };
    // The three choices work together: the first picks the period or its length in years, the
    // second the form of the dates, the third what replaces 长期 at the end. Document type 3 is a
    // passport, whose label holds a single date.
    auto expire = [](const char* e, int expireFormat, int dateFormat, int endFormat, int doc = 0) {
        return [=](CardLabels& l, FieldFormats& f) {
            l.expire = QString::fromUtf8(e);
            f.ExpireFormat = expireFormat;
            f.DateFormat = dateFormat;
            f.ExpireEndFormat = endFormat;
            l.documentType = doc;
        };
    };
    // Document type 2 is a driving permit, where the birth date is typed without its day: 1980-05
    // instead of 1980-05-07.
    auto date = [](int choice, int doc = 0) {
        return [=](CardLabels& l, FieldFormats& f) {
            f.DateFormat = choice;
            l.documentType = doc;
        };
    };
    // A choice of -1 normally gives an empty text. The end of a long-term period differs by token:
    // with end choice -1, EXPIRE still types 29991231 as the end, while EXPIREEND types nothing.
    // The length in years is the difference of the two years, 2016 - 2006 = 10年. YEAR and DAY
    // ignore the date choice, which is why they are run with 9.
    const Case cases[] = {
        {"name as shown", "NAME", [](CardLabels&, FieldFormats&) {}, "张三丰"},
        {"name in pinyin", "NAME", [](CardLabels&, FieldFormats& f) { f.NameFormat = 1; }, "Zhang San Feng"},
        {"name, no choice", "NAME", [](CardLabels&, FieldFormats& f) { f.NameFormat = -1; }, ""},
        {"full-width name typed half-width", "NAME", [](CardLabels& l, FieldFormats&) { l.name = QStringLiteral("ＡＢＣ"); }, "ABC"},
        {"sex 0", "SEX", sex("女", 0), "女"},
        {"sex 1", "SEX", sex("女", 1), "女性"},
        {"sex 1 other", "SEX", sex("未知", 1), "未知性"},
        {"sex 2", "SEX", sex("男", 2), "1"},
        {"sex 2 other", "SEX", sex("未知", 2), ""},
        {"sex 3", "SEX", sex("女", 3), "F"},
        {"sex 4", "SEX", sex("男", 4), "Male"},
        {"sex 5 female", "SEX", sex("女", 5), "", 2},
        {"sex 5 male", "SEX", sex("男", 5), "", 1},
        {"sex 6 female", "SEX", sex("女", 6), "", 1},
        {"sex 6 male", "SEX", sex("男", 6), "", 0},
        {"sex 7", "SEX", sex("男", 7), ""},
        {"汉 0", "NATIONALITY", nation("汉", 0), "汉族"},
        {"汉 1", "NATIONALITY", nation("汉", 1), "汉"},
        {"汉 2", "NATIONALITY", nation("汉", 2), "1"},
        {"汉 3", "NATIONALITY", nation("汉", 3), "01"},
        {"汉 4", "NATIONALITY", nation("汉", 4), "HA"},
        {"汉 5", "NATIONALITY", nation("汉", 5), "", 1},
        {"汉 6", "NATIONALITY", nation("汉", 6), "", 0},
        {"基诺 5", "NATIONALITY", nation("基诺", 5), "", 56},
        {"穿青人 0", "NATIONALITY", nation("穿青人", 0), "穿青人"},
        {"穿青人 2", "NATIONALITY", nation("穿青人", 2), "97"},
        {"穿青人 3", "NATIONALITY", nation("穿青人", 3), "97"},
        {"穿青人 4", "NATIONALITY", nation("穿青人", 4), "QT"},
        {"穿青人 5", "NATIONALITY", nation("穿青人", 5), "", 98},
        {"穿青人 6", "NATIONALITY", nation("穿青人", 6), "", 97},
        {"其他族 0", "NATIONALITY", nation("其他族", 0), "其他族"},
        {"入籍 0", "NATIONALITY", nation("入籍", 0), "入籍"},
        {"unknown nation 2", "NATIONALITY", nation("火星", 2), ""},
        {"unknown nation 5", "NATIONALITY", nation("火星", 5), "", 0},
        {"birth 2", "BIRTHDAY", date(2), "1980年05月07日"},
        {"birth 4", "BIRTHDAY", date(4), "19800507"},
        {"birth -1", "BIRTHDAY", date(-1), ""},
        {"birth on a driving permit", "BIRTHDAY", date(0, 2), "1980-05"},
        {"birth 2 on a driving permit", "BIRTHDAY", date(2, 2), "1980年05月"},
        {"year", "YEAR", date(9), "1980"},
        {"day", "DAY", date(9), "07"},
        {"long term, end 0", "EXPIRE", expire("2010.01.01-长期", 0, 4, 0), "20100101-长期"},
        {"long term, end 1", "EXPIRE", expire("2010.01.01-长期", 0, 4, 1), "20100101-20991231"},
        {"long term, no end choice", "EXPIRE", expire("2010.01.01-长期", 0, 4, -1), "20100101-29991231"},
        {"long term end field, no choice", "EXPIREEND", expire("2010.01.01-长期", 0, 4, -1), ""},
        {"long term end field, 2", "EXPIREEND", expire("2010.01.01-长期", 0, 0, 2), "2999-12-31"},
        {"long term years", "EXPIRE", expire("2010.01.01-长期", 1, 0, 0), "长期"},
        {"ten years", "EXPIRE", expire("2006.07.12-2016.07.12", 1, 0, 0), "10年"},
        {"period", "EXPIRE", expire("2006.07.12-2016.07.12", 0, 1, 0), "2006/07/12-2016/07/12"},
        {"expire choice 2", "EXPIRE", expire("2006.07.12-2016.07.12", 2, 1, 0), ""},
        {"start", "EXPIRESTART", expire("2006.07.12-2016.07.12", 0, 2, 0), "2006年07月12日"},
        {"end", "EXPIREEND", expire("2006.07.12-2016.07.12", 0, 3, 0), "2016.07.12"},
        {"passport end 3", "EXPIREEND", expire("2024.06.30", 0, 3, -1, 3), "2024.06.30"},
        {"passport end 0", "EXPIREEND", expire("2024.06.30", 0, 0, -1, 3), "2024-06-30"},
        {"passport validity 0", "EXPIRE", expire("2024.06.30", 0, 0, -1, 3), "2024-06-30"},
        {"passport validity years", "EXPIRE", expire("2024.06.30", 1, 0, -1, 3), ""},
        {"address full-width", "ADDRESS", [](CardLabels& l, FieldFormats& f) { l.address = QStringLiteral("A 1-"); f.AddressFormat = 1; }, "Ａ　１－"},
        {"address half-width kept", "ADDRESS", [](CardLabels& l, FieldFormats&) { l.address = QStringLiteral("4号A"); }, "4号A"},
        {"address no choice", "ADDRESS", [](CardLabels&, FieldFormats& f) { f.AddressFormat = 3; }, ""},
        {"newest new address", "ADDRESS",
         [](CardLabels& l, FieldFormats&) {
             // The last entry of the list is the newest address and the one typed; the printed
             // address of the card is passed over.
             l.newAddresses = {QStringLiteral("一号"), QStringLiteral("二号")};
             l.newAddressShown = true;
         },
         "二号"},
        {"new address off", "ADDRESS",
         [](CardLabels& l, FieldFormats& f) {
             l.newAddresses = {QStringLiteral("一号")};
             l.newAddressShown = true;
             // With this choice at 0 the printed address is typed even though a new one is present
             // and shown. The row above leaves the choice at its default, which lets the new
             // address through.
             f.NewAddress = 0;
         },
         "北京市东城区景山前街4号"},
        {"ID half-width", "IDCODE", [](CardLabels& l, FieldFormats& f) { l.idCode = QStringLiteral("１２X"); f.CodeFormat = 2; }, "12X"},
        {"agency full-width", "AGENCY", [](CardLabels& l, FieldFormats& f) { l.agency = QStringLiteral("A"); f.AgencyFormat = 1; }, "Ａ"},
        {"unknown token", "PHOTO", [](CardLabels&, FieldFormats&) {}, ""},
    };
    for (const Case& c : cases) {
        // Card and formats are made anew for each row, so no row depends on the ones before it.
        CardLabels l = chipCard();
        FieldFormats f;
        c.set(l, f);
        const FormattedField got = FormatCardField(l, QString::fromLatin1(c.token), f);
        // A mismatch is reported with the name of its row and the loop goes on, so one run shows
        // every failing row.
        EXPECT_EQ(got.text, QString::fromUtf8(c.text)) << c.what;
        EXPECT_EQ(got.downPresses, c.presses) << c.what;
    }
}

TEST(FieldFormat, LabelDates)
{
    // The position in the array is the format number. Formats 3 and 5 both leave the dotted date
    // as it was.
    const char* expected[] = {"2010-03-05", "2010/03/05", "2010年03月05日", "2010.03.05", "20100305", "2010.03.05"};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(FormatLabelDate(QStringLiteral("2010.03.05"), f), QString::fromUtf8(expected[f])) << f;
}

TEST(FieldFormat, YearsThatAreNotNumbersAreAnError)
{
    CardLabels l = chipCard();
    // Only the first year is unreadable; the second is a good number, so the error must come from
    // the start date.
    l.expire = QStringLiteral("20ab.07.12-2016.07.12");
    FieldFormats f;
    // Choice 1 is the one that subtracts the years and so has to read them as numbers.
    f.ExpireFormat = 1;
    EXPECT_THROW(FormatCardField(l, QStringLiteral("EXPIRE"), f), std::runtime_error);
}

// The typed bytes are limited to 199, and the cut may not split a two-byte character, since half
// of one would be typed as something else.
TEST(FieldFormat, TypedBytesStopAtTheLastWholeCharacter)
{
    // 99 characters of two bytes and one more: 199 bytes hold 99 of them.
    const QString text = QString(100, QChar(0x5F20));
    const QByteArray bytes = FieldTypingBytes(text);
    EXPECT_EQ(bytes.size(), 198);
    // With one-byte characters the cut falls exactly on the limit.
    EXPECT_EQ(FieldTypingBytes(QString(250, QLatin1Char('a'))).size(), 199);
    // The single byte in front shifts the pairs: 1 + 99 * 2 = 199, so the limit is filled and the
    // hundredth character is dropped whole.
    EXPECT_EQ(FieldTypingBytes(QStringLiteral("a") + text).size(), 199);
}

} // namespace

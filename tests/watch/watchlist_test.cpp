// The watch-list check out of the window: names, the lookups of a list,
// the lookup on generated lists, column widths and stored photo formats.
#include "installation.h"
#include "watchlists.h"

#include "history/Photoformat.h"
#include "history/Watchcolumns.h"
#include "jpeg.h"
#include "reading/Kvodb.h"
#include "reading/Watchlist.h"
#include "wlt.h"

#include <QImage>
#include <gtest/gtest.h>

using testsupport::addWatchList;
using testsupport::addWatchListRow;
using testsupport::Installation;
using testsupport::WatchListSpec;

void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString Id = QStringLiteral("110101198503071235");
// Ends in a capital X; a list row below stores the same number with a small one.
const QString IdX = QStringLiteral("11010119800507001X");
const QString Name = QStringLiteral("张三");

TEST(RemoveNameBlanks, DropsBlanksTabsAndFullWidthSpacesOnly)
{
    // The full-width space is A1 A1 in GBK, and 啊· is B0 A1 A1 A4, so a search on bytes would find
    // the pair across the border of the two characters and damage both.
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("张 三"), Name},
        {QStringLiteral(" 张\t三 "), Name},
        {QStringLiteral("张\u3000三"), Name},
        // 啊 (B0 A1) before · (A1 A4): no full-width space between them in GBK either.
        {QStringLiteral("啊·"), QStringLiteral("啊·")},
        {QStringLiteral("阿依·古丽"), QStringLiteral("阿依·古丽")},
        {QStringLiteral("\u3000\u3000"), QString()},
        {QString(), QString()},
        // A character GBK cannot hold is kept as it is.
        {QStringLiteral("𠮷 子"), QStringLiteral("𠮷子")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveNameBlanks(c.in), c.out) << c.in.toStdString();
}

TEST(WatchLookups, FollowThePrioritiesInOrder)
{
    const auto list = [](qint64 idPri, qint64 namePri) {
        return WatchList{QStringLiteral("L"), QStringLiteral("zh"), idPri, QStringLiteral("xm"), namePri};
    };
    const WatchHitMatch byId{QStringLiteral("L"), QStringLiteral("zh"), Id};
    // The value is the name without its blank, although the call below passes 张 三: blanks are
    // dropped when the lookups are built.
    const WatchHitMatch byName{QStringLiteral("L"), QStringLiteral("xm"), Name};
    // A priority above 0 switches a lookup on, and 0 or less switches it off. The size does not
    // change the order: 5 and 2 give the number first, then the name, just as 1 and 1 do, while 1
    // and -3 leave the number alone.
    const struct {
        qint64 idPri, namePri;
        QList<WatchHitMatch> lookups;
    } cases[] = {
        {1, 1, {byId, byName}}, {5, 2, {byId, byName}}, {1, 0, {byId}},
        {1, -3, {byId}},        {0, 1, {byName}},       {-1, 7, {byName}},
        {0, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WatchLookups(list(c.idPri, c.namePri), Id, QStringLiteral("张 三")), c.lookups)
            << c.idPri << "/" << c.namePri;
}

TEST(WatchLookupSql, BracketsNamesAndRefusesBracketsInThem)
{
    // A limit of 1 asks for the matched column of one row, enough to know that the card is listed;
    // 0 asks for the full rows. The value goes in as a parameter and is not part of the text.
    EXPECT_EQ(WatchLookupSql({QStringLiteral("名单 A"), QStringLiteral("姓名"), Name}, 1),
              QStringLiteral("SELECT TOP 1 [姓名] FROM [名单 A] WHERE [姓名]=:v"));
    EXPECT_EQ(WatchLookupSql({QStringLiteral("L"), QStringLiteral("zh"), Id}, 0),
              QStringLiteral("SELECT * FROM [L] WHERE [zh]=:v"));
    // A closing bracket would end the quoted name early and let the rest be read as SQL, so such a
    // name is refused and not escaped.
    EXPECT_THROW(WatchLookupSql({QStringLiteral("L]; DROP TABLE x;--"), QStringLiteral("zh"), Id}, 1), std::exception);
    EXPECT_THROW(WatchLookupSql({QStringLiteral("L"), QStringLiteral("z[h"), Id}, 1), std::exception);
}

class LookUp : public ::testing::Test {
protected:
    // The first connection leads to the directory of lists and the second to the list tables. With
    // all left at false the check ends at the first list that holds the card.
    WatchCheck check(const QString& id, const QString& name, bool all = false) const
    {
        return LookUpCard(DatabaseConnectionString(QStringLiteral("Kvo.mdb")),
                          DatabaseConnectionString(QStringLiteral("KvoDL.mdb")), id, name, all);
    }
    static QStringList tables(const WatchCheck& c)
    {
        QStringList out;
        for (const WatchListHit& h : c.hits)
            out << h.match.table;
        return out;
    }
    // GoogleTest builds a new fixture for each test, so a list added in one test is gone in the
    // next.
    Installation inst;
};

TEST_F(LookUp, NoListsMeansNotListed)
{
    // The row does hold the card, but with both priorities at 0 no lookup is made, and that counts
    // neither as a hit nor as a failure.
    addWatchList({.table = QStringLiteral("关闭"), .idPriority = 0, .namePriority = 0, .rows = {{Name, Id}}});
    const WatchCheck c = check(Id, Name);
    EXPECT_TRUE(c.hits.isEmpty());
    EXPECT_FALSE(c.failed());
}

TEST_F(LookUp, ByIdByNameAndByBoth)
{
    addWatchList({.table = QStringLiteral("按号码"), .idPriority = 1, .rows = {{QStringLiteral("李四"), Id}}});
    addWatchList({.table = QStringLiteral("按姓名"), .idPriority = 0, .namePriority = 1, .rows = {{Name, IdX}}});
    addWatchList({.table = QStringLiteral("两者"), .idPriority = 2, .namePriority = 3, .rows = {{Name, IdX}}});

    // Found by ID in the first list only: the name list and the both list hold other numbers.
    WatchCheck c = check(Id, QStringLiteral("王五"), true);
    EXPECT_EQ(tables(c), QStringList{QStringLiteral("按号码")});
    // value(0) gives a default hit when the list is empty, so a failed expectation above does not
    // lead to an access out of range.
    EXPECT_TRUE(c.hits.value(0).firstLookup);
    EXPECT_EQ(c.hits.value(0).match.column, QStringLiteral("公民身份号码"));

    // By name: the name-only list is its first lookup, the both list its second.
    c = check(QStringLiteral("110101199001010011"), QStringLiteral("张　三"), true);
    ASSERT_EQ(tables(c), (QStringList{QStringLiteral("按姓名"), QStringLiteral("两者")}));
    EXPECT_TRUE(c.hits[0].firstLookup);
    EXPECT_FALSE(c.hits[1].firstLookup);
    // A hit keeps the column and the value that found it, here the name without its full-width
    // blank, so the same rows can be fetched again later.
    EXPECT_EQ(c.hits[1].match, (WatchHitMatch{QStringLiteral("两者"), QStringLiteral("姓名"), Name}));

    // The check stops at the first list that holds the card.
    c = check(QStringLiteral("110101199001010011"), Name);
    EXPECT_EQ(tables(c), QStringList{QStringLiteral("按姓名")});

    // The both list finds the ID number first.
    c = check(IdX, QStringLiteral("王五"), true);
    // The name-only list holds this number too, but its ID priority is 0 and the name 王五 is not in
    // it.
    ASSERT_EQ(tables(c), (QStringList{QStringLiteral("两者")}));
    EXPECT_TRUE(c.hits[0].firstLookup);
}

TEST_F(LookUp, IdCheckDigitXMatchesEitherCaseAndNamesMustBeWhole)
{
    addWatchList({.table = QStringLiteral("L1"), .idPriority = 1, .namePriority = 1,
                  .rows = {{QStringLiteral("赵 六"), QStringLiteral("11010119800507001x")}}});
    EXPECT_EQ(tables(check(IdX, QStringLiteral("某某"))), QStringList{QStringLiteral("L1")});
    // The list's own blank is not removed: the card's name without blanks does not match it.
    EXPECT_TRUE(check(QStringLiteral("110101199001010011"), QStringLiteral("赵六")).hits.isEmpty());
    // The blank is dropped from the card's name before the lookup, so 赵 六 is searched as 赵六 and
    // misses the stored 赵 六, even though both were written alike.
    EXPECT_TRUE(check(QStringLiteral("110101199001010011"), QStringLiteral("赵 六")).hits.isEmpty());
    // A part of a name or number is no match.
    EXPECT_TRUE(check(QStringLiteral("110101198005070"), QStringLiteral("赵")).hits.isEmpty());
}

TEST_F(LookUp, EmptyValuesFindNothingEvenWhereTheListHasEmptyCells)
{
    // Looked up as they are, the empty number and name could equal these cells, and a card without
    // them would count as listed.
    addWatchList({.table = QStringLiteral("空"), .idPriority = 1, .namePriority = 1, .rows = {{QString(""), QString("")}}});
    const WatchCheck c = check(QString(), QString());
    EXPECT_TRUE(c.hits.isEmpty());
    EXPECT_FALSE(c.failed());
}

TEST_F(LookUp, ABrokenListIsSkippedAndTheRestAreStillChecked)
{
    addWatchListRow(QStringLiteral("已删除"), QStringLiteral("公民身份号码"), 1, QStringLiteral("姓名"), 1);
    // This one fails while its SQL is being built, because of the bracket in the name; the row
    // before it fails in the database, for want of the table.
    addWatchListRow(QStringLiteral("坏[名"), QStringLiteral("公民身份号码"), 1, QString(), 0);
    addWatchList({.table = QStringLiteral("坏列"), .idPriority = 1, .rows = {{Name, Id}},
                  .idColumn = QStringLiteral("号码")});
    // A second directory row for the same table, naming a column it lacks. One table can therefore
    // be among the hits through its good row and among the failures through this one.
    addWatchListRow(QStringLiteral("坏列"), QStringLiteral("没有的列"), 1, QString(), 0);
    addWatchList({.table = QStringLiteral("在后"), .idPriority = 1, .rows = {{Name, Id}}});

    WatchCheck c = check(Id, Name);
    EXPECT_EQ(tables(c), QStringList{QStringLiteral("坏列")}); // its own good row
    c = check(Id, Name, true);
    EXPECT_EQ(tables(c), (QStringList{QStringLiteral("坏列"), QStringLiteral("在后")}));
    // The failures come in the order of the directory rows, and the search goes on past them to
    // the list added last.
    EXPECT_EQ(c.failedLists, (QStringList{QStringLiteral("已删除"), QStringLiteral("坏[名"), QStringLiteral("坏列")}));
    EXPECT_TRUE(c.failed());

    // Not found anywhere: still a failure to tell.
    c = check(QStringLiteral("110101199001010011"), QStringLiteral("无名"));
    EXPECT_TRUE(c.hits.isEmpty());
    // With no hit to stop at, the check passes through the whole directory and meets the three
    // broken rows, even without asking for all hits.
    EXPECT_EQ(c.failedLists.size(), 3);
}

TEST_F(LookUp, AnUnreadableDirectoryChecksNothing)
{
    inst.execKvo(QStringLiteral("DROP TABLE BLKTable"));
    const WatchCheck c = check(Id, Name);
    // An unreadable directory has a flag of its own, since there is no list name to report.
    // Without it the empty hits would look like a card that is not listed.
    EXPECT_TRUE(c.listsUnreadable);
    EXPECT_TRUE(c.hits.isEmpty());
}

TEST(WatchListColumnWidth, ByCaptionFirstRuleWins)
{
    // The three numbers are the starting width, the lower bound and the upper bound. 曾用姓名号码
    // contains both 姓名 and 号码 and gets 100, 40, 220, so the rule for names comes before the one
    // for numbers. 住址 and 照片 share the widest range.
    const struct {
        QString caption;
        ColumnWidth width;
    } cases[] = {
        {QStringLiteral("姓名"), {100, 40, 220}},
        {QStringLiteral("曾用姓名号码"), {100, 40, 220}},
        {QStringLiteral("公民身份号码"), {180, 150, 200}},
        {QStringLiteral("编号"), {180, 150, 200}},
        {QStringLiteral("出生日期"), {150, 130, 170}},
        {QStringLiteral("修改时间"), {150, 130, 170}},
        {QStringLiteral("性别"), {50, 30, 70}},
        {QStringLiteral("住址"), {150, 130, 350}},
        {QStringLiteral("照片"), {150, 130, 350}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WatchListColumnWidth(c.caption), c.width) << c.caption.toStdString();
}

TEST(DetectPhotoFormat, JpegCardPhotoAndOtherBytes)
{
    QImage picture(40, 50, QImage::Format_RGB888);
    picture.fill(QColor(200, 30, 30));
    const QByteArray jpegBytes = jpeg::encode(picture, 60);

    QByteArray stream = jpegBytes;
    // The argument is passed by reference and may be rewritten: a JPEG stays as it is, while a
    // card photo is replaced by its decoded bitmap, as the next case shows.
    EXPECT_EQ(DetectPhotoFormat(stream), JpegPhoto);
    EXPECT_EQ(stream, jpegBytes);

    stream = wlt::wrap(jpegBytes);
    ASSERT_FALSE(stream.isEmpty());
    EXPECT_EQ(DetectPhotoFormat(stream), CardPhoto);
    const QImage bitmap = QImage::fromData(stream, "BMP");
    ASSERT_FALSE(bitmap.isNull());
    // The bitmap has the fixed size of a card photo, although a 40 by 50 picture went in.
    EXPECT_EQ(bitmap.size(), QSize(102, 126));
    // The coding loses some colour, so the red of 200 may come back as anything from 188 to 212.
    EXPECT_NEAR(bitmap.pixelColor(50, 60).red(), 200, 12);

    // A sound block around bytes that are no picture: nothing to load.
    stream = wlt::wrap(QByteArray("\xFF\xD8\xFF not really", 15));
    // The wrapping alone decides the format, so a caller still has to check whether a picture can
    // be loaded from the result.
    EXPECT_EQ(DetectPhotoFormat(stream), CardPhoto);
    EXPECT_TRUE(QImage::fromData(stream, "BMP").isNull());

    // The loop variable is a copy because the function needs a byte array it can change, and the
    // elements of the braced list are const.
    for (QByteArray other : {QByteArray("GIF89a......"), QByteArray(), QByteArray("BM\x10\x00")}) {
        EXPECT_EQ(DetectPhotoFormat(other), UnsupportedPhoto);
    }
}

} // namespace

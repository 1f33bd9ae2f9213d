// Browsing an imported watch list and its search results, page by page.
#include "history/Watchpages.h"
#include "watchtest.h"

#include <gtest/gtest.h>

using testsupport::SamplePerson;
using testsupport::SamplePhoto;
using testsupport::WatchFolder;
using namespace watchlist;

namespace {

// Checks the paging arithmetic by itself, then runs a WatchListPager over lists in the fixture's
// database. ChooseList or Search fills the pager's bar, SetPage moves it, and OpenPage hands back
// a query over the rows of that page. The 序号 values read from that query are compared with an
// arithmetic range. A page holds 100 rows, so the row and photo rules in importList decide the
// expected counts and page limits.
QList<qint64> rowNumbers(database::Query& page)
{
    QList<qint64> numbers;
    for (page.first(); !page.eof(); page.next())
        numbers.append(page.field(QStringLiteral("序号")).asInteger());
    return numbers;
}

// Both ends are included: range(2, 200, 2) gives 2, 4 and so on up to 200, which is 100 numbers.
QList<qint64> range(qint64 first, qint64 last, qint64 step = 1)
{
    QList<qint64> numbers;
    for (qint64 i = first; i <= last; i += step)
        numbers.append(i);
    return numbers;
}

class WatchPages : public testsupport::WatchListTest {
protected:
    // n rows; even rows say "偶数", odd ones "奇数"; every third row has no photo.
    void importList(const QString& name, qint64 n)
    {
        WatchFolder fixture;
        fixture.listName = name;
        fixture.rows = n;
        // Cell 2 is the remark, the 备注 column that the searches below look in. With 300 rows each
        // of the two words stands on 150 of them.
        fixture.row = [](qint64 i) {
            QStringList p = SamplePerson(i);
            p[2] = i % 2 ? QStringLiteral("奇数") : QStringLiteral("偶数");
            return p;
        };
        // i % 3 is 0 for rows 3, 6, 9 and so on, and the empty array means no photo: 100 of 300
        // rows go without.
        fixture.photo = [](qint64 i) { return i % 3 ? SamplePhoto(i, 300) : QByteArray(); };
        ASSERT_EQ(import(fixture, name).outcome, WatchImportResult::Imported);
    }
};

TEST(WatchPageBar, ArithmeticAndCommands)
{
    // 100 rows fill one page exactly and must not open a second, so none of the four commands has
    // a page to go to.
    const PageBar one = FirstPageOf(100);
    EXPECT_EQ(PageCountText(one), QStringLiteral("/1"));
    for (const PageCommand c : {PageCommand::First, PageCommand::Prior, PageCommand::Next, PageCommand::Last})
        EXPECT_FALSE(PageAfter(c, one));

    // 250 rows make two full pages and a third of 50. The bar starts on page 1, which is why Prior
    // gives nothing here.
    PageBar bar = FirstPageOf(250);
    EXPECT_EQ(bar.pageCount, 3u);
    EXPECT_EQ(bar.lastPageRows, 50u);
    EXPECT_EQ(PageCountText(bar), QStringLiteral("/3"));
    EXPECT_EQ(PageNumberText(bar), QStringLiteral("1"));
    EXPECT_EQ(PageAfter(PageCommand::Last, bar), 3u);
    EXPECT_EQ(PageAfter(PageCommand::Next, bar), 2u);
    EXPECT_FALSE(PageAfter(PageCommand::Prior, bar));
    // PageAfter returns the target and leaves the bar alone: the bar stays on page 3 between these
    // calls, so Prior still gives 2 after First gave 1.
    bar.pageNumber = 3;
    EXPECT_FALSE(PageAfter(PageCommand::Next, bar));
    EXPECT_EQ(PageAfter(PageCommand::First, bar), 1u);
    EXPECT_EQ(PageAfter(PageCommand::Prior, bar), 2u);

    // With three pages, just the whole numbers 1 to 3 are taken. The last text is larger than a
    // quint32 can hold and has to be refused, not wrapped round to some page.
    const struct {
        const char* text;
        std::optional<quint32> page;
    } typed[] = {{"3", 3u}, {"1", 1u}, {"4", std::nullopt}, {"0", std::nullopt}, {"-1", std::nullopt},
                 {"x", std::nullopt}, {"", std::nullopt}, {"99999999999", std::nullopt}};
    for (const auto& t : typed)
        EXPECT_EQ(PageFromText(QString::fromUtf8(t.text), bar), t.page) << t.text;

    // No rows means no pages at all, and both texts are empty instead of reading "/0" and "1".
    const PageBar none = FirstPageOf(0);
    EXPECT_EQ(none.pageCount, 0u);
    EXPECT_EQ(PageCountText(none), QString());
    EXPECT_EQ(PageNumberText(none), QString());
}

TEST_F(WatchPages, ListPagesAreRowNumberRanges)
{
    importList(QStringLiteral("名单"), 250);
    WatchListPager pager(kvodl());
    ASSERT_TRUE(pager.ChooseList(QStringLiteral("名单")));
    EXPECT_EQ(PageCountText(pager.Bar()), QStringLiteral("/3"));
    auto page = pager.OpenPage();
    EXPECT_EQ(rowNumbers(*page), range(1, 100));
    pager.SetPage(3);
    page = pager.OpenPage();
    EXPECT_EQ(rowNumbers(*page), range(201, 250));
    // Every column of the list, the photo included.
    EXPECT_EQ(page->fieldNames(), (QStringList{"姓名", "公民身份号码", "备注", "序号", "照片"}));
    // Record numbers count from 1 within the page, so record 2 of the page that starts at 201 is
    // row 202. As 202 % 3 is 1, that row has a photo.
    page->setRecNo(2); // 序号 202
    EXPECT_EQ(page->field(QStringLiteral("照片")).asBytes(), SamplePhoto(202, 300));
    EXPECT_EQ(SearchableColumns(kvodl(), QStringLiteral("名单")), (QStringList{"姓名", "公民身份号码", "备注", "照片"}));
}

TEST_F(WatchPages, SearchResultsPageInRowOrder)
{
    importList(QStringLiteral("名单"), 300);
    WatchListPager pager(kvodl());
    EXPECT_EQ(pager.Search({QStringLiteral("名单"), QStringLiteral("备注"), SearchKind::Contains, QStringLiteral("偶")}),
              150u);
    EXPECT_EQ(PageCountText(pager.Bar()), QStringLiteral("/2"));
    // Pages count matches, not row numbers: the first 100 even rows reach up to row 200.
    EXPECT_EQ(rowNumbers(*pager.OpenPage()), range(2, 200, 2));
    pager.SetPage(2);
    EXPECT_EQ(rowNumbers(*pager.OpenPage()), range(202, 300, 2));

    // 照片 无: the rows without a photo; 有: the others.
    EXPECT_EQ(pager.Search({QStringLiteral("名单"), PhotoColumn, PhotoSearchKind(QStringLiteral("无")), {}}), 100u);
    EXPECT_EQ(rowNumbers(*pager.OpenPage()), range(3, 300, 3));
    EXPECT_EQ(pager.Search({QStringLiteral("名单"), PhotoColumn, PhotoSearchKind(QStringLiteral("有")), {}}), 200u);

    // A name part found anywhere in the name; wildcards act, quotes are values.
    const QString surname = SamplePerson(1)[0].left(1);
    // How often the surname comes up depends on SamplePerson, so the count is left open; row 1 at
    // least must match.
    EXPECT_GT(pager.Search({QStringLiteral("名单"), QStringLiteral("姓名"), SearchKind::Contains, surname}), 0u);
    // "_" fits any one character, so this finds both 偶数 and 奇数.
    EXPECT_EQ(pager.Search({QStringLiteral("名单"), QStringLiteral("备注"), SearchKind::Contains, QStringLiteral("_数")}),
              300u);
    // The quote must not end the literal and let the OR act: the whole text is looked for as a
    // value, and no remark holds it.
    EXPECT_EQ(pager.Search({QStringLiteral("名单"), QStringLiteral("备注"), SearchKind::Contains, QStringLiteral("x' OR '1")}),
              0u);
    // An empty result clears the bar and reads no page.
    EXPECT_EQ(pager.Bar().pageCount, 0u);
    EXPECT_EQ(pager.OpenPage(), nullptr);
}

TEST_F(WatchPages, EmptyListsOlderTablesAndBadNames)
{
    WatchListPager pager(kvodl());
    // blacklist has no rows, then one row and no 序号: its page fails.
    EXPECT_FALSE(pager.ChooseList(QStringLiteral("blacklist")));
    EXPECT_EQ(pager.Bar().pageCount, 0u);
    EXPECT_EQ(pager.OpenPage(), nullptr);
    exec(kvodl(), QStringLiteral("INSERT INTO blacklist (姓名) VALUES ('张三')"));
    ASSERT_TRUE(pager.ChooseList(QStringLiteral("blacklist")));
    EXPECT_THROW(pager.OpenPage(), database::Error);
    EXPECT_FALSE(pager.ChooseList(QStringLiteral("no such list")));

    // A "]" would close a bracketed column name, so Search has to throw; ADD_FAILURE is reached
    // when it returns normally.
    try {
        pager.Search({QStringLiteral("blacklist"), QStringLiteral("姓]名"), SearchKind::Contains, QStringLiteral("张")});
        ADD_FAILURE();
    } catch (const database::Error& e) {
        EXPECT_EQ(SearchFailureText(e), QStringLiteral("查询条件不正确!"));
    }
    // A well-formed name that is no column of the list ends in the same message as the malformed
    // one.
    try {
        pager.Search({QStringLiteral("blacklist"), QStringLiteral("没有"), SearchKind::Contains, QStringLiteral("张")});
        ADD_FAILURE();
    } catch (const database::Error& e) {
        EXPECT_EQ(SearchFailureText(e), QStringLiteral("查询条件不正确!"));
    }
}

} // namespace

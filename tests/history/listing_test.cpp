// The list engine's rules without the window: the column setting, captions
// and widths, the sort order, and the cell texts of stored records.
#include "historyfixture.h"

#include "error.h"
#include "listing/Listcells.h"
#include "listing/Listitem.h"
#include "listing/Listsort.h"
#include "query.h"
#include "reading/Kvodb.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Widens the std::uint8_t entries to int, so that they compare with the plain integer lists of the
// cases.
std::vector<int> map(const QString& cols, int count)
{
    std::vector<int> out;
    for (std::uint8_t v : ParseColumnMap(cols, count))
        out.push_back(v);
    return out;
}

} // namespace

// Characters that are no digits, and digits not below the count, are skipped, while repeated
// digits are kept. The defaults 0 to 4 step in when nothing is left: "9" is dropped with 9
// columns, but gives {9} with 10.
TEST(ColumnMapTest, DigitsBelowTheColumnCountInOrderElseTheFiveDefaults)
{
    struct Case {
        QString cols;
        int count;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {QString(), 10, {0, 1, 2, 3, 4}},
        {QStringLiteral("abc"), 10, {0, 1, 2, 3, 4}},
        {QStringLiteral("9"), 9, {0, 1, 2, 3, 4}},
        {QStringLiteral("9"), 10, {9}},
        {QStringLiteral("86"), 10, {8, 6}},
        {QStringLiteral("1x1"), 10, {1, 1}},
        {QStringLiteral("0 1二3"), 10, {0, 1, 3}},
        // More digits than captions: cut at the column count, not run past the map.
        {QStringLiteral("0123456789012345"), 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {QStringLiteral("1111111111111"), 9, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // The count belongs in the message because the setting "9" occurs twice, with different
    // results.
    for (const Case& c : cases)
        EXPECT_EQ(map(c.cols, c.count), c.expected) << c.cols.toStdString() << " / " << c.count;
}

// Index 6 has a different caption for stored records and for scans, and an empty one for the watch
// list, whose captions come from the query's columns. That is why the watch list's widths are
// looked up by caption and not by index.
TEST(ColumnMapTest, CaptionsByModeAndWatchListWidthsByCaption)
{
    EXPECT_EQ(ColumnCaption(ModeRecords, 6), QStringLiteral("公民身份号码"));
    EXPECT_EQ(ColumnCaption(ModeScanSearch, 6), QStringLiteral("证件号码"));
    EXPECT_EQ(ColumnCaption(ModeWatchList, 6), QString());
    EXPECT_EQ(RecordColumnGeometry(5).greatest, 800);
    struct Case {
        const char16_t* caption;
        int width;
        int least;
        int greatest;
    };
    for (const Case& c : {Case{u"姓名", 100, 40, 220}, Case{u"公民身份号码", 180, 150, 200}, Case{u"修改日期", 150, 130, 170},
                          Case{u"性别", 50, 30, 70}, Case{u"照片", 150, 130, 350}, Case{u"姓名编号", 100, 40, 220}}) {
        const ColumnGeometry g = WatchListColumnGeometry(QString::fromUtf16(c.caption));
        EXPECT_EQ(g.width, c.width) << QString::fromUtf16(c.caption).toStdString();
        EXPECT_EQ(g.least, c.least);
        EXPECT_EQ(g.greatest, c.greatest);
    }
}

TEST(ListItemTest, CellsComeBackExactlyFromTheirBlock)
{
    ListItemData row;
    EXPECT_EQ(row.CellCount(), 0);
    EXPECT_EQ(row.Cell(0), QString());
    // One byte a character up to U+00FF, two from U+0100; a surrogate pair;
    // rows long enough for every width of the cell ends; more than 255 cells.
    std::vector<QString> many;
    // Every third cell, from the first on, starts with a Chinese character and the others are
    // digits, so both character widths alternate within one row.
    for (int i = 0; i < 300; ++i)
        many.push_back(i % 3 ? QString::number(i) : QStringLiteral("第%1").arg(i));
    // The long rows push the cell ends past 65535: 70000 characters at one byte each, and 40000 at
    // two bytes each, which makes 80000. The empty cells at the start, middle and end must still
    // be counted.
    const std::vector<std::vector<QString>> rows = {
        {QStringLiteral("甲"), QString(), QStringLiteral("2024-05-06 08:00:01"), QStringLiteral(" ")},
        {QStringLiteral("北京市东城区1号"), QStringLiteral("Zoë ÿ"), QString(QChar(0x100)), QStringLiteral("2010.05.12-长期"),
         QString::fromUcs4(U"\U00020000x")},
        {QString(), QString()},
        {QString(70000, u'a'), QStringLiteral("b")},
        {QString(40000, u'中'), QStringLiteral("c"), QString(300, u'd')},
        many,
    };
    // One object takes all the rows in turn, so SetCells has to replace the old contents
    // completely, also when the row shrinks from five cells to two. An index just past either end
    // gives an empty text and no exception.
    for (const std::vector<QString>& cells : rows) {
        row.SetCells(cells);
        EXPECT_EQ(row.CellCount(), int(cells.size()));
        EXPECT_EQ(row.Cells(), cells) << cells.front().left(20).toStdString();
        EXPECT_EQ(row.Cell(int(cells.size())), QString());
        EXPECT_EQ(row.Cell(-1), QString());
    }
}

// Sorts by the GBK codes and not by Unicode: 张 is U+5F20 and 阿 U+963F, so code point order would
// put 张 first, while GBK puts 阿 first. The empty text comes before everything, and a text before a
// longer one that begins with it.
TEST(ListSortTest, GbkBytesWithAsciiLettersFolded)
{
    std::vector<std::unique_ptr<ListItemData>> items;
    for (const char16_t* t : {u"b", u"张", u"a1", u"A", u"阿", u"", u"A"}) {
        auto item = std::make_unique<ListItemData>();
        item->SetCells({QString::fromUtf16(t)});
        items.push_back(std::move(item));
    }
    // Holds the items by reference, so each call gives the order left by the latest sort.
    auto texts = [&] {
        QStringList out;
        for (const auto& i : items)
            out << i->Cell(0);
        return out;
    };
    SortItems(items, 0, true);
    // 阿 is B0A2 in GBK, 张 D5C5: Chinese after ASCII, by their codes.
    EXPECT_EQ(texts(), (QStringList{"", "A", "A", "a1", "b", "阿", "张"}));
    SortItems(items, 0, false);
    EXPECT_EQ(texts(), (QStringList{"张", "阿", "b", "a1", "A", "A", ""}));

    // The two comparison functions take no column; they read it from this shared variable, which
    // must be set before they are called directly.
    SortCellIndex = 0;
    // The items are still in descending order here: 0 is 张, 1 is 阿, and 4 and 5 are the two equal
    // "A" texts. The same pair must give opposite signs in the two directions, and equal texts
    // must give 0.
    EXPECT_LT(CompareItemsAscending(items[1].get(), items[0].get()), 0);
    EXPECT_GT(CompareItemsDescending(items[1].get(), items[0].get()), 0);
    EXPECT_EQ(CompareItemsAscending(items[4].get(), items[5].get()), 0);
}

class CellTextTest : public HistoryTest {};

// Compares the cells for stored records and then for scans. The second argument of
// FormatRecordCells tells them apart: false for rows of KvoTable, true for rows of KvoOTable,
// where the document type decides what some cells show.
TEST_F(CellTextTest, RecordCellsOfEveryDocumentType)
{
    // Each value set here meets a special case: sex 2 still reads 男, nation 96 has a name of its
    // own, the end date 2100-02-08 is shown as 长期, and the empty address becomes a single blank.
    StoredRecord longTerm;
    longTerm.readTime = QStringLiteral("2012-03-05 14:07:09");
    longTerm.sex = 2;
    longTerm.nation = 96;
    longTerm.validTo = QStringLiteral("2100-02-08");
    longTerm.address.clear();
    addRecord(longTerm);
    StoredRecord other;
    other.readTime = QStringLiteral("2012-03-05 14:07:10");
    other.sex = 0;
    other.nation = 57;
    addRecord(other);

    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q.setSql(QStringLiteral("SELECT * FROM KvoTable ORDER BY 读证时间"));
    q.open();
    ListItemData row;
    ASSERT_TRUE(FormatRecordCells(q, false, row));
    EXPECT_EQ(row.Cells(), (std::vector<QString>{"2012-03-05 14:07:09", "张三", "男", "革家人", "1980-05-07", " ",
                                               "11010119800507001X", "北京市公安局东城分局", "2010.05.12-长期",
                                               "二代身份证", "1"}));
    {
        // A row's cells outlive the query they came from.
        database::Query gone(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        // In descending order this query starts at the second record, hence the number 2 in the
        // last cell. The cells are compared after close(), so they must not depend on the open
        // query.
        gone.setSql(QStringLiteral("SELECT * FROM KvoTable ORDER BY 读证时间 DESC"));
        gone.open();
        ListItemData kept;
        ASSERT_TRUE(FormatRecordCells(gone, false, kept));
        gone.close();
        EXPECT_EQ(kept.Cells(), (std::vector<QString>{"2012-03-05 14:07:10", "张三", "女", "其他族", "1980-05-07",
                                                    "北京市东城区某某路1号", "11010119800507001X", "北京市公安局东城分局",
                                                    "2010.05.12-2030.05.12", "二代身份证", "2"}));
    }
    // The first query has kept its own position, so this moves it to the second record. The row
    // object is filled again and must show nothing of the first.
    q.next();
    ASSERT_TRUE(FormatRecordCells(q, false, row));
    EXPECT_EQ(row.Cell(2), QStringLiteral("女"));
    EXPECT_EQ(row.Cell(3), QStringLiteral("其他族"));
    EXPECT_EQ(row.Cell(8), QStringLiteral("2010.05.12-2030.05.12"));

    struct Scan {
        int type;
        std::vector<QString> cells3489; // cells 3, 4, 8, 9
    };
    // All three are stored with the birth date 1980-1-5. Type 1 shows nation, padded birth date
    // and the whole validity. Type 2 shows the birth date to the month and leaves nation and
    // validity blank. Type 3 shows the full birth date, but of the validity just the end.
    const std::vector<Scan> scans = {
        {1, {"汉", "1980-01-05", "2010.05.12-2030.05.12", "一代身份证"}},
        {2, {" ", "1980-01", " ", "驾照"}},
        {3, {" ", "1980-01-05", "2030.05.12", "护照"}},
    };
    for (const Scan& s : scans) {
        StoredRecord r;
        r.docType = s.type;
        r.birth = QStringLiteral("1980-1-5");
        // The seconds end in the type, so sorting by read time returns the rows in the order of
        // the cases; the unknown type at :09 comes last.
        r.readTime = QStringLiteral("2012-03-05 15:00:0%1").arg(s.type);
        addRecord(r);
    }
    StoredRecord unknown;
    unknown.docType = 4;
    unknown.readTime = QStringLiteral("2012-03-05 15:00:09");
    addRecord(unknown);

    q.setSql(QStringLiteral("SELECT * FROM KvoOTable ORDER BY 读证时间"));
    q.open();
    for (const Scan& s : scans) {
        ListItemData scan;
        ASSERT_TRUE(FormatRecordCells(q, true, scan)) << s.type;
        EXPECT_EQ((std::vector<QString>{scan.Cell(3), scan.Cell(4), scan.Cell(8), scan.Cell(9)}), s.cells3489)
            << "type " << s.type;
        q.next();
    }
    ListItemData rest;
    // The loop's last next() has moved to the record of type 4. An unknown type is reported by the
    // return value, without an exception, and the row stays without cells.
    EXPECT_FALSE(FormatRecordCells(q, true, rest));
    EXPECT_EQ(rest.CellCount(), 0);
}

// Builds each row in three ways that must agree: filled from the query with a cell store,
// referring to a row of that store, and filled without a store from a query that delivers the
// number as text.
TEST_F(CellTextTest, ARecordReadFromItsRowShowsTheCellsOfItsPackedRow)
{
    // In the order of their read times; cells 0-9 (cell 10 is the number).
    struct Case {
        StoredRecord record;
        std::vector<QString> cells;
    };
    auto record = [](QString readTime, QString name, int sex, int nation, QString birth, QString address,
                     QString code, QString agency, QString from, QString to) {
        StoredRecord r;
        r.readTime = readTime;
        r.name = name;
        r.sex = sex;
        r.nation = nation;
        r.birth = birth;
        r.address = address;
        r.code = code;
        r.agency = agency;
        r.validFrom = from;
        r.validTo = to;
        // Not shown in the list: stored after the shown columns.
        r.newAddresses = QStringList{QStringLiteral("新住址一"), QStringLiteral("新住址二")};
        return r;
    };
    // The cases must stay in ascending read time, because the loop below pairs the query's row i
    // with case i. They are also inserted in this order, which makes the record number i + 1.
    const std::vector<Case> cases = {
        {record("2024-05-06 10:00:00", "张三", 1, 1, "1980-5-7", "北京市东城区某某路1号", "11010119800507001X",
                "北京市公安局东城分局", "2010-05-12", "2030-05-12"),
         {"2024-05-06 10:00:00", "张三", "男", "汉", "1980-05-07", "北京市东城区某某路1号", "11010119800507001X",
          "北京市公安局东城分局", "2010.05.12-2030.05.12", "二代身份证"}},
        // Long-term validity, empty texts, a woman, a special nation code.
        {record("2024-05-06 10:00:01", "", 0, 96, "1901-01-09", "", "", "", "2001-02-03", "2100-02-08"),
         {"2024-05-06 10:00:01", "", "女", "革家人", "1901-01-09", " ", " ", " ", "2001.02.03-长期", "二代身份证"}},
        // Any code but 0 is a man; a code without a name is 其他族; dates at the ends of the year.
        {record("2024-12-31 23:59:59", "Ann 李", 2, 57, "2000-12-31", "x", "1", "某某分局", "2020-01-01",
                "2040-12-31"),
         {"2024-12-31 23:59:59", "Ann 李", "男", "其他族", "2000-12-31", "x", "1", "某某分局",
          "2020.01.01-2040.12.31", "二代身份证"}},
        // The last ordinary nation code; the day after the long-term end.
        {record("2025-01-02 03:04:05", "阿依古丽·买买提", 1, 56, "2009-10-11", "新疆维吾尔自治区", "65", "乌鲁木齐市公安局",
                "2019-10-11", "2100-02-09"),
         {"2025-01-02 03:04:05", "阿依古丽·买买提", "男", "基诺", "2009-10-11", "新疆维吾尔自治区", "65",
          "乌鲁木齐市公安局", "2019.10.11-2100.02.09", "二代身份证"}},
        // Nation code 0.
        {record("2025-01-02 03:04:06", "王五", 1, 0, "1975-06-15", "上海市", "31", "上海市公安局", "2015-06-15",
                "2025-06-15"),
         {"2025-01-02 03:04:06", "王五", "男", "其他族", "1975-06-15", "上海市", "31", "上海市公安局",
          "2015.06.15-2025.06.15", "二代身份证"}},
    };
    for (const Case& c : cases)
        addRecord(c.record);

    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    q.setSql(QStringLiteral("SELECT * FROM KvoTable ORDER BY 读证时间"));
    q.open();
    // The same records with the number as a text: a row of them is packed.
    database::Query packedQuery(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    packedQuery.setSql(QStringLiteral("SELECT CAST(编号 AS TEXT) AS 编号,读证时间,姓名,性别,民族,出生日期,住址,公民身份号码,"
                                      "签发机关,有效开始日期,有效结束日期 FROM KvoTable ORDER BY 读证时间"));
    packedQuery.open();
    // The store is made for q, so it serves the two rows that stem from q; the row from
    // packedQuery is formatted without it.
    const ListCellStore::Ref store = ListCellStore::For(q);
    // Both queries sort by read time, and the times are all different, so moving them together
    // keeps them on the same record.
    for (std::size_t i = 0; i < cases.size(); ++i, q.next(), packedQuery.next()) {
        const std::string what = cases[i].record.readTime.toStdString();
        ASSERT_FALSE(q.eof()) << what;
        ListItemData filled, referring, packed;
        ASSERT_TRUE(FormatRecordCells(q, false, filled, store.get()));
        // recNo() counts from 1 and the store's rows from 0: the second record, with recNo() 2, is
        // row 1.
        referring.ReferTo(*store.get(), q.recNo() - 1);
        ASSERT_TRUE(FormatRecordCells(packedQuery, false, packed));
        std::vector<QString> expected = cases[i].cells;
        expected.push_back(QString::number(i + 1));
        EXPECT_EQ(referring.Cells(), expected) << what;
        EXPECT_EQ(filled.Cells(), expected) << what;
        EXPECT_EQ(packed.Cells(), expected) << what;
        // An index equal to the cell count is already outside, and a referring row answers it with
        // an empty text just as a packed one does.
        EXPECT_EQ(referring.Cell(RecordCellCount), QString()) << what;
    }
}

TEST_F(CellTextTest, AStoredValueToConvertOrRefuseIsDealtWithInTheFill)
{
    // Values another program may have stored: dates not in the canonical
    // form are written in the list's form, and codes or dates that are none
    // fail the row while it is filled, not when it is drawn.
    struct Case {
        // Inserted into the UPDATE as it stands, so it is an SQL expression: '1980-5-' || '7'
        // stores the text 1980-5-7.
        const char* assignment;
        int cell; // -1: the row fails
        const char* text;
    };
    const Case cases[] = {
        {"读证时间 = '2024-5-6 ' || '10:00:00'", 0, "2024-05-06 10:00:00"},
        {"出生日期 = '1980-5-' || '7'", 4, "1980-05-07"},
        {"性别 = 'x' || ''", -1, nullptr},
        {"民族 = 'x' || ''", -1, nullptr},
        {"读证时间 = 'no ' || 'date'", -1, nullptr},
        {"有效结束日期 = 'no ' || 'date'", -1, nullptr},
    };
    addRecord(StoredRecord());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QStringLiteral("UPDATE KvoTable SET %1").arg(QString::fromUtf8(c.assignment)));
        // The UPDATE has no WHERE clause, so the count of 1 also proves that the table holds a
        // single record, the one the SELECT then reads.
        ASSERT_EQ(q.execSql(), 1);
        q.setSql(QStringLiteral("SELECT * FROM KvoTable"));
        q.open();
        ListItemData row;
        if (c.cell < 0) {
            // A bad code or date raises database::Error, unlike an unknown document type, for
            // which FormatRecordCells returns false.
            EXPECT_THROW(FormatRecordCells(q, false, row), database::Error);
        } else {
            // In this table a field stands one place after its cell: cell 0 comes from field 1 and
            // cell 4 from field 5. The check makes sure that the odd form really reached the
            // table; otherwise the conversion below would prove nothing.
            EXPECT_FALSE(q.field(c.cell == 0 ? 1 : 5).isCanonicalDate()) << "stored as written";
            ASSERT_TRUE(FormatRecordCells(q, false, row));
            EXPECT_EQ(row.Cell(c.cell), QString::fromUtf8(c.text));
        }
        // Each case ends with a fresh default record, so a value spoiled by one case cannot make
        // the next one fail.
        q.close();
        q.setSql(QStringLiteral("DELETE FROM KvoTable"));
        q.execSql();
        addRecord(StoredRecord());
    }
}

// The columns are taken from the query's own field names. With 序号 left out, cell 0 is the name and
// not the serial.
TEST_F(CellTextTest, WatchListCellsLeaveOutTheSerialAndTellWhetherAPhotoIsThere)
{
    database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    // The rows are made by the SELECT itself, so no watch list table is needed. ORDER BY 1 sorts
    // by the serial and fixes which row comes first.
    q.setSql(QStringLiteral("SELECT 1 AS 序号, '李四' AS 姓名, '110101' AS 公民身份号码, x'FFD8FF' AS 照片 "
                            "UNION ALL SELECT 2, '王五', NULL, NULL ORDER BY 1"));
    q.open();
    EXPECT_EQ(WatchListColumns(q), (QStringList{"姓名", "公民身份号码", "照片"}));
    ListItemData row;
    FormatWatchListCells(q, row);
    EXPECT_EQ(row.Cells(), (std::vector<QString>{"李四", "110101", "有"}));
    q.next();
    FormatWatchListCells(q, row);
    // A NULL text becomes an empty cell here, not the single blank that a stored record shows for
    // an empty address. A NULL photo reads 无, while the three bytes of the first row read 有.
    EXPECT_EQ(row.Cells(), (std::vector<QString>{"王五", "", "无"}));
}

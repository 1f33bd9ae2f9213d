// The Jet-to-SQLite translation, without a database.
#include "error.h"
#include "jetsql.h"

#include <gtest/gtest.h>

using database::Error;
using database::ErrorKind;
using namespace database::jetsql;

namespace {

// Plays the part of the schema lookup that translate calls to learn whether a column holds dates.
// The table name matches in either case, the column name exactly. Text written to a column not
// named here must come through unchanged.
bool testDateColumns(const QString& table, const QString& column)
{
    return table.compare(u"KvoTable", Qt::CaseInsensitive) == 0
        && (column == u"读证时间" || column == u"出生日期" || column == u"有效结束日期");
}

// A wrong statement count fails without ending the test, and value(0) gives an empty string for an
// empty list, so there is no access out of range. Runs of white space fold to one space.
QString translated(const QString& sql)
{
    const Translation t = translate(sql, testDateColumns);
    EXPECT_EQ(t.statements.size(), 1);
    return t.statements.value(0).simplified();
}

// The name becomes part of the test's name, so two entries must still differ once their
// punctuation has turned into underscores.
struct Case {
    const char* name;
    const char* jet;
    const char* native;
};

// A TOP moves to the end of its own SELECT as a LIMIT, inside the brackets that enclose it. In the
// nested case the inner query keeps rows 1 to 150, the middle one takes the last 50 of them, 101
// to 150, and the outer one puts these back in ascending order. Moving a LIMIT to the wrong level
// would give another page.
const Case cases[] = {
    {"top", "SELECT TOP 5 * FROM t ORDER BY a", "SELECT * FROM t ORDER BY a LIMIT 5"},
    {"top zero", "SELECT TOP 0 a FROM t", "SELECT a FROM t LIMIT 0"},
    {"top with distinctrow and semicolon", "SELECT DISTINCTROW TOP 3 a FROM t;", "SELECT DISTINCT a FROM t LIMIT 3;"},
    {"nested top pages",
     "SELECT * FROM (SELECT TOP 50 * FROM (SELECT TOP 150 * FROM [名单] WHERE [姓名] LIKE :v ORDER BY 序号) "
     "ORDER BY 序号 DESC) ORDER BY 序号",
     "SELECT * FROM (SELECT * FROM (SELECT * FROM [名单] WHERE [姓名] LIKE :v ORDER BY 序号 LIMIT 150) "
     "ORDER BY 序号 DESC LIMIT 50) ORDER BY 序号"},
    {"top before a trailing comment", "SELECT TOP 1 a FROM t -- last", "SELECT a FROM t LIMIT 1 -- last"},
    {"top as a column name", "SELECT top FROM t WHERE top = 1", "SELECT top FROM t WHERE top = 1"},
    {"short date literal", "DELETE FROM ReadingDate WHERE RDate=#2024-5-7#",
     "DELETE FROM ReadingDate WHERE RDate='2024-05-07 00:00:00'"},
    {"long date literal and range", "SELECT 编号 FROM KvoTable WHERE 读证时间 > #2005-03-07# AND 读证时间 < #2005-3-8#",
     "SELECT 编号 FROM KvoTable WHERE 读证时间 > '2005-03-07 00:00:00' AND 读证时间 < '2005-03-08 00:00:00'"},
    {"date literal with time", "SELECT 1 FROM t WHERE d = #2024-1-5 9:3:7#",
     "SELECT 1 FROM t WHERE d = '2024-01-05 09:03:07'"},
    {"nothing inside a string", "SELECT '#2024-5-7# [x] TOP 5 \"q\"' FROM t",
     "SELECT '#2024-5-7# [x] TOP 5 \"q\"' FROM t"},
    {"double quotes are text", "SELECT a FROM t WHERE b = \"it's\"", "SELECT a FROM t WHERE b = 'it''s'"},
    {"nothing inside brackets", "SELECT [a#b TOP 5] FROM [Text;Database=/x].[u_blk_data200#txt]",
     "SELECT [a#b TOP 5] FROM [Text;Database=/x].[u_blk_data200#txt]"},
    {"nothing inside comments", "SELECT a /* TOP 5 #x# */ FROM t", "SELECT a /* TOP 5 #x# */ FROM t"},
    {"insert literal into a date column",
     "INSERT INTO KvoTable(读证时间,姓名)\nVALUES('2024-1-5 9:3:7',:name)",
     "INSERT INTO KvoTable(读证时间,姓名) VALUES('2024-01-05 09:03:07',:name)"},
    {"insert text into a text column stays", "INSERT INTO KvoTable(姓名,读证时间) VALUES('1980-5',#2024-1-5#)",
     "INSERT INTO KvoTable(姓名,读证时间) VALUES('1980-5','2024-01-05 00:00:00')"},
    {"update a date column with a year and month", "UPDATE KvoTable SET 出生日期='1980-5', 姓名='1980-5' WHERE 编号=1",
     "UPDATE KvoTable SET 出生日期='1980-05-01 00:00:00', 姓名='1980-5' WHERE 编号=1"},
    {"empty text into a date column is null", "UPDATE KvoTable SET 有效结束日期='' WHERE 编号=1",
     "UPDATE KvoTable SET 有效结束日期=NULL WHERE 编号=1"},
    {"jet booleans", "UPDATE Config SET Auto=True, ShowLogin=false", "UPDATE Config SET Auto=-1, ShowLogin=0"},
    {"jet column types",
     "CREATE TABLE t (id counter(1,1), n text(18), d datetime, p image, b bit, l long, m memo WITH COMPRESSION, "
     "y byte, c char(18))",
     "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, n TEXT COLLATE NOCASE, d DATETIME, p BLOB, b BIT, "
     "l INTEGER, m TEXT COLLATE NOCASE , y INTEGER, c TEXT COLLATE NOCASE)"},
    {"counter that is also the primary key", "CREATE TABLE t (id autoincrement PRIMARY KEY, x longbinary)",
     "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT , x BLOB)"},
    {"index names are per table", "CREATE UNIQUE INDEX idx1 ON [名单] (序号)",
     "CREATE UNIQUE INDEX \"名单#idx1\" ON [名单] (序号)"},
    {"dropping an index of a table", "DROP INDEX xm ON [名单]", "DROP INDEX \"名单#xm\""},
    {"adding an image column", "ALTER TABLE [名单] ADD COLUMN 照片 image", "ALTER TABLE [名单] ADD COLUMN 照片 BLOB"},
};

class Translate : public ::testing::TestWithParam<Case> {};

// The expected text is simplified like the result, so line breaks and double spaces don't matter.
// A single space still does, as the one left before a comma where a Jet keyword was dropped.
TEST_P(Translate, GivesTheNativeStatement)
{
    EXPECT_EQ(translated(QString::fromUtf8(GetParam().jet)), QString::fromUtf8(GetParam().native).simplified());
}

// A test name may hold letters, digits and underscores, so "top zero" becomes "top_zero". The cast
// is needed because isalnum is undefined for a negative char.
INSTANTIATE_TEST_SUITE_P(Shapes, Translate, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// SQLite cannot add a primary key column to an existing table. The counter therefore becomes a
// plain INTEGER column, and a second statement fills it from rowid; the two must run in this
// order.
TEST(Translate, AddingACounterNumbersTheRowsInOrder)
{
    const Translation t = translate(QStringLiteral("ALTER TABLE [名单] ADD COLUMN 序号 counter(1,1)"), nullptr);
    ASSERT_EQ(t.statements.size(), 2);
    EXPECT_EQ(t.statements[0], QStringLiteral("ALTER TABLE [名单] ADD COLUMN 序号 INTEGER"));
    EXPECT_EQ(t.statements[1], QStringLiteral("UPDATE [名单] SET 序号 = rowid"));
    EXPECT_TRUE(t.changesSchema);
}

// In the INSERT the values get the numbers 1, 2, 1, 3 and 4, the bare question mark taking the
// next free one. Numbers 2, 3 and 4 feed date columns; 1 feeds two text columns. In the UPDATE
// only :b, number 2, does.
TEST(Translate, MarksTheParametersThatFeedDateColumns)
{
    // SQLite numbers :name by first use; a repeated name keeps its number.
    const Translation t = translate(
        QStringLiteral("INSERT INTO KvoTable(姓名,出生日期,住址,有效结束日期,读证时间) VALUES(:name,:birthday,:name,?,:T)"),
        testDateColumns);
    EXPECT_EQ(t.dateParameters, (QSet<int>{2, 3, 4}));
    const Translation u = translate(QStringLiteral("UPDATE KvoTable SET 姓名=:a, 出生日期=:b WHERE 编号=:c"), testDateColumns);
    EXPECT_EQ(u.dateParameters, (QSet<int>{2}));
}

struct Refusal {
    const char* name;
    const char* sql;
    ErrorKind kind;
};

// A hex escape in a C++ string takes in all the hex digits after it, so the letter after \x01 must
// not be one of a to f. The last entry has another kind: its statement is well formed and its
// value is what fails.
const Refusal refusals[] = {
    {"closing bracket in a name", "SELECT * FROM [a]b]", ErrorKind::Command},
    {"opening bracket in a name", "SELECT * FROM [a[b]", ErrorKind::Command},
    {"control character in a name", "SELECT * FROM [a\x01z]", ErrorKind::Command},
    {"empty name", "SELECT * FROM []", ErrorKind::Command},
    {"unclosed name", "SELECT * FROM [abc", ErrorKind::Command},
    {"control character outside a literal", "SELECT a\x02 FROM t", ErrorKind::Command},
    {"no such date", "SELECT 1 FROM t WHERE d = #2024-13-1#", ErrorKind::Command},
    {"unclosed text", "SELECT 'abc FROM t", ErrorKind::Command},
    {"two statements", "DELETE FROM a; DELETE FROM b", ErrorKind::Command},
    {"top percent", "SELECT TOP 5 PERCENT * FROM t", ErrorKind::Command},
    {"top in a compound query", "SELECT TOP 2 a FROM t UNION SELECT b FROM u", ErrorKind::Command},
    {"counter with another seed", "CREATE TABLE t (id counter(5,1))", ErrorKind::Command},
    {"no date for a date column", "INSERT INTO KvoTable(读证时间) VALUES('yesterday')", ErrorKind::Other},
};

class Refuse : public ::testing::TestWithParam<Refusal> {};

// FAIL leaves the test by returning, so the handler does not see it. An exception of another type
// isn't caught here and fails the test as well.
TEST_P(Refuse, ThrowsItsClass)
{
    try {
        translate(QString::fromUtf8(GetParam().sql), testDateColumns);
        FAIL() << "translated";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), GetParam().kind) << e.what();
    }
}

// These names need the same replacement as those of the translated cases.
INSTANTIATE_TEST_SUITE_P(Statements, Refuse, ::testing::ValuesIn(refusals), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// The NUL is joined in as a QChar because a QString counts its length and carries it along. Text
// after it must not slip by unseen.
TEST(Translate, RefusesNul)
{
    EXPECT_THROW(translate(QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral("x"), nullptr), Error);
}

// Spaces, hyphens and Chinese characters pass; brackets, control characters and the empty name
// don't. quoteIdentifier has a way to write its own delimiter, by doubling it, so a name with a
// double quote is quoted and not refused.
TEST(Names, AcceptableForBrackets)
{
    EXPECT_TRUE(isAcceptableName(QStringLiteral("2024年 名单-1")));
    EXPECT_FALSE(isAcceptableName(QStringLiteral("a]b")));
    EXPECT_FALSE(isAcceptableName(QStringLiteral("a[b")));
    EXPECT_FALSE(isAcceptableName(QStringLiteral("a\tb")));
    EXPECT_FALSE(isAcceptableName(QString()));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

} // namespace

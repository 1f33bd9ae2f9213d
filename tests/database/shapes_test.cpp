// The statement shapes that the history window, the watch-list check and
// the import compose, run on a small stored data set.
#include "connection.h"
#include "connectionstring.h"
#include "dbfixture.h"
#include "error.h"
#include "query.h"

#include <gtest/gtest.h>

#include <QDate>

using database::Error;
using database::ErrorKind;
using database::Query;

namespace {

// The list "2024 名单" holds 250 rows; row n has the name "人n" and an ID
// number ending in its number, row 42's with a lower-case x.
class Shapes : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        // KvoTable, ReadingDate, UserTable and BLKTable are filled below but not created here, so
        // the base set-up has to run first.
        DatabaseTest::SetUp();
        // The times sit on the edges of a day: 张三 at midnight of 7 May, 李四 one second later, 赵六 at
        // midnight of 8 May. Whether a condition says > or >= therefore decides if 张三 is found.
        const char* records[] = {
            "INSERT INTO KvoTable(读证时间,姓名,出生日期,Photo) VALUES('2024-5-7 0:0:0','张三','1980-5-6',NULL)",
            "INSERT INTO KvoTable(读证时间,姓名,出生日期,Photo) VALUES('2024-5-7 0:0:1','李四','1990-12-1',X'FFD8')",
            "INSERT INTO KvoTable(读证时间,姓名,出生日期,Photo) VALUES('2024-5-7 12:30:0','王三','1975-1-1',X'FFD8')",
            "INSERT INTO KvoTable(读证时间,姓名,出生日期,Photo) VALUES('2024-5-8 0:0:0','赵六','2001-7-7',NULL)",
            "INSERT INTO ReadingDate(RDate) VALUES(#2024-5-7#)",
            "INSERT INTO ReadingDate(RDate) VALUES(#2024-5-8#)",
            "INSERT INTO UserTable(UName,UPW) VALUES('admin','21232F297A57A5A743894A0E4A801FC3')",
            "INSERT INTO BLKTable(BLKTableName,bid,bid_pri,bname,bname_pri) VALUES('2024 名单','公民身份号码',1,'姓名',1)",
        };
        for (const char* sql : records)
            exec(kvo(), QString::fromUtf8(sql));
        // The order counts: the rows go in before the counter column is added, so the counter
        // numbers rows that exist, and the photo update then picks each tenth row by that number.
        // The recursive query makes i = 1 to 250. An ID is ten digits and i padded to eight, 18
        // characters in all. The birth date goes by i % 3: 83 rows get 1980-5-6, 84 a text that is
        // no date and 83 get 1999-9-9.
        const char* list[] = {
            "CREATE TABLE [2024 名单] (姓名 text(50), 公民身份号码 text(18), 出生日期 text(10))",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
            "INSERT INTO [2024 名单] (姓名, 公民身份号码, 出生日期) "
            "SELECT '人' || i, CASE WHEN i = 42 THEN '11010119800101004x' ELSE printf('1101011980%08d', i) END, "
            "CASE i % 3 WHEN 0 THEN '1980-5-6' WHEN 1 THEN '坏日期' ELSE '1999-9-9' END FROM n",
            "ALTER TABLE [2024 名单] ADD COLUMN 序号 counter(1,1)",
            "CREATE UNIQUE INDEX idx1 ON [2024 名单] (序号)",
            "ALTER TABLE [2024 名单] ADD COLUMN 照片 image",
            "UPDATE [2024 名单] SET 照片 = X'FFD8FF' WHERE 序号 % 10 = 0",
            "CREATE INDEX xm ON [2024 名单] ([姓名])",
            "CREATE INDEX zh ON [2024 名单] ([公民身份号码])",
        };
        for (const char* sql : list)
            exec(kvodl(), QString::fromUtf8(sql));
    }

    // Returns the first column only, in the order of the query, so a SELECT * case is checked by
    // its first field alone. Parameter names are given without the colon they have in the SQL.
    static QStringList rows(const QString& connection, const QString& sql, const QVariantMap& params = {})
    {
        Query q(connection);
        q.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.open();
        QStringList values;
        for (; !q.eof(); q.next())
            values.append(q.field(0).asString());
        return values;
    }
};

// Both ends count: numbers(201, 250) gives 50 strings.
QStringList numbers(int from, int to)
{
    QStringList n;
    for (int i = from; i <= to; ++i)
        n.append(QString::number(i));
    return n;
}

TEST_F(Shapes, ReturnTheRowsTheProgramExpects)
{
    struct Case {
        const char* what;
        // True runs the case on kvodl(), where the lists are, false on kvo().
        bool watchLists;
        const char* sql;
        QVariantMap params;
        QStringList expected;
    };
    // %1 is the number of rows on the page, %2 the number of rows up to the page's end and %3 an
    // optional WHERE clause with its leading blank. The innermost query takes the first %2 rows,
    // the middle one turns them round and keeps the last %1, and the outer one restores the order.
    // On a last page that is not full, %1 must be the remainder, or rows of the page before come
    // along.
    const QString pageOfList = QStringLiteral(
        "SELECT 序号 FROM (SELECT TOP %1 * FROM (SELECT TOP %2 * FROM [2024 名单]%3 ORDER BY 序号) "
        "ORDER BY 序号 DESC) ORDER BY 序号");
    // The first two cases differ at the lower edge: > leaves out the midnight record of 张三, >=
    // takes it in. Row 42 is stored with a small x and must be found by a capital X. In the last
    // case the 84 texts that are no date drop out without an error and the 83 rows of 1980 are too
    // early, which leaves the 83 of 1999-9-9.
    const Case cases[] = {
        {"a day's records: a midnight record is not inside", false,
         "SELECT 姓名 from KvoTable where (读证时间 > #2024-05-07# AND 读证时间 < #2024-5-8#) order by 读证时间 desc",
         {}, {QStringLiteral("王三"), QStringLiteral("李四")}},
        {"a day from its first second", false,
         "SELECT 姓名 FROM KvoTable WHERE 读证时间 >= #2024-5-7# AND 读证时间 < #2024-5-8# ORDER BY 读证时间", {},
         {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王三")}},
        {"a day row by its short date", false, "SELECT RDate FROM ReadingDate WHERE RDate = #2024-05-07#", {},
         {QStringLiteral("2024-5-7")}},
        {"the day rows in order", false, "SELECT * FROM ReadingDate ORDER BY RDate ASC", {},
         {QStringLiteral("2024-5-7"), QStringLiteral("2024-5-8")}},
        {"a count", false, "SELECT COUNT(*) FROM KvoTable", {}, {QStringLiteral("4")}},
        {"a search scope with date parameters", false,
         "SELECT 姓名 FROM KvoTable WHERE 读证时间 >= :s AND 读证时间 < :e ORDER BY 读证时间 DESC",
         {{QStringLiteral("s"), QDate(2024, 5, 8)}, {QStringLiteral("e"), QDate(2024, 5, 9)}}, {QStringLiteral("赵六")}},
        {"a name contains a word", false, "SELECT 姓名 FROM KvoTable WHERE 姓名 LIKE :w ORDER BY 读证时间",
         {{QStringLiteral("w"), QStringLiteral("%三%")}}, {QStringLiteral("张三"), QStringLiteral("王三")}},
        {"records without a photo", false, "SELECT 姓名 FROM KvoTable WHERE Photo IS NULL ORDER BY 读证时间", {},
         {QStringLiteral("张三"), QStringLiteral("赵六")}},
        {"birth dates compared as dates", false,
         "SELECT 姓名 FROM KvoTable WHERE (DateValue(出生日期) >= :s AND DateValue(出生日期) <= :e) ORDER BY 出生日期",
         {{QStringLiteral("s"), QDate(1980, 5, 6)}, {QStringLiteral("e"), QDate(1990, 12, 1)}},
         {QStringLiteral("张三"), QStringLiteral("李四")}},
        {"user names without regard to case", false, "SELECT UName FROM UserTable WHERE UName = :n",
         {{QStringLiteral("n"), QStringLiteral("ADMIN")}}, {QStringLiteral("admin")}},
        {"the lists the check uses", false, "SELECT BLKTableName FROM BLKTable WHERE bid_pri>0 OR bname_pri>0", {},
         {QStringLiteral("2024 名单")}},
        {"a list's ID equals a card's X", true, "SELECT 序号 FROM [2024 名单] WHERE [公民身份号码] = :v",
         {{QStringLiteral("v"), QStringLiteral("11010119800101004X")}}, {QStringLiteral("42")}},
        {"a list's name", true, "SELECT * FROM [2024 名单] WHERE [姓名] = :v", {{QStringLiteral("v"), QStringLiteral("人7")}},
         {QStringLiteral("人7")}},
        {"a page of a list by number", true,
         "SELECT 序号 FROM [2024 名单] WHERE 序号 > 200 AND 序号 <= 300 ORDER BY 序号", {}, numbers(201, 250)},
        {"the first row of a list", true, "SELECT TOP 1 序号 FROM [2024 名单]", {}, {QStringLiteral("1")}},
        {"list rows with a photo", true, "SELECT 序号 FROM [2024 名单] WHERE 照片 IS NOT NULL AND 序号 <= 30", {},
         {QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30")}},
        {"a bad stored date does not stop a search", true,
         "SELECT COUNT(*) FROM [2024 名单] WHERE DateValue(出生日期) >= :s", {{QStringLiteral("s"), QDate(1990, 1, 1)}},
         {QStringLiteral("83")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.watchLists ? kvodl() : kvo(), QString::fromUtf8(c.sql), c.params), c.expected) << c.what;

    // Page 3 of 250 rows: the first 300, of those the last 50, in order.
    EXPECT_EQ(rows(kvodl(), pageOfList.arg(50).arg(300).arg(QString())), numbers(201, 250));
    // Page 2 of a search result of 150 rows (every row whose name holds "1").
    const QStringList result = rows(kvodl(), QStringLiteral("SELECT 序号 FROM [2024 名单] WHERE [姓名] LIKE :v ORDER BY 序号"),
                                    {{QStringLiteral("v"), QStringLiteral("%1%")}});
    // With 100 rows or fewer there is no second page, and the row count computed next would be
    // zero or negative.
    ASSERT_GT(result.size(), 100);
    // The rows left for page 2: of the numbers 1 to 250, 133 hold the digit 1, so this is 33.
    const int last = int(result.size()) - 100;
    // TOP 200 takes in all 133 rows, and the last 33 of them are what mid(100) returns. The search
    // word is bound as :v, so its own %1 never meets the markers that arg() replaces.
    EXPECT_EQ(rows(kvodl(), pageOfList.arg(last).arg(200).arg(QStringLiteral(" WHERE [姓名] LIKE :v")),
                   {{QStringLiteral("v"), QStringLiteral("%1%")}}),
              result.mid(100));
}

TEST_F(Shapes, TheIdLookupUsesItsIndex)
{
    Query q(kvodl());
    // SQLite takes an index for a comparison only if both use the same collation, so a case-blind
    // lookup needs an index that is case-blind too. A mismatch would still give the right rows,
    // only by reading the whole list.
    q.setSql(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM [2024 名单] WHERE [公民身份号码] = :v"));
    q.setParam(QStringLiteral("v"), QStringLiteral("11010119800101004X"));
    q.open();
    QString plan;
    for (; !q.eof(); q.next())
        plan += q.field(QStringLiteral("detail")).asString();
    EXPECT_TRUE(plan.contains(QLatin1String("USING INDEX"))) << plan.toStdString();
    // The index zh is stored with the table's name and a # in front. The check above would pass
    // with another index, this one names the right one.
    EXPECT_TRUE(plan.contains(QStringLiteral("2024 名单#zh"))) << plan.toStdString();
}

TEST_F(Shapes, DeletionByKeyTakesInListsOfTheProgramsSize)
{
    // The history deletes by key in statements of up to 65400 GBK bytes.
    exec(kvo(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                               "INSERT INTO KvoTable(读证时间, 姓名) SELECT '2024-06-01 10:00:00', 'n' || i FROM n"));
    QString sql = QStringLiteral("DELETE FROM KvoTable WHERE 编号 in (");
    int keys = 0;
    // The loop ends with the first key that takes the text past 65400 characters. The start has 34
    // characters and a key adds its digits and a comma, which makes 12695 keys, 100 to 12794.
    for (int key = 100; sql.size() <= 65400; ++key, ++keys)
        sql += QString::number(key) + u',';
    // The last comma becomes the closing bracket, so the length stays as it is.
    sql[sql.size() - 1] = u')';
    EXPECT_GT(sql.toUtf8().size(), 65400);
    // The count of deleted rows equals the count of keys only if the statement ran uncut and each
    // key had its row.
    EXPECT_EQ(exec(kvo(), sql), keys);
}

TEST_F(Shapes, FailuresCarryTheirClass)
{
    struct Case {
        const char* what;
        QString connection;
        const char* sql;
        ErrorKind kind;
    };
    // The first four fail in the statement on a database that opens; the last has a sound
    // statement and fails on the key.
    const Case cases[] = {
        {"a syntax error", kvo(), "SELEC * FROM KvoTable", ErrorKind::Command},
        {"a malformed condition", kvo(), "SELECT * FROM KvoTable WHERE ((姓名 = 'a') AND", ErrorKind::Command},
        {"a missing table", kvodl(), "SELECT * FROM [已删除的名单] WHERE [姓名] = 'a'", ErrorKind::Command},
        {"a refused name", kvodl(), "SELECT * FROM [2024 名单] WHERE [a]b] = 'a'", ErrorKind::Command},
        {"a wrong key", database::jetConnectionString(path("KvoDL.mdb"), QStringLiteral("x")),
         "SELECT * FROM [2024 名单]", ErrorKind::Open},
    };
    for (const Case& c : cases) {
        Query q(c.connection);
        q.setSql(QString::fromUtf8(c.sql));
        try {
            // The error has to come from open(): the constructor and setSql() stand outside the
            // try, so a throw from them would end the test.
            q.open();
            ADD_FAILURE() << c.what;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.what;
            EXPECT_EQ(e.hresult(), c.kind == ErrorKind::Command ? 0x80040E14u : 0x80004005u) << c.what;
            // The text of an error may be shown or logged, so it must carry neither the password
            // nor the connection string.
            EXPECT_FALSE(e.text().contains(testsupport::TestPassword)) << e.what();
            EXPECT_FALSE(e.text().contains(QLatin1String("Provider="))) << e.what();
        }
    }
}

} // namespace

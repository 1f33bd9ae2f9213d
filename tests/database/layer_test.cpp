// The database layer on real SQLCipher files: opening, the key, dates,
// the recordset, parameters, the table list and transactions.
#include "connection.h"
#include "connectionstring.h"
#include "dates.h"
#include "dbfixture.h"
#include "error.h"
#include "jetdate.h"
#include "query.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <limits>
#include <set>
#include <vector>

using database::Error;
using database::ErrorKind;
using database::Query;
using testsupport::TestPassword;

namespace {

// Tests look at the data from two sides: column reads through the layer, otherProgram through a
// separate process that shares nothing with it but the file.
class Layer : public testsupport::DatabaseTest {
protected:
    // The first field of each row as text, a NULL as an empty string and no rows as an empty list.
    // Dates come out in the program's display form, so a test that wants the stored text appends
    // || '' in its SQL. The query is local, so its result is gone when this returns.
    QStringList column(const QString& connection, const QString& sql)
    {
        Query q(connection);
        q.setSql(sql);
        q.open();
        QStringList values;
        for (; !q.eof(); q.next())
            values.append(q.field(0).asString());
        return values;
    }
    // Runs SQL in the sqlcipher shell, as another program would; its last
    // line of output.
    QString otherProgram(const QString& sql, const char* file = "Kvo.mdb")
    {
        // The key is given with -cmd, which the shell runs before the SQL argument, because
        // SQLCipher must have it before the file is first read. Error output is merged in, so the
        // exit code check below can show why a statement failed.
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(QStringLiteral("sqlcipher")),
                {QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral("PRAGMA key='%1';").arg(TestPassword),
                 path(file), sql});
        EXPECT_TRUE(p.waitForFinished(30000));
        const QString output = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        return output.trimmed().split(u'\n').last().trimmed();
    }
};

// The five strings fail for different reasons: a wrong password, an empty one, a file that doesn't
// exist, a file that is no database, and no file named at all. A caller must see the same kind and
// the same code for each of them.
TEST_F(Layer, OnlyTheRightPasswordOpensAndNoErrorTextShowsIt)
{
    dir_.write("junk.mdb", QByteArray(4096, 'j'));
    const QString wrong = database::jetConnectionString(path("Kvo.mdb"), QStringLiteral("not-the-password"));
    const QString cases[] = {
        wrong,
        database::jetConnectionString(path("Kvo.mdb"), QString()),
        database::jetConnectionString(path("missing.mdb"), TestPassword),
        database::jetConnectionString(path("junk.mdb"), TestPassword),
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=kestrel817"),
    };
    for (const QString& cs : cases) {
        Query q(cs);
        q.setSql(QStringLiteral("SELECT ShowLogin FROM Config"));
        try {
            q.open();
            // ADD_FAILURE lets the loop go on to the remaining strings, where FAIL would end the
            // test at the first one that opens.
            ADD_FAILURE() << "opened " << cs.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Open) << e.what();
            EXPECT_EQ(e.hresult(), 0x80004005u);
            // The text may go to a message box or a log, so it must repeat neither the real
            // password, nor the one tried, nor the part of the connection string that names the
            // file.
            EXPECT_FALSE(e.text().contains(TestPassword)) << e.what();
            EXPECT_FALSE(e.text().contains(QLatin1String("not-the-password"))) << e.what();
            EXPECT_FALSE(e.text().contains(QLatin1String("Data Source"))) << e.what();
        }
    }
    EXPECT_FALSE(QFile::exists(path("missing.mdb"))) << "opening must never create a database";
    // The failed attempts leave the right string usable, on the same file and in the same process.
    EXPECT_EQ(column(kvo(), QStringLiteral("SELECT ShowLogin FROM Config")), QStringList{QStringLiteral("0")});
}

TEST_F(Layer, TheFileIsUnreadableWithoutTheKey)
{
    // A plain SQLite file begins with these 15 characters and a NUL, 16 bytes in all. An encrypted
    // one has no such header.
    QFile file(path("Kvo.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
    file.close();

    // The exit code isn't checked, as two of the three runs below are expected to fail. What
    // counts is whether a table name turns up in the merged output.
    auto tables = [&](const QString& program, const QStringList& keyArgs) {
        const QString shell = QStandardPaths::findExecutable(program);
        // A shell that isn't installed would print nothing, and the two checks for a missing table
        // name would then pass without testing anything.
        EXPECT_FALSE(shell.isEmpty()) << program.toStdString() << " is installed by scripts/install.sh";
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(shell, QStringList{QStringLiteral("-batch")} + keyArgs + QStringList{path("Kvo.mdb"), QStringLiteral(".tables")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAll());
    };
    EXPECT_FALSE(tables(QStringLiteral("sqlite3"), {}).contains(QLatin1String("KvoTable")));
    EXPECT_FALSE(tables(QStringLiteral("sqlcipher"), {}).contains(QLatin1String("KvoTable")));
    // With the key the same shell lists the tables, so the checks above can fail.
    EXPECT_TRUE(tables(QStringLiteral("sqlcipher"), {QStringLiteral("-cmd"), QStringLiteral("PRAGMA key='%1';").arg(TestPassword)})
                    .contains(QLatin1String("KvoTable")));
}

// Literals in quotes, Jet date literals, QDate, QDateTime and text parameters all have to end up
// in the same 19 characters. Comparing and sorting dates as text depends on that fixed width.
TEST_F(Layer, DatesAreStoredInOneFormWhateverIsWritten)
{
    // An invalid value marks a statement that holds its date as a literal and has no :d to set.
    struct Case {
        const char* sql;
        QVariant value;
        const char* stored;
    };
    // In " 2024/1/5  9:3 " the outer blanks are dropped, either separator is taken, single digits
    // are padded and the missing seconds become 00, which gives 2024-01-05 09:03:00. A year and
    // month alone stand for the first of that month.
    const Case cases[] = {
        {"INSERT INTO KvoTable(读证时间) VALUES('2024-1-5 9:3:7')", QVariant(), "2024-01-05 09:03:07"},
        {"INSERT INTO KvoTable(读证时间) VALUES(#2024-1-5#)", QVariant(), "2024-01-05 00:00:00"},
        {"INSERT INTO KvoTable(读证时间) VALUES(:d)", QVariant(QDate(2024, 1, 5)), "2024-01-05 00:00:00"},
        {"INSERT INTO KvoTable(读证时间) VALUES(:d)", QVariant(QDateTime(QDate(2024, 1, 5), QTime(23, 59, 59))),
         "2024-01-05 23:59:59"},
        {"INSERT INTO KvoTable(出生日期) VALUES(:d)", QVariant(QStringLiteral("1980-5")), "1980-05-01 00:00:00"},
        {"INSERT INTO KvoTable(出生日期) VALUES(:d)", QVariant(QStringLiteral("1980-5-7")), "1980-05-07 00:00:00"},
        {"INSERT INTO KvoTable(有效结束日期) VALUES(:d)", QVariant(QStringLiteral("2100-02-08")), "2100-02-08 00:00:00"},
        {"UPDATE KvoTable SET 有效开始日期=:d", QVariant(QStringLiteral("2005/3/7")), "2005-03-07 00:00:00"},
        {"UPDATE KvoTable SET 读证时间=:d", QVariant(QStringLiteral(" 2024/1/5  9:3 ")), "2024-01-05 09:03:00"},
        {"UPDATE KvoTable SET 读证时间=:d", QVariant(QStringLiteral("2024-02-29 23:59:59")), "2024-02-29 23:59:59"},
        {"UPDATE KvoTable SET 读证时间=:d", QVariant(QStringLiteral("2024/1-5 9:03")), "2024-01-05 09:03:00"},
        {"UPDATE KvoTable SET 读证时间=:d", QVariant(QStringLiteral("0999-12-31 0:0:0")), "0999-12-31 00:00:00"},
        {"UPDATE KvoTable SET 读证时间=:d", QVariant(QStringLiteral("\t2024-1-5\t")), "2024-01-05 00:00:00"},
    };
    // Each case starts with one row whose dates are all NULL. An UPDATE changes that row; an
    // INSERT adds a second one, and the WHERE below leaves the first out. Either way exactly one
    // text is read back.
    for (const Case& c : cases) {
        exec(kvo(), QStringLiteral("DELETE FROM KvoTable"));
        exec(kvo(), QStringLiteral("INSERT INTO KvoTable(姓名) VALUES('x')"));
        Query q(kvo());
        q.setSql(QString::fromUtf8(c.sql));
        if (c.value.isValid())
            q.setParam(QStringLiteral("d"), c.value);
        q.execSql();
        // Read back as stored text: the concatenation is no date column.
        const QStringList stored = column(
            kvo(), QStringLiteral("SELECT coalesce(读证时间, 出生日期, 有效结束日期, 有效开始日期) || '' FROM KvoTable "
                                  "WHERE coalesce(读证时间, 出生日期, 有效结束日期, 有效开始日期) IS NOT NULL"));
        EXPECT_EQ(stored, QStringList{QString::fromLatin1(c.stored)}) << c.sql;
    }
}

// A statement run again is not translated again while the schema stands;
// a change of the schema, by this connection or another program, is seen.
TEST_F(Layer, TheSameStatementFollowsAChangedSchema)
{
    // The text of this statement must stay the same through the whole test, so that a remembered
    // translation could be used again wrongly.
    const QString insert = QStringLiteral("INSERT INTO T(a) VALUES(:d)");
    // Empties T, writes d and reads the column back as stored. All three statements name T without
    // a schema, so they reach whichever table of that name SQLite finds first.
    auto stored = [&](const QVariant& d) {
        exec(kvo(), QStringLiteral("DELETE FROM T"));
        Query q(kvo());
        q.setSql(insert);
        q.setParam(QStringLiteral("d"), d);
        q.execSql();
        return column(kvo(), QStringLiteral("SELECT a || '' FROM T"));
    };
    // The date is short on purpose: a text column keeps it as it is and a date column pads it. The
    // two results tell how the statement was translated.
    const QVariant day(QStringLiteral("2024-1-5"));
    const QStringList asText{QStringLiteral("2024-1-5")};
    const QStringList asDate{QStringLiteral("2024-01-05 00:00:00")};

    exec(kvo(), QStringLiteral("CREATE TABLE T (a text(20))"));
    EXPECT_EQ(stored(day), asText);
    // The second run finds the schema unchanged, so it covers a repeat of the statement, not just
    // its first translation.
    EXPECT_EQ(stored(day), asText);
    // The table is dropped and made again under the same name in another process, so nothing but
    // the file itself can tell this connection of it.
    otherProgram(QStringLiteral("DROP TABLE T; CREATE TABLE T (a DATETIME);"));
    EXPECT_EQ(stored(day), asDate) << "another program's change";
    exec(kvo(), QStringLiteral("DROP TABLE T"));
    exec(kvo(), QStringLiteral("CREATE TABLE T (a text(20))"));
    EXPECT_EQ(stored(day), asText) << "this connection's change";
    // A temporary table of the same name comes first; only this connection has it.
    exec(kvo(), QStringLiteral("CREATE TEMP TABLE T (a datetime)"));
    // SQLite looks for an unqualified name among the temporary tables first. The check also relies
    // on exec and Query using one connection for the same string, or the INSERT would reach the
    // ordinary table.
    EXPECT_EQ(stored(day), asDate) << "a temporary table";
}

// The row leaves one date column unset, so a date with a time, a date at midnight, a NULL and a
// plain text are all read from one result.
TEST_F(Layer, ReadingADateColumnGivesADate)
{
    exec(kvo(), QStringLiteral("INSERT INTO KvoTable(读证时间,出生日期,姓名) VALUES('2024-1-5 9:3:7','1980-5-7','abc')"));
    Query q(kvo());
    q.setSql(QStringLiteral("SELECT 读证时间, 出生日期, 有效结束日期, 姓名 FROM KvoTable"));
    q.open();
    EXPECT_TRUE(q.field(0).isDate());
    EXPECT_EQ(q.field(0).asDateTime(), QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7)));
    EXPECT_EQ(q.field(0).value().toDateTime(), QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7)));
    // The text follows the program's date settings.
    EXPECT_EQ(q.field(0).asString(), dates::dateTimeToText(QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7))));
    // A time of midnight is left out of the text, and month and day are not padded: 1980-05-07
    // 00:00:00 reads as 1980-5-7.
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("1980-5-7"));
    EXPECT_TRUE(q.field(2).isNull());
    // A NULL read as a date gives the zero day of OLE dates and does not throw. Callers that must
    // tell the two apart have to ask isNull first.
    EXPECT_EQ(q.field(2).asDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(q.field(2).asString(), QString());
    EXPECT_THROW(q.field(3).asDateTime(), Error) << "a name is no date";
}

TEST_F(Layer, EveryValueReadsBackAsItWasStored)
{
    // Numbers around every width the result packs them in, texts around
    // every length width, all in one row so that each cell is found past
    // the cells before it.
    const std::vector<qint64> numbers = {0, 1, -1, -48, -49, 191, 192, 127, 128, -128, -129, 255, 256,
                                         32767, 32768, -32768, -32769, 2147483647, -2147483648LL,
                                         1LL << 40, -(1LL << 40), std::numeric_limits<qint64>::max(),
                                         std::numeric_limits<qint64>::min()};
    const std::vector<QString> texts = {QStringLiteral(""), QStringLiteral("a"), QString(127, u'x'), QString(128, u'x'),
                                        QString(20000, u'中'), QStringLiteral("张a1 \t"),
                                        QStringLiteral("北京市东城区"), QString::fromUcs4(U"中中中\U00020000"),
                                        // Characters of every UTF-8 width across the eight-byte words the
                                        // result counts them in.
                                        QString::fromUcs4(U"中中中中中é\U00020000中中中中\U00020000中中中a"),
                                        QString::fromUcs4(U"a中中中中中中中中é中中中中中中\U00020000\U00020000"),
                                        // ASCII first, around a quarter of the bytes.
                                        QStringLiteral("abc中中中中"), QStringLiteral("abcd中中中中"),
                                        QStringLiteral("1中中"), QStringLiteral("12中")};
    QStringList select;
    // SQLite reads a minus sign and the digits apart, and 9223372036854775808 does not fit a
    // signed 64-bit integer, so it would become a floating-point number. Subtracting 1 from the
    // smallest value that can be written keeps it an integer.
    for (qint64 n : numbers)
        select << (n == std::numeric_limits<qint64>::min() ? QStringLiteral("-9223372036854775807 - 1")
                                                            : QString::number(n));
    for (int i = 0; i < int(texts.size()); ++i)
        select << QStringLiteral(":t%1").arg(i);
    // Texts kept as their bytes whatever they hold: a byte-order mark, bytes that are no UTF-8.
    select << QStringLiteral("NULL") << QStringLiteral("-0.25") << QStringLiteral("x'00ff'")
           << QStringLiteral("x'efbbbfe4b8ade69687e4b8ade69687' || ''") << QStringLiteral("CAST(x'e4b8e4b8e4b8e4b8' AS TEXT)")
           << QStringLiteral("CAST(x'e4b8ade4b8ade4b8adeda080' AS TEXT)") << QStringLiteral("CAST(x'e4b8ade4b8ade4b8adc0af' AS TEXT)");
    // The columns come in the order in which they were added: the numbers, the texts, then seven
    // constants. The checks below walk f through that same order, so a new column needs its check
    // at the same place.
    Query q(kvo());
    q.setSql(QStringLiteral("SELECT ") + select.join(u','));
    for (int i = 0; i < int(texts.size()); ++i)
        q.setParam(QStringLiteral("t%1").arg(i), texts[std::size_t(i)]);
    q.open();
    int f = 0;
    for (qint64 n : numbers) {
        EXPECT_EQ(q.field(f).asInteger(), n) << f;
        // The last check on a field moves f on. This works because EXPECT_EQ evaluates its
        // arguments once.
        EXPECT_EQ(q.field(f++).asString(), QString::number(n));
    }
    for (const QString& t : texts) {
        // The first text is empty, and it must not be taken for a NULL.
        EXPECT_FALSE(q.field(f).isNull()) << f;
        EXPECT_EQ(q.field(f).asBytes(), t.toUtf8()) << f;
        EXPECT_EQ(q.field(f++).asString(), t);
    }
    EXPECT_TRUE(q.field(f++).isNull());
    EXPECT_EQ(q.field(f++).asFloat(), -0.25);
    // The length is given because the first byte is a NUL, at which a C string would end.
    EXPECT_EQ(q.field(f++).asBytes(), QByteArray("\x00\xff", 2));
    EXPECT_EQ(q.field(f++).asBytes(), QByteArray("\xef\xbb\xbf\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87"));
    // Four times the first two bytes of a three-byte character. These texts are compared as bytes,
    // since decoding would put replacement characters in place of the broken sequences.
    EXPECT_EQ(q.field(f++).asBytes(), QByteArray("\xe4\xb8\xe4\xb8\xe4\xb8\xe4\xb8"));
    // A surrogate and an overlong form among Chinese characters.
    EXPECT_EQ(q.field(f++).asBytes(), QByteArray("\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xed\xa0\x80"));
    EXPECT_EQ(q.field(f++).asBytes(), QByteArray("\xe4\xb8\xad\xe4\xb8\xad\xe4\xb8\xad\xc0\xaf"));

    // A stored date is given back as the very text stored.
    exec(kvo(), QStringLiteral("INSERT INTO KvoTable(读证时间,出生日期,姓名,性别) VALUES('9999-12-31 23:59:59','0001-01-01',"
                               "'2024-01-05 09:03:07',1)"));
    q.setSql(QStringLiteral("SELECT 读证时间, 出生日期, 姓名, 性别 FROM KvoTable"));
    q.open();
    EXPECT_EQ(q.field(0).asBytes(), QByteArray("9999-12-31 23:59:59"));
    EXPECT_EQ(q.field(1).asBytes(), QByteArray("0001-01-01 00:00:00"));
    EXPECT_EQ(q.field(0).asDateTime(), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)));
    database::DateParts parts{};
    // The output parts may be used only when storedDate returns true, so the test stops here
    // otherwise.
    ASSERT_TRUE(q.field(1).storedDate(parts));
    EXPECT_EQ((std::vector<int>{parts.year, parts.month, parts.day, parts.hour}), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_THROW(q.field(0).asInteger(), Error) << "a date is no number";
    // The same text in a column that is no date column stays a text.
    EXPECT_FALSE(q.field(2).storedDate(parts));
    // The column decides whether a value is a date, not the look of its text.
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("2024-01-05 09:03:07"));
    EXPECT_EQ(q.field(3).asInteger(), 1);

    // Texts of the canonical shape that name no date or time stay the texts
    // stored; the days around each month's end and the leap years are dates.
    const char* const noDates[] = {"2023-02-29 00:00:00", "1900-02-29 00:00:00", "2024-02-30 00:00:00",
                                   "2024-04-31 00:00:00", "2024-13-01 00:00:00", "2024-00-10 00:00:00",
                                   "2024-01-00 00:00:00", "0000-01-01 00:00:00", "2024-01-05 24:00:00",
                                   "2024-01-05 09:60:00", "2024-01-05 09:03:60", "2024-01-05 09:03:0x",
                                   "2024-01-05T09:03:07", "2024-01-5 09:03:07 ", "2024/01-05 09:03:07",
                                   "2024-01/05 09:03:07", "2024-01-05 09-03:07", "2024-01-05 09:03-07",
                                   "2O24-01-05 09:03:07", "2024-01-05 09:03:/7", "2024-01-05 09:03:7:"};
    // The leap years show the rule for centuries: 2000 and 1600 can be divided by 400 and have a
    // 29 February, while 1900 cannot and stands among the refused texts.
    const char* const valid[] = {"2024-02-29 23:59:59", "2000-02-29 00:00:00", "2023-02-28 00:00:00",
                                 "2024-04-30 00:00:00", "2024-12-31 00:00:00", "2024-01-31 00:00:00",
                                 "0001-01-01 00:00:00", "1600-02-29 00:00:00"};
    // Written by another program: the layer writes no such date.
    exec(kvo(), QStringLiteral("DELETE FROM KvoTable"));
    QStringList rows;
    for (const char* text : noDates)
        rows << QStringLiteral("('%1')").arg(QLatin1String(text));
    for (const char* text : valid)
        rows << QStringLiteral("('%1')").arg(QLatin1String(text));
    otherProgram(QStringLiteral("INSERT INTO KvoTable(读证时间) VALUES %1;").arg(rows.join(u',')));
    q.setSql(QStringLiteral("SELECT 读证时间 FROM KvoTable ORDER BY 编号"));
    q.open();
    // Both loops below move one cursor through the rows, the refused texts first and then the
    // dates. With a wrong count they would compare the wrong rows or run past the end, so the test
    // stops.
    ASSERT_EQ(q.recordCount(), int(std::size(noDates) + std::size(valid)));
    for (const char* text : noDates) {
        // The refused texts all have 19 characters, so length alone does not sort them out. The
        // slash and the colon are the characters just below 0 and just above 9 in ASCII, where a
        // careless digit test would let them pass.
        EXPECT_FALSE(q.field(0).isCanonicalDate()) << text;
        EXPECT_EQ(q.field(0).asBytes(), QByteArray(text)) << text;
        q.next();
    }
    for (const char* text : valid) {
        EXPECT_TRUE(q.field(0).isCanonicalDate()) << text;
        EXPECT_EQ(q.field(0).asBytes(), QByteArray(text)) << text;
        q.next();
    }
}

// readCanonicalShape judges the shape and not the calendar: month 42 or hour 99 is read as it
// stands. Whether a day exists is a separate question, answered by isCanonicalDate in the test
// above.
TEST(StoredDates, EveryNumberOfTheCanonicalFormIsReadAtItsPlace)
{
    // Each field through every value of its digits, the others held: the
    // numbers are read several digits at a time.
    struct Place {
        // Where the number starts in the text, how many digits it has, and the member of DateParts
        // that must receive it.
        int at;
        int width;
        int database::DateParts::*field;
    };
    const Place places[] = {{0, 4, &database::DateParts::year},   {5, 2, &database::DateParts::month},
                            {8, 2, &database::DateParts::day},    {11, 2, &database::DateParts::hour},
                            {14, 2, &database::DateParts::minute}, {17, 2, &database::DateParts::second}};
    const database::DateParts base{1987, 6, 5, 4, 3, 2};
    for (const Place& place : places) {
        const int count = place.width == 4 ? 10000 : 100;
        for (int value = 0; value < count; ++value) {
            char text[] = "1987-06-05 04:03:02";
            // Digits are written from the right. For month 42 the loop puts 2 at position 6, then
            // 4 at position 5, and the text reads 1987-42-05 04:03:02. A value with fewer digits
            // gets leading zeros.
            for (int i = place.width - 1, v = value; i >= 0; --i, v /= 10)
                text[place.at + i] = char('0' + v % 10);
            database::DateParts expected = base;
            // One member differs from the base, so the comparison also catches a digit that leaks
            // into a neighbouring number.
            expected.*place.field = value;
            database::DateParts parts{};
            // ASSERT stops at the first mismatch; with 10500 texts to read, one fault could
            // otherwise fill the output with thousands of lines.
            ASSERT_TRUE(database::readCanonicalShape(text, 19, parts)) << text;
            ASSERT_EQ((std::vector<int>{parts.year, parts.month, parts.day, parts.hour, parts.minute, parts.second}),
                      (std::vector<int>{expected.year, expected.month, expected.day, expected.hour, expected.minute,
                                        expected.second}))
                << text;
        }
    }
}

// rowHolds answers from a whole row what the field methods answer one cell at a time. The test
// takes the answers of the fields as the measure and checks that both agree for each value in each
// column.
TEST_F(Layer, WhatARowHoldsIsWhatItsFieldsTell)
{
    // Every kind of value in a date column, a text column, a number column
    // and a photo column, written by another program: the layer writes no
    // such values. Long texts take more than one byte for their length.
    const char* const values[] = {"NULL", "5", "300", "-0.25", "'abc'", "'中文中文'",
                                  "replace(hex(zeroblob(100)),'00','中中')", "replace(hex(zeroblob(100)),'00','ab')",
                                  "x'00ff'", "'2024-01-05 09:03:07'", "'2024-1-5'", "'2023-02-29 00:00:00'"};
    QStringList rows;
    // One arg call fills all four places marked %1, so a row holds the same literal in each
    // column. SQLite may still convert it to suit the type of the column.
    for (const char* v : values)
        rows << QStringLiteral("(%1,%1,%1,%1)").arg(QString::fromUtf8(v));
    otherProgram(QStringLiteral("INSERT INTO KvoTable(读证时间,姓名,性别,Photo) VALUES %1;").arg(rows.join(u',')));
    Query q(kvo());
    q.setSql(QStringLiteral("SELECT 编号, 读证时间, 姓名, 性别, Photo FROM KvoTable ORDER BY 编号"));
    q.open();
    ASSERT_EQ(q.recordCount(), int(std::size(values)));
    // The order matters: NULL and dates are taken out before the text check, and the type of the
    // value decides the rest. What is neither integer nor float by then, such as a blob, counts as
    // other.
    const auto kindOf = [](const database::Field& f) {
        if (f.isNull())
            return database::StoredNull;
        if (f.isCanonicalDate())
            return database::StoredDate;
        if (f.isPlainText())
            return database::StoredText;
        const int type = f.value().metaType().id();
        return type == QMetaType::LongLong ? database::StoredInteger
               : type == QMetaType::Double ? database::StoredFloat
                                           : database::StoredOther;
    };
    const database::StoredKinds kinds[] = {database::StoredNull, database::StoredInteger, database::StoredFloat,
                                           database::StoredText, database::StoredDate,    database::StoredOther};
    // StoredKinds is used as a set of bits, and Any has all six kinds in it, so a column with this
    // entry sets no condition.
    constexpr database::StoredKinds Any = 63;
    // Collects which kinds turned up in which column, so that the checks after the loop can tell
    // whether the values really covered them.
    std::set<std::pair<int, database::StoredKinds>> seen;
    for (int row = 0; !q.eof(); q.next(), ++row) {
        // Each column alone, the ones before it allowing anything: the walk
        // past them finds it.
        for (int column = 0; column < q.fieldCount(); ++column) {
            const database::StoredKinds kind = kindOf(q.field(column));
            seen.insert({column, kind});
            // The list has one entry for each column up to the one under test. For column 2 it is
            // Any, Any, k, and the columns after it are not asked about.
            std::vector<database::StoredKinds> allowed(std::size_t(column + 1), Any);
            for (database::StoredKinds k : kinds) {
                allowed.back() = k;
                // Exactly one of the six kinds may match. This catches a wrong yes as well as a
                // wrong no.
                EXPECT_EQ(q.rowHolds(allowed), k == kind) << values[row] << " in column " << column << ", kind " << int(k);
            }
            // With all kinds but its own allowed, the cell must still be refused. This tests a set
            // of several kinds, where the loop above tried them singly.
            allowed.back() = Any & ~kind;
            EXPECT_FALSE(q.rowHolds(allowed)) << values[row] << " in column " << column;
        }
        // A list with more entries than the row has fields gives false, even though each entry
        // would allow anything.
        EXPECT_FALSE(q.rowHolds(std::vector<database::StoredKinds>(std::size_t(q.fieldCount() + 1), Any)));
    }
    // The date column holds every kind but a plain text; a text column no
    // date, its dates being texts.
    for (database::StoredKinds k : kinds)
        EXPECT_EQ(seen.count({1, k}), k == database::StoredText ? 0u : 1u) << int(k);
    EXPECT_FALSE(seen.count({2, database::StoredDate}));
    EXPECT_TRUE(seen.count({2, database::StoredText}));
    EXPECT_TRUE(seen.count({4, database::StoredOther}));
    q.close();
    // A closed query has no current row, and the answer is false, not an exception.
    EXPECT_FALSE(q.rowHolds(std::vector<database::StoredKinds>{Any}));
}

// A caller that only wants to know whether something exists should not block other programs, so
// hasRows must leave no statement open behind it, whether it found a row or not.
TEST_F(Layer, WhetherAStatementHasRowsIsToldWithoutHoldingTheFile)
{
    exec(kvo(), QStringLiteral("INSERT INTO ReadingDate(RDate) VALUES('2024-1-5')"));
    Query q(kvo());
    // The stored day and the day after it give both answers. The query object is used again for
    // the second, which works because hasRows left it closed.
    for (const auto& [day, found] : {std::pair{"2024-1-5", true}, std::pair{"2024-1-6", false}}) {
        q.setSql(QStringLiteral("SELECT RDate FROM ReadingDate WHERE RDate = #%1#").arg(QLatin1String(day)));
        EXPECT_EQ(q.hasRows(), found) << day;
        EXPECT_FALSE(q.isOpen());
    }
    // Nothing of the read stays open: another program can write at once.
    EXPECT_EQ(otherProgram(QStringLiteral("PRAGMA busy_timeout=0; INSERT INTO ReadingDate(RDate) VALUES('2024-1-6'); "
                                          "SELECT COUNT(*) FROM ReadingDate;")),
              QStringLiteral("2"));
    q.setSql(QStringLiteral("DELETE FROM ReadingDate"));
    try {
        // A DELETE returns no rows, so the call is refused with a Command error before it changes
        // anything. The count of 2 at the end shows that both rows are still there.
        q.hasRows();
        ADD_FAILURE() << "a statement without rows was run";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Command);
    }
    EXPECT_EQ(column(kvo(), QStringLiteral("SELECT COUNT(*) FROM ReadingDate")), QStringList{QStringLiteral("2")});
}

TEST_F(Layer, AWrongDateFailsTheStatementAndWritesNothing)
{
    // Some of these are days or times that don't exist, such as 29 February 2023 or 24:00. The
    // others have the wrong form: a part too many, one missing after a separator, an hour without
    // minutes, or too many digits in a month.
    for (const char* wrong : {"1980-13-40", "2023-2-29", "2024-1-5 24:00", "2024-1-5 9:3:7:1", "2024-1-5 9", "1980-5-",
                              "12345-1-1", "1980-5-7-1", "1980 5 7", "2024-1-5 9:60", "2024-1-5 9:3:", "2024-1-5x",
                              "0-1-1", "2024-001-5"}) {
        // The name is valid and only the date is wrong, so a row that held just the name would
        // show up in the count at the end.
        Query q(kvo());
        q.setSql(QStringLiteral("INSERT INTO KvoTable(姓名,出生日期) VALUES(:n,:d)"));
        q.setParam(QStringLiteral("n"), QStringLiteral("x"));
        q.setParam(QStringLiteral("d"), QString::fromLatin1(wrong));
        try {
            q.execSql();
            ADD_FAILURE() << "stored " << wrong;
        } catch (const Error& e) {
            // The kind is Other and not Command because the statement itself is in order; a caller
            // can tell a bad value from bad SQL.
            EXPECT_EQ(e.kind(), ErrorKind::Other);
        }
    }
    EXPECT_EQ(column(kvo(), QStringLiteral("SELECT COUNT(*) FROM KvoTable")), QStringList{QStringLiteral("0")});
}

TEST_F(Layer, TheRecordsetMovesLikeTheProgramsDatasets)
{
    // The rows differ so that a move to the wrong one is noticed. Row i has a photo of 1000 times
    // i bytes, filled with the letter i places after a: row 4 holds 4000 times e. Row 2 gets an
    // empty photo, and row 3 alone gets the extra address.
    for (int i = 1; i <= 5; ++i) {
        Query q(kvo());
        q.setSql(QStringLiteral("INSERT INTO KvoTable(姓名,Photo,追加地址1) VALUES(:name,:photo,:newadd1)"));
        q.setParam(QStringLiteral("name"), QStringLiteral("姓名%1").arg(i));
        q.setParam(QStringLiteral("photo"), i == 2 ? QByteArray() : QByteArray(1000 * i, char('a' + i)));
        if (i == 3)
            q.setParam(QStringLiteral("newadd1"), QStringLiteral("新地址"));
        q.execSql();
    }
    Query q(kvo());
    q.setSql(QStringLiteral("SELECT 编号, 姓名, Photo, 追加地址1 FROM KvoTable ORDER BY 编号"));
    q.open();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.fieldNames(), (QStringList{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("Photo"),
                                           QStringLiteral("追加地址1")}));
    int walked = 0;
    for (; !q.eof(); q.next())
        ++walked;
    EXPECT_EQ(walked, 5);
    // Eof is a state of its own, set by the attempt to move past the last row. The row number
    // stays at 5, so moving back by 2 leads to row 3 and not to row 4.
    EXPECT_EQ(q.recNo(), 5) << "the last row stays current at Eof";
    EXPECT_EQ(q.moveBy(-2), -2);
    EXPECT_EQ(q.recNo(), 3);
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field(QStringLiteral("追加地址1")).asString(), QStringLiteral("新地址"));
    // moveBy returns how far it really went. From row 3 it can go 2 rows to row 5, and from there
    // 4 rows back to row 1; asking for more sets Eof or Bof.
    EXPECT_EQ(q.moveBy(10), 2);
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.moveBy(-10), -4);
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recNo(), 1);
    q.setRecNo(4);
    // Field names are found without regard to case. setRecNo counts from 1, so 4 is the row whose
    // photo is filled with e.
    EXPECT_EQ(q.field(QStringLiteral("PHOTO")).asBytes(), QByteArray(4000, 'e'));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("姓名4"));
    EXPECT_TRUE(q.field(3).isNull());
    q.setRecNo(2);
    // Row 2 was given an empty QByteArray, and it reads back as NULL and not as an empty blob.
    EXPECT_TRUE(q.field(2).isNull()) << "no photo is stored as NULL";
    EXPECT_THROW(q.field(QStringLiteral("nothing")), Error);
    // The query has four fields, numbered 0 to 3. An unknown name and a number past the end both
    // throw, so a mistyped field cannot pass for an empty value.
    EXPECT_THROW(q.field(4), Error);

    // An empty result is at both ends at once, and its row number is 0, a value no real row has.
    // There is no current row, so asking for a field throws even for a valid number.
    Query none(kvo());
    none.setSql(QStringLiteral("SELECT 编号 FROM KvoTable WHERE 编号 < 0"));
    none.open();
    EXPECT_TRUE(none.eof());
    EXPECT_TRUE(none.bof());
    EXPECT_EQ(none.recNo(), 0);
    EXPECT_EQ(none.recordCount(), 0);
    EXPECT_THROW(none.field(0), Error);
}

// Photos are not loaded when the query opens; the bytes are fetched from the table when a field
// asks for them. A row can therefore say that it has a photo which is no longer there.
TEST_F(Layer, APhotoIsReadByKeyAfterTheQueryOpened)
{
    Query insert(kvo());
    insert.setSql(QStringLiteral("INSERT INTO KvoTable(姓名,Photo) VALUES('a',:p)"));
    insert.setParam(QStringLiteral("p"), QByteArray(5000, 'p'));
    insert.execSql();
    // Running the query again without setting anything keeps the parameter, so there are two rows
    // with the same photo, numbered 1 and 2.
    insert.execSql();
    Query q(kvo());
    q.setSql(QStringLiteral("SELECT * FROM KvoTable ORDER BY 编号"));
    q.open();
    // The delete runs while q is still open on the same connection string. It must neither wait
    // for the result nor disturb the rows it holds.
    exec(kvo(), QStringLiteral("DELETE FROM KvoTable WHERE 编号 = 1"));
    EXPECT_FALSE(q.field(QStringLiteral("Photo")).isNull()) << "the row was there when the query opened";
    // A photo that has vanished gives empty bytes and no error. Code that shows photos must be
    // ready for a field that is not NULL and yet empty.
    EXPECT_TRUE(q.field(QStringLiteral("Photo")).asBytes().isEmpty()) << "its photo is gone with it";
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("Photo")).asBytes(), QByteArray(5000, 'p'));
    EXPECT_EQ(q.field(QStringLiteral("姓名")).asString(), QStringLiteral("a"));
}

// The query object is reused for three inserts, which shows what carries over from one statement
// to the next and what does not.
TEST_F(Layer, ParametersAreFoundWithoutRegardToCaseAndUnsetOnesAreNull)
{
    Query q(kvo());
    q.setSql(QStringLiteral("INSERT INTO UserTable(UName,UPW) VALUES(:Name,:pw)"));
    // The statement writes :Name, the caller NAME. The other parameter is not set, and the row
    // gets NULL there without an error.
    q.setParam(QStringLiteral("NAME"), QStringLiteral("张三"));
    EXPECT_EQ(q.execSql(), 1);
    EXPECT_EQ(column(kvo(), QStringLiteral("SELECT UName FROM UserTable WHERE UPW IS NULL")),
              QStringList{QStringLiteral("张三")});
    // The same statement again with its values set in another order, and
    // then with one of them left out: each run binds its own.
    q.setSql(QStringLiteral("INSERT INTO UserTable(UName,UPW) VALUES(:Name,:pw)"));
    q.setParam(QStringLiteral("pw"), QStringLiteral("1"));
    q.setParam(QStringLiteral("name"), QStringLiteral("李四"));
    q.execSql();
    // setSql forgets the values set before, even when the text is the same. UName becomes NULL
    // here and the row reads as -/2; a value left over would have made it 李四/2.
    q.setSql(QStringLiteral("INSERT INTO UserTable(UName,UPW) VALUES(:Name,:pw)"));
    q.setParam(QStringLiteral("pw"), QStringLiteral("2"));
    q.execSql();
    EXPECT_EQ(column(kvo(), QStringLiteral("SELECT coalesce(UName, '-') || '/' || coalesce(UPW, '-') FROM UserTable "
                                           "ORDER BY rowid")),
              (QStringList{QStringLiteral("张三/-"), QStringLiteral("李四/1"), QStringLiteral("-/2")}));

    Query p(kvo());
    // Parameters without a name are set by their number, which starts at 1, unlike the fields of a
    // result, which start at 0.
    p.setSql(QStringLiteral("UPDATE Config SET Auto=?, SInterval=?, Cols=?"));
    p.setParam(1, false);
    p.setParam(2, 7);
    // The leading zero shows that the value is kept as text; as a number it would come back as
    // 123.
    p.setParam(3, QStringLiteral("0123"));
    EXPECT_EQ(p.execSql(), 1);
    Query r(kvo());
    r.setSql(QStringLiteral("SELECT Auto, SInterval, Cols, ShowLogin FROM Config"));
    r.open();
    EXPECT_FALSE(r.field(0).asBoolean());
    EXPECT_EQ(r.field(1).asInteger(), 7);
    EXPECT_EQ(r.field(2).asString(), QStringLiteral("0123"));
    exec(kvo(), QStringLiteral("UPDATE Config SET ShowLogin=True"));
    // Opening again runs the statement anew, so r sees the change made since it was first opened.
    r.open();
    EXPECT_TRUE(r.field(3).asBoolean());
    EXPECT_EQ(r.field(3).asInteger(), -1) << "Jet writes true as -1";
}

// The order must not depend on when a table was created, so the tables are made out of order, with
// a view among them. The view is listed like a table; the layer's own catalogue table is left out.
TEST_F(Layer, TheTableListHasOneFixedOrderAndLeavesOutOwnTables)
{
    for (const char* sql : {"CREATE TABLE [名单2] (a text)", "CREATE TABLE [b名单] (a text)", "CREATE TABLE A (a text)",
                            "CREATE TABLE quillor_layer_catalogue (a text)", "CREATE VIEW vw AS SELECT 1 AS x"})
        exec(kvodl(), QString::fromUtf8(sql));
    // GBK bytes with ASCII folded: "blacklist" sorts before "b名单".
    EXPECT_EQ(database::tableNames(kvodl()),
              (QStringList{QStringLiteral("A"), QStringLiteral("blacklist"), QStringLiteral("blacklistdate"),
                           QStringLiteral("b名单"), QStringLiteral("vw"), QStringLiteral("名单2")}));
}

// SQLite keeps index names in one space for the whole database, so the second index named xm would
// be refused if the name did not carry its table.
TEST_F(Layer, IndexNamesBelongToTheirTable)
{
    for (const char* sql : {"CREATE TABLE [l1] (xm text(20))", "CREATE TABLE [l2] (xm text(20))",
                            "CREATE INDEX xm ON [l1] (xm)", "CREATE INDEX xm ON [l2] (xm)", "DROP INDEX xm ON [l1]",
                            "DROP TABLE [l2]"})
        EXPECT_NO_THROW(exec(kvodl(), QString::fromUtf8(sql))) << sql;
    // The index on l1 was dropped by name, and the one on l2 went with its table. The underscore
    // in the pattern stands for one character, so l1 and l2 are both covered.
    EXPECT_EQ(column(kvodl(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name LIKE 'l_'")),
              QStringList{QStringLiteral("0")});
}

// Inside brackets there is no way to escape a bracket, so such a name is refused before it can
// reach a statement. Blanks do no harm there and are kept.
TEST_F(Layer, BracketNamesRefuseWhatCannotBeQuoted)
{
    EXPECT_EQ(database::bracketName(QStringLiteral("2024 名单")), QStringLiteral("[2024 名单]"));
    for (const QString& bad : {QStringLiteral("a]b"), QStringLiteral("[a"), QString(), QStringLiteral("a\nb")}) {
        try {
            database::bracketName(bad);
            ADD_FAILURE() << bad.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Command);
        }
    }
}

// Leaving the block without a commit undoes the writes, and so does an exception that leaves it.
// Queries on the same connection string run inside the transaction and see its writes before they
// are committed.
TEST_F(Layer, ATransactionKeepsItsWritesOnlyWhenCommitted)
{
    const QString insert = QStringLiteral("INSERT INTO UserTable(UName) VALUES('u')");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM UserTable");
    {
        database::Transaction t(kvo());
        exec(kvo(), insert);
        EXPECT_EQ(column(kvo(), count), QStringList{QStringLiteral("1")}) << "seen inside";
    }
    EXPECT_EQ(column(kvo(), count), QStringList{QStringLiteral("0")});
    {
        database::Transaction t(kvo());
        exec(kvo(), insert);
        {
            // A transaction inside another one takes back its own insert and nothing more. The
            // outer one then commits its single row, so the count is 1; it would be 0 if the inner
            // one had ended both, and 2 if it had undone nothing.
            database::Transaction inner(kvo());
            exec(kvo(), insert);
        }
        t.commit();
    }
    EXPECT_EQ(column(kvo(), count), QStringList{QStringLiteral("1")}) << "the inner one rolled back alone";
}

// What opens and ends a transaction is prepared once per connection: it
// still commits after another program changed the schema and after a
// transaction over both files, as another program reading the file sees.
TEST_F(Layer, ATransactionCommitsAfterSchemaChangesAndAttachedFiles)
{
    const QString insert = QStringLiteral("INSERT INTO UserTable(UName) VALUES('u')");
    // One insert in its own transaction, into a table that exists in the given file. Without a
    // commit it must leave no trace, so only the committed calls count towards the totals at the
    // end.
    auto write = [&](const QString& connection, bool commit) {
        database::Transaction t(connection);
        exec(connection, connection == kvo() ? insert : QStringLiteral("INSERT INTO T(x) VALUES(1)"));
        if (commit)
            t.commit();
    };
    exec(kvodl(), QStringLiteral("CREATE TABLE T (x int)"));
    // Both files go through a commit and a rollback first, so that the statements for opening and
    // ending a transaction have been used before anything changes.
    for (const QString& connection : {kvo(), kvodl()}) {
        write(connection, true);
        write(connection, false);
    }
    // A new table in Kvo.mdb changes its schema from outside. The rollback is tried first and the
    // commit after it.
    otherProgram(QStringLiteral("CREATE TABLE Other (x int);"));
    write(kvo(), false);
    write(kvo(), true);
    {
        // Within this transaction the second file can be reached under the name kvo, which is why
        // the insert names kvo.UserTable although it runs on the other connection.
        database::Transaction t(kvodl(), {{QStringLiteral("kvo"), kvo()}});
        exec(kvodl(), QStringLiteral("INSERT INTO kvo.UserTable(UName) VALUES('u')"));
        exec(kvodl(), QStringLiteral("INSERT INTO T(x) VALUES(1)"));
        t.commit();
    }
    // The single-file transactions are tried once more after the attached file, with the rollback
    // first this time.
    for (const QString& connection : {kvo(), kvodl()}) {
        write(connection, false);
        write(connection, true);
    }
    // UserTable has 4 rows: one from the first loop, one after the schema change, one through the
    // attached file and one from the last loop. T has 3, as the schema change was followed by
    // writes to the other file alone. The separate process sees what was really written to disk.
    EXPECT_EQ(otherProgram(QStringLiteral("SELECT COUNT(*) FROM UserTable;")), QStringLiteral("4"));
    EXPECT_EQ(otherProgram(QStringLiteral("SELECT COUNT(*) FROM T;"), "KvoDL.mdb"), QStringLiteral("3"));
}

// A list is a table in one file and an entry in the other. Removing it has to change both or
// neither, or an entry would name a table that is gone.
TEST_F(Layer, ATransactionOverBothFilesIsOneChange)
{
    exec(kvodl(), QStringLiteral("CREATE TABLE [名单] (姓名 text(20))"));
    exec(kvo(), QStringLiteral("INSERT INTO BLKTable(BLKTableName) VALUES('名单')"));
    // Drops the table and deletes its entry in one transaction. The row count is checked before
    // the commit, so both runs are known to have reached the entry, also the one that is undone.
    auto removeList = [&](bool commit) {
        database::Transaction t(kvodl(), {{QStringLiteral("kvo"), kvo()}});
        exec(kvodl(), QStringLiteral("DROP TABLE [名单]"));
        Query q(kvodl());
        q.setSql(QStringLiteral("DELETE FROM kvo.BLKTable WHERE BLKTableName = :n"));
        q.setParam(QStringLiteral("n"), QStringLiteral("名单"));
        EXPECT_EQ(q.execSql(), 1);
        if (commit)
            t.commit();
    };
    // Without the commit both halves come back, the dropped table too, as SQLite can roll back a
    // DROP TABLE.
    removeList(false);
    EXPECT_TRUE(database::tableNames(kvodl()).contains(QStringLiteral("名单")));
    EXPECT_EQ(column(kvo(), QStringLiteral("SELECT COUNT(*) FROM BLKTable")), QStringList{QStringLiteral("1")});
    removeList(true);
    EXPECT_FALSE(database::tableNames(kvodl()).contains(QStringLiteral("名单")));
    EXPECT_EQ(column(kvo(), QStringLiteral("SELECT COUNT(*) FROM BLKTable")), QStringList{QStringLiteral("0")});

    // A wrong key for the attached file fails when the transaction is created, with the same kind
    // of error as opening that file directly.
    const QString wrongKey = database::jetConnectionString(path("Kvo.mdb"), QStringLiteral("wrong"));
    try {
        database::Transaction t(kvodl(), {{QStringLiteral("kvo"), wrongKey}});
        FAIL() << "attached with a wrong key";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Open);
    }
    // Checked before the attempt as well, so that the check after it tells what the attempt did.
    EXPECT_FALSE(QFile::exists(path("nothing.mdb")));
    EXPECT_THROW(database::Transaction(kvodl(), {{QStringLiteral("x"),
                                                   database::jetConnectionString(path("nothing.mdb"), TestPassword)}}),
                 Error);
    EXPECT_FALSE(QFile::exists(path("nothing.mdb"))) << "attaching must not create a file";
}

} // namespace

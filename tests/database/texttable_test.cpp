// The text-table reader behind SELECT ... INTO from the text driver, and the
// DROP COLUMN / ALTER COLUMN statements the layer carries out itself.
#include "connection.h"
#include "dbfixture.h"
#include "emulation.h"
#include "error.h"
#include "gbk_qt.h"
#include "query.h"
#include "texttable.h"

#include <gtest/gtest.h>

#include <QDir>

#include <optional>
#include <string>

using database::Error;
using database::ErrorKind;
using database::Query;

namespace {

// Reads data.txt in the folder to its end and returns one string per row, the cells joined by a
// bar. A null cell is written as <null>, which keeps it apart from an empty text. The column names
// are taken before the first row is read. Errors from opening or reading pass on to the caller.
QStringList readAll(const QString& folder, QStringList* columns = nullptr)
{
    database::TextTableReader reader(folder, QStringLiteral("data.txt"));
    if (columns)
        *columns = reader.columns();
    QStringList rows;
    QStringList row;
    while (reader.next(row)) {
        QStringList shown;
        for (const QString& v : row)
            shown.append(v.isNull() ? QStringLiteral("<null>") : v);
        rows.append(shown.join(u'|'));
    }
    return rows;
}

// How a read of the file fails; failed is false when it reads.
struct ReadFailure {
    bool failed = false;
    ErrorKind kind = ErrorKind::Other;
    // Empty when the error was a plain Error, which names no fault.
    std::optional<database::TextTableError::Fault> fault;
    // -1 when the error gives no line; 0 is a value that a TextTableError itself can give.
    qint64 line = -1;
    std::string what;
};

// Writes the file, and schema.ini unless the description is empty, to a fresh folder, reads it and
// turns the exception into a value that the tables of cases can compare.
ReadFailure readFailure(const QByteArray& file, const QByteArray& description)
{
    testsupport::TempDir dir;
    dir.write("data.txt", file);
    if (!description.isEmpty())
        dir.write("schema.ini", description);
    try {
        readAll(dir.path());
    } catch (const database::TextTableError& e) {
        // Only this type knows the fault and the line, so its handler stands before the one for
        // Error.
        return {true, e.kind(), e.fault(), e.line(), e.what()};
    } catch (const Error& e) {
        return {true, e.kind(), std::nullopt, -1, e.what()};
    }
    return {};
}

struct Case {
    const char* what;
    QByteArray file;
    QByteArray description; // schema.ini, empty for none
    // The expected names, joined by a bar as the cells of a row are.
    QString columns;
    QStringList rows;
};

TEST(TextTable, ReadsRecordsByTheDriversRules)
{
    const QByteArray zhang = gbk::encode(QStringLiteral("张三"));
    // In the blanks case the header's last comma makes a fourth column, NoName. The row of three
    // fields may leave it out and gets a null there, while the row of five loses its empty fifth
    // field. In the quotes case the x behind the closing quote joins the field, giving l2x. With
    // TextDelimiter=none the quote is an ordinary character and stays in the text. A section for
    // another file has no effect, so a;b is one column.
    const Case cases[] = {
        {"header, CRLF, GBK, blank line skipped", "a,b\r\n" + zhang + ",2\r\n\r\nx,y\r\n", "", "a|b",
         {QStringLiteral("张三|2"), "x|y"}},
        {"quotes: delimiter, doubled quote, line break, text after the quote", "a,b\n\"1,2\",\"say \"\"hi\"\"\"\n\"l1\nl2\"x,3\n",
         "", "a|b", {"1,2|say \"hi\"", "l1\nl2x|3"}},
        {"blanks trimmed, empty surplus fields dropped, unnamed last columns may be missing", "a,b,c,\n 1 , ,3\n1,2,3,,\n",
         "", "a|b|c|NoName", {"1|<null>|3|<null>", "1|2|3|<null>"}},
        {"an empty header field is NoName, a second NoName1", "a,,b,\n1,2,3,4\n", "", "a|NoName|b|NoName1",
         {"1|2|3|4"}},
        {"tab format, no quote", "a\tb\n\"x\t y\n", "[data.txt]\r\nFormat=TabDelimited\r\nTextDelimiter=none\r\n",
         "a|b", {"\"x|y"}},
        {"own delimiter and UTF-8 with a BOM", "\xEF\xBB\xBFn|m\n\xE6\x9D\x8E|1\n",
         "[data.txt]\nFormat=Delimited(|)\nCharacterSet=65001\n", "n|m", {QStringLiteral("李|1")}},
        {"no header line: F1, F2", "1,2\n3,4\n", "[data.txt]\nColNameHeader=False\n", "F1|F2", {"1|2", "3|4"}},
        {"another file's section is not read", "a;b\n1;2\n", "[other.txt]\nFormat=Delimited(;)\n", "a;b",
         {"1;2"}},
        {"an 18-digit ID stays text", "id\n110101199003070012\n", "", "id", {"110101199003070012"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that no schema.ini of an earlier case is picked up.
        testsupport::TempDir dir;
        dir.write("data.txt", c.file);
        if (!c.description.isEmpty())
            dir.write("schema.ini", c.description);
        QStringList columns;
        // This call also fills columns, so it has to come before the check of the names.
        EXPECT_EQ(readAll(dir.path(), &columns), c.rows);
        EXPECT_EQ(columns.join(u'|'), c.columns);
    }
}

TEST(TextTable, RefusesWhatItCannotReadWithTheErrorClass)
{
    struct Bad {
        const char* what;
        QByteArray file;
        QByteArray description;
        ErrorKind kind;
    };
    // Column names are compared without regard to case, so a and A clash. The quoted record has
    // 1100 lines of 1001 bytes, 1101100 bytes in all: no line of it is too long, so the limit must
    // count the record across its line breaks. Size gives the class Other, a fault of header or
    // description gives Command.
    const Bad cases[] = {
        {"a bracket in a column name", "a,[b]\n1,2\n", "", ErrorKind::Command},
        {"a column named twice", "a,A\n1,2\n", "", ErrorKind::Command},
        {"fixed-length format", "a\n1\n", "[data.txt]\nFormat=FixedLength\n", ErrorKind::Command},
        {"unknown character set", "a\n1\n", "[data.txt]\nCharacterSet=1252\n", ErrorKind::Command},
        {"an empty file", "", "", ErrorKind::Command},
        {"an empty file without a header line", "\r\n", "[data.txt]\nColNameHeader=False\n", ErrorKind::Command},
        {"a line over 1 MiB", "a\n" + QByteArray(database::MaxTextRecordBytes + 1, 'x') + "\n", "", ErrorKind::Other},
        {"a quoted record over 1 MiB across lines",
         "a\n\"" + (QByteArray(1000, 'x') + '\n').repeated(1100) + "\"\n", "", ErrorKind::Other},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadFailure f = readFailure(c.file, c.description);
        // Without this stop, a file that reads well would pass the cases that expect Other, since
        // that is the default of kind.
        ASSERT_TRUE(f.failed);
        EXPECT_EQ(f.kind, c.kind) << f.what;
    }
    testsupport::TempDir dir;
    try {
        // The folder is empty and the constructor alone must throw; no row is asked for.
        database::TextTableReader reader(dir.path(), QStringLiteral("data.txt"));
        ADD_FAILURE() << "a missing file opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Open);
    }
    EXPECT_THROW(database::TextTableReader(dir.path(), QStringLiteral("../data.txt")), Error);
}

// Nothing of a file is changed on its way into a table: a row that would
// lose a value or gain empty ones, and text that is not in the file's
// character set, fail the read at their line.
TEST(TextTable, RowsThatWouldChangeOnTheWayAreRefusedByLine)
{
    using Fault = database::TextTableError::Fault;
    // c0 and then c1 up to the maximum make one column more than is allowed.
    QByteArray wide = "c0";
    for (int i = 1; i <= database::MaxTextColumns; ++i)
        wide += ",c" + QByteArray::number(i);
    struct Bad {
        const char* what;
        QByteArray file;
        QByteArray description;
        Fault fault;
        // Counted from 1 in the file, blank lines included; 0 means that the fault is in
        // schema.ini.
        qint64 line;
    };
    const Bad cases[] = {
        {"a surplus field with text", "a,b\n1,2\n\n1,2,x\n", "", Fault::FieldCount, 4},
        {"a field missing", "a,b,c\n1,2,3\n1,2\n", "", Fault::FieldCount, 3},
        {"a missing named column after an unnamed one", "a,,b\n1\n", "", Fault::FieldCount, 2},
        {"a quoted empty surplus field", "a\n1,\"\"\n", "", Fault::FieldCount, 2},
        {"without a header line: wider than the first row", "1,2\n3,4,5\n", "[data.txt]\nColNameHeader=False\n",
         Fault::FieldCount, 2},
        {"a quoted record counts from its first line", "a,b\n\"x\ny\"\n", "", Fault::FieldCount, 2},
        {"FF in a GBK field", "a,b\n1,\xFF\n", "", Fault::Encoding, 2},
        {"a lead byte at the end of a line", "a,b\n1,2\n1,\xD5\n", "", Fault::Encoding, 3},
        {"a lead byte with a trail it cannot have", "a\n\xD5\x20x\n", "", Fault::Encoding, 2},
        {"not GBK on the second line of a quoted record", "a\n\"x\n\xFF\"\n", "", Fault::Encoding, 3},
        {"not GBK in the header", "\xFF\n1\n", "", Fault::Encoding, 1},
        {"not UTF-8 in a UTF-8 file", "a\n\xE6\x9D\n", "[data.txt]\nCharacterSet=65001\n", Fault::Encoding, 2},
        {"a UTF-8 surrogate", "a\n\xED\xA0\x80\n", "[data.txt]\nCharacterSet=65001\n", Fault::Encoding, 2},
        {"more columns than a table holds", wide + "\n", "", Fault::Columns, 1},
        {"a delimiter outside ASCII", "a\n", "[data.txt]\nFormat=Delimited(\xA3\xAC)\n", Fault::Format, 0},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadFailure f = readFailure(c.file, c.description);
        ASSERT_TRUE(f.failed);
        // An empty fault never equals a set one, so a plain Error fails here too.
        EXPECT_EQ(f.fault, c.fault) << f.what;
        EXPECT_EQ(f.line, c.line) << f.what;
    }
    // 0x80 is the euro sign of the code page, and reads as one.
    testsupport::TempDir dir;
    dir.write("data.txt", "a\n\x80\n");
    EXPECT_EQ(readAll(dir.path()), QStringList{QStringLiteral("€")});
}

// The count is the smaller of the rows and the limit plus one. A caller sees from a result above
// its limit that there are too many rows, without a read of the whole file: 50 rows give 50 for
// the limits 100, 50 and 49, but 11 for 10.
TEST(TextTable, CountStopsOneAfterTheLimit)
{
    testsupport::TempDir dir;
    QByteArray file = "a\n";
    for (int i = 0; i < 50; ++i)
        file += QByteArray::number(i) + '\n';
    dir.write("data.txt", file);
    EXPECT_EQ(database::countTextTableRows(dir.path(), QStringLiteral("data.txt"), 100), 50);
    EXPECT_EQ(database::countTextTableRows(dir.path(), QStringLiteral("data.txt"), 50), 50);
    EXPECT_EQ(database::countTextTableRows(dir.path(), QStringLiteral("data.txt"), 49), 50);
    EXPECT_EQ(database::countTextTableRows(dir.path(), QStringLiteral("data.txt"), 10), 11);
}

class Emulation : public testsupport::DatabaseTest {
protected:
    // Returns all cells of each row joined by a bar, nulls shown as <null>, in the form that
    // readAll() uses.
    QStringList rows(const QString& sql)
    {
        Query q(kvodl());
        q.setSql(sql);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells.append(q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
            out.append(cells.join(u'|'));
        }
        return out;
    }
    QStringList fields(const QString& table)
    {
        Query q(kvodl());
        q.setSql(QStringLiteral("SELECT TOP 1 * FROM [%1]").arg(table));
        q.open();
        return q.fieldNames();
    }
    // Makes the folder that selectInto() names. That one only composes the statement, so a test
    // calls this first; a folder that exists is no error.
    QString folder()
    {
        QDir().mkpath(path("in"));
        return path("in");
    }
    QString selectInto(const QString& table) const
    {
        return QStringLiteral("SELECT * INTO [%1] FROM [Text;Database=%2].[data.txt]").arg(table, path("in"));
    }
};

TEST_F(Emulation, SelectIntoMakesTextColumnsInFileOrderInOneGo)
{
    QFile f(folder() + "/data.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gbk::encode(QStringLiteral("姓名,身份证号,备注\r\n张三,110101199003070012,\r\nabc,00012,x\r\n")));
    // Closed before the import, so that the buffered bytes are in the file when it is read.
    f.close();
    // The statement's result is the number of rows it put into the new table.
    EXPECT_EQ(exec(kvodl(), selectInto(QStringLiteral("名单"))), 2);
    EXPECT_EQ(fields(QStringLiteral("名单")), (QStringList{"姓名", "身份证号", "备注"}));
    // Text keeps leading zeros and all 18 digits; Jet's case-blind compare.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM 名单 WHERE 姓名 = 'ABC'")), QStringList{"abc|00012|x"});
    // The last field of this row is empty in the file and arrives as null, not as an empty text.
    EXPECT_EQ(rows(QStringLiteral("SELECT 身份证号, 备注 FROM 名单 WHERE 姓名 = '张三'")),
              QStringList{"110101199003070012|<null>"});

    // A second time into the same name is an error in the command; a
    // missing file cannot be opened; a failing row leaves no table.
    try {
        exec(kvodl(), selectInto(QStringLiteral("名单")));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Command);
    }
    QFile::remove(path("in/data.txt"));
    try {
        exec(kvodl(), selectInto(QStringLiteral("另一")));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Open);
    }
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The row before the oversized one is good, so the import has begun when it fails.
    f.write("a\n1\n" + QByteArray(database::MaxTextRecordBytes + 10, 'x') + "\n");
    f.close();
    EXPECT_THROW(exec(kvodl(), selectInto(QStringLiteral("另一"))), Error);
    // The table must go along with the rows, or a later try under the same name would fail because
    // it exists.
    EXPECT_FALSE(database::tableNames(kvodl()).contains(QStringLiteral("另一")));
    // The folder goes in brackets; a name with a bracket never reaches SQL.
    EXPECT_THROW(exec(kvodl(), QStringLiteral("SELECT * INTO [x]] FROM [Text;Database=/tmp].[data.txt]")), Error);
}

TEST_F(Emulation, InsertFromTextFillsNamedColumnsOfATableInOneGo)
{
    QFile f(folder() + "/data.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The header ends in a comma, so the text has a third column, without a name of its own.
    f.write(gbk::encode(QStringLiteral("姓名,身份证号,\r\n张三,110101199003070012,\r\n李四,,\r\n")));
    f.close();
    exec(kvodl(), QStringLiteral("CREATE TABLE t (号 memo, 名 memo, 序号 counter(1,1))"));
    const QString from = QStringLiteral("FROM [Text;Database=%1].[data.txt]").arg(path("in"));
    // The two lists are matched by position: 姓名 goes to 名 and 身份证号 to 号, though the table has 号
    // first. 序号 is not listed and is numbered by its counter.
    EXPECT_EQ(exec(kvodl(), QStringLiteral("INSERT INTO t (名, 号) SELECT [姓名], 身份证号 ") + from), 2);
    EXPECT_EQ(rows("SELECT 序号, 名, 号 FROM t ORDER BY 序号"),
              (QStringList{"1|张三|110101199003070012", "2|李四|<null>"}));
    EXPECT_EQ(rows("SELECT 名 FROM t WHERE 名 = '张三'"), QStringList{"张三"});

    // A column the text lacks, a count that does not match, and a row
    // that fails part way: nothing goes in.
    const QString refused[] = {
        QStringLiteral("INSERT INTO t (名) SELECT 住址 ") + from,
        QStringLiteral("INSERT INTO t (名, 号) SELECT 姓名 ") + from,
        QStringLiteral("INSERT INTO t SELECT * ") + from,
    };
    // The last of these names no target columns and is refused although both sides have three.
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        try {
            exec(kvodl(), sql);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Command);
        }
    }
    // The two good rows stay in front. The new one has four fields with text for three columns, so
    // it fails only after the others were read.
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x,y,z,w\r\n");
    f.close();
    EXPECT_THROW(exec(kvodl(), QStringLiteral("INSERT INTO t (名, 号) SELECT 姓名, 身份证号 ") + from),
                 database::TextTableError);
    // Still the two rows of the first import: the good rows read before the failure were taken
    // back.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM t"), QStringList{"2"});
}

TEST_F(Emulation, DropColumnRebuildsTheTableWithItsRowsIndexesAndCounter)
{
    exec(kvodl(), QStringLiteral("CREATE TABLE t (a text(10), NoName text(5), b long)"));
    exec(kvodl(), QStringLiteral("INSERT INTO t (a, NoName, b) VALUES ('x', 'drop', 1)"));
    exec(kvodl(), QStringLiteral("INSERT INTO t (a, NoName, b) VALUES ('y', 'drop', 2)"));
    // Added when the table has rows, so these get the numbers 1 and 2.
    exec(kvodl(), QStringLiteral("ALTER TABLE t ADD COLUMN 序号 counter(1,1)"));
    exec(kvodl(), QStringLiteral("CREATE UNIQUE INDEX idx1 ON t (序号)"));
    exec(kvodl(), QStringLiteral("ALTER TABLE t DROP COLUMN NoName"));
    EXPECT_EQ(fields("t"), (QStringList{"a", "b", "序号"}));
    EXPECT_EQ(rows("SELECT * FROM t ORDER BY 序号"), (QStringList{"x|1|1", "y|2|2"}));
    // Found by a capital X: the rebuilt column still compares without regard to case.
    EXPECT_EQ(rows("SELECT a FROM t WHERE a = 'X'"), QStringList{"x"});
    // The unique index came back; the counter counts on.
    EXPECT_THROW(exec(kvodl(), QStringLiteral("INSERT INTO t (a, 序号) VALUES ('z', 1)")), Error);
    exec(kvodl(), QStringLiteral("INSERT INTO t (a) VALUES ('z')"));
    // The counter went on from 2, and the refused insert before used up no number.
    EXPECT_EQ(rows("SELECT 序号 FROM t WHERE a = 'z'"), QStringList{"3"});

    const char* refused[] = {
        "ALTER TABLE t DROP COLUMN missing",
        "ALTER TABLE missing DROP COLUMN a",
        "ALTER TABLE t DROP COLUMN 序号", // part of idx1
    };
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        try {
            exec(kvodl(), QString::fromUtf8(sql));
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Command);
        }
    }
    // A refused statement leaves the columns as they were.
    EXPECT_EQ(fields("t"), (QStringList{"a", "b", "序号"}));
}

TEST_F(Emulation, AlterColumnRefusesValuesThatWouldBeCutAndRecordsTheJetType)
{
    exec(kvodl(), QStringLiteral("CREATE TABLE [名 单] (id text(50), n long)"));
    exec(kvodl(), QStringLiteral("INSERT INTO [名 单] (id, n) VALUES ('110101199003070012', 5)"));
    exec(kvodl(), QStringLiteral("ALTER TABLE [名 单] ALTER COLUMN id char(18)"));
    // The column is id and is asked for as ID: the lookup ignores case.
    EXPECT_EQ(database::declaredJetType(kvodl(), QStringLiteral("名 单"), QStringLiteral("ID")), QStringLiteral("char(18)"));
    exec(kvodl(), QStringLiteral("CREATE INDEX zh ON [名 单] (id)"));
    EXPECT_EQ(rows("SELECT id FROM [名 单] WHERE id = '110101199003070012'"), QStringList{"110101199003070012"});

    // This value has 19 characters, one more than the declared 18, and the insert takes it. The
    // length is tested when the column is altered again.
    exec(kvodl(), QStringLiteral("INSERT INTO [名 单] (id, n) VALUES ('1101011990030700123', 6)"));
    try {
        exec(kvodl(), QStringLiteral("ALTER TABLE [名 单] ALTER COLUMN id char(18)"));
        ADD_FAILURE();
    } catch (const Error& e) {
        // The statement itself is sound and the data stands in its way, so the class is Other and
        // not Command.
        EXPECT_EQ(e.kind(), ErrorKind::Other);
    }
    // A change of kind rebuilds the column: the number becomes text.
    exec(kvodl(), QStringLiteral("ALTER TABLE [名 单] ALTER COLUMN n text(10)"));
    EXPECT_EQ(rows("SELECT n FROM [名 单] WHERE n = '5'"), QStringList{"5"});
    // The catalogue follows a rename and a drop.
    exec(kvodl(), QStringLiteral("ALTER TABLE [名 单] RENAME TO [新]"));
    EXPECT_EQ(database::declaredJetType(kvodl(), QStringLiteral("新"), QStringLiteral("n")), QStringLiteral("text(10)"));
    exec(kvodl(), QStringLiteral("DROP TABLE [新]"));
    exec(kvodl(), QStringLiteral("CREATE TABLE [新] (n long)"));
    // The new table has the old one's name. An entry left over from the drop would show up here as
    // text(10).
    EXPECT_EQ(database::declaredJetType(kvodl(), QStringLiteral("新"), QStringLiteral("n")), QString());
    // The layer keeps the declared types in a table of its own in the same database, which the
    // list of names must leave out.
    EXPECT_FALSE(database::tableNames(kvodl()).contains(QStringLiteral("quillor_layer_columns")));
}

} // namespace

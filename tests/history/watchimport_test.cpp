// The watch-list import on generated import folders and a real installation.
#include "emulation.h"
#include "gbk_qt.h"
#include "query.h"
#include "watchtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

using testsupport::HeaderBytes;
using testsupport::SamplePerson;
using testsupport::SamplePhoto;
using testsupport::VersionRecord;
using testsupport::WatchFolder;
using testsupport::WatchItem;
using watchlist::WatchImportResult;

namespace {

// Must equal the name a WatchFolder carries when a test sets no listName, because the tests below
// look up the imported table, its indexes and its directory row under it.
const QString List = QStringLiteral("测试名单");

// Packs one 8-byte entry per photo, offset first and then length, both little-endian and signed,
// with nothing before or between them. For example {{0, 100}, {100, 100}} gives 16 bytes, and the
// second entry starts at byte 8. The signed type lets a test write a negative offset. Entries are
// matched to rows by position, so their number matters as much as their values.
QByteArray photoIndex(const QList<QPair<qint32, qint32>>& entries)
{
    QByteArray bytes;
    for (const auto& [offset, length] : entries) {
        char entry[8];
        qToLittleEndian<qint32>(offset, entry);
        qToLittleEndian<qint32>(length, entry + 4);
        // The size is passed explicitly because the entry holds zero bytes and has no terminator.
        bytes.append(entry, 8);
    }
    return bytes;
}

// Works across two databases: kvodl() holds the imported list tables, kvo() holds BLKTable with
// one directory row per list. A successful import has to change both and a failed one neither, so
// the helpers here look at both.
class WatchImport : public testsupport::WatchListTest {
protected:
    // Each row comes back as one string with its fields joined by '|'. The fixed order lets a test
    // compare the whole directory before and after an import.
    QStringList blkRows() { return rows(kvo(), QStringLiteral("SELECT * FROM BLKTable ORDER BY BLKTableName")); }

    // Nothing of a failed import is left in either database.
    void expectNothingImported()
    {
        // Requires an entirely empty directory, not merely one without this list, so it fits only
        // tests in which no earlier import has succeeded.
        EXPECT_FALSE(watchTables().contains(List));
        EXPECT_TRUE(blkRows().isEmpty());
        // Staging tables are looked up in sqlite_master by prefix, so one left behind is found
        // whatever its suffix is.
        EXPECT_TRUE(rows(kvodl(), QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'quillor_layer_staging%'"))
                        .isEmpty());
        // The waiting state has to end on the failure path too, not just after a successful
        // import.
        EXPECT_FALSE(host_.waiting);
    }
};

TEST_F(WatchImport, ListWithAndWithoutPhotosBecomesTableIndexesAndDirectoryRow)
{
    // Both passes import into the same databases under different names, and nothing is cleared
    // between them. The second pass therefore also shows that a list can be added beside an
    // existing one, which the final count of two directory rows relies on.
    for (const bool photos : {false, true}) {
        SCOPED_TRACE(photos ? "with photos" : "without photos");
        WatchFolder fixture;
        fixture.listName = photos ? QStringLiteral("有照片") : QStringLiteral("无照片");
        fixture.rows = 4;
        // Row numbers start at 1 and match the 序号 values read back below.
        fixture.row = [](qint64 i) {
            QStringList p = SamplePerson(i);
            // An ID handled as a number anywhere on the way would come back without its first four
            // zeros.
            if (i == 2)
                p[1] = QStringLiteral("000101199001010011"); // leading zeros stay
            // The comma and the quotes are also the delimiter and the quoting character of the
            // data file, so this value survives only if quoting is undone correctly on reading.
            if (i == 3)
                p[2] = QStringLiteral("含,逗号和\"引号\"");
            return p;
        };
        // Each photo has its own length, 2001, 2002 and 2004 bytes for rows 1, 2 and 4, so a photo
        // attached to the wrong row would show. Row 3 has no bytes at all and must end up as NULL.
        if (photos)
            fixture.photo = [](qint64 i) { return i == 3 ? QByteArray() : SamplePhoto(i, 2000 + int(i)); };
        const WatchImportResult r = import(fixture, fixture.listName);
        ASSERT_EQ(r.outcome, WatchImportResult::Imported) << host_.statuses.join(u'\n').toStdString();
        EXPECT_EQ(r.rows, 4);
        EXPECT_TRUE(host_.statuses.back().startsWith(QStringLiteral("导入完成!总导入时间：")));
        EXPECT_TRUE(host_.statuses.back().endsWith(QStringLiteral("秒")));
        EXPECT_EQ(host_.reloads.back(), true);
        EXPECT_FALSE(host_.waiting);
        EXPECT_TRUE(dialogs_.requests.isEmpty());

        const QString t = u'[' + fixture.listName + u']';
        // The import adds 序号 after the file's own columns, and 照片 after that when photos are
        // present. The comparison below is ordered, so a changed position fails as well.
        QStringList expectedColumns{"姓名", "公民身份号码", "备注", "序号"};
        if (photos)
            expectedColumns.append("照片");
        database::Query q(kvodl());
        q.setSql("SELECT TOP 1 * FROM " + t);
        q.open();
        EXPECT_EQ(q.fieldNames(), expectedColumns);
        const QStringList ids = rows(kvodl(), "SELECT 序号, 公民身份号码, 备注 FROM " + t + " ORDER BY 序号");
        ASSERT_EQ(ids.size(), 4);
        EXPECT_EQ(ids[0], "1|" + SamplePerson(1)[1] + "|" + SamplePerson(1)[2]);
        EXPECT_EQ(ids[1], "2|000101199001010011|" + SamplePerson(2)[2]);
        EXPECT_EQ(ids[2], "3|" + SamplePerson(3)[1] + QStringLiteral("|含,逗号和\"引号\""));
        if (photos) {
            q.setSql("SELECT 序号, 照片 FROM " + t + " ORDER BY 序号");
            q.open();
            for (; !q.eof(); q.next()) {
                const qint64 i = q.field(0).asInteger();
                EXPECT_EQ(q.field(1).asBytes(), i == 3 ? QByteArray() : SamplePhoto(i, 2000 + int(i))) << i;
                // Checked separately because a null and an empty QByteArray compare equal, so the
                // line above can't tell a NULL photo from a stored empty one.
                EXPECT_EQ(q.field(1).isNull(), i == 3);
            }
        }
        // Index names are shared by a whole SQLite database, not by table, so each carries its
        // list's name. Without that prefix the second list's indexes would clash with the first's.
        EXPECT_EQ(indexesOf(fixture.listName),
                  (QStringList{fixture.listName + "#idx1", fixture.listName + "#xm", fixture.listName + "#zh"}));
        // The ID column is converted to a fixed declared type after loading. The same conversion
        // is what fails for an overlong ID in the step failure test.
        EXPECT_EQ(database::declaredJetType(kvodl(), fixture.listName, QStringLiteral("公民身份号码")),
                  QStringLiteral("char(18)"));
        // The item with role 2 supplies bid and the item with role 1 supplies bname, each followed
        // by its priority.
        EXPECT_EQ(rows(kvo(), "SELECT bid, bid_pri, bname, bname_pri FROM BLKTable WHERE BLKTableName = '" + fixture.listName + "'"),
                  QStringList{"公民身份号码|1|姓名|2"});
    }
    // Two lists, each with its own idx1, xm and zh.
    EXPECT_EQ(blkRows().size(), 2);
}

TEST_F(WatchImport, HeaderChecksInOrderLeaveNothingBehind)
{
    // Each item gives a column name, its role and its priority. Two items make a header of 40 + 2
    // * 48 = 136 bytes.
    const QList<WatchItem> two{{"姓名", 1, 2}, {"公民身份号码", 2, 1}};
    QByteArray badMagic = HeaderBytes(two);
    badMagic[3] = 'x';
    QByteArray badWord = HeaderBytes(two);
    badWord[10] = 1;
    struct Case {
        const char* what;
        QByteArray header;
        QString box;
    };
    // Each header passes the checks that come before its own, so the message box tells which check
    // stopped it. A count of -1 would need 40 - 48 = -8 bytes, which no file has. With 4097 items
    // the length does match, 40 + 196656 = 196696 bytes, so only the limit on the count can refuse
    // it, with the same text as a wrong length.
    const Case cases[] = {
        {"39 bytes", HeaderBytes({}).left(39), QStringLiteral("加载核查名单表头失败！")},
        {"magic", badMagic, QStringLiteral("读取核查名单表头标志失败！")},
        {"word at 10", badWord, QStringLiteral("读取核查名单表头描述失败！")},
        {"40 + 48n + 1 bytes", HeaderBytes(two) + '\0', QStringLiteral("核查名单表头文件长度校验失败！")},
        {"negative count", HeaderBytes({}, -1), QStringLiteral("核查名单表头文件长度校验失败！")},
        // 48 * 89478486 wraps to 32 in 32 bits: 40 + 32 = 72 bytes.
        {"a count whose product wraps", HeaderBytes({}, 89478486) + QByteArray(32, '\0'),
         QStringLiteral("核查名单表头文件长度校验失败！")},
        {"a count above 4096", HeaderBytes({}, 4097) + QByteArray(48 * 4097, '\0'),
         QStringLiteral("核查名单表头文件长度校验失败！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorded requests pile up over the loop, and the check below expects exactly one
        // message for this case.
        dialogs_.requests.clear();
        WatchFolder fixture;
        fixture.header = c.header;
        EXPECT_EQ(import(fixture).outcome, WatchImportResult::Failed);
        // This has to be an ASSERT: the next line indexes the first request, which would be out of
        // range if no box had been shown.
        ASSERT_EQ(dialogs_.messages(), QStringList{c.box});
        EXPECT_EQ(dialogs_.requests[0].caption, QStringLiteral("警告"));
        EXPECT_EQ(host_.statuses.back(), QStringLiteral("导入失败！"));
        // A header failure still reports a reload, with false. The refusals tested further down
        // come earlier and report none.
        EXPECT_EQ(host_.reloads.back(), false);
        expectNothingImported();
    }
}

TEST_F(WatchImport, HeaderWithoutItemsImportsWithoutRolesOrTheirIndexes)
{
    WatchFolder fixture;
    // Zero items is a valid header, unlike the negative count above: the list is imported, but no
    // column has a role.
    fixture.items = {};
    ASSERT_EQ(import(fixture).outcome, WatchImportResult::Imported);
    // The directory row is still written, with both column names empty and both priorities 0, so
    // the list remains known to the directory.
    EXPECT_EQ(blkRows(), QStringList{List + "||0||0"});
    EXPECT_EQ(indexesOf(List), QStringList{List + "#idx1"});
    EXPECT_TRUE(items_.empty());
}

// These failures come from different steps of the import, some after rows have been read, and all
// must leave the same empty state. Each case changes one thing in an otherwise importable folder.
TEST_F(WatchImport, StepFailuresShowTheirTextAndUndoEverything)
{
    struct Case {
        const char* what;
        std::function<void(WatchFolder&)> change;
        QString status;
    };
    const Case cases[] = {
        {"role 1 names a missing column", [](WatchFolder& s) { s.items = {{"名字", 1, 1}}; },
         QStringLiteral("建立姓名索引失败!")},
        {"an ID longer than 18 characters",
         [](WatchFolder& s) {
             s.row = [](qint64 i) {
                 QStringList p = SamplePerson(i);
                 // One more digit makes 19 characters, which no longer fits the char(18) that the
                 // ID column is changed to.
                 if (i == 2)
                     p[1] += u'9';
                 return p;
             };
         },
         QStringLiteral("改变公民身份号码列失败!")},
        {"fewer index entries than rows",
         [](WatchFolder& s) {
             s.photo = [](qint64 i) { return SamplePhoto(i, 100); };
             // Two entries for three rows: the third row has no entry to take its photo from.
             s.photoIndex = photoIndex({{0, 100}, {100, 100}});
         },
         QStringLiteral("导入失败！")},
        {"an entry past the end of the data",
         [](WatchFolder& s) {
             s.photo = [](qint64 i) { return SamplePhoto(i, 100); };
             // Three photos of 100 bytes make 300 bytes of data. The last entry ends at 250 + 51 =
             // 301, one byte past the end.
             s.photoIndex = photoIndex({{0, 100}, {100, 100}, {250, 51}});
         },
         QStringLiteral("导入失败！")},
        {"a negative offset",
         [](WatchFolder& s) {
             s.photo = [](qint64 i) { return SamplePhoto(i, 100); };
             s.photoIndex = photoIndex({{0, 100}, {-1, 10}, {0, 1}});
         },
         QStringLiteral("导入失败！")},
        {"an offset and length whose 32-bit sum wraps",
         [](WatchFolder& s) {
             s.photo = [](qint64 i) { return SamplePhoto(i, 100); };
             // The sum is 2147893200, above the 32-bit maximum of 2147483647. Wrapped, it would be
             // negative and pass a comparison with the data size. The length is exactly the
             // permitted 409600, so the size limit doesn't catch this entry; only a bounds check
             // in wider arithmetic does.
             s.photoIndex = photoIndex({{0, 100}, {2147483600, 409600}, {0, 1}});
         },
         QStringLiteral("导入失败！")},
        {"a photo over 409600 bytes",
         [](WatchFolder& s) { s.photo = [](qint64 i) { return SamplePhoto(i, i == 3 ? 409601 : 10); }; },
         QStringLiteral("导入失败！")},
        {"a line over 1 MiB",
         [](WatchFolder& s) {
             s.row = [](qint64 i) {
                 QStringList p = SamplePerson(i);
                 if (i == 3)
                     p[2] = QString(1 << 20, u'x');
                 return p;
             };
         },
         QStringLiteral("导入失败!核查名单文件第4行超过1048576字节的上限！")},
        {"a column name with a bracket",
         [](WatchFolder& s) { s.columns = QStringList{"姓名", "公民身份号码", "[备注]"}; },
         QStringLiteral("导入失败!核查名单文件第1行的列名不正确！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchFolder fixture;
        c.change(fixture);
        // All cases use the same folder. Photo files left by one case would otherwise be picked up
        // by a later one that writes none.
        QDir(path("in")).removeRecursively();
        EXPECT_EQ(import(fixture).outcome, WatchImportResult::Failed);
        EXPECT_EQ(host_.statuses.back(), c.status);
        expectNothingImported();
    }
}

TEST_F(WatchImport, RefusalsBeforeAnyStatementChangeNothing)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> version;
        QString status;
    };
    // The list name starts at byte 64 of the version record. 0x81 is a GBK lead byte, but 0x20
    // can't be a trail byte, so the name can't be decoded.
    const QByteArray notGbk = [] {
        QByteArray v(260, '\0');
        v[64] = char(0x81);
        v[65] = char(0x20);
        return v;
    }();
    const Case cases[] = {
        {"a bracket in the name", VersionRecord("名单]"), QStringLiteral("导入失败!核查名单名称不能有特殊字符！")},
        {"an empty name", VersionRecord(QString()), QStringLiteral("导入失败!核查名单名称不能有特殊字符！")},
        {"a quote in the name", VersionRecord("a\"b"), QStringLiteral("导入失败!核查名单名称不能有特殊字符！")},
        {"SQLite's own prefix", VersionRecord("sqlite_x"), QStringLiteral("导入失败!核查名单名称不能有特殊字符！")},
        {"a control character", VersionRecord("a\tb"), QStringLiteral("导入失败!核查名单名称不能有特殊字符！")},
        {"bytes that are not GBK", notGbk, QStringLiteral("导入失败!核查名单名称不能有特殊字符！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WatchFolder fixture;
        fixture.version = c.version;
        EXPECT_EQ(import(fixture).outcome, WatchImportResult::Failed);
        EXPECT_EQ(host_.statuses.back(), c.status);
        // No reload is reported, not even with false, since the refusal comes before the databases
        // are touched.
        EXPECT_TRUE(host_.reloads.isEmpty());
        EXPECT_TRUE(blkRows().isEmpty());
    }
    // These two tables belong to a new installation, so this exact list means that nothing was
    // added or removed.
    EXPECT_EQ(watchTables(), (QStringList{"blacklist", "blacklistdate"}));

    // A missing file, a folder path with a bracket.
    WatchFolder fixture;
    // The folder is written complete and then loses its header file, so the missing file is the
    // one reason for the refusal.
    testsupport::WriteWatchFolder(path("gone"), fixture);
    QFile::remove(path("gone/u_blk_header200.db"));
    EXPECT_EQ(importFolder(path("gone")).outcome, WatchImportResult::Failed);
    EXPECT_EQ(dialogs_.messages().back(), QStringLiteral("未找到核查名单文件！"));
    testsupport::WriteWatchFolder(path("a[1]"), fixture);
    EXPECT_EQ(importFolder(path("a[1]")).outcome, WatchImportResult::Failed);
    // This text ends in an ASCII exclamation mark, unlike the full-width one in the step failures
    // above. The two are different strings, and tests compare them exactly.
    EXPECT_EQ(host_.statuses.back(), QStringLiteral("导入失败!"));
    EXPECT_EQ(watchTables(), (QStringList{"blacklist", "blacklistdate"}));
}

// The data file is checked whole before anything is written: a line whose
// fields do not fit the first line's columns, or that holds bytes that are
// not GBK, is named; nothing is stored in its place.
TEST_F(WatchImport, DamagedDataLinesAreRefusedByTheirLine)
{
    const auto editLines = [](std::function<void(QList<QByteArray>&)> edit) {
        return [edit](QByteArray& data) {
            QList<QByteArray> lines = data.split('\n');
            edit(lines);
            data = lines.join('\n');
        };
    };
    // Takes the line counted from 1, as the messages do, but the field from 0. Splitting at every
    // comma is enough because the sample rows edited here hold no quoted commas. Replacing the
    // last field also drops its '\r', so that line ends in a bare '\n', and a lone lead byte
    // placed there is followed directly by the line break.
    const auto setField = [](qsizetype line, int field, const QByteArray& bytes) {
        return [=](QList<QByteArray>& lines) {
            QList<QByteArray> fields = lines[line - 1].split(',');
            fields[field] = bytes;
            lines[line - 1] = fields.join(',');
        };
    };
    // Builds the names a0 to a4999, far above the limit of 255 columns. The case uses it for both
    // the first line and the row, so their field counts agree and the column limit is what refuses
    // the file.
    QByteArray wide = "a0";
    for (int i = 1; i < 5000; ++i)
        wide += ",a" + QByteArray::number(i);
    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        QString status;
    };
    const Case cases[] = {
        {"two surplus fields with text", editLines([](QList<QByteArray>& l) { l[50].insert(l[50].size() - 1, gbk::encode(u",多余,再多"_qs)); }),
         QStringLiteral("导入失败!核查名单文件第51行的列数与首行不符！")},
        {"one field where three are", editLines([](QList<QByteArray>& l) { l[60] = gbk::encode(u"只有一列\r"_qs); }),
         QStringLiteral("导入失败!核查名单文件第61行的列数与首行不符！")},
        {"the first of two faults is named",
         editLines([](QList<QByteArray>& l) {
             l[60] = gbk::encode(u"只有一列\r"_qs);
             l[50].insert(l[50].size() - 1, ",x");
         }),
         QStringLiteral("导入失败!核查名单文件第51行的列数与首行不符！")},
        {"a quoted empty surplus field is a value", editLines([](QList<QByteArray>& l) { l[10].insert(l[10].size() - 1, ",\"\""); }),
         QStringLiteral("导入失败!核查名单文件第11行的列数与首行不符！")},
        {"FF FE 80 80 in a name", editLines(setField(30, 0, "\xFF\xFE\x80\x80")),
         QStringLiteral("导入失败!核查名单文件第30行含有编码不正确的字符！")},
        {"FF FF in a remark", editLines(setField(40, 2, "\xFF\xFF")),
         QStringLiteral("导入失败!核查名单文件第40行含有编码不正确的字符！")},
        {"a lead byte without its trail byte", editLines(setField(12, 2, "ab\xD5")),
         QStringLiteral("导入失败!核查名单文件第12行含有编码不正确的字符！")},
        {"not GBK in a column name", editLines(setField(1, 2, "\x81\x20")),
         QStringLiteral("导入失败!核查名单文件第1行含有编码不正确的字符！")},
        {"5000 columns", [&wide](QByteArray& data) { data = wide + "\r\n" + wide + "\r\n"; },
         QStringLiteral("导入失败!核查名单的列数超过255列的上限！")},
    };
    WatchFolder fixture;
    fixture.rows = 100;
    const QString folder = testsupport::WriteWatchFolder(path("damaged"), fixture);
    QFile file(folder + "/u_blk_data200.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts again from the undamaged bytes, so damage doesn't add up from one case
        // to the next.
        QByteArray data = good;
        c.damage(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        file.close();
        // Cleared for each case, so that the emptiness check after the import speaks for this case
        // alone.
        host_.reloads.clear();
        EXPECT_EQ(importFolder(folder).outcome, WatchImportResult::Failed);
        EXPECT_EQ(host_.statuses.back(), c.status);
        EXPECT_TRUE(host_.reloads.isEmpty());
        expectNothingImported();
    }

    // A trailing delimiter is an empty surplus field: the row keeps its values.
    QByteArray data = good;
    editLines([](QList<QByteArray>& l) {
        // Starts after the column names and stops before the empty piece that follows the final
        // '\n', which has no '\r' to insert before. Odd indexes get one extra delimiter and even
        // ones two.
        for (qsizetype i = 1; i + 1 < l.size(); ++i)
            l[i].insert(l[i].size() - 1, i % 2 ? "," : ",,");
    })(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
    file.close();
    ASSERT_EQ(importFolder(folder).outcome, WatchImportResult::Imported) << host_.statuses.back().toStdString();
    // Row 50 stands at index 50, so it is one of the lines given two surplus delimiters.
    const QStringList person = SamplePerson(50);
    EXPECT_EQ(rows(kvodl(), "SELECT 姓名, 公民身份号码, 备注 FROM [" + List + "] WHERE 序号 = 50"),
              QStringList{person.join(u'|')});
    EXPECT_EQ(rows(kvodl(), "SELECT COUNT(*) FROM [" + List + "]"), QStringList{"100"});
}

TEST_F(WatchImport, NoNameColumnAndOnlyOnePhotoFile)
{
    WatchFolder fixture;
    // The last column has an empty name and is left out of the table, along with the empty value
    // each row carries for it.
    fixture.columns = QStringList{"姓名", "公民身份号码", "备注", ""};
    fixture.row = [](qint64 i) { return SamplePerson(i) << QString(); };
    // An index alone doesn't count as photos: the import succeeds and the column list below has no
    // 照片.
    fixture.photoIndex = photoIndex({{0, 0}, {0, 0}, {0, 0}}); // without its data file
    ASSERT_EQ(import(fixture).outcome, WatchImportResult::Imported) << host_.statuses.back().toStdString();
    database::Query q(kvodl());
    q.setSql("SELECT TOP 1 * FROM [" + List + "]");
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"姓名", "公民身份号码", "备注", "序号"}));
}

TEST_F(WatchImport, TenTablesAtMostAndAReplaceStillGoesIn)
{
    // The new installation holds blacklist and blacklistdate.
    for (int n = 1; n <= 8; ++n) {
        WatchFolder fixture;
        fixture.listName = QStringLiteral("名单%1").arg(n);
        ASSERT_EQ(import(fixture, fixture.listName).outcome, WatchImportResult::Imported);
    }
    // Two tables from the installation and the eight just imported reach the limit exactly.
    EXPECT_EQ(watchTables().size(), 10);
    WatchFolder eleventh;
    eleventh.listName = QStringLiteral("名单9");
    // Reaching the limit gives Refused rather than Failed, with a message box and an emptied
    // status line instead of a failure text.
    EXPECT_EQ(import(eleventh, "9").outcome, WatchImportResult::Refused);
    EXPECT_EQ(dialogs_.messages().back(), QStringLiteral("已到可导入的核查名单上限！"));
    EXPECT_EQ(host_.statuses.back(), QString());
    EXPECT_EQ(watchTables().size(), 10);

    WatchFolder replace;
    replace.listName = QStringLiteral("名单3");
    replace.rows = 5;
    // Supplies the reply to the overwrite question in advance. Replacing doesn't raise the number
    // of tables, so it must pass even with all ten places taken.
    dialogs_.answers = {dialogs::Answer::Yes};
    ASSERT_EQ(import(replace, "r").outcome, WatchImportResult::Imported);
    EXPECT_EQ(dialogs_.requests.back().text, QStringLiteral("该核查名单已经存在，是否覆盖？"));
    EXPECT_EQ(dialogs_.requests.back().caption, QStringLiteral("确认"));
    EXPECT_EQ(rows(kvodl(), QStringLiteral("SELECT COUNT(*) FROM [名单3]")), QStringList{"5"});
    // The old directory row has to be replaced as well; adding a second one would leave two rows
    // for a single table.
    EXPECT_EQ(rows(kvo(), QStringLiteral("SELECT COUNT(*) FROM BLKTable WHERE BLKTableName = '名单3'")), QStringList{"1"});
    EXPECT_EQ(indexesOf(QStringLiteral("名单3")), (QStringList{"名单3#idx1", "名单3#xm", "名单3#zh"}));
    EXPECT_EQ(watchTables().size(), 10);
}

TEST_F(WatchImport, AReplacementThatFailsOrIsDeclinedKeepsTheOldList)
{
    WatchFolder old;
    old.rows = 3;
    ASSERT_EQ(import(old, "old").outcome, WatchImportResult::Imported);
    // Snapshot of the contents, not just the count, so a partly replaced list would be noticed.
    const QStringList before = rows(kvodl(), "SELECT * FROM [" + List + "] ORDER BY 序号");
    const QStringList directory = blkRows();

    WatchFolder replacement;
    replacement.rows = 7;
    // Differs from the old list in its roles and priority, so a directory row written too early
    // would change the comparison below.
    replacement.items = {{"公民身份号码", 2, 5}};
    replacement.photo = [](qint64 i) { return SamplePhoto(i, 50); };
    // Seven photos of 50 bytes make 350 bytes of data. The first five entries are valid and the
    // sixth runs to 250 + 500 = 750, so the import fails after the overwrite has already been
    // agreed to.
    replacement.photoIndex = photoIndex({{0, 50}, {50, 50}, {100, 50}, {150, 50}, {200, 50}, {250, 500}, {0, 1}});
    dialogs_.answers = {dialogs::Answer::Yes};
    EXPECT_EQ(import(replacement, "new").outcome, WatchImportResult::Failed);
    EXPECT_EQ(host_.statuses.back(), QStringLiteral("导入失败！"));
    EXPECT_EQ(rows(kvodl(), "SELECT * FROM [" + List + "] ORDER BY 序号"), before);
    EXPECT_EQ(blkRows(), directory);
    EXPECT_EQ(indexesOf(List), (QStringList{List + "#idx1", List + "#xm", List + "#zh"}));

    dialogs_.answers = {dialogs::Answer::No};
    // The same unusable folder now gives Refused instead of Failed: the question is answered
    // before the photo index can fail the import.
    EXPECT_EQ(import(replacement, "new").outcome, WatchImportResult::Refused);
    EXPECT_EQ(host_.statuses.back(), QString());
    EXPECT_EQ(rows(kvodl(), "SELECT * FROM [" + List + "] ORDER BY 序号"), before);
    EXPECT_EQ(blkRows(), directory);
}

// The limit is checked on the count of rows before anything is written, so
// a name refused right after the count shows which side of it a file is on
// (a whole 500000-row import is the benchmark's).
TEST_F(WatchImport, FiveHundredThousandRowsAtMost)
{
    WatchFolder fixture;
    // This name is refused in any case, so neither import below gets as far as storing rows.
    fixture.version = VersionRecord("名单]");
    fixture.rows = watchlist::MaxRows;
    fixture.columns = QStringList{"姓名", "公民身份号码"};
    fixture.row = [](qint64 i) { return SamplePerson(i).mid(0, 2); };
    const QString folder = testsupport::WriteWatchFolder(path("big"), fixture);
    EXPECT_EQ(importFolder(folder).outcome, WatchImportResult::Failed);
    // A complaint about the name means the count has been accepted: exactly 500000 rows are
    // allowed.
    EXPECT_EQ(host_.statuses.back(), QStringLiteral("导入失败!核查名单名称不能有特殊字符！"));

    QFile data(folder + "/u_blk_data200.txt");
    ASSERT_TRUE(data.open(QIODevice::Append));
    // One more row makes 500001. The message must now change to the row limit, which works as a
    // test only while the count is checked before the name.
    data.write(gbk::encode(SamplePerson(1).mid(0, 2).join(u',') + "\r\n"));
    data.close();
    EXPECT_EQ(importFolder(folder).outcome, WatchImportResult::Failed);
    EXPECT_EQ(host_.statuses.back(), QStringLiteral("导入失败!核查名单内条数超过500000条的上限！"));
    EXPECT_EQ(watchTables(), (QStringList{"blacklist", "blacklistdate"}));
}

TEST_F(WatchImport, TheCommandAsksForTheFolderAndACancelChangesNothing)
{
    // No reply has been prepared for the folder dialog, which counts as a cancel.
    EXPECT_EQ(watchlist::ImportWatchListCommand(host_, items_).outcome, WatchImportResult::Cancelled);
    ASSERT_EQ(dialogs_.requests.size(), 1);
    EXPECT_EQ(dialogs_.requests[0].kind, dialogs::RecordingDialogs::Request::Folder);
    EXPECT_EQ(dialogs_.requests[0].text, QStringLiteral("请选择准备导入的核查名单目录"));
    EXPECT_TRUE(host_.statuses.isEmpty());
    // The fill is stopped once even when the user cancels, while the status line stays untouched.
    EXPECT_EQ(host_.fillStops, 1);
}

} // namespace

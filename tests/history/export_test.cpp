// Exports of the history list: the text and spreadsheet files and the HTML
// page against files written by hand, the photos folder, the status texts
// and the refusals of the command.
#include "historyfixture.h"

#include "dialogs.h"
#include "gbk_qt.h"
#include "history/History.h"
#include "jpeg.h"
#include "listing/Exportwriter.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>

#include <unistd.h>

using namespace testsupport;

namespace {

// A file that cannot be opened reads as "<missing>", which tells it apart from an empty file and
// shows up readably in a failed comparison.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The macro must expand to a string literal, because the slash is joined to it at compile time.
QByteArray golden(const char* name)
{
    return readFile(QStringLiteral(QUILLOR_EXPORT_GOLDEN "/") + QString::fromLatin1(name));
}

// Each record gets a picture of one colour, so the encoded bytes alone tell which record's photo
// ended up in which file.
QByteArray portrait(Qt::GlobalColor color)
{
    QImage image(102, 126, QImage::Format_RGB32);
    image.fill(color);
    return jpeg::encode(image, 80);
}

// System is included so that broken links and special files are listed too, not only plain files
// and folders. Sorting goes by character value: "11010119800507001X.jpg" precedes
// "11010119800507001X_2.jpg" because the full stop (2E) is below the underscore (5F).
QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    names.sort();
    return names;
}

// A test opens a day with openCardDay, selects rows and then calls exportAs, which leaves in
// statuses only what that one export reported. Requests recorded by the dialogs pile up over
// several exports unless a test clears them.
class ExportTest : public HistoryTest {
protected:
    // Each digit names a cell, in the order shown: 0 the read time, 1 the name, 5 the address and
    // 6 the ID number. It is stored before any test creates the window.
    void SetUp() override { inst.execKvo(QStringLiteral("UPDATE Config SET Cols = '0156'")); }

    // Three chip-card records of 2024-05-06; the list shows them newest first.
    void openCardDay(int programType = 0)
    {
        // Code and name stay at their defaults. The third record has the same code, so the two
        // compete for one photo file name.
        StoredRecord r1;
        r1.readTime = QStringLiteral("2024-05-06 09:00:00");
        r1.newAddresses = {QStringLiteral("新地址一")};
        r1.photo = photo1;
        StoredRecord r2;
        // Every text here needs treatment on the way out: a tab that would split a text column,
        // markup and an ampersand that HTML must escape, and a code that reads as a path out of
        // the photos folder.
        r2.readTime = QStringLiteral("2024-05-06 10:00:00");
        r2.name = QStringLiteral("李四");
        r2.sex = 0;
        r2.nation = 57;
        r2.birth = QStringLiteral("1975-12-1");
        r2.address = QStringLiteral("甲\t乙<script>alert('x')</script>");
        r2.code = QStringLiteral("../x");
        r2.agency = QStringLiteral("A&B");
        r2.validFrom = QStringLiteral("2005-03-01");
        r2.validTo = QStringLiteral("2100-02-08");
        r2.photo = photo2;
        StoredRecord r3;
        r3.readTime = QStringLiteral("2024-05-06 11:00:00");
        r3.name = QStringLiteral("王五");
        // The gap in the middle matters: "0" is a real text, the empty entry is stored as NULL,
        // and the third one must still be found behind it.
        r3.newAddresses = {QStringLiteral("0"), QString(), QStringLiteral("第三址")};
        r3.photo = photo3;
        for (const auto& r : {r1, r2, r3})
            addRecord(r);
        create(programType);
        // The window is also the context object, so the connection ends when TearDown deletes it,
        // while statuses still exists.
        QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                         [this](const QString& text) { statuses << text; });
        // The tree is opened after the records are stored, because pickDay looks for a node that
        // comes from their day row.
        form().RecsGroupOpen();
        pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    }

    // Runs the command with the path as the save dialog's answer.
    void exportAs(const QString& path)
    {
        // The answer has to be in place before the command runs. Clearing statuses drops the texts
        // left by listing the day or by an earlier export.
        dialogs.paths = {path};
        statuses.clear();
        form().ExportToolButtonClick();
    }
    // Plain joining, so the installation's folder has to end with a separator.
    QString out(const QString& name) const { return inst.folder() + name; }

    dialogs::RecordingDialogs dialogs;
    QStringList statuses;
    // Encoded once per test, so the bytes stored with a record and those compared later are the
    // same array.
    const QByteArray photo1 = portrait(Qt::red);
    const QByteArray photo2 = portrait(Qt::green);
    const QByteArray photo3 = portrait(Qt::blue);
};

TEST_F(ExportTest, TextAndSpreadsheetFilesAsWrittenByHand)
{
    openCardDay();
    form().SelectAllItems();
    exportAs(out(QStringLiteral("list.txt")));
    EXPECT_EQ(readFile(out(QStringLiteral("list.txt"))), golden("list.txt"));
    // A text export reports its start and its end only; the count per record belongs to the HTML
    // page.
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("正在导出文件..."), QStringLiteral("导出文件成功!")}));
    // Asserted rather than expected, since the next lines index the first request.
    ASSERT_EQ(dialogs.requests.size(), 1);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("另存为"));
    EXPECT_EQ(dialogs.requests[0].filter,
              QStringLiteral("文本文件 (*.txt)|*.txt|Excel文件 (*.xls)|*.xls|Html文件 (*.html)|*.html"));

    // Upper-case extension; the ID column's cells keep their text form.
    exportAs(out(QStringLiteral("list.XLS")));
    // The name on disk keeps the case as given, while the format is chosen from the extension
    // whatever its case.
    EXPECT_EQ(readFile(out(QStringLiteral("list.XLS"))), golden("list.xls"));

    // Without the ID column there is no apostrophe; a name without extension gets .txt.
    form().ColumnMap[3] = 1;
    // Under '0156' position 3 held cell 6, the ID number; now it repeats the name. The changed map
    // is laid out before the export runs.
    form().LayoutColumns();
    exportAs(out(QStringLiteral("noid")));
    const QByteArray noId = readFile(out(QStringLiteral("noid.txt")));
    // The expected bytes are GBK, two for each character, then the tab that closes the first
    // heading.
    EXPECT_TRUE(noId.startsWith("\xD0\xF2\xBA\xC5\t")) << noId.toStdString(); // 序号
    EXPECT_FALSE(noId.contains('\''));
    // The last cell of the last line is followed by a tab as well, before the CR LF.
    EXPECT_TRUE(noId.endsWith("\t\r\n"));
}

TEST_F(ExportTest, HtmlPageAndPhotosFolderOfChipCards)
{
    openCardDay();
    // An earlier export left other files and a folder behind.
    const QString folder = out(QStringLiteral("list.photos"));
    // Making the subfolder also makes list.photos itself, so the export meets a folder that is not
    // empty.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    QFile(folder + QStringLiteral("/old.jpg")).open(QIODevice::WriteOnly);
    form().SelectAllItems();
    exportAs(out(QStringLiteral("list.html")));

    EXPECT_EQ(readFile(out(QStringLiteral("list.html"))), golden("card-type0.html"));
    // The rows are exported newest first: the 11:00 record takes the plain name, "../x" becomes
    // "___x", and the 09:00 record, with the same code as the first, gets "_2". Comparing the
    // whole listing also proves that old.jpg and sub are gone.
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("11010119800507001X.jpg"),
                                            QStringLiteral("11010119800507001X_2.jpg"), QStringLiteral("___x.jpg")}));
    EXPECT_EQ(readFile(folder + QStringLiteral("/11010119800507001X.jpg")), photo3);
    EXPECT_EQ(readFile(folder + QStringLiteral("/___x.jpg")), photo2);
    EXPECT_EQ(readFile(folder + QStringLiteral("/11010119800507001X_2.jpg")), photo1);
    // Used unchanged as a path from list.photos, the code "../x" would have put the photo here,
    // beside the page.
    EXPECT_FALSE(QFile::exists(inst.folder() + QStringLiteral("x.jpg")));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("正在导出文件..."), QStringLiteral("正在导出第1条数据,共3条数据"),
                                     QStringLiteral("正在导出第2条数据,共3条数据"),
                                     QStringLiteral("正在导出第3条数据,共3条数据"), QStringLiteral("导出文件成功!")}));
    // The progress bar exists only while the export runs, and the pointer is back to null
    // afterwards.
    EXPECT_EQ(form().ExportProgressBar, nullptr);
    // The panel is back to showing date and time. Only the shape can be checked, for example
    // 2024年05月06日09时08分07秒.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}年\\d\\d月\\d\\d日\\d\\d时\\d\\d分\\d\\d秒$"))
                    .match(form().StatusPanel1->text())
                    .hasMatch())
        << form().StatusPanel1->text().toStdString();
}

TEST_F(ExportTest, HtmlPageWithAScannerShowsTheDocumentType)
{
    openCardDay(1);
    // Row 2 is the oldest of the three, the 09:00 record with one added address, because the list
    // runs from newest to oldest.
    form().RecsListView->selectRow(2);
    exportAs(out(QStringLiteral("one.html")));
    EXPECT_EQ(readFile(out(QStringLiteral("one.html"))), golden("card-type1.html"));
}

TEST_F(ExportTest, HtmlPageOfScannedDocuments)
{
    StoredRecord s1;
    s1.readTime = QStringLiteral("2024-05-07 12:00:00");
    s1.docType = 1;
    s1.name = QStringLiteral("赵六");
    s1.birth = QStringLiteral("1990-1-2");
    s1.address = QStringLiteral("上海市某路2号");
    s1.code = QStringLiteral("310101199001020011");
    s1.agency = QStringLiteral("上海市公安局");
    s1.validFrom = QStringLiteral("2012-01-01");
    s1.validTo = QStringLiteral("2032-01-01");
    s1.photo = photo1;
    StoredRecord s2;
    s2.readTime = QStringLiteral("2024-05-07 11:00:00");
    s2.docType = 2;
    s2.name = QStringLiteral("钱七");
    s2.sex = 0;
    s2.nation = 0;
    // A birth date without a day, to be printed from year and month alone.
    s2.birth = QStringLiteral("1985-7");
    s2.address = QStringLiteral("广州市某路3号");
    s2.code = QStringLiteral("440101198507010022");
    s2.agency = QStringLiteral("广州市公安局交通警察支队");
    // Cleared rather than left alone, since StoredRecord fills both dates by default; addRecord
    // turns the empty texts into NULL.
    s2.validFrom.clear();
    s2.validTo.clear();
    s2.photo = photo2;
    StoredRecord s3;
    s3.readTime = QStringLiteral("2024-05-07 10:00:00");
    s3.docType = 3;
    s3.name = QStringLiteral("孙八");
    s3.nation = 0;
    s3.birth = QStringLiteral("1970-3-4");
    s3.address.clear();
    s3.code = QStringLiteral("E12345678");
    s3.agency = QStringLiteral("公安部出入境管理局");
    s3.validFrom.clear();
    s3.validTo = QStringLiteral("2030-06-30");
    s3.photo = QByteArray("not a picture");
    for (const auto& s : {s1, s2, s3})
        addRecord(s);
    create(1);
    form().RecsOGroupOpen();
    // The last argument picks from the tree of scanned records, which RecsOGroupOpen has just
    // opened.
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("07日"), true);
    form().SelectAllItems();
    exportAs(out(QStringLiteral("scan.html")));
    EXPECT_EQ(readFile(out(QStringLiteral("scan.html"))), golden("scanned.html"));
    // The passport's photo is no JPEG: its block has no image and no file is written.
    EXPECT_EQ(entries(out(QStringLiteral("scan.photos"))),
              (QStringList{QStringLiteral("310101199001020011.jpg"), QStringLiteral("440101198507010022.jpg")}));
}

TEST_F(ExportTest, ASymbolicLinkAsPhotosFolderIsNeitherFollowedNorReplaced)
{
    openCardDay();
    const QString elsewhere = out(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QFile keep(elsewhere + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    // symlink takes byte strings, so both names go through encodeName. The temporary arrays live
    // until the whole call has ended, which keeps their constData pointers valid.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(),
                        QFile::encodeName(out(QStringLiteral("list.photos"))).constData()),
              0);
    form().SelectAllItems();
    exportAs(out(QStringLiteral("list.html")));
    EXPECT_EQ(statuses.last(), QStringLiteral("导出文件不成功!"));
    // Neither a photo was written through the link nor was the linked folder emptied as a real
    // leftover photos folder would be.
    EXPECT_EQ(entries(elsewhere), QStringList{QStringLiteral("keep.txt")});
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("list.photos"))).isSymLink());
    // The page is not left behind either when its photos folder cannot be used.
    EXPECT_FALSE(QFile::exists(out(QStringLiteral("list.html"))));
}

TEST_F(ExportTest, RefusalsOfTheCommandLeaveFilesAsTheyWere)
{
    openCardDay();
    form().SelectAllItems();
    const QString existing = out(QStringLiteral("kept.doc"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    // A folder of that name exists but cannot be opened for writing, which stands for a file that
    // another program holds.
    ASSERT_TRUE(QDir().mkpath(out(QStringLiteral("busy.txt"))));

    // The cases differ in what stops them: an extension with no format, a character not allowed in
    // names, a target that cannot be opened, and a parent folder that does not exist.
    struct Case {
        QString path;
        QString status;
    } cases[] = {
        {existing, QStringLiteral("不支持的导出文件格式,文件导出不成功!")},
        {out(QStringLiteral("a>b.txt")), QStringLiteral("导出文件名不正确,文件导出不成功!")},
        {out(QStringLiteral("busy.txt")), QStringLiteral("该文件正在使用中,文件导出不成功!")},
        {out(QStringLiteral("missing/x.txt")), QStringLiteral("导出文件不成功!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        exportAs(c.path);
        // last() must not be called on an empty list, so this stops the test first.
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_EQ(statuses.last(), c.status);
    }
    EXPECT_EQ(readFile(existing), QByteArray("old"));
    EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("文件写入错误,请查看磁盘剩余空间是否足够!")));

    // 212 bytes of GBK are accepted, 213 refused with a message.
    // Chinese characters count two bytes each.
    const qsizetype room = 212 - gbk::byteLength(inst.folder()) - 4;
    // (Half of the room in Chinese keeps the name within the file system's 255 bytes of UTF-8.)
    QString exact = inst.folder() + QString(room / 4, u'长') + QString(room - room / 4 * 2, u'a') + QStringLiteral(".txt");
    // With a folder of 40 bytes, room is 168: 42 ideographs take 84 bytes and 84 letters the rest,
    // so 40 + 168 + 4 = 212. In UTF-8 that name has 126 + 84 + 4 = 214 bytes. An odd room gives
    // its spare byte to the letters.
    ASSERT_EQ(gbk::byteLength(exact), 212);
    dialogs.requests.clear();
    exportAs(exact);
    EXPECT_EQ(statuses.last(), QStringLiteral("导出文件成功!"));
    QString over = exact;
    // One more ASCII letter at the front of the name makes exactly 213 bytes.
    over.insert(inst.folder().size(), u'a');
    exportAs(over);
    // The length is refused before the export announces its start, so the user gets the message
    // box and no status text.
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("文件名过长，导出未进行!"));
}

TEST_F(ExportTest, LimitsChangeTheDialogAndRefuseHtml)
{
    // One record more than the 500 that an HTML page may hold.
    addRecords(QDate(2024, 5, 6), 501);
    create();
    QObject::connect(&form(), &THistoryForm::StatusTextChanged, &form(),
                     [this](const QString& text) { statuses << text; });
    form().RecsGroupOpen();
    pickDay(QStringLiteral("2024年"), QStringLiteral("05月"), QStringLiteral("06日"));
    form().SelectAllItems();
    const QString page = out(QStringLiteral("big.html"));
    // The prepared answer ignores the filter, so an .html name still arrives although the dialog
    // no longer offers it, and the command itself has to refuse it.
    exportAs(page);
    EXPECT_EQ(dialogs.requests.last().text, QStringLiteral("另存为(记录数超过html导出上限[500])"));
    EXPECT_EQ(dialogs.requests.last().filter, QStringLiteral("文本文件 (*.txt)|*.txt|Excel文件 (*.xls)|*.xls"));
    EXPECT_EQ(statuses.last(), QStringLiteral("超过容量限制，不进行导出!"));
    EXPECT_FALSE(QFile::exists(page));

    // A watch list writes text only, whatever the count.
    form().ListMode = ModeWatchList;
    exportAs(out(QStringLiteral("w.xls")));
    EXPECT_EQ(dialogs.requests.last().filter, QStringLiteral("文本文件 (*.txt)|*.txt"));
    EXPECT_EQ(statuses.last(), QStringLiteral("不支持的导出文件格式,文件导出不成功!"));
}

TEST(ExportWriter, PhotoNamesStayInTheFolderAndNeverRepeat)
{
    // One set for the whole loop: each call adds its name, so the order of the cases is part of
    // the test.
    QSet<QString> used;
    // The last three cases show that names are compared without regard to case: "e123" gets "_2"
    // after "E123", and the next "E123" gets "_3". An empty code falls back on the number passed
    // in, here 3.
    const struct {
        QString code;
        QString name;
    } cases[] = {
        {QStringLiteral("../x"), QStringLiteral("___x.jpg")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd.jpg")},
        {QStringLiteral(""), QStringLiteral("photo_3.jpg")},
        {QStringLiteral("张三"), QStringLiteral("__.jpg")},
        {QStringLiteral("E123"), QStringLiteral("E123.jpg")},
        {QStringLiteral("e123"), QStringLiteral("e123_2.jpg")},
        {QStringLiteral("E123"), QStringLiteral("E123_3.jpg")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exportlist::PhotoFileName(c.code, 3, used), c.name) << c.code.toStdString();
    // Only the last extension is cut, so the earlier full stop stays in the page's name and in its
    // folder's.
    EXPECT_EQ(exportlist::PageBaseName(QStringLiteral("/out/my.list.html")), QStringLiteral("my.list"));
    EXPECT_EQ(exportlist::PhotoFolderOf(QStringLiteral("/out/my.list.html")), QStringLiteral("/out/my.list.photos"));
    // The ampersands of the entities themselves are not escaped a second time.
    EXPECT_EQ(exportlist::HtmlEscape(QStringLiteral("a&<>\"'b")), QStringLiteral("a&amp;&lt;&gt;&quot;&#39;b"));
    // Tab, CR and LF each become one space, hence two spaces before the c.
    EXPECT_EQ(exportlist::TextCell(QStringLiteral("a\tb\r\nc")), QStringLiteral("a b  c"));
}

} // namespace

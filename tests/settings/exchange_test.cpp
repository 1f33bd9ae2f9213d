// The .set settings exchange: an export carries what the dialog shows, an
// import of it restores Config, the users and schema.ini as they were, and
// a file that does not hold up is refused before anything changes.
#include "settingsfixture.h"

#include "reading/Globals.h"
#include "settings/Recordform.h"
#include "settings/Settingsexchange.h"
#include "settings/Users.h"

#include "dialogs.h"
#include "gbk_qt.h"
#include "query.h"
#include "reading/Kvodb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace {

// The digests are made once, before the tests run, in the form that both UserTable and the user
// block of a file hold.
const QString DigestA = PasswordDigest(QStringLiteral("secret"));
const QString DigestB = PasswordDigest(QStringLiteral("口令"));

// The tests work the dialog d() by its buttons, with RecordingDialogs giving the answers and
// noting what was asked. The helpers read Config, UserTable and the files directly, so a test can
// compare the stored state before and after. They are public because the checks in
// AcceptedFormsOfAFile call them through an Exchange&, where protected members would be out of
// reach.
class Exchange : public testsupport::Settings {
public:
    // Joins the Config row into one text in the order of the SELECT, for example
    // 1001|12|-1|9|0135|-1. The yes/no columns read as -1 and 0, and a NULL is written out so that
    // it differs from an empty text.
    QString configRow() const
    {
        database::Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral("SELECT DefPort, Clear, Auto, SInterval, Cols, ShowLogin FROM Config"));
        q.open();
        QStringList values;
        for (int i = 0; i < q.fieldCount(); ++i)
            values << (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).asString());
        return values.join(u'|');
    }
    // Each row has the form name,digest, the same as a line in the user block of a .set file.
    QStringList userRows() const
    {
        database::Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral("SELECT UName, UPW FROM UserTable"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << q.field(0).asString() + u',' + q.field(1).asString();
        return rows;
    }
    // A file that cannot be opened gives the text <missing>, so it never passes for an empty one.
    QByteArray bytes(const QString& name) const
    {
        QFile f(inst.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Writes the bytes as they are, without changing line ends, and returns the full path for the
    // file dialog to answer with.
    QString writeFile(const QString& name, const QByteArray& content) const
    {
        QFile f(inst.file(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return inst.file(name);
    }
    // A valid file with two users and a three-line schema.
    static QByteArray validSet(const QByteArray& config = "DefPort=1001\r\nClear=5\r\nSInterval=10\r\nAuto=FALSE\r\n"
                                                          "ShowLogin=TRUE\r\nCols=012\r\n",
                               const QByteArray& users = {},
                               const QByteArray& schema = "[Progtype]\r\nType=1\r\n[Beep]\r\nBeepType=2\r\n")
    {
        // A null array, the default, stands for the two standard users. An empty but non-null one,
        // as made from "", gives a user block without lines; isEmpty() here would mix up the two.
        const QByteArray userLines =
            users.isNull() ? "admin," + DigestA.toLatin1() + "\r\n" + gbk::encode(u"张三"_qs) + ',' + DigestB.toLatin1() + "\r\n"
                           : users;
        return "[Config]\r\n" + config + "User begin\r\n" + userLines + "User end\r\nschema.ini begin\r\n" + schema
               + "schema.ini end\r\n";
    }
    // Plays one import: Yes to the warning, then path as the chosen file. That makes three
    // requests with the result last; messages() leaves out the file choice, so the result is at
    // index 1 there.
    void import(const QString& path, dialogs::RecordingDialogs& dialogs)
    {
        dialogs.answers = {dialogs::Answer::Yes};
        dialogs.paths = {path};
        d().ImportBtnClick();
    }
};

TEST_F(Exchange, ExportThenImportRestoresConfigUsersAndSchema)
{
    dialogs::RecordingDialogs dialogs;
    inst.execKvo(QStringLiteral("UPDATE Config SET DefPort=1001, Cols='0135'"));
    users::AddUser(QStringLiteral("admin"), DigestA);
    users::AddUser(QStringLiteral("张三"), DigestB);
    // These values are set on the form alone, not in Config, so the export has to bring them into
    // the database. ClearSeconds is 7 here, but the 12 typed into the dialog below must win.
    form().ClearSeconds = 7;
    form().SaveIntervalMinutes = 9;
    form().AutoSave = true;
    form().ShowLoginFlag = true;
    load(QStringLiteral("[Progtype]\nType=0\n[SAM]\nHas=1\n[Print]\nAutoPrint=1\n[BackGround]\nFindCard=1\n; a note\n"
                        "[AutoRecord]\nAutoRecord=TRUE\nCount=2\n0=NAME\n1=Tab\n[2]\nAvailable=TRUE\nName=前台\nCount=1\n0=延时20毫秒\n"));
    // Kept to show that an export does not put the dialog's other settings into effect.
    const int samMode = SamMode;
    const QString cardFont = form().CardFontName;
    d().RadioButton5->setChecked(true); // 后台不找卡
    d().RadioButton7->setChecked(true);
    d().AutoPrintCheckBox->setChecked(false);
    d().CleanEdit->setText(QStringLiteral("12"));

    const QString path = inst.file(QStringLiteral("exported.set"));
    dialogs.paths = {path};
    d().ExportBtnClick();
    // The export must have worked before the file is read; messages() holds the result alone, as
    // the file choice is no message.
    ASSERT_EQ(dialogs.messages(), QStringList{QStringLiteral("设置导出成功！")});
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("导出设置文件为"));
    EXPECT_EQ(dialogs.requests[0].filter, QStringLiteral("设置文件 (*.set)|*.set"));
    // Qt reports the current user's rights next to the owner's, so these four flags together mean
    // mode 0600: group and others cannot read the password digests.
    EXPECT_EQ(QFileInfo(path).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The export saves part of what the dialog shows: FindCard goes from 1 to 2, while the SAM and
    // Print entries keep the values loaded above although their controls were changed.
    EXPECT_EQ(ini("BackGround", "FindCard"), QStringLiteral("2"));
    EXPECT_EQ(ini("SAM", "Has"), QStringLiteral("1"));
    EXPECT_EQ(ini("Print", "AutoPrint"), QStringLiteral("1"));
    EXPECT_EQ(SamMode, samMode);
    EXPECT_EQ(form().CardFontName, cardFont);
    EXPECT_EQ(form().ClearSeconds, 12);

    const QString config = configRow();
    // 1001 and 0135 come from the UPDATE, 12 from the edit field, 9 and the first -1 from the
    // form's fields, and the last -1 from ShowLoginFlag.
    EXPECT_EQ(config, QStringLiteral("1001|12|-1|9|0135|-1"));
    const QStringList users = userRows();
    const QByteArray schema = bytes(QStringLiteral("schema.ini"));
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // The file uses CR LF line ends and GBK names, and writes yes/no values as TRUE or FALSE where
    // Config has -1 or 0. schema.ini goes in byte for byte, with its note.
    EXPECT_EQ(exported.readAll(), "[Config]\r\nDefPort=1001\r\nClear=12\r\nSInterval=9\r\nAuto=TRUE\r\nShowLogin=TRUE\r\n"
                                  "Cols=0135\r\nUser begin\r\nadmin," + DigestA.toLatin1() + "\r\n"
                                  + gbk::encode(u"张三"_qs) + ',' + DigestB.toLatin1() + "\r\nUser end\r\nschema.ini begin\r\n"
                                  + schema + "schema.ini end\r\n");

    // Everything changed, then the file brings it back.
    inst.execKvo(QStringLiteral("UPDATE Config SET DefPort=3, Clear=1, Auto=False, SInterval=2, Cols=NULL, ShowLogin=False"));
    inst.execKvo(QStringLiteral("DELETE FROM UserTable"));
    // A user missing from the file shows that an import replaces the list and does not add to it.
    users::AddUser(QStringLiteral("other"), DigestB);
    inst.writeSchema(QStringLiteral("[Progtype]\nType=0\n"));
    // The schema.ini about to be replaced; the import has to leave exactly these bytes in
    // schema.bak.
    const QByteArray changed = bytes(QStringLiteral("schema.ini"));
    // Without this the messages of the export would still be counted below.
    dialogs.requests.clear();
    import(path, dialogs);
    EXPECT_EQ(dialogs.messages(), (QStringList{u"导入设置将改变所有的设置，请确认是否继续？"_qs, u"设置导入成功！"_qs}));
    EXPECT_EQ(configRow(), config);
    EXPECT_EQ(userRows(), users);
    EXPECT_EQ(bytes(QStringLiteral("schema.ini")), schema);
    EXPECT_EQ(bytes(QStringLiteral("schema.bak")), changed);
    // The running form takes over the imported values too, not just the database.
    EXPECT_EQ(form().DefPort, 1001);
    EXPECT_EQ(form().ClearSeconds, 12);
    EXPECT_TRUE(form().AutoSave);
    // The dialog shows the imported state.
    EXPECT_EQ(d().CheckBox2->text(), QStringLiteral("前台"));
    // The list shows the two steps, NAME and Tab, of the imported [AutoRecord].
    EXPECT_EQ(d().RightAutoRecordListView->count(), 2);
    EXPECT_EQ(d().UserListView->count(), 2);
    EXPECT_TRUE(d().LoginCheckBox->isChecked());
}

TEST_F(Exchange, FilesThatDoNotHoldUpChangeNothing)
{
    dialogs::RecordingDialogs dialogs;
    // One user and a small schema.ini are the state that each refused file must leave alone.
    users::AddUser(QStringLiteral("keep"), DigestA);
    load(QStringLiteral("[Progtype]\nType=0\n[Beep]\nBeepType=1\n"));
    const QString config = configRow();
    const QByteArray schema = bytes(QStringLiteral("schema.ini"));
    // Valid settings with the login switched on, so a file built from them also needs at least one
    // user.
    const QByteArray ok = "DefPort=1001\r\nClear=5\r\nSInterval=10\r\nAuto=FALSE\r\nShowLogin=TRUE\r\nCols=012\r\n";
    // One user more than the 15 an import accepts, each with a valid name and digest.
    QByteArray sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "u" + QByteArray::number(i) + ',' + DigestA.toLatin1() + "\r\n";
    // An export of a schema.ini of 80 lines, and damaged forms of it.
    QByteArray schema80;
    // Long enough that a cut at 400 bytes falls inside the schema block, after the complete
    // settings and users. Only the missing end can then give the file away.
    for (int i = 0; i < 40; ++i)
        schema80 += "[S" + QByteArray::number(i) + "]\r\nKey=" + QByteArray::number(i) + "\r\n";
    const QByteArray whole = validSet(ok, {}, schema80);
    QByteArray withoutEnd = whole;
    // strlen() leaves out the closing zero, so exactly the last line goes.
    withoutEnd.chop(int(strlen("schema.ini end\r\n")));
    // One line above the limit of 65536. At five bytes a line this is about 328 thousand bytes,
    // far below the limit on the whole content, so the line limit is the one that answers.
    QByteArray manyLines;
    for (int i = 0; i < 65537; ++i)
        manyLines += "k=1\r\n";
    // The rest of a valid user line, to be put behind an odd name so that the name alone is at
    // fault.
    const QByteArray user = ',' + DigestA.toLatin1() + "\r\n";

    // name also chooses the extension, which is checked as well; message is the text expected
    // without the path.
    struct Case { const char* name; QByteArray content; const char* message; };
    const Case cases[] = {
        {"s.txt", validSet(), "不符合导入文件格式，不进行导入!"},
        {"two.set", validSet(ok, {}, "[Progtype]\r\nType=1\r\n"), "文件不正确，导入未完成！"},
        {"none.set", "[Config]\r\nDefPort=1\r\nClear=0\r\nSInterval=0\r\nAuto=0\r\nShowLogin=0\r\nUser begin\r\nUser end\r\n", "文件不正确，导入未完成！"},
        {"login.set", validSet(ok, ""), "设置文件中开启了用户登录，但没有用户，导入未进行！"},
        {"short.set", validSet(ok, "admin," + DigestA.left(31).toLatin1() + "\r\n"), "设置文件中用户“admin”的密码不正确，导入未进行！"},
        {"hex.set", validSet(ok, "admin," + DigestA.left(31).toLatin1() + "G\r\n"), "设置文件中用户“admin”的密码不正确，导入未进行！"},
        {"nocomma.set", validSet(ok, DigestA.toLatin1() + "\r\n"), "设置文件中的用户名“”不正确，导入未进行！"},
        {"long.set", validSet(ok, "abcdefghi," + DigestA.toLatin1() + "\r\n"), "设置文件中的用户名“abcdefghi”不正确，导入未进行！"},
        {"twice.set", validSet(ok, "Admin," + DigestA.toLatin1() + "\r\nadmin," + DigestB.toLatin1() + "\r\n"),
         "设置文件中的用户名“admin”重复，导入未进行！"},
        {"sixteen.set", validSet(ok, sixteen), "设置文件中的用户超过15个，导入未进行！"},
        {"noclear.set", validSet("DefPort=1001\r\nSInterval=10\r\nAuto=0\r\nShowLogin=0\r\n"), "设置文件中Clear的值不正确，导入未进行！"},
        {"bigclear.set", validSet("DefPort=1001\r\nClear=61\r\nSInterval=10\r\nAuto=0\r\nShowLogin=0\r\n"),
         "设置文件中Clear的值不正确，导入未进行！"},
        {"port.set", validSet("DefPort=17\r\nClear=1\r\nSInterval=10\r\nAuto=0\r\nShowLogin=0\r\n"),
         "设置文件中DefPort的值不正确，导入未进行！"},
        {"auto.set", validSet("DefPort=1\r\nClear=1\r\nSInterval=10\r\nAuto=maybe\r\nShowLogin=0\r\n"),
         "设置文件中Auto的值不正确，导入未进行！"},
        {"cols.set", validSet("DefPort=1\r\nClear=1\r\nSInterval=1\r\nAuto=1\r\nShowLogin=0\r\nCols=0;drop\r\n"),
         "设置文件中Cols的值不正确，导入未进行！"},
        // Cut short: no end line, the last line open.
        {"cut.set", whole.left(400), "文件不正确，导入未完成！"},
        {"noend.set", withoutEnd, "文件不正确，导入未完成！"},
        {"open.set", whole.chopped(2), "文件不正确，导入未完成！"},
        {"empty.set", "", "文件不正确，导入未完成！"},
        // Far beyond what an export writes.
        {"longline.set", validSet(ok, {}, "[A]\r\nk=" + QByteArray(5000, 'x') + "\r\n[B]\r\n"),
         "设置文件中第14行超过4096字节，远长于导出的设置文件的行，导入未进行！"},
        {"manylines.set", validSet(ok, {}, manyLines), "设置文件中的schema.ini超过65536行，远多于导出的设置文件，导入未进行！"},
        {"huge.set", validSet(ok, {}, QByteArray(4000, 'x').append("\r\n").repeated(1100)),
         "设置文件中的内容超过4194304字节，远大于导出的设置文件，导入未进行！"},
        // Text that is not GBK, and names the user dialog refuses.
        {"ffschema.set", validSet(ok, {}, "[A]\r\nk=\xFF\r\n[B]\r\n"), "设置文件中第14行含有非GBK编码的字符，导入未进行！"},
        {"ffuser.set", validSet(ok, "\xFF\xFE" + user), "设置文件中第9行含有非GBK编码的字符，导入未进行！"},
        {"nul.set", validSet(ok, QByteArray("A\0\x01" "B", 4) + user), "设置文件中的用户名“A\xEF\xBF\xBD\xEF\xBF\xBD" "B”不正确，导入未进行！"},
        {"tab.set", validSet(ok, "a\tb" + user), "设置文件中的用户名“a\xEF\xBF\xBD" "b”不正确，导入未进行！"},
    };
    // The files run one after another on the same installation, so something left behind by one
    // would also show in the next.
    for (const Case& c : cases) {
        dialogs.requests.clear();
        const QString path = writeFile(QString::fromLatin1(c.name), c.content);
        import(path, dialogs);
        const QString expected = QString::fromUtf8(c.message);
        // Warning, file choice and error. The count has to hold before index 2 is used.
        ASSERT_EQ(dialogs.requests.size(), 3) << c.name;
        // A message that begins with 文件 is expected with the path directly in front of it; the
        // others stand alone.
        EXPECT_EQ(dialogs.requests[2].text, expected.startsWith(u"文件") ? path + expected : expected) << c.name;
        EXPECT_EQ(dialogs.requests[2].caption, QStringLiteral("错误"));
        EXPECT_EQ(configRow(), config) << c.name;
        EXPECT_EQ(userRows(), QStringList{u"keep,"_qs + DigestA}) << c.name;
        EXPECT_EQ(bytes(QStringLiteral("schema.ini")), schema) << c.name;
        // The refusal has to come before the backup is made, so no schema.bak may appear.
        EXPECT_FALSE(QFile::exists(inst.file(QStringLiteral("schema.bak")))) << c.name;
    }

    // No answer, no file: nothing is asked further.
    dialogs.requests.clear();
    dialogs.answers = {dialogs::Answer::No};
    d().ImportBtnClick();
    // Only the warning itself was shown; the file dialog never opened.
    EXPECT_EQ(dialogs.requests.size(), 1);
}

TEST_F(Exchange, AcceptedFormsOfAFile)
{
    dialogs::RecordingDialogs dialogs;
    struct Case { const char* name; QByteArray content; std::function<void(Exchange&)> check; };
    // CAPS.SET shows that the extension and the keys may have any case, that blanks around = are
    // allowed and that -1 counts as true. Its missing Cols becomes an empty text and its
    // lower-case digest is stored in upper case. blank.set has three schema lines, enough to pass
    // where the two of two.set were refused. In comma.set the user line ends in LF alone.
    const Case cases[] = {
        {"CAPS.SET", validSet("DefPort=0\r\nclear = 3\r\nSInterval=60\r\nAUTO=-1\r\nShowLogin=true\r\n",
                               "pw," + DigestA.toLower().toLatin1() + "\r\n"),
         [](Exchange& t) {
             EXPECT_EQ(t.configRow(), QStringLiteral("0|3|-1|60||-1"));
             EXPECT_EQ(t.userRows(), QStringList{u"pw,"_qs + DigestA});
             EXPECT_EQ(t.bytes(QStringLiteral("schema.ini")), "[Progtype]\r\nType=1\r\n[Beep]\r\nBeepType=2\r\n");
             // The import also reloads the global BeepType from the new schema.ini.
             EXPECT_EQ(BeepType, 2);
         }},
        // A marker with a trailing blank is no marker: there is no user block.
        {"blank.set", "[Config]\r\nDefPort=1\r\nClear=0\r\nSInterval=0\r\nAuto=0\r\nShowLogin=FALSE\r\nCols=0\r\n"
                      "User begin \r\nx,y\r\nUser end\r\nschema.ini begin\r\n[Progtype]\r\nType=0\r\n[X]\r\nschema.ini end\r\n",
         [](Exchange& t) {
             // The user imported by the file before must be gone, since a file without a user
             // block leaves the table empty.
             EXPECT_TRUE(t.userRows().isEmpty());
             EXPECT_EQ(t.configRow(), QStringLiteral("1|0|0|0|0|0"));
             EXPECT_EQ(t.bytes(QStringLiteral("schema.ini")), "[Progtype]\r\nType=0\r\n[X]\r\n");
         }},
        // A comma in a name: the digest is what follows the last one.
        {"comma.set", validSet("DefPort=1\r\nClear=0\r\nSInterval=0\r\nAuto=0\r\nShowLogin=1\r\nCols=\r\n",
                               "a,b," + DigestB.toLatin1() + "\n"),
         [](Exchange& t) { EXPECT_EQ(t.userRows(), QStringList{u"a,b,"_qs + DigestB}); }},
    };
    for (const Case& c : cases) {
        // messages() covers everything since the last clear, so index 1 is this file's result only
        // after clearing.
        dialogs.requests.clear();
        import(writeFile(QString::fromLatin1(c.name), c.content), dialogs);
        // value() gives an empty text if the result never came, so the check fails with the
        // messages printed instead of reading past the end.
        EXPECT_EQ(dialogs.messages().value(1), QStringLiteral("设置导入成功！")) << c.name << dialogs.messages().join(u'/').toStdString();
        c.check(*this);
    }
}

TEST_F(Exchange, HugeCountsInAnImportedSchemaAreBounded)
{
    dialogs::RecordingDialogs dialogs;
    // LoadCustomRecord() puts its steps into the global RecordForm, which therefore has to exist
    // before the call below.
    RecordForm = new TRecordForm;
    // The count of 2000000000 still fits into a 32-bit int, so it is read as a real number and
    // must be limited. The user block is empty, which is accepted because ShowLogin is 0.
    const QString path = writeFile(QStringLiteral("huge.set"),
                                   validSet("DefPort=1\r\nClear=0\r\nSInterval=0\r\nAuto=0\r\nShowLogin=0\r\n", "",
                                            "[Progtype]\r\nType=0\r\n[AutoRecord]\r\nCount=2000000000\r\n0=Tab\r\n"
                                            "[1]\r\nAvailable=TRUE\r\nCount=2000000000\r\n0=NAME\r\n"));
    import(path, dialogs);
    EXPECT_EQ(dialogs.messages().value(1), QStringLiteral("设置导入成功！"));
    // The file gives one step, but the list is filled up to the limit of 1000 and not to the count
    // it names.
    EXPECT_EQ(d().RightAutoRecordListView->count(), 1000);
    d().LoadCustomRecord(1);
    // The steps of a custom record have the same limit as those of the main list.
    EXPECT_EQ(RecordForm->RightAutoRecordListView->count(), 1000);
    delete RecordForm;
    // The pointer is global, so it is cleared to keep later code from using the deleted form.
    RecordForm = nullptr;
}

TEST_F(Exchange, ExportRefusalsLeaveEverythingAsItWas)
{
    dialogs::RecordingDialogs dialogs;
    load(QStringLiteral("[Progtype]\nType=0\n"));
    const QByteArray schema = bytes(QStringLiteral("schema.ini"));
    const QString config = configRow();
    // A typed value not yet saved. An export that stored the dialog before checking the file name
    // would change Clear in Config.
    d().CleanEdit->setText(QStringLiteral("33"));
    // A folder with the right extension passes the checks on the name but cannot be opened for
    // writing.
    QDir(inst.folder()).mkdir(QStringLiteral("folder.set"));
    struct Case { QString path; const char* message; };
    // Linux would accept > in a file name, so the second refusal has to come from the export's own
    // check.
    const Case cases[] = {
        {inst.folder() + QString(200, u'长') + QStringLiteral(".set"), "文件名过长，导出未进行!"},
        {inst.folder() + QStringLiteral("a>b.set"), "导出文件名不正确,文件导出不成功!"},
        {inst.file(QStringLiteral("folder.set")), "该文件正在使用中,文件导出不成功!"},
    };
    for (const Case& c : cases) {
        dialogs.requests.clear();
        dialogs.paths = {c.path};
        d().ExportBtnClick();
        EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.message)});
        // Index 0 is the file choice and 1 the warning. A refusal of an export has the caption 警告,
        // that of an import 错误.
        EXPECT_EQ(dialogs.requests.value(1).caption, QStringLiteral("警告"));
    }
    dialogs.requests.clear();
    d().ExportBtnClick(); // no file chosen
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(bytes(QStringLiteral("schema.ini")), schema);
    EXPECT_EQ(configRow(), config);
    // The refused name must not have been created on the way.
    EXPECT_FALSE(QFile::exists(inst.folder() + QStringLiteral("a>b.set")));
}

TEST(SetFileText, LinesAndComposition)
{
    // Lines end at LF, and a CR before it is dropped, so both line ends may be mixed. The last
    // line counts even without an end.
    EXPECT_EQ(TextLines("a\r\nb\nc"), (QList<QByteArray>{"a", "b", "c"}));
    // A closing line end does not open another line: two ends give a and one empty line, not two.
    EXPECT_EQ(TextLines("a\r\n\r\n"), (QList<QByteArray>{"a", ""}));
    EXPECT_TRUE(TextLines("").isEmpty());
    // Fields not set below keep their defaults, which come out as 0 and FALSE.
    SetFileContents c;
    c.defPort = 2;
    c.cols = QStringLiteral("01");
    c.schemaLines = {"[A]", "k=v"};
    // The user block's two markers are written even without users, so the composed text always has
    // the same order of blocks.
    EXPECT_EQ(ComposeSetFile(c), "[Config]\r\nDefPort=2\r\nClear=0\r\nSInterval=0\r\nAuto=FALSE\r\nShowLogin=FALSE\r\nCols=01\r\n"
                                 "User begin\r\nUser end\r\nschema.ini begin\r\n[A]\r\nk=v\r\nschema.ini end\r\n");
}

} // namespace

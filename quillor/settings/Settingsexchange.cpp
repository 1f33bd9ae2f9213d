/*
 * Moves the program's settings out to one .set file and back in. An export first stores what the
 * dialog shows, then reads the Config row, UserTable and schema.ini back and joins them into one
 * GBK text. An import runs the other way in two steps: ReadSetFile checks the file and yields a
 * SetFileContents or a refusal, and ApplySetFile then writes the database and schema.ini. Both
 * directions build the new file under a temporary name and rename it over the target. The main
 * window's copies are updated only after the database has taken the values.
 */
#include "Settingsexchange.h"

#include "Setdlg.h"
#include "Settingsfile.h"
#include "Users.h"

#include "connection.h"
#include "dialogs.h"
#include "gbk_qt.h"
#include "profile.h"
#include "programfolder.h"
#include "query.h"
#include "reading/Forms.h"
#include "reading/Kvodb.h"
#include "reading/Mainform.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>

namespace {

// ComposeSetFile writes these marker lines and ReadSetFile looks for them, comparing the whole
// line byte for byte. A changed text would make files exported earlier unreadable.
const QByteArray UserBegin = "User begin";
const QByteArray UserEnd = "User end";
const QByteArray SchemaBegin = "schema.ini begin";
const QByteArray SchemaEnd = "schema.ini end";
const QString Hint = QStringLiteral("提示");
const QString Warning = QStringLiteral("警告");
const QString Error = QStringLiteral("错误");
// The longest path the export takes, in GBK bytes.
constexpr int ExportPathBytes = 212;
// Config values are read as INI values of at most 255 characters.
constexpr int ConfigValueBuffer = 256;
// The most digits an import accepts in Cols.
constexpr int ColsCharacters = 20;
// Far beyond any file the export writes (schema.ini of a few hundred lines
// of short values, custom sequences of at most 1000 steps each): a larger
// file is no settings file, and is refused before it is read whole.
constexpr qint64 MaxSetFileBytes = 4 << 20;
constexpr qsizetype MaxSchemaLines = 65536;
// Compared with lines whose CR and LF are already dropped, so line ends do not count.
constexpr qsizetype MaxLineBytes = 4096;

// ComposeSetFile writes flags in this form, and booleanValue reads it back.
QString boolText(bool value) { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// The block after the first line equal to begin, up to the next line equal
// to end or to the end of the file; nothing without a begin line.
std::optional<QList<QByteArray>> block(const QList<QByteArray>& lines, const QByteArray& begin, const QByteArray& end)
{
    // lines holds whole lines without their ends, so a line that merely contains the marker text
    // does not match.
    const qsizetype first = lines.indexOf(begin);
    if (first < 0)
        return std::nullopt;
    QList<QByteArray> out;
    for (qsizetype i = first + 1; i < lines.size() && lines[i] != end; ++i)
        out << lines[i];
    return out;
}

// The whole text must be a decimal int. Empty text, "12x" and numbers beyond int give nothing,
// while SettingsFile::number would take "12x" as 12. A missing key is therefore refused on import
// instead of becoming 0.
std::optional<int> integerValue(const QString& text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

// "TRUE" or "FALSE" in any case, or a number: 0 is false.
std::optional<bool> booleanValue(const QString& text)
{
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Numbers other than 0 count as true, so "-1" and "1" are both true. Empty text is neither and
    // gives nothing.
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v != 0;
}

// Exactly 32 hexadecimal digits in either case. ReadSetFile stores them in upper case afterwards.
bool isDigest(const QString& text)
{
    if (text.size() != 32)
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// The accepted values are 0, 1 to 16 and 1001 to 1016. The number table in ReadSetFile only bounds
// the port to 0 to 1016, so 500 passes there and is turned down here.
bool validPort(int port) { return port == 0 || (port >= 1 && port <= 16) || (port >= 1001 && port <= 1016); }

// Wraps a fragment into a full sentence saying that the import was not carried out. It fits only
// refusals made before anything has been changed.
QString refusalOf(const QString& what) { return QStringLiteral("设置文件中") + what + QStringLiteral("，导入未进行！"); }

// Writes the bytes to a new file in the folder of target, to be put in its
// place later; nullptr when it cannot be written.
std::unique_ptr<QTemporaryFile> stagedFile(const QString& target, const QByteArray& bytes)
{
    // Lying beside the target, the file shares its file system, which the later rename needs.
    // Until putInPlace succeeds the object still owns the file, so each early return of a caller
    // also deletes it.
    auto file = std::make_unique<QTemporaryFile>(target + QStringLiteral(".XXXXXX"));
    // flush() hands the buffered bytes to the system, so a full disk shows here and not after the
    // target has been replaced.
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush())
        return nullptr;
    return file;
}

// Puts the staged file in place of target in one step.
bool putInPlace(QTemporaryFile& staged, const QString& target)
{
    staged.close();
    if (std::rename(QFile::encodeName(staged.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // Done only after the rename has worked. On failure auto-removal stays on and the temporary
    // file goes away with its object, leaving the target as it was.
    staged.setAutoRemove(false);
    return true;
}

// The hourglass for the rest of a command, whichever way it ends.
struct WaitCursor {
    // Override cursors form a stack, so each set needs exactly one restore. That is why copying is
    // deleted: a copy would restore a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QList<QByteArray> TextLines(const QByteArray& bytes)
{
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece. Dropping that last piece and the
    // CRs leaves "a" and "b". Empty input gives an empty list.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// Builds the layout ReadSetFile expects: an INI section [Config], whose keys are read back through
// profile::readString, then the user block and the schema.ini block between their markers. Nothing
// is checked here, so the caller supplies values an import would accept.
QByteArray ComposeSetFile(const SetFileContents& c)
{
    QByteArray out;
    const auto line = [&out](const QByteArray& text) { out += text + "\r\n"; };
    line("[Config]");
    line("DefPort=" + QByteArray::number(c.defPort));
    line("Clear=" + QByteArray::number(c.clear));
    line("SInterval=" + QByteArray::number(c.saveInterval));
    line("Auto=" + boolText(c.autoSave).toLatin1());
    line("ShowLogin=" + boolText(c.showLogin).toLatin1());
    line("Cols=" + gbk::encode(c.cols));
    line(UserBegin);
    // One line per user, the name before the digest. The name may hold commas itself, which is why
    // the reader splits at the last one.
    for (const SetFileUser& u : c.users)
        line(gbk::encode(u.name) + ',' + gbk::encode(u.digest));
    line(UserEnd);
    line(SchemaBegin);
    // These are raw bytes from schema.ini and are not encoded again. Their line ends were dropped
    // by TextLines and are put back by line().
    for (const QByteArray& l : c.schemaLines)
        line(l);
    line(SchemaEnd);
    return out;
}

namespace {

// A name as a message may show it: its control characters and what is not
// GBK made visible as U+FFFD.
QString shownName(const QByteArray& bytes)
{
    QString text = gbk::decode(bytes);
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QChar(0xFFFD);
    return text;
}

// Looks for characters below 0x20 and for 0x7F. A tab inside a user name is enough to have it
// refused.
bool holdsControl(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

// Checks from the outside in: size, completeness, line length and encoding, then Config, users and
// schema lines. The first failure ends the reading with its message and no contents. Nothing
// outside the result is changed, so a refused file leaves the settings as they were.
SetFileReading ReadSetFile(const QString& path, const SetFileLimits& limits)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("读取设置文件失败，导入未进行！")};
    if (file.size() > MaxSetFileBytes)
        return {std::nullopt, refusalOf(QStringLiteral("的内容超过%1字节，远大于导出的设置文件").arg(MaxSetFileBytes))};
    // Asking for one byte more than the limit shows whether the file is larger than size()
    // reported, for example because it grew in between.
    const QByteArray bytes = file.read(MaxSetFileBytes + 1);
    file.close();
    if (bytes.size() > MaxSetFileBytes)
        return {std::nullopt, refusalOf(QStringLiteral("的内容超过%1字节，远大于导出的设置文件").arg(MaxSetFileBytes))};
    const QList<QByteArray> lines = TextLines(bytes);
    const QString damaged = path + QStringLiteral("文件不正确，导入未完成！");
    // The export ends every line, the last one included, and closes the
    // schema block: a file cut short lacks one or both.
    if (!bytes.endsWith('\n'))
        return {std::nullopt, damaged};
    // Only a begun but unclosed block is caught here. A file without the begin marker passes this
    // test and is refused further down, where its schema block comes out empty.
    const qsizetype schemaBegin = lines.indexOf(SchemaBegin);
    if (schemaBegin >= 0 && lines.indexOf(SchemaEnd, schemaBegin + 1) < 0)
        return {std::nullopt, damaged};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() > MaxLineBytes)
            return {std::nullopt, refusalOf(QStringLiteral("第%1行超过%2字节，远长于导出的设置文件的行").arg(i + 1).arg(MaxLineBytes))};
        // Text that is not GBK would be stored as other characters.
        if (!gbk::isGbk(lines[i]))
            return {std::nullopt, refusalOf(QStringLiteral("第%1行含有非GBK编码的字符").arg(i + 1))};
    }

    SetFileContents c;
    // A missing key reads as empty text. The numbers and flags refuse that, while Cols accepts it.
    const auto config = [&path](const char* key) {
        return profile::readString(path, QStringLiteral("Config"), QString::fromLatin1(key), QString(), ConfigValueBuffer);
    };
    // Each row pairs a key with its destination and inclusive range. The upper limits for Clear
    // and SInterval come from the caller, so an import cannot exceed what the dialog's spin boxes
    // can show.
    const struct {
        const char* key;
        int* value;
        int low, high;
    } numbers[] = {
        {"DefPort", &c.defPort, 0, 1016},
        {"Clear", &c.clear, 0, limits.clearSeconds},
        {"SInterval", &c.saveInterval, 0, limits.saveIntervalMinutes},
    };
    for (const auto& n : numbers) {
        const auto v = integerValue(config(n.key));
        // The port row is recognised by the address of its destination. It needs the extra test
        // because its valid values have a gap between 16 and 1001.
        if (!v || *v < n.low || *v > n.high || (n.value == &c.defPort && !validPort(*v)))
            return {std::nullopt, refusalOf(QString::fromLatin1(n.key) + QStringLiteral("的值不正确"))};
        *n.value = *v;
    }
    for (auto [key, value] : {std::pair{"Auto", &c.autoSave}, std::pair{"ShowLogin", &c.showLogin}}) {
        const auto v = booleanValue(config(key));
        if (!v)
            return {std::nullopt, refusalOf(QString::fromLatin1(key) + QStringLiteral("的值不正确"))};
        *value = *v;
    }
    c.cols = config("Cols");
    // Cols stays text: up to 20 characters, each an ASCII digit. Leading zeros survive, and an
    // empty value passes.
    bool digitsOnly = c.cols.size() <= ColsCharacters;
    for (QChar ch : c.cols)
        digitsOnly = digitsOnly && ch >= u'0' && ch <= u'9';
    if (!digitsOnly)
        return {std::nullopt, refusalOf(QStringLiteral("Cols的值不正确"))};

    // A file without a user block counts as one with no users. That is refused only when ShowLogin
    // is on.
    for (const QByteArray& line : block(lines, UserBegin, UserEnd).value_or(QList<QByteArray>())) {
        // Digests hold no comma: a name may.
        const qsizetype comma = line.lastIndexOf(',');
        // For "a,b,DIGEST" the name is "a,b". A line without a comma yields an empty name and is
        // refused by the name check below.
        const QByteArray nameBytes = comma < 0 ? QByteArray() : line.left(comma);
        // Every line is GBK by now.
        const QString name = gbk::decodeStrict(nameBytes).value_or(QString());
        const QString digest = gbk::decodeStrict(comma < 0 ? line : line.mid(comma + 1)).value_or(QString());
        // The user dialog takes no name it could not store as typed.
        if (name.isEmpty() || name != TrimmedUserText(name) || holdsControl(name)
            || gbk::byteLength(name) > UserTextBytes)
            return {std::nullopt, refusalOf(QStringLiteral("的用户名“") + shownName(nameBytes) + QStringLiteral("”不正确"))};
        if (!isDigest(digest))
            return {std::nullopt, refusalOf(QStringLiteral("用户“") + name + QStringLiteral("”的密码不正确"))};
        // Names that differ only in case count as the same user, so "anna" after "Anna" is
        // refused. The comparison runs over the users accepted so far.
        for (const SetFileUser& u : c.users)
            if (u.name.compare(name, Qt::CaseInsensitive) == 0)
                return {std::nullopt, refusalOf(QStringLiteral("的用户名“") + name + QStringLiteral("”重复"))};
        c.users << SetFileUser{name, digest.toUpper()};
        // Tested after adding, so exactly MaxUsers users pass and the next one is refused.
        if (c.users.size() > MaxUsers)
            return {std::nullopt, refusalOf(QStringLiteral("的用户超过") + QString::number(MaxUsers) + QStringLiteral("个"))};
    }
    // With login switched on and an empty user list there would be nobody to log in as.
    if (c.showLogin && c.users.isEmpty())
        return {std::nullopt, refusalOf(QStringLiteral("开启了用户登录，但没有用户"))};

    c.schemaLines = block(lines, SchemaBegin, SchemaEnd).value_or(QList<QByteArray>());
    // A missing block arrives here as an empty list. At least three lines are needed for the block
    // to count as a schema.ini, since it will replace the existing file entirely.
    if (c.schemaLines.size() <= 2)
        return {std::nullopt, damaged};
    if (c.schemaLines.size() > MaxSchemaLines)
        return {std::nullopt, refusalOf(QStringLiteral("的schema.ini超过%1行，远多于导出的设置文件").arg(MaxSchemaLines))};
    return {std::move(c), QString()};
}

// Expects contents that ReadSetFile has accepted and does not check them again. The steps run from
// harmless to final: backup, staged file, database, rename. A failure in the first two leaves both
// schema.ini and the database untouched.
std::optional<QString> ApplySetFile(const SetFileContents& c)
{
    const QString folder = systemlayer::programFolder();
    const QString schema = folder + QStringLiteral("schema.ini");

    QFile current(schema);
    if (!current.open(QIODevice::ReadOnly))
        return QStringLiteral("备份schema.ini文件不成功！");
    const QByteArray old = current.readAll();
    current.close();
    // QSaveFile replaces schema.bak only at commit(), so a failed write keeps the previous backup.
    QSaveFile backup(folder + QStringLiteral("schema.bak"));
    if (!backup.open(QIODevice::WriteOnly) || backup.write(old) != old.size() || !backup.commit())
        return QStringLiteral("备份schema.ini文件不成功！");

    QByteArray text;
    for (const QByteArray& line : c.schemaLines)
        text += line + "\r\n";
    const std::unique_ptr<QTemporaryFile> staged = stagedFile(schema, text);
    // A temporary file is created for its owner only. Taking over the old schema.ini's permissions
    // keeps the file readable to whoever could read it before.
    if (!staged || !staged->setPermissions(current.permissions()))
        return QStringLiteral("写入schema.ini文件失败，导入未进行！");

    try {
        const QString kvo = TKVODB().ConnectionString;
        database::Transaction transaction(kvo);
        database::Query q(kvo);
        q.setSql(QStringLiteral("UPDATE Config SET Clear=:clear, Cols=:cols, DefPort=:port, SInterval=:interval, "
                                "Auto=:auto, ShowLogin=:login"));
        q.setParam(QStringLiteral("clear"), c.clear);
        q.setParam(QStringLiteral("cols"), c.cols);
        q.setParam(QStringLiteral("port"), c.defPort);
        q.setParam(QStringLiteral("interval"), c.saveInterval);
        q.setParam(QStringLiteral("auto"), c.autoSave);
        q.setParam(QStringLiteral("login"), c.showLogin);
        // A result of 0 or less counts as failure even without an exception. The function then
        // returns before commit() and before schema.ini is replaced.
        if (q.execSql() <= 0)
            return QStringLiteral("设置保存到数据库失败!");
        // The imported users replace the old ones and are not merged with them. The result is not
        // tested, so a table that was already empty is no failure.
        q.setSql(QStringLiteral("DELETE FROM UserTable"));
        q.execSql();
        for (const SetFileUser& u : c.users)
            users::AddUser(u.name, u.digest);
        // Reached only when the UPDATE, the DELETE and each AddUser have returned without
        // throwing.
        transaction.commit();
    } catch (const std::exception&) {
        return QStringLiteral("设置保存到数据库失败!");
    }
    // The rename waits for the commit, so a database failure cannot leave the new schema.ini
    // beside the old Config. At this point the database already holds the new values, hence the
    // message says the import was not completed (未完成) instead of not carried out (未进行).
    if (!putInPlace(*staged, schema))
        return QStringLiteral("写入schema.ini文件失败，导入未完成！");
    return std::nullopt;
}

// Stores the dialog's present state in the database and schema.ini, because ExportBtnClick reads
// its values from there and not from the controls. On false the user has already been told why,
// and the caller just stops.
bool TSetDlg::ApplyForExport()
{
    const ConfigCopies values = DialogConfigCopies();
    // As with OK: the main window's copies change only with the row.
    if (!StoreConfigRow(values)) {
        dialogs::message(this, QStringLiteral("设置保存到数据库失败!"), Error, dialogs::Icon::Error);
        return false;
    }
    MainForm->AutoSave = values.autoSave;
    MainForm->ShowLoginFlag = values.showLogin;
    MainForm->SaveIntervalMinutes = values.saveIntervalMinutes;
    MainForm->ClearSeconds = values.clearSeconds;

    const QString font = ChosenFontName();
    const SchemaWrites done = WriteSchemaSections(false);
    // The labels take the font; the program's font name stays until OK.
    if (done.font && !font.isEmpty())
        MainForm->SetCardFontName(font);
    if (!done.all()) {
        dialogs::message(this, QStringLiteral("设置文件写入失败!"), Error, dialogs::Icon::Error);
        return false;
    }
    return true;
}

// The path is checked before the dialog's settings are stored, so cancelling or choosing an
// unusable name changes nothing. Once ApplyForExport has succeeded, the settings stay stored even
// if a later step of the export fails.
void TSetDlg::ExportBtnClick()
{
    const QString path = dialogs::service().saveFile(this, QStringLiteral("导出设置文件为"), QString(),
                                                     QStringLiteral("设置文件 (*.set)|*.set"));
    if (path.isEmpty())
        return;
    if (gbk::byteLength(path) > ExportPathBytes) {
        dialogs::message(this, QStringLiteral("文件名过长，导出未进行!"), Warning, dialogs::Icon::Warning);
        return;
    }
    // Only the part before the first dot is examined: "a>b.set" is refused, while for "a.b>.set"
    // just "a" is looked at.
    if (QFileInfo(path).fileName().section(u'.', 0, 0).contains(u'>')) {
        dialogs::message(this, QStringLiteral("导出文件名不正确,文件导出不成功!"), Warning, dialogs::Icon::Warning);
        return;
    }
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        // Append mode tests for write access without emptying the file, so the old export survives
        // if a later step fails. A folder of that name is refused as well.
        if (!QFileInfo(path).isFile() || !existing.open(QIODevice::WriteOnly | QIODevice::Append)) {
            dialogs::message(this, QStringLiteral("该文件正在使用中,文件导出不成功!"), Warning, dialogs::Icon::Warning);
            return;
        }
    }

    const WaitCursor wait;
    if (!ApplyForExport())
        return;

    SetFileContents c;
    try {
        database::Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral("SELECT DefPort, Clear, Auto, SInterval, Cols, ShowLogin FROM Config"));
        q.open();
        // Without a row the defaults of SetFileContents would be exported as if they were
        // settings. The exception is caught below and leads to the same message as a failed query.
        if (q.eof())
            throw std::runtime_error("no Config row");
        c.defPort = int(q.field(QStringLiteral("DefPort")).asInteger());
        c.clear = int(q.field(QStringLiteral("Clear")).asInteger());
        c.autoSave = q.field(QStringLiteral("Auto")).asBoolean();
        c.saveInterval = int(q.field(QStringLiteral("SInterval")).asInteger());
        c.cols = q.field(QStringLiteral("Cols")).asString();
        c.showLogin = q.field(QStringLiteral("ShowLogin")).asBoolean();
    } catch (const std::exception&) {
        dialogs::message(this, QStringLiteral("数据库文件打开失败!点击”确定“退出。"), Error, dialogs::Icon::Error);
        return;
    }
    try {
        database::Query q(TKVODB().ConnectionString);
        q.setSql(QStringLiteral("SELECT UName, UPW FROM UserTable"));
        q.open();
        for (; !q.eof(); q.next())
            c.users << SetFileUser{q.field(QStringLiteral("UName")).asString(), q.field(QStringLiteral("UPW")).asString()};
    } catch (const std::exception&) {
        dialogs::message(this, QStringLiteral("2数据库文件打开失败!点击”确定“退出。"), Error, dialogs::Icon::Error);
        return;
    }
    QFile schema(SettingsFile().path());
    if (!schema.open(QIODevice::ReadOnly)) {
        dialogs::message(this, QStringLiteral("读取schema.ini文件失败，导出未完成！"), Error, dialogs::Icon::Error);
        return;
    }
    c.schemaLines = TextLines(schema.readAll());

    // The file holds the users' digests: only its owner may read it.
    const std::unique_ptr<QTemporaryFile> staged = stagedFile(path, ComposeSetFile(c));
    // Permissions are narrowed before the rename, so the file does not appear under its final name
    // with wider ones.
    if (!staged || !staged->setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !putInPlace(*staged, path)) {
        dialogs::message(this, QStringLiteral("写入设置文件失败，导出未完成！"), Error, dialogs::Icon::Error);
        return;
    }
    dialogs::message(this, QStringLiteral("设置导出成功！"), Hint, dialogs::Icon::Information);
}

// Asks first, since an import overwrites the current settings. ReadSetFile then decides whether
// the file is acceptable before ApplySetFile changes anything.
void TSetDlg::ImportBtnClick()
{
    if (dialogs::message(this, QStringLiteral("导入设置将改变所有的设置，请确认是否继续？"), QStringLiteral("确认"),
                         dialogs::Icon::Question, dialogs::Buttons::YesNo)
        != dialogs::Answer::Yes)
        return;
    const QString path = dialogs::service().openFile(this, QStringLiteral("导入设置文件"), QString(),
                                                     QStringLiteral("设置文件 (*.set)|*.set"));
    if (path.isEmpty())
        return;
    // The dialog's filter does not bind a typed name, so the ending is checked again. Case is
    // ignored: "A.SET" passes.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("set")) {
        dialogs::message(this, QStringLiteral("不符合导入文件格式，不进行导入!"), Error, dialogs::Icon::Error);
        return;
    }

    const WaitCursor wait;
    // The order follows SetFileLimits: clear seconds first, from UpDown2, then the save interval
    // in minutes, from UpDown1. Both are ints, so swapping them would compile and check each value
    // against the other's limit.
    const SetFileReading reading = ReadSetFile(path, {UpDown2->maximum(), UpDown1->maximum()});
    if (!reading.contents) {
        dialogs::message(this, reading.refusal, Error, dialogs::Icon::Error);
        return;
    }
    const SetFileContents& c = *reading.contents;
    if (const auto failure = ApplySetFile(c)) {
        dialogs::message(this, *failure, Error, dialogs::Icon::Error);
        return;
    }
    // These copies must be set before LoadSettings, which takes the Config values from the main
    // window and not from the database. Otherwise the dialog would show the old values again.
    MainForm->DefPort = c.defPort;
    MainForm->ClearSeconds = c.clear;
    MainForm->SaveIntervalMinutes = c.saveInterval;
    MainForm->AutoSave = c.autoSave;
    MainForm->ShowLoginFlag = c.showLogin;
    LoadSettings();
    dialogs::message(this, QStringLiteral("设置导入成功！"), Hint, dialogs::Icon::Information);
}

#include "Watchimport.h"

#include "reading/Kvodb.h"
#include "connection.h"
#include "dialogs.h"
#include "error.h"
#include "query.h"
#include "texttable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace watchlist {
namespace {

using database::Error;
using database::ErrorKind;
using database::Query;

// The list is built under this name; the layer's prefix keeps it out of
// every table list.
const QString StagingTable = QStringLiteral("quillor_layer_staging");
// Kvo.mdb joins the import's transaction under this schema name.
const QString RecordsSchema = QStringLiteral("kvo");

const QString ImportFailed = QStringLiteral("导入失败!");
const QString ImportFailedFull = QStringLiteral("导入失败！");
const QString BadName = QStringLiteral("导入失败!核查名单名称不能有特殊字符！");

// How a step fails: a status text, and a message box when text is set.
struct Failure {
    QString status;
    QString box;
    QString caption = QStringLiteral("警告");
    dialogs::Icon icon = dialogs::Icon::Warning;
};

Failure boxFailure(const QString& box, const QString& status = ImportFailedFull,
                   const QString& caption = QStringLiteral("警告"), dialogs::Icon icon = dialogs::Icon::Warning)
{
    return Failure{status, box, caption, icon};
}

Failure statusFailure(const QString& status)
{
    return Failure{status, QString()};
}

// What is wrong with the data file, and on which of its lines.
Failure textTableFailure(const database::TextTableError& e)
{
    using Fault = database::TextTableError::Fault;
    const QString line = QString::number(e.line());
    switch (e.fault()) {
    case Fault::FieldCount:
        return statusFailure(QStringLiteral("导入失败!核查名单文件第%1行的列数与首行不符！").arg(line));
    case Fault::Encoding:
        return statusFailure(QStringLiteral("导入失败!核查名单文件第%1行含有编码不正确的字符！").arg(line));
    case Fault::Length:
        return statusFailure(QStringLiteral("导入失败!核查名单文件第%1行超过%2字节的上限！").arg(line).arg(database::MaxTextRecordBytes));
    case Fault::Names:
        return statusFailure(QStringLiteral("导入失败!核查名单文件第%1行的列名不正确！").arg(line));
    case Fault::Columns:
        return statusFailure(QStringLiteral("导入失败!核查名单的列数超过%1列的上限！").arg(database::MaxTextColumns));
    case Fault::Format:
        return statusFailure(QStringLiteral("导入失败!核查名单目录中schema.ini的格式不能读取！"));
    case Fault::Unreadable:
        break;
    }
    return statusFailure(QStringLiteral("导入失败!检查核查名单内条数失败！"));
}

// Rows that do not reach the table: the text's own fault, else the
// database's error class chooses the text, as the provider's code did. The
// list name is not in these statements (the list is built under the staging
// name), so an error in them is no fault of the name.
Failure rowsFailure(const Error& e)
{
    if (const auto* text = dynamic_cast<const database::TextTableError*>(&e))
        return textTableFailure(*text);
    if (e.kind() == ErrorKind::Open)
        return statusFailure(QStringLiteral("数据库打开出错!"));
    return statusFailure(ImportFailed);
}

int exec(const QString& connection, const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
{
    Query q(connection);
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    return q.execSql();
}

// Runs one step; a database error becomes the step's failure.
template <typename F>
auto step(const Failure& failure, F&& work)
{
    try {
        return work();
    } catch (const Error&) {
        throw failure;
    }
}

class Import {
public:
    Import(WatchImportHost& host, QString folder, QString kvo, QString kvodl, std::vector<HeaderItem>& items)
        : host_(host)
        , folder_(std::move(folder))
        , kvo_(std::move(kvo))
        , kvodl_(std::move(kvodl))
        , items_(items)
    {
    }

    WatchImportResult run()
    {
        WatchImportResult result;
        bool undo = false;
        try {
            if (!prepare(result))
                return result;
            undo = true;
            build(result);
            result.outcome = WatchImportResult::Imported;
            host_.setWaitCursor(false);
            host_.setStatusText(ImportDoneText(result.seconds));
            host_.reloadWatchListTree(true);
            return result;
        } catch (const Failure& f) {
            report(f, undo);
        } catch (const Error&) {
            report(statusFailure(ImportFailed), undo);
        }
        result.outcome = WatchImportResult::Failed;
        return result;
    }

private:
    // The transaction has been rolled back by now: nothing of the import is
    // left, and a list it was to replace is still there.
    void report(const Failure& f, bool undo)
    {
        if (waiting_)
            host_.setWaitCursor(false);
        host_.setStatusText(f.status);
        if (!f.box.isEmpty())
            dialogs::message(host_.owner(), f.box, f.caption, f.icon);
        if (undo)
            host_.reloadWatchListTree(false);
    }

    QString file(const QString& name) const { return QDir(folder_).filePath(name); }

    void wait(bool on)
    {
        waiting_ = on;
        host_.setWaitCursor(on);
    }

    // The checks before anything is written; false when the import ends
    // there without a failure (no folder, an answer of No, the limit).
    bool prepare(WatchImportResult& result)
    {
        host_.setStatusText(QStringLiteral("正在准备导入..."));
        for (const QString& name : {VersionFile, HeaderFile, DataFile})
            if (!QFileInfo(file(name)).isFile())
                throw boxFailure(QStringLiteral("未找到核查名单文件！"), QStringLiteral("正在准备导入..."));
        QFile version(file(VersionFile));
        if (!version.open(QIODevice::ReadOnly))
            throw boxFailure(QStringLiteral("加载核查名单版本文件失败！"), QStringLiteral("正在准备导入..."));
        name_ = listNameFromVersion(version.read(VersionRecordBytes));
        version.close();
        result.listName = name_;

        wait(true);
        qint64 rows = 0;
        // The whole file is read and checked here, before anything changes.
        try {
            database::TextTableReader reader(folder_, DataFile);
            textColumns_ = reader.columns();
            while (rows <= MaxRows && reader.next())
                ++rows;
        } catch (const database::TextTableError& e) {
            wait(false);
            throw textTableFailure(e);
        } catch (const Error& e) {
            wait(false);
            throw statusFailure(e.kind() == ErrorKind::Open ? QStringLiteral("导入失败!检查核查名单内条数失败！")
                                                            : ImportFailed);
        }
        wait(false);
        if (rows > MaxRows)
            throw statusFailure(QStringLiteral("导入失败!核查名单内条数超过%1条的上限！").arg(MaxRows));

        if (!isAcceptableListName(name_))
            throw statusFailure(BadName);
        // The folder goes into the text connection in brackets, after
        // "Database=" up to the next ";".
        if (folder_.contains(u'[') || folder_.contains(u']') || folder_.contains(u';'))
            throw statusFailure(ImportFailed);

        QStringList tables;
        try {
            tables = database::tableNames(kvodl_);
        } catch (const Error&) {
            throw statusFailure(QStringLiteral("数据库打开出错!"));
        }
        qsizetype count = tables.size();
        for (const QString& t : tables)
            replacing_ = replacing_ || t.compare(name_, Qt::CaseInsensitive) == 0;
        if (replacing_) {
            const auto answer = dialogs::message(host_.owner(), QStringLiteral("该核查名单已经存在，是否覆盖？"),
                                                 QStringLiteral("确认"), dialogs::Icon::Question, dialogs::Buttons::YesNo);
            if (answer != dialogs::Answer::Yes) {
                host_.setStatusText(QString());
                result.outcome = WatchImportResult::Refused;
                return false;
            }
            --count; // the replaced list makes room for its successor
        }
        if (count >= MaxLists) {
            dialogs::message(host_.owner(), QStringLiteral("已到可导入的核查名单上限！"), QStringLiteral("警告"),
                             dialogs::Icon::Warning);
            host_.setStatusText(QString());
            result.outcome = WatchImportResult::Refused;
            return false;
        }
        return true;
    }

    void build(WatchImportResult& result)
    {
        host_.setStatusText(QStringLiteral("正在导入..."));
        wait(true);
        QElapsedTimer clock;
        clock.start();

        std::optional<database::Transaction> transaction;
        try {
            transaction.emplace(kvodl_, QList<QPair<QString, QString>>{{RecordsSchema, kvo_}});
        } catch (const Error&) {
            throw statusFailure(QStringLiteral("数据库打开出错!"));
        }
        const QString staging = database::bracketName(StagingTable);
        exec(kvodl_, QStringLiteral("DROP TABLE IF EXISTS %1").arg(staging));

        // The list table in its final shape, then every row of the text
        // table in one statement: no column is added or removed after the
        // rows are in, so the rows are written once.
        QStringList columns = textColumns_;
        // The column of an empty header field is not kept.
        columns.removeOne(QStringLiteral("NoName"));
        const bool photos = QFileInfo(file(PhotoIndexFile)).isFile() && QFileInfo(file(PhotoDataFile)).isFile();
        // The columns the import adds fail as their addition did.
        if (columns.contains(QStringLiteral("序号"), Qt::CaseInsensitive))
            throw boxFailure(QStringLiteral("增加序号列失败！"), ImportFailedFull, QStringLiteral("错误"), dialogs::Icon::Error);
        if (photos && columns.contains(QStringLiteral("照片"), Qt::CaseInsensitive))
            throw statusFailure(QStringLiteral("增加列失败!"));
        QStringList definitions;
        QStringList names;
        for (const QString& c : columns) {
            definitions.append(database::bracketName(c) + QStringLiteral(" memo"));
            names.append(database::bracketName(c));
        }
        definitions.append(QStringLiteral("序号 counter(1,1)"));
        if (photos)
            definitions.append(QStringLiteral("照片 image"));
        try {
            exec(kvodl_, QStringLiteral("CREATE TABLE %1 (%2)").arg(staging, definitions.join(u',')));
            result.rows = exec(kvodl_, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM [Text;Database=%3].[%4]")
                                           .arg(staging, names.join(u','), folder_, DataFile));
        } catch (const Error& e) {
            throw rowsFailure(e);
        }
        columns.append(QStringLiteral("序号"));

        ListHeader header;
        const HeaderCheck check = readListHeader(file(HeaderFile), header);
        if (check != HeaderCheck::Ok)
            throw boxFailure(headerCheckText(check));
        items_ = header.items;

        if (photos) {
            columns.append(QStringLiteral("照片"));
            loadPhotos(staging, result.rows);
        }

        // The header's columns are looked up among the table's own.
        const QString nameColumn = realColumn(columns, header.nameColumn, QStringLiteral("建立姓名索引失败!"));
        const QString idColumn = realColumn(columns, header.idColumn, QStringLiteral("改变公民身份号码列失败!"));

        // The list takes its place: the old one (if any) goes, in this
        // same transaction.
        const QString list = database::bracketName(name_);
        try {
            if (replacing_)
                exec(kvodl_, QStringLiteral("DROP TABLE %1").arg(list));
            exec(kvodl_, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(staging, list));
        } catch (const Error& e) {
            // Here the list name first meets the database.
            throw statusFailure(e.kind() == ErrorKind::Command ? BadName : ImportFailed);
        }
        step(boxFailure(QStringLiteral("增加索引失败！"), ImportFailedFull, QStringLiteral("错误"), dialogs::Icon::Error),
             [&] { return exec(kvodl_, QStringLiteral("CREATE UNIQUE INDEX idx1 ON %1 (序号)").arg(list)); });
        step(statusFailure(QStringLiteral("删除优先表出错!")), [&] {
            return exec(kvodl_, QStringLiteral("DELETE FROM %1.BLKTable WHERE BLKTableName = :name").arg(RecordsSchema),
                        {{QStringLiteral("name"), name_}});
        });
        step(statusFailure(QStringLiteral("插入优先表出错!")), [&] {
            return exec(kvodl_,
                        QStringLiteral("INSERT INTO %1.BLKTable (BLKTableName, bid, bid_pri, bname, bname_pri) "
                                       "VALUES (:name, :bid, :bidpri, :bname, :bnamepri)")
                            .arg(RecordsSchema),
                        {{QStringLiteral("name"), name_},
                         {QStringLiteral("bid"), idColumn},
                         {QStringLiteral("bidpri"), header.idPriority},
                         {QStringLiteral("bname"), nameColumn},
                         {QStringLiteral("bnamepri"), header.namePriority}});
        });
        if (!nameColumn.isEmpty())
            step(statusFailure(QStringLiteral("建立姓名索引失败!")), [&] {
                return exec(kvodl_, QStringLiteral("CREATE INDEX xm ON %1 (%2)").arg(list, database::bracketName(nameColumn)));
            });
        if (!idColumn.isEmpty()) {
            // The index first, in the same transaction: the change of type
            // then checks the widths of the values in the index, not in the
            // whole table.
            const QString id = database::bracketName(idColumn);
            step(statusFailure(QStringLiteral("创建公民身份号码索引失败!")),
                 [&] { return exec(kvodl_, QStringLiteral("CREATE INDEX zh ON %1 (%2)").arg(list, id)); });
            step(statusFailure(QStringLiteral("改变公民身份号码列失败!")), [&] {
                return exec(kvodl_, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 char(18)").arg(list, id));
            });
        }
        step(statusFailure(ImportFailed), [&] {
            transaction->commit();
            return 0;
        });
        result.seconds = double(clock.elapsed()) / 1000.0;
    }

    // The table's own name of a header column; empty for none. A name the
    // table lacks fails the import with that column's text.
    static QString realColumn(const QStringList& columns, const QString& wanted, const QString& failure)
    {
        if (wanted.isEmpty())
            return QString();
        for (const QString& c : columns)
            if (c.compare(wanted, Qt::CaseInsensitive) == 0)
                return c;
        throw statusFailure(failure);
    }

    // Row i of the table (序号 i) takes the photo of index entry i.
    void loadPhotos(const QString& staging, qint64 rows)
    {
        QFile index(file(PhotoIndexFile));
        if (!index.open(QIODevice::ReadOnly))
            throw boxFailure(QStringLiteral("加载照片索引文件失败！"));
        QFile data(file(PhotoDataFile));
        if (!data.open(QIODevice::ReadOnly))
            throw boxFailure(QStringLiteral("加载照片数据文件失败！"));
        const qint64 dataSize = data.size();
        std::unique_ptr<char[]> buffer(new char[MaxPhotoBytes]);
        Query update(kvodl_);
        for (qint64 row = 1; row <= rows; ++row) {
            char entryBytes[PhotoEntryBytes];
            if (index.read(entryBytes, PhotoEntryBytes) != PhotoEntryBytes)
                throw statusFailure(ImportFailedFull);
            const PhotoEntry entry = photoEntryFrom(entryBytes);
            if (entry.length <= 0)
                continue;
            if (!photoEntryFits(entry, dataSize) || !data.seek(entry.offset)
                || data.read(buffer.get(), entry.length) != entry.length)
                throw statusFailure(ImportFailedFull);
            step(statusFailure(ImportFailedFull), [&] {
                database::throwIfCancelled();
                update.setSql(QStringLiteral("UPDATE %1 SET 照片 = :photo WHERE 序号 = :row").arg(staging));
                update.setParam(QStringLiteral("photo"), QByteArray::fromRawData(buffer.get(), entry.length));
                update.setParam(QStringLiteral("row"), row);
                return update.execSql();
            });
        }
    }

    WatchImportHost& host_;
    const QString folder_;
    const QString kvo_;
    const QString kvodl_;
    std::vector<HeaderItem>& items_;
    QString name_;
    QStringList textColumns_;
    bool replacing_ = false;
    bool waiting_ = false;
};

} // namespace

QString ImportDoneText(double seconds)
{
    return QStringLiteral("导入完成!总导入时间：%1秒").arg(QString::number(seconds, 'g', 15));
}

WatchImportResult ImportWatchListFolder(WatchImportHost& host, const QString& folder, const QString& kvo,
                                        const QString& kvodl, std::vector<HeaderItem>& headerItems)
{
    host.stopListFill();
    return Import(host, folder, kvo, kvodl, headerItems).run();
}

WatchImportResult ImportWatchListCommand(WatchImportHost& host, std::vector<HeaderItem>& headerItems)
{
    host.stopListFill();
    const QString folder =
        dialogs::service().chooseFolder(host.owner(), QStringLiteral("请选择准备导入的核查名单目录"), QString());
    if (folder.isEmpty())
        return WatchImportResult{};
    return Import(host, folder, DatabaseConnectionString(QStringLiteral("Kvo.mdb")),
                  DatabaseConnectionString(QStringLiteral("KvoDL.mdb")), headerItems)
        .run();
}

} // namespace watchlist

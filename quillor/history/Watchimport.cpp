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

// The database's error class chooses the text, as the provider's code did.
Failure selectIntoFailure(const Error& e)
{
    switch (e.kind()) {
    case ErrorKind::Command:
        return statusFailure(BadName);
    case ErrorKind::Open:
        return statusFailure(QStringLiteral("数据库打开出错!"));
    case ErrorKind::Other:
        break;
    }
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
        try {
            rows = database::countTextTableRows(folder_, DataFile, MaxRows);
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

        // Every row of the text table in one statement.
        try {
            result.rows = exec(kvodl_, QStringLiteral("SELECT * INTO %1 FROM [Text;Database=%2].[%3]")
                                           .arg(staging, folder_, DataFile));
        } catch (const Error& e) {
            throw selectIntoFailure(e);
        }

        QStringList columns = step(statusFailure(QStringLiteral("查询表出错!")), [&] {
            Query q(kvodl_);
            q.setSql(QStringLiteral("SELECT TOP 1 * FROM %1").arg(staging));
            q.open();
            return q.fieldNames();
        });
        const qsizetype noName = columns.indexOf(QStringLiteral("NoName"));
        if (noName >= 0) {
            step(statusFailure(ImportFailed), [&] {
                return exec(kvodl_, QStringLiteral("ALTER TABLE %1 DROP COLUMN NoName").arg(staging));
            });
            columns.removeAt(noName);
        }
        step(boxFailure(QStringLiteral("增加序号列失败！"), ImportFailedFull, QStringLiteral("错误"), dialogs::Icon::Error),
             [&] { return exec(kvodl_, QStringLiteral("ALTER TABLE %1 ADD COLUMN 序号 counter(1,1)").arg(staging)); });
        columns.append(QStringLiteral("序号"));

        ListHeader header;
        const HeaderCheck check = readListHeader(file(HeaderFile), header);
        if (check != HeaderCheck::Ok)
            throw boxFailure(headerCheckText(check));
        items_ = header.items;

        if (QFileInfo(file(PhotoIndexFile)).isFile() && QFileInfo(file(PhotoDataFile)).isFile()) {
            step(statusFailure(QStringLiteral("增加列失败!")),
                 [&] { return exec(kvodl_, QStringLiteral("ALTER TABLE %1 ADD COLUMN 照片 image").arg(staging)); });
            columns.append(QStringLiteral("照片"));
            loadPhotos(staging, result.rows);
        }

        // The header's columns are looked up among the table's own.
        const QString nameColumn = realColumn(columns, header.nameColumn, QStringLiteral("建立姓名索引失败!"));
        const QString idColumn = realColumn(columns, header.idColumn, QStringLiteral("改变公民身份号码列失败!"));

        // The list takes its place: the old one (if any) goes, in this
        // same transaction.
        const QString list = database::bracketName(name_);
        step(statusFailure(ImportFailed), [&] {
            if (replacing_)
                exec(kvodl_, QStringLiteral("DROP TABLE %1").arg(list));
            return exec(kvodl_, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(staging, list));
        });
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
            const QString id = database::bracketName(idColumn);
            step(statusFailure(QStringLiteral("改变公民身份号码列失败!")), [&] {
                return exec(kvodl_, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 char(18)").arg(list, id));
            });
            step(statusFailure(QStringLiteral("创建公民身份号码索引失败!")),
                 [&] { return exec(kvodl_, QStringLiteral("CREATE INDEX zh ON %1 (%2)").arg(list, id)); });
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

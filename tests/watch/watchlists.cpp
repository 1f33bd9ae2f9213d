/*
 * Builds watch lists for the tests by running SQL against two databases of the installation. A
 * full list gets its table, counter and indexes in KvoDL.mdb, then its rows, and last the
 * directory row in Kvo.mdb that makes the check look at it. The directory row can also be written
 * alone, which gives a test a list whose lookup fails.
 */
#include "watchlists.h"

#include "connection.h"
#include "query.h"
#include "reading/Kvodb.h"

namespace testsupport {

namespace {

void exec(const QString& file, const QString& sql, const QVariantList& values = {})
{
    database::Query q(DatabaseConnectionString(file));
    q.setSql(sql);
    for (int i = 0; i < values.size(); ++i)
        q.setParam(i + 1, values[i]);
    q.execSql();
}

} // namespace

void addWatchListRow(const QString& table, const QString& idColumn, int idPriority, const QString& nameColumn,
                     int namePriority)
{
    exec(QStringLiteral("Kvo.mdb"),
         QStringLiteral("INSERT INTO BLKTable (BLKTableName,bid,bid_pri,bname,bname_pri) VALUES (?,?,?,?,?)"),
         {table, idColumn, idPriority, nameColumn, namePriority});
}

void addWatchList(const WatchListSpec& list)
{
    const QString kvodl = QStringLiteral("KvoDL.mdb");
    const QString t = database::bracketName(list.table);
    const QString id = database::bracketName(list.idColumn);
    const QString name = database::bracketName(list.nameColumn);
    exec(kvodl, QStringLiteral("CREATE TABLE %1 (%2 text(50), %3 char(18), 住址 text(100), 出生日期 text(20)%4)")
                    .arg(t, name, id, list.photos ? QStringLiteral(", 照片 image") : QString()));
    // The counter has to exist before the unique index on it is made.
    exec(kvodl, QStringLiteral("ALTER TABLE %1 ADD COLUMN 序号 counter(1,1)").arg(t));
    exec(kvodl, QStringLiteral("CREATE UNIQUE INDEX idx1 ON %1 (序号)").arg(t));
    exec(kvodl, QStringLiteral("CREATE INDEX xm ON %1 (%2)").arg(t, name));
    exec(kvodl, QStringLiteral("CREATE INDEX zh ON %1 (%2)").arg(t, id));
    database::Transaction tx(DatabaseConnectionString(kvodl));
    for (const WatchRow& row : list.rows) {
        // The photo column exists just when the list asks for it, and an INSERT naming a missing
        // column would fail.
        if (list.photos)
            exec(kvodl, QStringLiteral("INSERT INTO %1 (%2,%3,住址,出生日期,照片) VALUES (?,?,?,'1985-3-7',?)").arg(t, name, id),
                 {row.name, row.id, row.address, row.photo});
        else
            exec(kvodl, QStringLiteral("INSERT INTO %1 (%2,%3,住址,出生日期) VALUES (?,?,?,'1985-3-7')").arg(t, name, id),
                 {row.name, row.id, row.address});
    }
    tx.commit();
    addWatchListRow(list.table, list.idColumn, list.idPriority, list.nameColumn, list.namePriority);
}

} // namespace testsupport

/*
 * Lets watch-list tests import a made-up folder through the real import code and read the
 * databases back as plain strings. The import runs with the fixture's recording host, so status
 * texts and tree reloads can be checked afterwards.
 */
#include "watchtest.h"

#include "connection.h"
#include "query.h"

namespace testsupport {

watchlist::WatchImportResult WatchListTest::import(const WatchFolder& fixture, const QString& name)
{
    return importFolder(WriteWatchFolder(path(name), fixture));
}

watchlist::WatchImportResult WatchListTest::importFolder(const QString& folder)
{
    return watchlist::ImportWatchListFolder(host_, folder, kvo(), kvodl(), items_);
}

QStringList WatchListTest::rows(const QString& connection, const QString& sql)
{
    database::Query q(connection);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList cells;
        // Marks NULL so that it differs from an empty text: a row of "a", NULL and "" reads
        // "a|<null>|".
        for (int i = 0; i < q.fieldCount(); ++i)
            cells.append(q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asString());
        out.append(cells.join(u'|'));
    }
    return out;
}

QStringList WatchListTest::watchTables()
{
    return database::tableNames(kvodl());
}

QStringList WatchListTest::indexesOf(const QString& table)
{
    database::Query q(kvodl());
    // SQLite keeps no sql text for the indexes it makes itself for UNIQUE and PRIMARY KEY, so this
    // leaves those out.
    q.setSql(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = :t AND sql IS NOT NULL "
                            "ORDER BY name"));
    q.setParam(QStringLiteral("t"), table);
    q.open();
    QStringList names;
    for (; !q.eof(); q.next())
        names.append(q.field(0).asString());
    return names;
}

} // namespace testsupport

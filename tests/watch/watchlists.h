#pragma once
// Watch lists as the import leaves them, for an installation of the tests:
// a table of KvoDL.mdb with its xm and zh indexes, 序号 and, when asked
// for, 照片, and its BLKTable row in Kvo.mdb.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

struct WatchRow {
    WatchRow(const QString& n, const QString& i, const QString& a = QStringLiteral("某市某路1号"), const QByteArray& p = {})
        : name(n), id(i), address(a), photo(p)
    {
    }
    QString name;
    QString id;
    QString address;
    QByteArray photo; // none when empty
};

struct WatchListSpec {
    QString table;
    int idPriority = 1;
    int namePriority = 0;
    QList<WatchRow> rows;
    bool photos = false;
    QString idColumn = QStringLiteral("公民身份号码");
    QString nameColumn = QStringLiteral("姓名");
};

// Creates the list table and its BLKTable row (the installation's
// databases, through QUILLOR_HOME).
void addWatchList(const WatchListSpec& list);
// Only the BLKTable row, naming a table that may not exist.
void addWatchListRow(const QString& table, const QString& idColumn, int idPriority, const QString& nameColumn,
                     int namePriority);

} // namespace testsupport

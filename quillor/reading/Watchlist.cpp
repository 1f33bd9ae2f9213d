/*
 * Finds the watch lists that hold a card and sounds the outcome. The lists and their column names
 * are rows of a table in one database, their entries lie in another. LookUpCard turns each row
 * into at most two look-ups and runs them in order until one finds a row. Without the table of
 * lists nothing is checked, while an error in one list is noted and the loop goes on.
 */
#include "Watchlist.h"

#include "connection.h"
#include "error.h"
#include "narvox.h"
#include "query.h"
#include "sound.h"

#include <QThread>

QString RemoveNameBlanks(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        if (c != u' ' && c != u'\t' && c != QChar(0x3000))
            out.append(c);
    return out;
}

QList<WatchHitMatch> WatchLookups(const WatchList& list, const QString& idCode, const QString& name)
{
    QList<WatchHitMatch> out;
    if (list.idPriority > 0)
        out.append({list.table, list.idColumn, idCode});
    // For a list without an ID priority this is the first entry, and LookUpCard then reports a
    // name hit as firstLookup.
    if (list.namePriority > 0)
        out.append({list.table, list.nameColumn, RemoveNameBlanks(name)});
    return out;
}

QList<WatchList> ReadWatchLists(const QString& kvoConnection)
{
    database::Query q(kvoConnection);
    q.setSql(QStringLiteral("SELECT * FROM BLKTable WHERE bid_pri>0 OR bname_pri>0"));
    q.open();
    QList<WatchList> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.field(QStringLiteral("BLKTableName")).asString(), q.field(QStringLiteral("bid")).asString(),
                    q.field(QStringLiteral("bid_pri")).asInteger(), q.field(QStringLiteral("bname")).asString(),
                    q.field(QStringLiteral("bname_pri")).asInteger()});
    return out;
}

QString WatchLookupSql(const WatchHitMatch& match, int rowsWanted)
{
    // Names cannot be bound as parameters, so they are bracketed. Table A, column B and one row
    // wanted give SELECT TOP 1 [B] FROM [A] WHERE [B]=:v.
    const QString table = database::bracketName(match.table);
    const QString column = database::bracketName(match.column);
    const QString what = rowsWanted > 0 ? QStringLiteral("TOP %1 %2").arg(rowsWanted).arg(column) : QStringLiteral("*");
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3=:v").arg(what, table, column);
}

bool HasMatchingRow(const QString& listConnection, const WatchHitMatch& match)
{
    if (match.value.isEmpty())
        return false;
    database::Query q(listConnection);
    q.setSql(WatchLookupSql(match, 1));
    q.setParam(QStringLiteral("v"), match.value);
    q.open();
    return !q.eof();
}

WatchCheck LookUpCard(const QString& kvoConnection, const QString& listConnection, const QString& idCode,
                      const QString& name, bool allLists)
{
    WatchCheck check;
    QList<WatchList> lists;
    try {
        lists = ReadWatchLists(kvoConnection);
    } catch (const std::exception&) {
        check.listsUnreadable = true;
        return check;
    }
    for (const WatchList& list : lists) {
        const QList<WatchHitMatch> lookups = WatchLookups(list, idCode, name);
        // The try encloses both look-ups, so an error in the first one skips the second one too.
        try {
            for (qsizetype i = 0; i < lookups.size(); ++i) {
                if (HasMatchingRow(listConnection, lookups[i])) {
                    check.hits.append({lookups[i], i == 0});
                    break;
                }
            }
        } catch (const std::exception&) {
            // A removed or damaged list switches off only itself.
            check.failedLists.append(list.table);
        }
        // Only a hit ends the search early, so a result can hold a hit and failed lists at once.
        if (!allLists && !check.hits.isEmpty())
            break;
    }
    return check;
}

void SoundWatchListAlarm(bool firstLookup, int beepType)
{
    if (beepType == 2 || firstLookup) {
        // Three beeps have two pauses, and the caller waits through them.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                QThread::msleep(50);
            Varnel_BeepLED(1, 1, 50);
        }
    }
    if (beepType != 2) {
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                QThread::msleep(100);
            systemlayer::beep(2300, 100);
        }
    }
    systemlayer::messageBeep();
}

void SoundNotListed(int beepType)
{
    if (beepType != 1)
        return;
    systemlayer::beep(2048, 100);
    QThread::msleep(100);
    systemlayer::beep(2048, 100);
}

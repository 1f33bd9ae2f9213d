/*
 * Reads a request file, turns its letters into database names and runs VACUUM on each, retrying
 * while a database is in use. The request is removed only after every database has succeeded, so a
 * failed run leaves it for another try.
 */
#include "compaction.h"

#include "connection.h"
#include "connectionstring.h"
#include "error.h"
#include "installsettings.h"
#include "query.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

namespace compaction {

QStringList requestedFiles(const QByteArray& compressTxt)
{
    QStringList files;
    for (char c : compressTxt) {
        // Letters are case-sensitive, and a repeated one adds nothing: "BHB" gives two files.
        const QString f = c == 'B' ? QStringLiteral("KvoDL.mdb") : c == 'H' ? QStringLiteral("Kvo.mdb") : QString();
        if (!f.isEmpty() && !files.contains(f))
            files << f;
    }
    return files;
}

namespace {

// Quillor may still be closing its connections: try for half a minute.
bool vacuum(const QString& connection)
{
    // The deadline is looked at only after a failure, so at least one attempt is made.
    QDeadlineTimer deadline(30000);
    for (;;) {
        try {
            database::Query q(connection);
            q.setSql(QStringLiteral("VACUUM"));
            q.execSql();
            database::closeIdleConnections();
            return true;
        } catch (const database::Error& e) {
            database::closeIdleConnections();
            // A file that cannot be opened stays so; a lock goes away.
            if (e.kind() == database::ErrorKind::Open || deadline.hasExpired())
                return false;
            // Blocks the calling thread, so call this away from the one that serves a window.
            QThread::msleep(500);
        }
    }
}

} // namespace

bool compactRequested(const QString& folder)
{
    QFile request(folder + QStringLiteral("compress.txt"));
    if (!request.open(QIODevice::ReadOnly))
        return false;
    const QStringList files = requestedFiles(request.readAll());
    request.close();
    const QString password = database::databasePassword(folder);
    bool all = true;
    // vacuum stands before && so that the remaining files are still tried after one fails. With no
    // known letter the list is empty, all stays true and the request is removed.
    for (const QString& f : files)
        all = vacuum(database::jetConnectionString(folder + f, password)) && all;
    if (all)
        QFile::remove(folder + QStringLiteral("compress.txt"));
    return all;
}

} // namespace compaction

/*
 * Completes a folder that already exists: it ensures the settings file first, because the password
 * for both databases is read from the folder afterwards, then creates each database that is absent
 * and reports the names made.
 */
#include "setup.h"

#include "error.h"
#include "installsettings.h"

#include <QDir>
#include <QFileInfo>

namespace database::setup {

QStringList createInstallation(const QString& folder)
{
    QStringList made;
    const QString dir = QDir(folder).absolutePath() + u'/';
    if (!QFileInfo(dir).isDir())
        throw Error(ErrorKind::Other, QStringLiteral("the folder does not exist"));
    if (ensureInstallSettings(dir))
        made.append(QLatin1String(InstallSettingsFileName));
    const QString password = databasePassword(dir);
    const struct {
        const char* file;
        QString script;
    } databases[] = {{"Kvo.mdb", recordsScript()}, {"KvoDL.mdb", watchListScript()}};
    for (const auto& db : databases) {
        const QString path = dir + QLatin1String(db.file);
        // createDatabase throws on an existing file, so it is passed over here and does not appear
        // in the result.
        if (QFileInfo::exists(path))
            continue;
        createDatabase(path, password, db.script);
        made.append(QLatin1String(db.file));
    }
    return made;
}

} // namespace database::setup

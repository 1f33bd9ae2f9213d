/*
 * Reads one value from the installation settings file and strips the blanks around it.
 */
#include "Installation.h"

#include "installsettings.h"
#include "profile.h"
#include "programfolder.h"

QString InstallationValue(InstallationKey key)
{
    // Any key other than the first two reads "Web".
    const char* name = key == InstallationKey::MakerName ? "Name" : key == InstallationKey::MakerEmail ? "Email" : "Web";
    return profile::readString(database::installSettingsFile(systemlayer::programFolder()), QStringLiteral("Maker"),
                               QString::fromLatin1(name))
        .trimmed();
}

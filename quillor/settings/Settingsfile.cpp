/*
 * Gives the settings code keyed access to schema.ini in the program folder through the profile
 * functions, with empty text or 0 standing for a missing key.
 */
#include "Settingsfile.h"

#include "profile.h"
#include "programfolder.h"

SettingsFile::SettingsFile() : path_(systemlayer::programFolder() + QStringLiteral("schema.ini")) {}

QString SettingsFile::text(const char* section, const QString& key, int bufferSize) const
{
    return profile::readString(path_, QString::fromLatin1(section), key, QString(), bufferSize);
}

int SettingsFile::number(const char* section, const QString& key) const
{
    return profile::readInt(path_, QString::fromLatin1(section), key, 0);
}

void SettingsFile::write(const char* section, const QString& key, const QString& value)
{
    // Success does not set ok_ back, so one failure stays visible through later writes until
    // resetOk().
    if (!profile::writeString(path_, QString::fromLatin1(section), key, value))
        ok_ = false;
}

QString BoolToDigitText(bool checked)
{
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

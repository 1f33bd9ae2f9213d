#pragma once
// The installation settings file: settings of the installation that are not
// the user's, such as the databases' password. It is not schema.ini, is
// never exported with the settings and is kept readable by its owner only.
#include <QString>

namespace database {

inline constexpr const char* InstallSettingsFileName = "install.ini";
inline constexpr const char* InstallSettingsSection = "Database";
inline constexpr const char* DatabasePasswordKey = "DatabasePassword";
inline constexpr const char* DefaultDatabasePassword = "kestrel817";

// The file in the given folder (the program folder unless told otherwise).
QString installSettingsFile(const QString& folder);

// [Database] DatabasePassword of the folder's installation settings; the
// default when the file or the key is missing.
QString databasePassword(const QString& folder);
QString databasePassword();

// Creates the file with the default password when it is missing, and
// makes it readable by its owner only. True when it was created; throws
// Error (Other) when it cannot be written.
bool ensureInstallSettings(const QString& folder);

} // namespace database

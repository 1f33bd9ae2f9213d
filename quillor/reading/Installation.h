#pragma once
// Values the installation sets for the program: the maker's contact
// addresses shown by the main window and the about box. They are kept in the
// installation settings file beside the databases' password, section [Maker].
#include <QString>

enum class InstallationKey { MakerName, MakerEmail, MakerWeb };

// Empty when the installation gives no value.
QString InstallationValue(InstallationKey key);

#pragma once
// The users of the login: UserTable of Kvo.mdb, a name and the MD5 digest
// of the password per row. Names and digests go in as query parameters.
// Every operation throws database::Error when the table cannot be reached.
#include <QString>
#include <QStringList>
#include <optional>

// At most this many GBK bytes for a name or a password.
inline constexpr int UserTextBytes = 8;
// Users that the add button allows.
inline constexpr int MaxUsers = 15;

// The text without its leading and trailing characters of code 32 or less.
QString TrimmedUserText(const QString& text);
// GBK holds every character of the text (no two texts then share a digest).
bool FitsGbk(const QString& text);
// 32 upper-case hexadecimal digits of the MD5 digest of the text's GBK bytes.
QString PasswordDigest(const QString& password);
// Compares two digests in time that does not depend on where they differ.
bool SameDigest(const QString& a, const QString& b);

namespace users {

// The names in the order the rows come.
QStringList UserNames();
// The digest of the first row with this name (found without regard to case),
// or nothing when no row has it.
std::optional<QString> StoredDigest(const QString& name);
void AddUser(const QString& name, const QString& digest);
void DeleteUser(const QString& name);
// The rows that took the new digest.
int SetPassword(const QString& name, const QString& digest);

} // namespace users

class QLineEdit;
// Keeps what is typed into the box within that many GBK bytes, cutting
// between whole characters, as the dialogs' byte limits do.
void LimitToGbkBytes(QLineEdit* edit, int bytes);
// A password box that hides each character behind "*", whatever the
// platform style draws by default.
void ShowPasswordAsStars(QLineEdit* edit);

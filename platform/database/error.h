#pragma once
// Failures of the database layer. Each carries the class that the program's
// messages depend on, with the provider code that class had under Jet.
// Texts never hold a connection string or a password.
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace database {

enum class ErrorKind {
    Command, // the statement is wrong: syntax, unknown name, refused name
    Open,    // the file cannot be opened, is not a database, or the password is wrong
    Other,   // anything else: a constraint, a lock held too long, a value that does not convert
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, const QString& message);

    ErrorKind kind() const { return kind_; }
    // DB_E_ERRORSINCOMMAND, E_FAIL or DB_E_ERRORSOCCURRED.
    std::uint32_t hresult() const;
    QString text() const { return QString::fromUtf8(what()); }

private:
    ErrorKind kind_;
};

inline constexpr std::uint32_t ErrorsInCommand = 0x80040E14u;
inline constexpr std::uint32_t OpenFailed = 0x80004005u;
inline constexpr std::uint32_t ErrorsOccurred = 0x80040E21u;

} // namespace database

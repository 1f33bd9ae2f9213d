/*
 * Builds the database layer's exception: runtime_error keeps the message as UTF-8, and hresult()
 * turns the kind into its provider code.
 */
#include "error.h"

namespace database {

Error::Error(ErrorKind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , kind_(kind)
{
}

std::uint32_t Error::hresult() const
{
    switch (kind_) {
    case ErrorKind::Command:
        return ErrorsInCommand;
    case ErrorKind::Open:
        return OpenFailed;
    case ErrorKind::Other:
        break;
    }
    return ErrorsOccurred;
}

} // namespace database

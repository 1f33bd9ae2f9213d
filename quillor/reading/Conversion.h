#pragma once
// Text to whole numbers as the platform's conversion reads them: leading
// blanks, an optional sign, decimal digits and nothing after them.
#include <QString>
#include <optional>
#include <stdexcept>

std::optional<int> DecimalValue(const QString& text);

// The error a failed conversion shows the user, with its own text.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
    QString Message() const;
};

// DecimalValue, a failure being the ConversionError.
int DecimalValueOrThrow(const QString& text);

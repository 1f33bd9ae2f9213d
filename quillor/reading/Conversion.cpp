/*
 * Drops leading space characters and lets QString::toInt judge the rest; a failure comes back as
 * an empty optional or as an error quoting the text.
 */
#include "Conversion.h"

namespace {
QString conversionText(const QString& text) { return QStringLiteral("“%1”不是有效的整数值").arg(text); }
} // namespace

std::optional<int> DecimalValue(const QString& text)
{
    QString t = text;
    while (t.startsWith(u' '))
        t.remove(0, 1);
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Stored as UTF-8 and read back as UTF-8 by Message, which keeps the Chinese text whole.
ConversionError::ConversionError(const QString& text) : std::runtime_error(conversionText(text).toStdString()) {}

QString ConversionError::Message() const { return QString::fromStdString(what()); }

int DecimalValueOrThrow(const QString& text)
{
    if (const auto v = DecimalValue(text))
        return *v;
    throw ConversionError(text);
}

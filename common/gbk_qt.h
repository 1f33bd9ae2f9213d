#pragma once
// QString forms of the GBK conversions.
#include "gbk.h"

#include <QByteArray>
#include <QString>

namespace gbk {

inline QByteArray encode(const QString& text)
{
    const std::string bytes = fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// For text that is only shown: what is not GBK shows as U+FFFD.
inline QString decode(const QByteArray& bytes)
{
    return QString::fromStdU16String(toUtf16(std::string_view(bytes.constData(), size_t(bytes.size()))));
}

// For text that is kept: nothing when the bytes are not all GBK.
inline std::optional<QString> decodeStrict(const QByteArray& bytes)
{
    auto text = toUtf16Strict(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (!text)
        return std::nullopt;
    return QString::fromStdU16String(*text);
}

inline bool isGbk(const QByteArray& bytes)
{
    return firstNonGbk(std::string_view(bytes.constData(), size_t(bytes.size()))) == std::string_view::npos;
}

inline qsizetype byteLength(const QString& text)
{
    return qsizetype(byteLength(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size())));
}

inline QString cutToBytes(const QString& text, qsizetype maxBytes)
{
    return QString::fromStdU16String(cutToBytes(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()),
        maxBytes < 0 ? 0 : size_t(maxBytes)));
}

} // namespace gbk

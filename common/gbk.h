#pragma once
// GBK (code page 936) text: every 8-bit text of the suite is GBK, and this is
// the one place where it is converted.
#include <cstddef>
#include <string>
#include <string_view>

namespace gbk {

// UTF-16 to GBK. A character GBK cannot hold becomes '?', as Windows does.
std::string fromUtf16(std::u16string_view text);
// GBK to UTF-16. A byte sequence that is not GBK becomes U+FFFD.
std::u16string toUtf16(std::string_view bytes);

// Length of the text in GBK bytes.
std::size_t byteLength(std::u16string_view text);

// The longest head of the text whose GBK form fits in maxBytes: the text is
// cut before the first character that does not fit whole.
std::u16string cutToBytes(std::u16string_view text, std::size_t maxBytes);

// Byte length of the GBK character that starts at pos: 2 for a lead byte
// followed by a trail byte, else 1.
std::size_t charBytesAt(std::string_view gbkText, std::size_t pos);

// The longest head of a GBK text of at most maxBytes bytes that ends on a
// whole character.
std::string_view cutGbkBytes(std::string_view gbkText, std::size_t maxBytes);

} // namespace gbk

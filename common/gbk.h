#pragma once
// GBK (code page 936) text: every 8-bit text of the suite is GBK, and this is
// the one place where it is converted.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gbk {

// UTF-16 to GBK. A character GBK cannot hold becomes '?', as Windows does.
std::string fromUtf16(std::u16string_view text);
// GBK to UTF-16, for text that is only shown: a byte sequence that is not
// GBK becomes U+FFFD.
std::u16string toUtf16(std::string_view bytes);
// GBK to UTF-16 for text that is kept: nothing when a byte sequence is not
// GBK, so that no stored text ever holds a character the input did not.
std::optional<std::u16string> toUtf16Strict(std::string_view bytes);
// The offset of the first byte sequence that is not GBK, or npos.
std::size_t firstNonGbk(std::string_view bytes);
// GBK to UTF-8 for text that is kept, appended to out (whose storage is
// reused: no allocation once it is large enough); false, with out holding
// an unspecified part, at a byte sequence that is not GBK.
bool appendUtf8Strict(std::string_view bytes, std::string& out);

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

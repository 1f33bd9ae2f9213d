#pragma once
// The two machine-readable lines of a passport into text-block slots. Lines
// are read by fixed positions with no length check first: a position past
// the end of a text counts as a filler "<".
#include "ocrelle.h"

#include <string>
#include <string_view>

namespace ocrelle {

// The line alphabets.
inline constexpr char MrzLine1Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
inline constexpr char MrzLine2Alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
inline constexpr int MrzLineLength = 44;

// Writes DocCode, Address (issuing state), Name, Number, Birth, Sex and
// IssueDate (expiry); the other slots stay as they are.
void ParseMrzLines(const char* line1, const char* line2, RecogTextBlock* out);

// Letters a digit position was misread as, replaced by their digit; any
// other non-digit becomes "1". Only within the text's first n characters.
void FixMrzDigits(char* text, int n);
std::string FixedMrzDigits(std::string_view text);

// "YYMMDD" as "<year>年MM月DD日" in GBK: two-digit years above the current
// year's last two digits plus 10 are of the 1900s. A birth date is never
// later than this year, so for it the bound is the current year itself.
enum class MrzDateKind { Expiry, Birth };
std::string MrzDate(std::string_view sixCharacters, MrzDateKind kind = MrzDateKind::Expiry);
// The same into a caller buffer of at least 20 bytes.
void FormatMrzDate(char* target, const char* sixCharacters);

} // namespace ocrelle

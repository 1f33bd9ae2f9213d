#pragma once
// The characters the field readers compare candidates with, as 16-bit codes
// (GBK bytes in text order, first byte low), and small helpers on codes.
#include "records.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ocrelle {

// Code of one character given in UTF-16; converted once and kept.
uint16_t Gb(char16_t c);
// The text of a code: its first byte, and its second unless that is zero.
std::string CodeText(uint16_t code);

inline bool IsDigitCode(uint16_t code) { return code >= '0' && code <= '9'; }
inline uint16_t DigitCode(int d) { return uint16_t('0' + d); }

// Index (0..k-1) of the first of the top k candidates equal to code, or k.
int RankOf(const RecogCharResult& c, uint16_t code, int k);
bool InTop(const RecogCharResult& c, uint16_t code, int k);

// Whether the code's text occurs in the GBK list as a whole character; an
// empty code occurs nowhere.
bool CodeInList(uint16_t code, std::string_view gbkList);

// Decimal value of the leading digits of a text (0 when there are none).
int LeadingNumber(std::string_view text);
// The same of bytes at..at+n-1 of a text; bytes outside the text are no digits.
int NumberAt(std::string_view text, int at, int n);

} // namespace ocrelle

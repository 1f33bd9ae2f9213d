// The engine alphabet (identifier 4250: ISO 8859-2 with the capitals of
// A1-AF moved down to 91-9F, so every capital is its small letter minus 32),
// the two languages' code pages, and the alphabet record built at open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin {

inline constexpr int LangHungarian = 14;
inline constexpr int LangPolish = 21;
inline constexpr int EngineAlphabetId = 4250;

enum AlphabetClass : uint32_t {
    AlLetter = 0x1, AlUpper = 0x2, AlLower = 0x4, AlVowel = 0x8, AlConsonant = 0x10, AlDigit = 0x20,
    AlPunct = 0x40, AlSentenceEnd = 0x80, AlFullStop = 0x100, AlDecimal = 0x200, AlThousands = 0x400,
    AlSlash = 0x800, AlHyphen = 0x1000, AlDash = 0x2000, AlPlus = 0x4000, AlMark8C = 0x8000,
    AlMark8D = 0x10000, AlMark90 = 0x20000, AlOpens = 0x40000, AlCloses = 0x80000, AlBracket = 0x100000,
    AlDoubleQuote = 0x200000, AlQuote = 0x400000, AlSymbol = 0x800000, AlSymbolWord = 0x1000000,
    AlEllipsis = 0x2000000,
};

// One byte 80-FF of the engine alphabet: its Unicode letter, base letter and
// diacritic (1 acute, 2 diaeresis, 3 double acute, 6 circumflex, 7 caron,
// 8 breve, 9 ring, 10 dot above, 12 stroke, 14 cedilla, 15 ogonek, 17 sharp s);
// zeros for a byte that is no letter.
struct EngineLetter {
    char16_t Unicode;
    char Base;
    uint8_t Diacritic;
};
const EngineLetter& EngineLetterAt(uint8_t byte);  // byte >= 0x80

struct SeparatorSettings {
    char Thousands = '.';
    char Decimal = ',';
    char HyphenA = '-', HyphenB = '-', HyphenC = '-';
    int32_t EngineLanguage = 0;
    int32_t AlphabetId = EngineAlphabetId;
};

struct SymbolReading {
    int32_t Character;
    int32_t Length;
    char Text[16];  // engine alphabet
};

struct AlphabetRecord {
    uint8_t upper[256], lower[256], toLanguage[256], toEngine[256];
    uint32_t cls[256];
    int32_t readingCount = 0;
    SymbolReading readings[16];
    int32_t language = 0, id = 0;
};

// 0, -1901 (no memory), -1914 (no tables for the language), -1915 (alphabet not 4250).
int BuildAlphabet(AlphabetRecord& out, const SeparatorSettings& settings);

// UTF-8 to the engine alphabet; characters it lacks become 0x1A.
std::string EngineText(std::string_view utf8);
// Engine alphabet to UTF-8 (for messages and tests).
std::string EngineToUtf8(std::string_view engine);

}  // namespace tovrin

// Morphological analysis: whether a token is a Hungarian or Polish word form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "alphabet.h"
#include "container.h"

namespace tovrin {

// The word record of one analysis.
struct MorphWord {
    char* Text = nullptr;  // char[65], NUL-terminated, engine alphabet
    int32_t TextLength = 0;
    int32_t Mode = 0;      // 1: built-in words first; higher bits go on as analysis flags
    int32_t Start = 0, End = 0;
    int32_t Foreign = 0;
    int32_t InitialCapital = 0;
    int32_t Capitals = 0, Lowercase = 0;
    int32_t Outcome = 0;   // 0 found, 1 no letters, 2 malformed, 8 unknown, 16 foreign, 32/64/128 refused
};

// Analysis flags.
inline constexpr int FlagExcused = 0x100;      // hyphenated part: marks of bit 1 are excused, no syllable limit
inline constexpr int FlagPrefixOnly = 0x200;
inline constexpr int FlagNoCompound = 0x400;
inline constexpr int FlagNumeral = 0x800;      // numeral stems only
inline constexpr int FlagPersonEnding = 0x1000;
inline constexpr int FlagLeftPart = 0x2000;
inline constexpr int FlagParticleLi = 0x4000;

// Outcome flags of the last analysis (kept in the analyser).
inline constexpr int OutRefusedForm = 1, OutRestricted = 2, OutSyllables = 4;

// One analysis: pieces of the segmentation and their class flags.
struct Analysis {
    int memberCount = 0;
    int16_t memberFlags[3] = {};
    int16_t bFlags = 0;        // flags of the B piece, or of the last member without one
    int16_t lastFlags = 0;
    uint8_t endingClass = 0;
};

struct Analyser {
    const AlphabetRecord* alphabet = nullptr;
    std::unique_ptr<LexiconContainer> container;
    std::vector<std::string> builtIns;  // sorted, engine alphabet
    int outcomeFlags = 0;
};

// Analyses found (0 none), 1 for a built-in word, or a negative error.
int AnalyseWord(Analyser& a, MorphWord& w);
// Number of analyses or a negative error (-410 for a length of 0 or above 64).
int SegmentWord(Analyser& a, const std::string& text, int flags, std::vector<Analysis>& out, int max);
int RomanValue(const std::string& text);
// The sorted built-in words of the language, in the engine alphabet.
std::vector<std::string> BuiltInWords(int language);

}  // namespace tovrin

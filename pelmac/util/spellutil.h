// The small operations both spelling libraries build in: case codes, the
// lexicon's word hash, punctuation trimming, separator masks, the ordinal
// check, wildcard matching, file access, the character class tables and the
// suggestion list. Plain functions returning result codes; nothing here keeps
// state or allocates memory that outlives a call.
//
// Position masks are two 32-bit words; position p is bit 31 - (p mod 32) of
// word p / 32. Positions outside 0..63 are ignored everywhere.
#pragma once

#include <cstdint>
#include <string>

#include "spellsession.h"

namespace spell {

// Class bits of the 256-entry class tables.
inline constexpr uint32_t ClsH = 0x80000000u;
inline constexpr uint32_t ClsUpper = 0x40000000u;
inline constexpr uint32_t ClsLower = 0x20000000u;
inline constexpr uint32_t ClsVowel = 0x10000000u;
inline constexpr uint32_t ClsDigit = 0x08000000u;
inline constexpr uint32_t ClsAcute = 0x04000000u;
inline constexpr uint32_t ClsSpace = 0x02000000u;
inline constexpr uint32_t ClsPunct = 0x01000000u;
inline constexpr uint32_t ClsSentenceEnd = 0x00800000u;
inline constexpr uint32_t ClsMayLead = 0x00400000u;
inline constexpr uint32_t ClsMayTrail = 0x00200000u;
inline constexpr uint32_t ClsControl = 0x00100000u;
inline constexpr uint32_t ClsPlainVowel = 0x00080000u;
inline constexpr uint32_t ClsDiaeresis = 0x00040000u;
inline constexpr uint32_t ClsGrave = 0x00020000u;
inline constexpr uint32_t ClsMarkB = 0x00010000u;
inline constexpr uint32_t ClsMarkA = 0x00008000u;
inline constexpr uint32_t ClsCircumflex = 0x00004000u;
inline constexpr uint32_t ClsPaired = 0x00002000u;
inline constexpr uint32_t ClsI = 0x00001000u;
inline constexpr uint32_t ClsFrontVowel = 0x00000800u;
inline constexpr uint32_t ClsDelimiter = 0x00000400u;
inline constexpr uint32_t ClsSymbol = 0x00000200u;
inline constexpr uint32_t ClsCurrency = 0x00000100u;
inline constexpr uint32_t ClsRoman = 0x00000080u;
inline constexpr uint32_t ClsCaseless = 0x00000040u;
inline constexpr uint32_t ClsOpening = 0x00000020u;
inline constexpr uint32_t ClsClosing = 0x00000010u;
inline constexpr uint32_t ClsMarked = 0x00000008u;

// A class table: 256 class words indexed by byte value.
using CharClassTable = const uint32_t*;

inline uint32_t ClassOf(CharClassTable t, char c) { return t[static_cast<unsigned char>(c)]; }

// Case codes.
inline constexpr uint8_t CaseLower = 0;
inline constexpr uint8_t CaseInitial = 1;
inline constexpr uint8_t CaseAllUpper = 2;
inline constexpr uint8_t CaseMixed = 3;

// Two-word position masks.
inline void MaskClear(uint32_t m[2]) { m[0] = m[1] = 0; }
inline void MaskSet(uint32_t m[2], int p)
{
    if (p >= 0 && p < 64) m[p / 32] |= 0x80000000u >> (p % 32);
}
inline bool MaskTest(const uint32_t m[2], int p)
{
    return p >= 0 && p < 64 && (m[p / 32] & (0x80000000u >> (p % 32))) != 0;
}

// TrimPunctuation's flags, ORed into the high byte of the caller's flag word.
inline constexpr uint16_t TrimBadPlace = 1 << 8;
inline constexpr uint16_t TrimFullStopAfter = 2 << 8;
inline constexpr uint16_t TrimHyphenAfter = 4 << 8;
inline constexpr uint16_t TrimHyphenBefore = 8 << 8;
inline constexpr uint16_t TrimApostropheAfter = 16 << 8;
inline constexpr uint16_t TrimApostropheBefore = 32 << 8;

int CaseCompatible(const char* word, int16_t length, uint8_t wordCase, const uint32_t wordMask[2],
                   uint8_t formCase, const uint32_t formMask[2]);
int ApplyCase(char* word, int16_t length, uint8_t storedCase, const uint32_t mask[2], uint8_t requestedCase,
              CharClassTable table);

void HashWord(const char* bytes, int16_t first, int16_t last, uint16_t& primary, uint16_t& secondary);

void MarkSeparators(const char* word, int16_t start, int16_t end, uint32_t single[2], uint32_t slash[2],
                    uint32_t dash[2], uint32_t ellipsis[2]);
int TrimPunctuation(const char* word, int16_t& start, int16_t& end, uint16_t& flags, CharClassTable table);
// The same for a word of known length (its strlen).
int TrimPunctuation(const char* word, int length, int16_t& start, int16_t& end, uint16_t& flags, CharClassTable table);
// Most tokens: neither end is trimmed; TrimPunctuation gives 0 with the whole
// word and no flags.
inline bool NothingToTrim(const char* word, int length, CharClassTable table)
{
    const uint32_t strip = ClsDelimiter | ClsPunct;
    return length >= 2 && !(ClassOf(table, word[0]) & strip) && !(ClassOf(table, word[length - 1]) & strip);
}
// correction must hold WordTextSize bytes.
int CheckOrdinalSuffix(const char* word, char* correction, int16_t start, int16_t end, CharClassTable table);
int AllDigits(const char* text, CharClassTable table);

int PrepareWildcard(char* pattern, int16_t& letters, int16_t& bound, int16_t ceiling);
int NormaliseStars(char* pattern, int16_t length);
int MatchWildcard(const char* word, int16_t wordLength, const char* pattern, int16_t patternLength);

std::string JoinPath(const char* folder, const char* name);
int OpenFileMode(const char* folder, const char* name, int32_t& handle, int16_t mode);
int CloseFile(int32_t handle);
int SeekFile(int32_t handle, int32_t offset, int16_t origin);
int ReadBytes(int32_t handle, int32_t count, void* buffer, int32_t& got);

// The table of a language code, or nullptr.
CharClassTable CharClassTableFor(uint8_t language);
// The Cyrillic table, or nullptr in a library that carries none. Each library
// that links this module either takes cyrillic.cpp from it or defines this
// function itself.
CharClassTable CyrillicClassTable();

// AddSuggestion and AddListEntry answer one of these.
inline constexpr int ListFull = 8;
inline constexpr int ListDuplicate = 11;
inline constexpr int ListAdded = 10;
int AddSuggestion(const char* text, int16_t length, int16_t& count, int16_t& bytes, int16_t maxCount,
                  int16_t capacity, char* buffer, int16_t* offsets);
inline constexpr uint8_t DuplicatesAny = 1;
inline constexpr uint8_t DuplicatesLast = 2;
int AddListEntry(const char* text, int16_t length, SuggestionList& list, uint8_t mode);
inline void ResetList(SuggestionList& list)
{
    list.Count = 0;
    list.Bytes = 0;
    if (list.Buffer && list.Capacity > 0) list.Buffer[0] = '\0';
}

}  // namespace spell

// The Pelmac lexicon file, as the reader in this folder relies on it and the
// test builder (tests/lexbuild) writes it. Every multi-byte number in the file
// is big-endian unless said otherwise.
//
// File layout
//   0                          header, 1,024 bytes (offsets below)
//   1,024                      BlockCount word blocks of BlockSize bytes
//   (BlockCount + HeaderBlocks) * BlockSize
//                              RecordBytes bytes of 6-byte hash records
//   then                       the 14 sections in LexiconSection order, each
//                              as long as its size field (0: absent)
//   then                       TailSkip bytes, skipped
//   FormatLevel >= 308         1,024 bytes: 256 class words
//   FormatLevel >= 307         (pair count - 1) pair weights, one byte each
//
// Open refuses (Status 0x10, result 8) a header whose values the reader would
// otherwise trust: BlockSize must divide 1,024 and HeaderBlocks * BlockSize
// must be 1,024; BlockCount > 0; KeyLength <= 4; CodeWidth 9..12;
// BlockKeysSize >= 4 * BlockCount; CodeTableSize >= 2^(W+1); CodeLengthsSize
// >= 2^W; PairsSize <= 8,008; ElisionTableSize 0 or 4 * 2^k; every plain code
// inside the string pool; every pair child smaller than its code.
//
// Word blocks
//   Codes of CodeWidth bits, most significant bit first, from byte 0. Code 0
//   ends a segment. Code c <= CodeSplit is plain: CodeLengths[c] bytes of
//   CodeStrings from the offset in CodeTable[2c..2c+1], little-endian and
//   signed (the builder keeps the pool at 32,767 bytes or less). A code above
//   CodeSplit is a pair: first child (CT[2c+1] << 4) | (CT[2c] >> 4), second
//   ((CT[2c] & 0x0F) << 8) | CL[c]; it expands to first then second, depth
//   first. CodeSplit = 2^W - (CodeTable[0..1] big-endian) - 1.
//
//   Trailer, read downwards from the last byte. Version 6: the last byte is the
//   restart bound m, always skipped (in every mode); the entries start below
//   it. Version 5: the entries start at the last byte. An entry is three bytes,
//   highest address first: skip + 1; t & 0xFF; (previous length << 2) | (t >> 8)
//   where t = code index + 1. A skip byte of 0 or a t of 0 ends the block.
//   Entries are taken in order: each restart word (a word keeping fewer than m
//   characters of the one before; the first word of a block is one) owns the
//   next entry, which points at the following restart word or ends the block.
//   A segment end takes the next entry too. The previous word length at a block
//   start is 0.
//
//   Word records in the expanded byte stream:
//     u       back-off: keep min(previous length, 63) - (u & 0x3F) characters;
//             0x80 the first letter is a capital; 0x40 capitals stand in upper
//             case in the letters that follow (own capital marks)
//     letters every byte >= 8; at most 64 letters are taken
//     0       the terminator (any byte below 8 ends the letters)
//     b       mark position b >> 3, form index bits 10-8 in b & 7
//     d       form index low byte; form index = ((b & 7) << 8) | d, 1-based
//
// Form classes: seven bytes b0..b6 per form (index - 1). The builder puts the
// subset bits in b0 bits 4-3, so that the block scan ((b0 << 3) & 0xF0) and
// the hash lookup ((b0 << 3) & 0xC0) agree. b2 >> 5 is the case class, b2 & 0x1F
// the category; b3 & 3 and b6 & 3 are form flags; b1 & 1 is "needs a full
// stop" where the lexicon has a compound table and for language 15.
//
// Hash records: a 48-bit value V: bits 47-35 form field (bits 10-0 form index,
// 0 = the word does not exist), bits 39-20 hash (HashWord's secondary key, low
// 15 bits used), bits 19-15 length (low 4 bits used), bits 14-0 check value
// (HashWord's primary key). The builder never writes form 0.
//
// Suggestion sections
//   PrefixTable: the four-letter heads of all words (shorter words padded
//   with spaces), grouped by their first two letters, in byte order.
//     0   BE16 PrefixStart + 1     (the first-letter array; the builder: 6)
//     2   BE16 GroupCount G
//     4   BE16 PairCodes + 1
//     PrefixStart            G first letters, then G second letters
//     GroupEnds = PrefixStart + 2G
//                            G + 1 BE16 group starts: value = table position
//                            of the group's first entry + 1; value k + 1 is
//                            the end of group k. 0 is never written and makes
//                            the table invalid.
//     PairCodes              letter 3 of code e at PairCodes + e - 1, letter
//                            4 at PairCodes + e + 255 (e = 1..254)
//     entries                one byte e per head, or 255 followed by letters
//                            3 and 4; e = 0 is invalid. A letter 0 repeats
//                            the letter before it.
//   Open refuses (Status 0x10) a table whose start words, group starts (not
//   0, rising, inside the table) or entries (a 255 with its two letters
//   inside the group, PairCodes + e + 255 inside the table) would be read
//   outside it.
//   SubstitutionPairs: eight bytes per pair, from-text then to-text, each
//   padded with spaces; pair 0 is a placeholder; pairs 1.. are sorted by
//   their from-text (bytewise) and none has an empty from-text (else Status
//   0x10). There may be up to 1,000 pairs; occurrences carry 16-bit indexes.
//   Weights (level 307 on): one byte per pair after the placeholder.
//   StrategyTable: 13 rows of StrategyCount bytes (row r, column s at
//   r * StrategyCount + s): head match, type, edits, vowel, substitution,
//   pair and length budgets, the four head budgets, short words, unused.
//   Budgets above 7 count as 7. Types 2 and 7 compare word ends; a column
//   of theirs with a nonzero edit budget also requires ApproxMatch. The
//   English design (lexbuild's EnglishStrategies), tuned on wamerican
//   misspellings, in column order:
//     0 type 5  the suggest list
//     1 type 1  one change in the first five letters   E1 V1 S1 P1 L1, heads E1 V1 S1
//     2 type 4  the own head, accents and pairs aside  E2 V2 S1 P1 L2
//     3 type 3  a pair at the start                    E2 V1 S1 P1 L2, heads E1 P1
//     4 type 6  another first vowel                    E2 V2 S1 P1 L1
//     5-8 type 2, head match 3, 2, 1, 0: the fourth, third, second or first
//             letter changed or missing                 E1 V1 S1 L1, heads E1 V1 S1
//             (3 and 2 not for words under 4 letters)
//     9 type 7  short words, the second letter wrong   head match 1, L0, heads E1 S1
//     10 type 8 words of at most 4 letters (PairMatch)
//     11 type 1 two changes                             E2 V2 S2 P1 L2, heads E2 V1 S1 P1
//   Mode 0 and 1 runs narrow to index 8 once a strategy below 5 found words.
//   SuggestList: NUL-terminated pairs of texts, wrong word then right word;
//   read within the section, a last text without its NUL ends at its end.
//
// Elision table (Romance lexicons)
//   ElisionTableSize bytes of BE32 entries, 0 = empty: bits 31-16 the flag
//   word of an elided prefix or clitic suffix, bit 15 set in every entry the
//   builder writes, bits 14-0 the text's check value (HashWord's primary key
//   over the whole text). Slot h & ((size - 1) >> 2) for the secondary key h,
//   step 3 - (c & 7) growing by 2 * (c & 7), modulo the slot count, at most
//   11 probes. Any content is safe to read: every probe stays in the table.
//   A word's elision attribute sits in its form class (no compound table):
//   high part (attribute >> 4) & 7 in b1 bits 5-3, low nibble in b4 bits 4-1,
//   Spanish 0x80 in b4 bit 0; Portuguese has its attribute (0..4) in b1 bits
//   5-3 alone. The reader spreads it into the masks that the affixes' flag
//   words must meet (prefix and suffix masks, Portuguese stem flags 0x080 to
//   0x800, the Spanish stress position in the low nibble).
//
// HashMemory (block field): 0, or 4 * 2^k up to 131,072; anything else is
// refused at open before the file is opened (result 8, Status 0x4). The slots
// are one vector of HashMemory / 4 entries.
#pragma once

#include <cstdint>

namespace pelmac::lexicon {

inline constexpr int HeaderSize = 1024;

// Header field offsets.
enum HeaderField : int {
    HdrMagic = 0,
    HdrKind = 384,
    HdrLanguage = 386,  // low byte at 387
    HdrVersion = 388,
    HdrBlockSize = 392,
    HdrHeaderBlocks = 394,
    HdrVariantLetters = 405,
    HdrSubsetMask = 478,
    HdrTailSkip = 488,
    HdrBlockKeysSize = 490,
    HdrFormClassesSize = 492,
    HdrElisionTableSize = 494,
    HdrCompoundTableSize = 496,
    HdrCompoundPartsSize = 498,
    HdrKeyLength = 500,  // low byte at 501
    HdrBlockCount = 502,
    HdrMaxWordLength = 504,
    HdrCompoundJoinsSize = 506,
    HdrCompoundLinksSize = 508,
    HdrPairsSize = 510,
    HdrPrefixTableSize = 512,
    HdrSuggestListSize = 514,
    HdrStrategyTableSize = 516,
    HdrCodeStringsSize = 518,
    HdrCodeTableSize = 520,
    HdrCodeLengthsSize = 522,
    HdrCodeWidth = 524,
    HdrRecordBytes = 526,  // 4 bytes
    HdrFormatLevel = 700,
};

inline constexpr uint8_t MagicLetter = 'C';
inline constexpr int LexiconKind = 6;
inline constexpr int MinVersion = 5;
inline constexpr int RestartVersion = 6;
inline constexpr int MinFormatLevel = 306;
inline constexpr int WeightsLevel = 307;
inline constexpr int ClassTableLevel = 308;

// The size field of each section, in file order (spellblock.h LexiconSection).
inline constexpr int SectionSizeField[14] = {
    HdrCodeStringsSize,   HdrCodeTableSize,     HdrCodeLengthsSize,   HdrBlockKeysSize,   HdrPrefixTableSize,
    HdrFormClassesSize,   HdrElisionTableSize,  HdrCompoundTableSize, HdrCompoundPartsSize, HdrCompoundLinksSize,
    HdrCompoundJoinsSize, HdrPairsSize,         HdrSuggestListSize,   HdrStrategyTableSize,
};

inline constexpr int HashRecordSize = 6;
inline constexpr int FormClassSize = 7;
inline constexpr int BlockKeySize = 4;
inline constexpr int MaxPairsSize = 8008;
inline constexpr int MaxHashMemory = 131072;
inline constexpr int MaxPoolSize = 32767;
inline constexpr uint16_t NoBlock = 0xFFFF;

inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t Be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

}  // namespace pelmac::lexicon

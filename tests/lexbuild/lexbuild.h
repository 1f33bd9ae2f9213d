#pragma once
// Builds Pelmac lexicon files for tests from small word lists. It writes the
// format of pelmac/lexicon/format.h on its own; the only code it shares with
// the reader is the word hash.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexbuild {

// One form: its text in the lexicon's alphabet with capitals as written, and
// the bytes of its form class that tests care about (the case class and the
// subset bits are filled in by the builder unless given).
struct Form {
    std::string text;
    uint8_t subsets = 3;      // b0 bits 4-3
    uint8_t b1 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    uint8_t category = 0;     // b2 & 0x1F
    int caseClass = -1;       // -1: worked out from the text
    uint8_t mark = 0;
    int elision = -1;         // elision attribute, written into b1/b4 for the language; -1: none
};

// An elided prefix or clitic suffix of the elision table, with its flag word.
struct Affix {
    std::string text;
    uint16_t flags = 0;
};

enum class Corruption {
    None,
    Magic, Kind, Version, FormatLevel,                // header refusals
    BlockSize, BlockCount, KeyLength, CodeWidth,      // unsound header values
    BlockKeys, CodeTable, CodeLengths, Pairs, ElisionSize,
    PlainOutsidePool, PairChild,                      // unsound code tables
    FormZero, FormBeyond, Garbage, LongWord,          // corrupt word blocks
    ElisionFull,                                      // every elision entry taken, none matching
    PrefixStart, GroupStartZero, GroupStartBeyond,    // unsound prefix tables
    PairCodeBeyond, PairsUnsorted,                    // unsound pair codes and pairs
    StrategyGarbage, SuggestListUnterminated,         // tables read as they come
    HeadLengths, ElementTable, AlternativeTable,      // unsound compound tables
    HeadTableNoise,                                   // every head slot taken by noise
    LongWordInside,                                   // the middle record only
    RestartTooFar,                                    // the first restart entry skips a restart word
    EmptyFirstWord,                                   // the first record has no letters
    Last = EmptyFirstWord,
};

// The compound step: the head table (every form with a head flag), the
// joining elements and the alternative-element groups. In a word list the
// notes head=1 head2=1 tail=1|2 hyph=1 el=N req=1 grp=N seam=N num=1 var=1
// run=1 stop=1 set the form-class bits of format.h.
struct CompoundOptions {
    bool enabled = false;
    std::vector<std::string> elements;             // joining elements 1, 2, ... (0 is empty)
    std::vector<std::vector<std::string>> groups;  // alternative groups 1, 2, ... (group 0 is empty)
    int headSlots = 0;                             // 0: worked out from the heads
    int shortestHead = 0, longestHead = 0;         // 0: from the heads
};

// A substitution pair: text `from` in a wrong word stands for `to` in the
// right one (at most four letters each). Weight bits: 1 at the word end,
// 2 inside, 4 at the start.
struct Pair {
    std::string from, to;
    uint8_t weight = 7;
};

// One strategy: the thirteen rows of a strategy table column.
using Strategy = std::array<uint8_t, 13>;
// The strategies of the English fixtures, documented in format.h.
std::vector<Strategy> EnglishStrategies();

struct Options {
    int language = 16;
    int version = 5;
    int blockSize = 512;
    int formatLevel = 306;
    int codeWidth = 10;
    int keyLength = 3;
    int restartBound = 4;     // version 6
    uint16_t subsetMask = 0x00F0;
    int maxWordLength = 64;
    bool hashRecords = true;
    int pairCodes = 96;       // two-byte codes
    int nestedCodes = 48;     // a pair code and a byte
    std::string variantLetters;
    uint16_t tailSkip = 0;
    int elisionTableSize = 0;  // an elision table of this many bytes (4 * 2^k)
    std::vector<Affix> affixes;  // its entries
    // Suggestions: the prefix table of every word's head, the strategies
    // (EnglishStrategies() when empty) and the suggest list.
    bool suggestions = false;
    std::vector<Pair> pairs;   // empty: one pair "a" -> "e"
    std::vector<Strategy> strategies;
    std::vector<std::pair<std::string, std::string>> suggestList;  // wrong word, right word
    CompoundOptions compounds;
    Corruption corruption = Corruption::None;
};

struct CompoundSections {
    std::string heads, elements, alternatives;
    int shortest = 0, longest = 0;
};
// The three compound sections for these heads (lower case).
CompoundSections MakeCompoundSections(const std::vector<std::string>& heads, const Options& options);
bool IsHeadForm(const Form& form);
// A compound note of a word list applied to the form; false: not one.
bool ApplyCompoundNote(Form& form, const std::string& key, int value);

// A lexicon file's bytes.
std::string Build(std::vector<Form> forms, const Options& options);

// UTF-8 to the language's 8-bit alphabet: Latin-1 with the ligatures at
// 0xC6/0xD7/0xE6/0xF7, Cyrillic with ё 0xA1 and Ё 0x81, Greek lower case
// at 185-215 (upper case 153-183) with final sigma 253.
std::string ToAlphabet(std::string_view utf8, int language);

// A word list: one form per line, "#" starts a comment; after the word,
// optional notes: s=N subset bits, c=N case class, b1=N ... form-class bytes,
// m=N mark position, e=N elision attribute. Lines starting with "=" are affixes.
std::vector<Form> ParseList(std::string_view text, int language);

// The affix lines of a list: "=l' f=0x8001" (text, then its flag word).
std::vector<Affix> ParseAffixes(std::string_view text, int language);

// Lengths at which a built file can be cut so that the reader misses bytes it
// reads: the header, the blocks, the records, every section and what follows.
std::vector<size_t> SectionBoundaries(const std::string& file);

}  // namespace lexbuild

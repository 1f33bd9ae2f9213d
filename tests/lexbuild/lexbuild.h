#pragma once
// Builds Pelmac lexicon files for tests from small word lists. It writes the
// format of pelmac/lexicon/format.h on its own; the only code it shares with
// the reader is the word hash.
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
};

enum class Corruption {
    None,
    Magic, Kind, Version, FormatLevel,                // header refusals
    BlockSize, BlockCount, KeyLength, CodeWidth,      // unsound header values
    BlockKeys, CodeTable, CodeLengths, Pairs, ElisionSize,
    PlainOutsidePool, PairChild,                      // unsound code tables
    FormZero, FormBeyond, Garbage, LongWord,          // corrupt word blocks
    LongWordInside,                                   // the middle record only
    RestartTooFar,                                    // the first restart entry skips a restart word
    Last = RestartTooFar,
};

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
    int elisionTableSize = 0;  // an empty elision table of this many bytes (4 * 2^k)
    Corruption corruption = Corruption::None;
};

// A lexicon file's bytes.
std::string Build(std::vector<Form> forms, const Options& options);

// UTF-8 to the language's 8-bit alphabet: Latin-1 with the ligatures at
// 0xC6/0xD7/0xE6/0xF7, Cyrillic with ё 0xA1 and Ё 0x81, Greek lower case
// at 185-215 (upper case 153-183) with final sigma 253.
std::string ToAlphabet(std::string_view utf8, int language);

// A word list: one form per line, "#" starts a comment; after the word,
// optional notes: s=N subset bits, c=N case class, b1=N ... form-class bytes,
// m=N mark position.
std::vector<Form> ParseList(std::string_view text, int language);

// Lengths at which a built file can be cut so that the reader misses bytes it
// reads: the header, the blocks, the records, every section and what follows.
std::vector<size_t> SectionBoundaries(const std::string& file);

}  // namespace lexbuild

// Builds small Tovrin lexicon containers for tests and benchmarks: word
// tables from UTF-8 word lists with their class rows, the pair tables and
// the plain tables P and Q. It shares only the key scrambling with the reader.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tovbuild {

enum class Language { Hungarian, Polish };

struct PRow {
    char cls;
    uint16_t flags;
};
struct QRow {
    char cls;
    uint16_t required;
    uint16_t mask;
};

struct Entry {
    std::string utf8;
    int p = 0;  // row of P (tables A and B)
    int q = 0;  // row of Q (tables B and C)
};

enum class Corruption {
    None,
    NoTableB,          // Hungarian needs it
    NoPairs,           // section 769 missing
    KeyTooLong,        // an index key of 300 bytes
    RowsOverLevels,    // RowCount above LevelCount
    LevelsOverMax,     // LevelCount above MaxResults
    DataLengthA,       // table A declares 7 data bytes
    RecordPastBlock,   // a record whose tail runs past its block
    PairsInverted,     // XMax below XMin
    HugeMaxResults,    // MaxResults beyond any sound bound
};

struct Spec {
    Language language = Language::Polish;
    std::vector<PRow> P;
    std::vector<QRow> Q;
    std::vector<Entry> stems;        // table A
    std::vector<Entry> derivations;  // table B (Hungarian)
    std::vector<Entry> endings;      // table C, written forwards
    std::vector<std::pair<char, char>> pairs[2];
    int blockSize = 64;
    bool links = false;               // index entries inherit rows from earlier ones
    int maxResults = 64;
    Corruption corruption = Corruption::None;
};

// The word in the language's code page (Hungarian: code page 437 with its
// eight replaced positions; Polish: code page 852).
std::string CodePage(Language language, const std::string& utf8);

std::vector<uint8_t> Build(const Spec& spec);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace tovbuild

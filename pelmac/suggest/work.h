// The suggestion work state a session keeps between commands 100 and 101:
// the strategy being run, the pair occurrences of the word, the candidate
// heads and the memo of the approximate comparison.
#pragma once

#include <cstdint>
#include <vector>

namespace pelmac::suggest {

inline constexpr int MaxHeads = 500;
inline constexpr int MaxOccurrences = 499;  // the 1,000 bytes of the old two-byte list
inline constexpr int StrategyRows = 13;

// One place in the word where a pair's first text stands. The pair index
// is 16 bits wide, so lexicons with more than 256 pairs keep every index.
struct PairOccurrence {
    uint8_t fromEnd;  // distance of the occurrence from the word's end
    uint16_t pair;
};

// A head: four letters, shorter ones padded with spaces.
struct Head {
    char letters[4];
};

// The five budgets of one comparison.
struct Budgets {
    int edits = 0, vowels = 0, substs = 0, pairs = 0, length = 0;
};

// Failed comparison states, remembered per comparison so that free moves
// and large budgets cannot make the recursion exponential.
class Memo {
public:
    void Reset();
    // True when the state was seen before in this comparison; else records it.
    bool Seen(uint64_t key);
    long steps = 0;

private:
    static constexpr int Size = 1 << 14;
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> stamps_;
    uint32_t stamp_ = 0;
};

struct Work {
    uint8_t returnedOnce = 0;
    int16_t sortedFrom = 0;          // first suggestion not yet sorted
    uint8_t params[StrategyRows] = {};
    int strategy = -1;               // column of the parameters, -1 none
    bool neActive = false;           // language 1: the word is run without its "ne"
    PairOccurrence occurrences[MaxOccurrences] = {};
    int occurrenceCount = 0;
    Head heads[MaxHeads] = {};
    int headCount = 0;
    int head = 0;                    // the head being scanned
    bool headsEnded = false;
    int wordLength = 0;
    int16_t shortest = 0, longest = 0;  // wildcard match lengths
    Memo memo;
};

}  // namespace pelmac::suggest

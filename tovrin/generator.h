// Suggestion candidates: small edits of a refused word, each tested by the
// check routine and handed to the collect routine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "alphabet.h"

namespace tovrin {

using PairList = std::vector<std::pair<std::string, std::string>>;  // engine alphabet

struct CandidateGenerator {
    const AlphabetRecord* alphabet = nullptr;
    int32_t Strategies = 0;
    int32_t RunStatus = 0;
    PairList userPairs;            // nothing fills it
    // check(candidate, mode) -> 0 refuse, >0 accept, <0 error;
    // collect(candidate or nullptr) -> a positive value to go on.
    std::function<int(const std::string&, int)> check;
    std::function<int(const std::string*)> collect;
    int32_t LatchedValue = 0;
    int32_t OptionBits = -1;
    int32_t AnyFound = 0;
    int32_t CheckMode = 1024;
    PairList tables[9];            // bits 0x40 ... 0x4000 in order
};

// Fills the confusion tables of the language.
void InitGenerator(CandidateGenerator& g, const AlphabetRecord& alphabet);
// 1 or a negative error (-1010: word longer than 64); after a run has ended,
// bits other than 1 and -1 give AnyFound.
int GenerateCandidates(CandidateGenerator& g, const std::string& word, int value, int bits);

}  // namespace tovrin

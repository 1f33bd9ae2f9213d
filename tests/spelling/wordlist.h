#pragma once
// The Debian word list as forms of a lexicon, and single-edit misspellings
// of its words that are not words themselves.
#include <string>
#include <vector>

#include "lexbuild.h"

namespace spelltest {

// Every `step`-th word of /usr/share/dict/american-english in Latin-1 (the
// words the alphabet can hold); empty when the list is not installed.
std::vector<std::string> DictionaryWords(int step = 1);
std::vector<lexbuild::Form> FormsOf(const std::vector<std::string>& words);
// One seeded edit (substitution, deletion, insertion, swap) per word, kept
// only when the result is not in the list.
std::vector<std::string> Misspellings(const std::vector<std::string>& words, const std::vector<std::string>& all,
                                      unsigned seed);
// The same misspellings, each with the word it was made from.
std::vector<std::pair<std::string, std::string>> MisspellingPairs(const std::vector<std::string>& words,
                                                                  const std::vector<std::string>& all, unsigned seed);

}  // namespace spelltest

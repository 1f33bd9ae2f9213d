/*
 * Turns the system word list into test data: plain words, lexicon forms, and misspellings made by
 * one random edit. DictionaryWords supplies the words, and MisspellingPairs edits them and drops
 * results that are themselves known words. Misspellings keeps only the wrong half of each pair, so
 * both give the same sequence for the same seed.
 */
#include "wordlist.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <unordered_set>

namespace spelltest {

std::vector<std::string> DictionaryWords(int step)
{
    std::ifstream in("/usr/share/dict/american-english");
    std::vector<std::string> out;
    std::string line;
    // i counts lines of the file, rejected ones included, and step must not be 0. If the file
    // cannot be opened, the first getline fails and the result is empty.
    for (int i = 0; std::getline(in, line); ++i) {
        if (i % step) continue;
        try {
            const std::string w = lexbuild::ToAlphabet(line, 16);
            if (w.size() >= 2 && w.size() <= 64 && w.front() != '\'' && w.back() != '\'') out.push_back(w);
        } catch (const std::runtime_error&) {
        }
    }
    return out;
}

std::vector<lexbuild::Form> FormsOf(const std::vector<std::string>& words)
{
    std::vector<lexbuild::Form> forms;
    forms.reserve(words.size());
    for (const auto& w : words) forms.push_back({w});
    return forms;
}

std::vector<std::pair<std::string, std::string>> MisspellingPairs(const std::vector<std::string>& words,
                                                                  const std::vector<std::string>& all, unsigned seed)
{
    // Known words are kept in lower case, so an edit that differs from one only in ASCII capitals
    // is dropped too.
    std::unordered_set<std::string> known;
    for (const auto& w : all) {
        std::string lower = w;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        known.insert(lower);
    }
    std::mt19937 rng(seed);
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& w : words) {
        std::string m = w;
        // The words must not be empty, as their size is the divisor here.
        const size_t at = rng() % m.size();
        const char letter = static_cast<char>('a' + rng() % 26);
        switch (rng() % 4) {
        case 0: m[at] = letter; break;
        case 1: if (m.size() > 2) m.erase(at, 1); break;
        case 2: m.insert(at, 1, letter); break;
        default: if (at + 1 < m.size()) std::swap(m[at], m[at + 1]); break;
        }
        std::string lower = m;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (m.size() <= 64 && !known.count(lower)) out.emplace_back(m, w);
    }
    return out;
}

std::vector<std::string> Misspellings(const std::vector<std::string>& words, const std::vector<std::string>& all,
                                      unsigned seed)
{
    std::vector<std::string> out;
    for (auto& [wrong, source] : MisspellingPairs(words, all, seed)) out.push_back(std::move(wrong));
    return out;
}

}  // namespace spelltest

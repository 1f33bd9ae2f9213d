// Suggestions, the wildcard search and the multi-part checks: the block scan
// in suggesting and wildcard mode, the approximate comparisons, the prefix
// table, the strategies and the commands built on them.
#pragma once

#include <cstdint>

#include "lexicon.h"
#include "spellsession.h"
#include "work.h"

namespace pelmac::suggest {

// Strategy table rows.
enum StrategyRow : int {
    RowHeadMatch,
    RowType,
    RowEdits,
    RowVowels,
    RowSubsts,
    RowPairs,
    RowLength,
    RowHeadEdits,
    RowHeadVowels,
    RowHeadSubsts,
    RowHeadPairs,
    RowShortWords,
};

// Budgets above this count as this: the comparison's work grows with them.
inline constexpr int BudgetCap = 7;

// Loads column `column` of the strategy table into the work state, budgets
// capped. False when the table has no such column.
bool LoadStrategy(Session& s, int column);
Budgets MainBudgets(const Work& w);
Budgets HeadBudgets(const Work& w);

// The prefix table's layout, taken from its first six bytes.
struct PrefixLayout {
    int start = 0, groups = 0, ends = 0, pairCodes = 0;
};
bool PrefixLayoutOf(const Session& s, PrefixLayout& layout);
// Every index the walk would read lies inside the table (checked at open).
bool PrefixTableIsSound(const Session& s);
// Pairs: whole 8-byte records, first texts non-empty and sorted.
bool PairsAreSound(const Session& s);
// Calls visit(head) for every head of the prefix table, in table order.
template <class Visit>
void WalkPrefixTable(const Session& s, Visit&& visit);

// Records where the pairs' first texts stand in the word (the pair list of
// the strategies); `skipAccentPairs` leaves out one-letter pairs that only
// change an accent. Returns the count.
int RecordPairOccurrences(Session& s, const char* word, int length, bool skipAccentPairs);

// The search fold of one letter, and the stripping of capital accents.
char SearchFold(unsigned char c);
void StripCapitalAccents(char* word, int length, const Session& s);

// Does the candidate match the input within the budgets? `transpositions`
// false for the strategy type that compares without them; `prefixOnly`: a
// head compared with the start of the word.
bool ApproxMatch(Session& s, const char* candidate, int candidateLength, const char* input, int inputLength,
                 const Budgets& budgets, bool transpositions, bool prefixOnly);
bool PairMatch(const Session& s, const char* candidate, int candidateLength, const char* input, int inputLength);

// The elision tests a suggestion's form must pass when the check split off
// an elided prefix or a clitic; the elision rules fill it.
bool ElisionSuggestionAllowed(Session& s, const spell::FoundForm& form, const char* word, int length);

// Turns a found word into a suggestion: 8 full, 10 added, 11 refused or duplicate.
int MakeSuggestion(Session& s, const char* word, int length, const spell::FoundForm& form);

// Scans the blocks of every head in the work state in suggesting mode.
// 8: a block could not be read; else 10 when something was added, else 11.
int ScanHeads(Session& s, const char* word, int length);

// The four-letter candidate search; the number of suggestions in the list.
int SimilarWordSearch(Session& s, const char* word, int length);

// 1 more may follow, 0 finished.
int NextSuggestions(Session& s, const char* word, int mode);
void SortNewSuggestions(Session& s, const char* word, int first, int last);
int SimilarityScore(const char* a, const char* b, spell::CharClassTable table);
int LookupSuggestList(Session& s, const char* word);

// The lowest and highest block keys a pattern's matches can have.
void WildcardKeys(const char* pattern, int length, int keyLength, char low[4], char high[4]);
// Command 5 on the block's word: 8, 10 or 11.
int WildcardSearch(spell::SpellRequestBlock& block, Session& s);

// Commands 104 and 102.
int MultiPartCheck(const char* token, spell::SpellRequestBlock& block, Session& s);
int SplitIntoTwoWords(const char* word, spell::SpellRequestBlock& block, Session& s);
bool IsNumberPart(int language, const char* text, spell::CharClassTable table);
bool IsInitialPart(const char* text, spell::CharClassTable table);

template <class Visit>
void WalkPrefixTable(const Session& s, Visit&& visit)
{
    PrefixLayout p;
    if (!PrefixLayoutOf(s, p)) return;
    const auto& t = s.sections[spell::SecPrefixTable];
    const int size = static_cast<int>(t.size());
    auto be16 = [&](int at) { return t[at] << 8 | t[at + 1]; };
    for (int k = 0; k < p.groups; ++k) {
        const int from = be16(p.ends + 2 * k) - 1, to = be16(p.ends + 2 * k + 2) - 1;
        if (from < 0 || to > size || from > to) return;
        Head h;
        h.letters[0] = static_cast<char>(t[p.start + k]);
        h.letters[1] = static_cast<char>(t[p.start + p.groups + k]);
        for (int at = from; at < to;) {
            const int e = t[at++];
            uint8_t third, fourth;
            if (e == 255) {
                if (at + 2 > to) return;
                third = t[at];
                fourth = t[at + 1];
                at += 2;
            } else {
                if (e == 0 || p.pairCodes + e + 255 >= size) return;
                third = t[p.pairCodes + e - 1];
                fourth = t[p.pairCodes + e + 255];
            }
            h.letters[2] = third ? static_cast<char>(third) : h.letters[1];
            h.letters[3] = fourth ? static_cast<char>(fourth) : h.letters[2];
            visit(static_cast<const Head&>(h));
        }
    }
}

}  // namespace pelmac::suggest

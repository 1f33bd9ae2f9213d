// The suggestion sections: the strategy table, the prefix table and the
// substitution pairs, with the soundness checks run at open.
#include <cstring>

#include "spellutil.h"
#include "suggest.h"

namespace pelmac::suggest {

using namespace spell;

namespace {

// The high byte comes first, so 01 02 reads as 258. The caller must make sure that both bytes lie
// inside the table.
int Be16At(const std::vector<uint8_t>& t, int at)
{
    return t[static_cast<size_t>(at)] << 8 | t[static_cast<size_t>(at) + 1];
}

int CappedBudget(uint8_t v)
{
    return v > BudgetCap ? BudgetCap : v;
}

}  // namespace

// The table is stored row by row, so with 15 strategies row 2 of column 3 is byte 2 * 15 + 3 = 33.
// Only the budget rows are capped; the head match, type and short-word rows are taken as they
// stand. On failure strategy is -1 and params is left unchanged.
bool LoadStrategy(Session& s, int column)
{
    const auto& t = s.sections[SecStrategyTable];
    const int count = s.lexicon.StrategyCount;
    Work& w = s.suggest;
    if (column < 0 || column >= count || static_cast<int>(t.size()) < StrategyRows * count) {
        w.strategy = -1;
        return false;
    }
    for (int r = 0; r < StrategyRows; ++r) w.params[r] = t[static_cast<size_t>(r * count + column)];
    for (int r = RowEdits; r <= RowHeadPairs; ++r) w.params[r] = static_cast<uint8_t>(CappedBudget(w.params[r]));
    w.strategy = column;
    return true;
}

Budgets MainBudgets(const Work& w)
{
    return {w.params[RowEdits], w.params[RowVowels], w.params[RowSubsts], w.params[RowPairs], w.params[RowLength]};
}

Budgets HeadBudgets(const Work& w)
{
    return {w.params[RowHeadEdits], w.params[RowHeadVowels], w.params[RowHeadSubsts], w.params[RowHeadPairs],
            w.params[RowLength]};
}

// Stored positions count from 1, hence the subtractions. The first letters of all groups come
// first, then their second letters, then groups + 1 two-byte ends. A stored start of 7 with 3
// groups gives start 6 and ends 12, and needs at least 20 bytes.
bool PrefixLayoutOf(const Session& s, PrefixLayout& p)
{
    const auto& t = s.sections[SecPrefixTable];
    const int size = static_cast<int>(t.size());
    if (size < 6) return false;
    p.start = Be16At(t, 0) - 1;
    p.groups = Be16At(t, 2);
    p.ends = p.start + 2 * p.groups;
    p.pairCodes = Be16At(t, 4) - 1;
    return p.start >= 6 && p.groups > 0 && p.pairCodes >= 0 && p.ends + 2 * (p.groups + 1) <= size;
}

bool PrefixTableIsSound(const Session& s)
{
    const auto& t = s.sections[SecPrefixTable];
    if (t.empty()) return true;
    PrefixLayout p;
    if (!PrefixLayoutOf(s, p)) return false;
    const int size = static_cast<int>(t.size());
    int previous = -1;
    for (int k = 0; k <= p.groups; ++k) {
        const int value = Be16At(t, p.ends + 2 * k);
        if (value == 0) return false;  // never written
        const int at = value - 1;
        if (at > size || at < previous) return false;
        previous = at;
    }
    for (int k = 0; k < p.groups; ++k) {
        const int to = Be16At(t, p.ends + 2 * k + 2) - 1;
        for (int at = Be16At(t, p.ends + 2 * k) - 1; at < to;) {
            const int e = t[static_cast<size_t>(at++)];
            if (e == 255) {
                if (at + 2 > to) return false;
                // A code from 1 to 254 picks the third letter at pairCodes + e - 1 and the fourth
                // 256 bytes further on. The fourth is the higher index, so testing it covers both.
                at += 2;
            } else if (e == 0 || p.pairCodes + e + 255 >= size) {
                return false;
            }
        }
    }
    return true;
}

bool PairsAreSound(const Session& s)
{
    const auto& t = s.sections[SecSubstitutionPairs];
    if (t.size() % 8 != 0) return false;
    const int pairs = static_cast<int>(t.size() / 8);
    // Record 0 is passed over here, as it is in RecordPairOccurrences. The order matters because
    // that function finds a letter's first pair by binary search.
    for (int k = 1; k < pairs; ++k) {
        if (s.lexicon.PairFirstLength[k] == 0) return false;
        if (k > 1 && std::memcmp(t.data() + 8 * (k - 1), t.data() + 8 * k, 4) > 0) return false;
    }
    return true;
}

int RecordPairOccurrences(Session& s, const char* word, int length, bool skipAccentPairs)
{
    Work& w = s.suggest;
    const LexiconInfo& lex = s.lexicon;
    const int pairs = lex.PairsSize / 8;
    w.occurrenceCount = 0;
    for (int pos = 0; pos < length; ++pos) {
        const uint8_t letter = static_cast<uint8_t>(word[pos]);
        // Finds the lowest pair whose first byte is not below the letter; pairs with the same
        // first byte follow it directly. If there is none, lo ends at the pair count and the next
        // loop does nothing.
        int lo = 1, hi = pairs;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (lex.PairFirst[mid][0] < letter) lo = mid + 1;
            else hi = mid;
        }
        for (int k = lo; k < pairs && lex.PairFirst[k][0] == letter; ++k) {
            const int l1 = lex.PairFirstLength[k];
            if (l1 > length - pos || std::memcmp(word + pos, lex.PairFirst[k], static_cast<size_t>(l1)) != 0) continue;
            if (skipAccentPairs && l1 == 1 && lex.PairSecondLength[k] == 1 &&
                SearchFold(lex.PairFirst[k][0]) == SearchFold(lex.PairSecond[k][0]))
                continue;
            if (w.occurrenceCount >= MaxOccurrences) return w.occurrenceCount;
            w.occurrences[w.occurrenceCount++] = {static_cast<uint8_t>(length - pos), static_cast<uint16_t>(k)};
        }
    }
    return w.occurrenceCount;
}

}  // namespace pelmac::suggest

// The approximate comparisons of the suggestion scan and the search fold.
#include <cstdlib>
#include <cstring>

#include "spellutil.h"
#include "suggest.h"

namespace pelmac::suggest {

using namespace spell;

namespace {

// A backstop beside the memo: no comparison takes more steps than this.
constexpr long StepLimit = 200000;

// Bits that combine: a pair covering the whole word needs start and end together, 4 + 1 = 5.
constexpr uint8_t WeightEnd = 1, WeightInside = 2, WeightStart = 4;

// Compares a candidate with the input by recursion, spending budgets on differences. It keeps
// pointers to both texts, which must outlive it, and shares the session's memo and step counter
// across all levels.
class Matcher {
public:
    Matcher(Session& s, const char* c, int cn, const char* w, int wn, bool transpositions, bool prefixOnly)
        : s_(s), w_(s.suggest), c_(c), cn_(cn), in_(w), wn_(wn), transpositions_(transpositions), prefixOnly_(prefixOnly)
    {
        table_ = s.lexicon.ClassTable;
    }

    // True when the candidate from ci and the input from ii can be made to agree within b. Budgets
    // travel by value, so a failed branch costs its siblings nothing. While first is true, swapped
    // letters may still be passed over.
    bool Level(int ci, int ii, Budgets b, bool first)
    {
        if (++w_.memo.steps > StepLimit) return false;
        // The remaining lengths may differ by no more than the length budget: 7 letters against 5
        // fail with a budget of 1. A pair replacement spends no length, yet pairs of unequal
        // length still have to get past this test.
        if (!prefixOnly_ && std::abs((cn_ - ci) - (wn_ - ii)) > b.length) return false;
        if (ci > cn_ || ii > wn_) return false;
        // Kept because a recorded pair may begin inside the equal run that is skipped next.
        const int startC = ci, startI = ii;
        while (ci < cn_ && ii < wn_ && c_[ci] == in_[ii]) ++ci, ++ii;
        // In prefix mode the candidate only has to be used up; what is left of the input does not
        // matter.
        if (ci == cn_ && (ii == wn_ || prefixOnly_)) return true;
        // Packs the state into separate bit fields: 7 bits for each position and 4 for each
        // budget. MaxWord must therefore stay at or below 127 and BudgetCap at or below 15, or
        // different states would share a key.
        const uint64_t key = static_cast<uint64_t>(ci) | static_cast<uint64_t>(ii) << 7 |
                             static_cast<uint64_t>(b.edits) << 14 | static_cast<uint64_t>(b.vowels) << 18 |
                             static_cast<uint64_t>(b.substs) << 22 | static_cast<uint64_t>(b.pairs) << 26 |
                             static_cast<uint64_t>(b.length) << 30 | static_cast<uint64_t>(first) << 34 |
                             static_cast<uint64_t>(ii - startI) << 35;  // pairs may start inside the skipped prefix
        // A success returns straight up through all levels, so a state met again has already
        // failed.
        if (w_.memo.Seen(key)) return false;

        // Swapped letters are passed over first; when that leads nowhere the
        // level is tried again without swaps.
        if (first && transpositions_ && ci + 1 < cn_ && ii + 1 < wn_) {
            // Swaps cost no budget. After the shared f, "form" and "from" differ by a swap of two;
            // "abc" against "cba" exchanges the outer letters around an equal middle one.
            const bool two = c_[ci] == in_[ii + 1] && c_[ci + 1] == in_[ii];
            const bool three = ci + 2 < cn_ && ii + 2 < wn_ && c_[ci] == in_[ii + 2] && c_[ci + 1] == in_[ii + 1] &&
                               c_[ci + 2] == in_[ii];
            if (two || three) {
                if (two && Level(ci + 2, ii + 2, b, true)) return true;
                if (three && Level(ci + 3, ii + 3, b, true)) return true;
                // Passing false switches swaps off for everything below this level, since the
                // other branches hand first on unchanged.
                return Level(ci, ii, b, false);
            }
        }
        const bool edit = b.edits > 0;
        if (edit && ci < cn_ && ii < wn_) {
            // Two vowels use the vowel budget while it lasts; once it is spent, they fall to the
            // general substitution budget like other letters.
            if (Vowel(c_[ci]) && Vowel(in_[ii]) && b.vowels > 0) {
                if (Level(ci + 1, ii + 1, Spend(b, 1, 0, 0), first)) return true;
            } else if (b.substs > 0) {
                if (Level(ci + 1, ii + 1, Spend(b, 0, 1, 0), first)) return true;
            }
        }
        // Tested without edit, because dropping a doubled letter needs only length budget.
        if (ci < cn_ && b.length > 0 && Drop(c_, ci, ii, b, first, true)) return true;
        if (ii < wn_ && b.length > 0 && Drop(in_, ii, ci, b, first, false)) return true;
        if (edit && b.pairs > 0) {
            const LexiconInfo& lex = s_.lexicon;
            for (int k = 0; k < w_.occurrenceCount; ++k) {
                const PairOccurrence& o = w_.occurrences[k];
                // Occurrences are counted from the input's end: with 8 letters and fromEnd 3, the
                // pair starts at 5.
                const int q = wn_ - o.fromEnd;
                if (q < startI || q > ii) continue;
                // Steps back equally far in the candidate, as both sides are equal over the run:
                // ci 4, ii 5 and q 3 give cq 2.
                const int cq = ci - (ii - q);
                const int l1 = lex.PairFirstLength[o.pair], l2 = lex.PairSecondLength[o.pair];
                if (cq < startC || cq + l2 > cn_ || q + l1 > wn_) continue;
                // Only the candidate is compared; that the input holds the pair's first text at q
                // is taken from the recorded occurrence.
                if (std::memcmp(c_ + cq, lex.PairSecond[o.pair], static_cast<size_t>(l2)) != 0) continue;
                uint8_t needed = 0;
                if (q == 0 && cq == 0) needed |= WeightStart;
                if (q + l1 == wn_ && cq + l2 == cn_) needed |= WeightEnd;
                if (!needed) needed = WeightInside;
                // Weights are stored from pair 1 on. Pair 0 gets weight 0 and is always refused,
                // as needed is not zero here.
                const uint8_t weight = o.pair > 0 ? lex.PairWeights[o.pair - 1] : 0;
                // Every needed bit must be present: weight 5 allows the start, the end or the
                // whole word, but not the inside.
                if ((weight & needed) != needed) continue;
                Budgets next = b;
                --next.edits;
                --next.pairs;
                if (Level(cq + l2, q + l1, next, first)) return true;
            }
        }
        return false;
    }

private:
    bool Vowel(char c) const { return (ClassOf(table_, c) & ClsVowel) != 0; }

    static Budgets Spend(Budgets b, int vowels, int substs, int length)
    {
        // Every paid step costs one edit besides its own kind. Callers check that each budget is
        // above 0 first, which keeps negative values out of the memo key.
        --b.edits;
        b.vowels -= vowels;
        b.substs -= substs;
        b.length -= length;
        return b;
    }

    // Drops the next letter of one side (the candidate when `candidate`):
    // free when it doubles the letter before it.
    bool Drop(const char* text, int at, int other, const Budgets& b, bool first, bool candidate)
    {
        auto next = [&](const Budgets& nb) {
            return candidate ? Level(at + 1, other, nb, first) : Level(other, at + 1, nb, first);
        };
        // In "address" against "adress" the second d repeats the first, so dropping it takes
        // length but no edit. The paid ways are not tried after this one.
        if (at > 0 && text[at] == text[at - 1]) {
            Budgets nb = b;
            --nb.length;
            return next(nb);
        }
        if (b.edits <= 0) return false;
        // A vowel tries its own budget first, and the substitution budget if that path fails.
        if (Vowel(text[at]) && b.vowels > 0 && next(Spend(b, 1, 0, 1))) return true;
        return b.substs > 0 && next(Spend(b, 0, 1, 1));
    }

    Session& s_;
    Work& w_;
    const char* c_;
    int cn_;
    const char* in_;
    int wn_;
    bool transpositions_;
    bool prefixOnly_;
    CharClassTable table_;
};

int Cap(int v)
{
    return v < 0 ? 0 : v > BudgetCap ? BudgetCap : v;
}

}  // namespace

void Memo::Reset()
{
    if (keys_.empty()) {
        keys_.assign(Size, 0);
        stamps_.assign(Size, 0);
    }
    // Raising the stamp makes all old entries stale without clearing the table. When it wraps to 0
    // the stamps are wiped, since old ones could match again, and counting restarts at 1 because 0
    // marks an unused slot.
    if (++stamp_ == 0) {
        std::fill(stamps_.begin(), stamps_.end(), 0u);
        stamp_ = 1;
    }
    steps = 0;
}

// Looks the key up and records it if new, in one step.
bool Memo::Seen(uint64_t key)
{
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    // The shift leaves the top 14 bits of the product, and the mask works as a remainder only if
    // Size is a power of two.
    size_t at = static_cast<size_t>(h >> 50) & (Size - 1);
    for (int probe = 0; probe < 8; ++probe, at = (at + 1) & (Size - 1)) {
        if (stamps_[at] != stamp_) {
            stamps_[at] = stamp_;
            keys_[at] = key;
            return false;
        }
        if (keys_[at] == key) return true;
    }
    return false;  // crowded: the step limit bounds what is not remembered
}

bool ApproxMatch(Session& s, const char* candidate, int cn, const char* input, int wn, const Budgets& b,
                 bool transpositions, bool prefixOnly)
{
    if (cn < 0 || wn < 0 || cn > MaxWord || wn > MaxWord) return false;
    // Memo keys hold positions and budgets but no letters, so entries from another pair of texts
    // must not survive.
    s.suggest.memo.Reset();
    const Budgets capped{Cap(b.edits), Cap(b.vowels), Cap(b.substs), Cap(b.pairs), Cap(b.length)};
    Matcher m(s, candidate, cn, input, wn, transpositions, prefixOnly);
    return m.Level(0, 0, capped, true);
}

bool PairMatch(const Session& s, const char* c, int cn, const char* w, int wn)
{
    // Equal apart from full stops.
    int i = 0, j = 0;
    // Full stops are skipped on both sides before each comparison, trailing ones included, so
    // "e.g." equals "eg".
    for (;;) {
        while (i < cn && c[i] == '.') ++i;
        while (j < wn && w[j] == '.') ++j;
        if (i == cn || j == wn) break;
        if (c[i] != w[j]) break;
        ++i, ++j;
    }
    if (i == cn && j == wn) return true;
    // The input is the candidate with one letter more.
    if (wn == cn + 1) {
        // For "cat" and "cart" k stops at 2; the rest "t" is then compared with what follows the
        // extra r.
        int k = 0;
        while (k < cn && c[k] == w[k]) ++k;
        if (std::memcmp(c + k, w + k + 1, static_cast<size_t>(cn - k)) == 0) return true;
    }
    // One recorded pair substitution.
    const LexiconInfo& lex = s.lexicon;
    const Work& work = s.suggest;
    for (int k = 0; k < work.occurrenceCount; ++k) {
        const PairOccurrence& o = work.occurrences[k];
        const int q = wn - o.fromEnd;
        const int l1 = lex.PairFirstLength[o.pair], l2 = lex.PairSecondLength[o.pair];
        // The lengths must fit exactly: replacing 1 letter by 2 in a 5-letter input needs a
        // 6-letter candidate. This also keeps the three comparisons below inside both texts.
        // Unlike Matcher, no pair weight is consulted.
        if (q < 0 || q + l1 > wn || cn != wn - l1 + l2) continue;
        if (std::memcmp(c, w, static_cast<size_t>(q)) == 0 &&
            std::memcmp(c + q, lex.PairSecond[o.pair], static_cast<size_t>(l2)) == 0 &&
            std::memcmp(c + q + l2, w + q + l1, static_cast<size_t>(wn - q - l1)) == 0)
            return true;
    }
    return false;
}

// Maps one byte to one byte, so positions and lengths hold. Case is kept except for 0xC7, which
// gives a small c.
char SearchFold(unsigned char c)
{
    if (c >= 0xC0 && c <= 0xC5) return 'A';
    if (c == 0xC7) return 'c';
    if (c >= 0xC8 && c <= 0xCB) return 'E';
    if (c >= 0xCC && c <= 0xCF) return 'I';
    if (c >= 0xD2 && c <= 0xD6) return 'O';
    if (c >= 0xD9 && c <= 0xDC) return 'U';
    if (c == 0xE1 || c == 0xE2 || c == 0xE4) return 'a';
    if (c >= 0xE8 && c <= 0xEB) return 'e';
    if (c >= 0xEC && c <= 0xEF) return 'i';
    if ((c >= 0xF2 && c <= 0xF4) || c == 0xF6) return 'o';
    if (c >= 0xF9 && c <= 0xFC) return 'u';
    return static_cast<char>(c);
}

void StripCapitalAccents(char* word, int length, const Session& s)
{
    const CharClassTable table = s.lexicon.ClassTable;
    const int language = s.lexicon.LanguageCode;
    for (int i = 0; i < length; ++i) {
        const uint32_t c = ClassOf(table, word[i]);
        if (language == 15) {
            // Language 15 needs both bits of the mask and steps to the byte just below; the test
            // above 1 prevents writing a 0 that would end the word early.
            if ((c & 0x4020000u) == 0x4020000u && static_cast<unsigned char>(word[i]) > 1)
                word[i] = static_cast<char>(static_cast<unsigned char>(word[i]) - 1);
            continue;
        }
        // Here any single bit of the mask is enough, but the letter must be both a capital and a
        // vowel.
        if (!(c & ClsUpper) || !(c & ClsVowel) || !(c & 0x4064000u)) continue;
        if (language == 8 && (c & ClsDiaeresis)) continue;
        word[i] = SearchFold(static_cast<unsigned char>(word[i]));
    }
}

}  // namespace pelmac::suggest

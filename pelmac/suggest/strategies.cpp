// Commands 100 and 101: the strategies, their head generators, the
// suggest list and the ordering of new suggestions.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "spellutil.h"
#include "suggest.h"

namespace pelmac::suggest {

using namespace spell;

namespace {

constexpr int SuggestListAdded = 5;  // a strategy of type 5 found the word

// Short words are padded with spaces, so "ab" gives "ab" and two spaces. This filler lets SameHead
// compare all four bytes.
Head HeadOf(const std::string& v)
{
    Head h;
    for (size_t i = 0; i < 4; ++i) h.letters[i] = i < v.size() ? v[i] : ' ';
    return h;
}

bool SameHead(const Head& a, const Head& b)
{
    return std::memcmp(a.letters, b.letters, 4) == 0;
}

int Significant(const Head& h)
{
    int n = 0;
    while (n < 4 && h.letters[n] != ' ') ++n;
    return n;
}

// The word with a pair substitution at its first or second letter.
std::vector<Head> PairHeads(const Session& s, const std::string& word)
{
    std::vector<Head> out;
    const LexiconInfo& lex = s.lexicon;
    const Work& w = s.suggest;
    const int n = static_cast<int>(word.size());
    for (int k = 0; k < w.occurrenceCount; ++k) {
        const PairOccurrence& o = w.occurrences[k];
        // Occurrences are stored by distance from the end, so they still hold when a leading "ne"
        // was taken off. In "nemam" a pair at index 2 has fromEnd 3; for "mam" q becomes 0. One
        // inside the removed letters gives a negative q.
        const int q = n - o.fromEnd;
        const int l1 = lex.PairFirstLength[o.pair];
        if (q < 0 || q > 1 || q + l1 > n) continue;
        std::string v = word.substr(0, static_cast<size_t>(q));
        v.append(reinterpret_cast<const char*>(lex.PairSecond[o.pair]), lex.PairSecondLength[o.pair]);
        v += word.substr(static_cast<size_t>(q + l1));
        out.push_back(HeadOf(v));
    }
    return out;
}

// The word's start after one change within its first five letters.
std::vector<Head> ChangedHeads(const std::string& word)
{
    // Each index yields up to three variants: neighbours swapped, the letter doubled, the letter
    // dropped. For "word" at index 0 the heads are "owrd", "wwor" and "ord" with a space. A change
    // at index 4 leaves the first four letters alone and so adds the word's own head.
    std::vector<Head> out;
    const int n = static_cast<int>(word.size());
    for (int i = 0; i < std::min(5, n); ++i) {
        std::string v = word;
        if (i + 1 < n) {
            std::swap(v[static_cast<size_t>(i)], v[static_cast<size_t>(i) + 1]);
            out.push_back(HeadOf(v));
        }
        v = word;
        v.insert(static_cast<size_t>(i), 1, word[static_cast<size_t>(i)]);
        out.push_back(HeadOf(v));
        v = word;
        v.erase(static_cast<size_t>(i), 1);
        if (!v.empty()) out.push_back(HeadOf(v));
    }
    return out;
}

bool AnyOf(const std::vector<Head>& heads, const Head& h)
{
    return std::any_of(heads.begin(), heads.end(), [&](const Head& x) { return SameHead(x, h); });
}

// Fills the work state's head list for the strategy type.
void GenerateHeads(Session& s, const std::string& word, int type)
{
    // A head from the prefix table is kept only if it passes the rule of the strategy type and
    // then ApproxMatch against the start of the word. ScanHeads works from the resulting list. The
    // word must not be empty.
    Work& w = s.suggest;
    w.headCount = 0;
    const int n = static_cast<int>(word.size());
    const CharClassTable table = s.lexicon.ClassTable;
    auto at = [&](int i) { return i < n ? word[static_cast<size_t>(i)] : ' '; };
    auto vowel = [&](char c) { return (ClassOf(table, c) & ClsVowel) != 0; };
    const Head own = HeadOf(word);
    const int headMatch = w.params[RowHeadMatch];
    const std::vector<Head> changed = type == 1 ? ChangedHeads(word) : std::vector<Head>{};
    const std::vector<Head> paired = (type == 3 || type == 6 || type == 8) ? PairHeads(s, word) : std::vector<Head>{};
    const Budgets headBudgets = HeadBudgets(w);
    const Budgets mainBudgets = MainBudgets(w);
    WalkPrefixTable(s, [&](const Head& h) {
        if (w.headCount >= MaxHeads) return;
        const char* l = h.letters;
        bool keep = false;
        bool main = false;
        switch (type) {
        case 1:
            if ((l[0] == at(0) && (l[1] == at(1) || l[1] == at(2) || l[1] == at(0))) || (l[0] == at(1) && l[1] == at(0)))
                keep = AnyOf(changed, h);
            break;
        case 2:
        case 7:
            // A head match of 1 or 2 also demands that the next letter differs: with 2 and "word",
            // the head starts with "wo" and its third letter is not "r".
            if (headMatch >= 1) {
                const int m = std::min(headMatch, 4);
                keep = std::memcmp(l, own.letters, static_cast<size_t>(m)) == 0;
                if (headMatch == 1) keep = keep && l[1] != at(1);
                if (headMatch == 2) keep = keep && l[2] != at(2);
            } else if (l[0] != at(0)) {
                // Without a head match the first letter must differ. For "word" the accepted
                // shapes are a letter put in front ("?wor"), the first letter replaced ("?ord") or
                // dropped ("ord" and a space).
                const bool before = l[1] == at(0) && l[2] == at(1) && l[3] == at(2);
                const bool replaced = l[1] == at(1) && l[2] == at(2) && (Significant(h) < 4 || l[3] == at(3));
                const bool dropped = SameHead(h, HeadOf(word.substr(1)));
                keep = before || replaced || dropped;
            }
            break;
        case 3:
            keep = AnyOf(paired, h);
            break;
        case 6:
            // One vowel exchanged for another at the start is judged by the main budgets; other
            // heads use the head budgets.
            if (vowel(at(0)) && vowel(l[0]) && l[0] != at(0)) keep = main = true;
            else keep = AnyOf(paired, h);
            break;
        case 8:
            keep = (l[0] == at(0) || l[0] == at(1)) && (l[1] == at(1) || l[1] == at(2) || l[1] == '.');
            keep = keep || AnyOf(paired, h);
            break;
        default:
            break;
        }
        if (!keep) return;
        if (!ApproxMatch(s, l, Significant(h), word.data(), n, main ? mainBudgets : headBudgets, true, true)) return;
        w.heads[w.headCount++] = h;
    });
}

// Only type 5 reports an addition in its result. For the other types NextSuggestions compares the
// list's count before and after the run.
int RunStrategy(Session& s, const std::string& word)
{
    Work& w = s.suggest;
    const int type = w.params[RowType];
    const int language = s.lexicon.LanguageCode;
    const int n = static_cast<int>(word.size());
    switch (type) {
    case 5:
        return LookupSuggestList(s, word.c_str()) == ResultFound ? SuggestListAdded : ResultNotFound;
    case 4:
        if (language == 1 || language == 2) return ResultNotFound;
        SimilarWordSearch(s, word.data(), n);
        return ResultNotFound;
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
        GenerateHeads(s, word, type);
        return ScanHeads(s, word.data(), n) == ResultError ? ResultError : ResultNotFound;
    default:
        return ResultNotFound;  // 0 and 9 and above add nothing
    }
}

}  // namespace

// Runs the strategies in column order and keeps its place in StrategyMarks, so the next call can
// go on after a return of 1. Mode 0 stops after the first strategy that adds something, then runs
// the rest in one go. Modes 1 and 3 stop after each strategy, and mode 2 leaves sorting until the
// loop has ended.
int NextSuggestions(Session& s, const char* word, int mode)
{
    CheckState& check = s.check;
    LexiconInfo& lex = s.lexicon;
    Work& w = s.suggest;
    SuggestionList& list = check.List;
    if (list.Count >= list.MaxCount) return 0;
    const std::string copy(word, strnlen(word, MaxWord));
    if (copy.empty()) return 0;
    const int entry = list.Count;
    uint8_t& current = check.StrategyMarks[0];
    uint8_t& last = check.StrategyMarks[1];
    const int count = lex.StrategyCount;
    // 0xFF marks a word not yet begun. Adding 1 to it in eight bits gives 0, so the loop starts
    // with column 0.
    if (current == 0xFF) {
        last = static_cast<uint8_t>(count - 1);
        w.returnedOnce = 0;
        w.sortedFrom = list.Count;
        w.occurrenceCount = 0;
    }
    const int language = lex.LanguageCode;
    const int n = static_cast<int>(copy.size());
    while (current != count && current != last) {
        current = static_cast<uint8_t>(current + 1);
        if (current >= count) break;
        const int index = current;
        LoadStrategy(s, index);
        // The pairs are recorded from the whole word just before column 2 runs. Columns 0 and 1
        // see an empty list; later columns and calls reuse the stored one.
        if (index == 2) RecordPairOccurrences(s, copy.data(), n, false);
        uint8_t* p = w.params;
        // These changes touch only the loaded copy, which the next LoadStrategy overwrites. A
        // substitution budget of 2 survives only while the list is empty and the word has nine
        // letters or more. In column 14 a 2 can fall to 1 and then to 0.
        if ((list.Count || n < 9) && p[RowSubsts] == 2) p[RowSubsts] = 1;
        if (index == 14 && p[RowSubsts] == 1) p[RowSubsts] = 0;
        // Outside languages 5 and 16, type 1 gets a length budget of 3. For other types except 8,
        // a nonzero budget becomes 1 in columns 0 to 11 and 2 in columns 12 and 13.
        if (language != 5 && language != 16) {
            if (p[RowType] == 1) p[RowLength] = 3;
            else if (p[RowType] != 8 && p[RowLength] && index < 14) p[RowLength] = index < 12 ? 1 : 2;
        }
        const int type = p[RowType];
        const bool skip = (type == 7 && (n < 2 || n > 6)) || (type == 8 && n > 4) || (p[RowShortWords] == 0 && n < 4);
        const int before = list.Count;
        if (!skip) {
            int r = ResultNotFound;
            // The rest of the word after "ne" is tried before the whole word. neActive is cleared
            // ahead of the error test so that it does not stay set after an early return.
            if (language == 1 && n > 2 && copy.compare(0, 2, "ne") == 0) {
                w.neActive = true;
                r = RunStrategy(s, copy.substr(2));
                w.neActive = false;
                if (r == ResultError) return 0;
            }
            if (r != SuggestListAdded) r = RunStrategy(s, copy);
            if (r == ResultError) return 0;
            if (r == SuggestListAdded) {
                w.returnedOnce = 1;
                return 1;
            }
        }
        const bool full = list.Count >= list.MaxCount;
        if (mode != 2 && !full) {
            // Only entries added since the last sort are ordered, so the results of earlier
            // strategies stay ahead of later ones.
            SortNewSuggestions(s, copy.c_str(), w.sortedFrom, list.Count - 1);
            w.sortedFrom = list.Count;
        }
        if (full) return 0;
        if ((mode == 0 || mode == 1) && entry == 0 && list.Count > 0) {
            // The first find shortens the rest of the run. A find in column 3 makes 8 the last
            // column and one in column 7 makes it 11, which ten strategies would cut to 9.
            const int narrowed = index < 5 ? 8 : index + 4;
            last = static_cast<uint8_t>(std::max(index, std::min(narrowed, count - 1)));
        }
        if (mode != 2 && list.Count > before && !w.returnedOnce) {
            w.returnedOnce = 1;
            return 1;
        }
        if (mode == 1 || mode == 3) return 1;
    }
    SortNewSuggestions(s, copy.c_str(), w.sortedFrom, list.Count - 1);
    w.sortedFrom = list.Count;
    return 0;
}

// The section holds NUL-ended texts in pairs, the wrong spelling and then its replacement. The
// comparison is exact, case included. The first usable pair decides: if AddListEntry refuses it,
// no later pair is tried.
int LookupSuggestList(Session& s, const char* word)
{
    const auto& t = s.sections[SecSuggestList];
    const char* at = reinterpret_cast<const char*>(t.data());
    const char* end = at + t.size();
    const size_t n = strnlen(word, MaxWord);
    // Every text is read within the section; a last text without its NUL
    // ends at the section's end.
    auto text = [&](const char*& p, size_t& length) {
        const void* nul = std::memchr(p, '\0', static_cast<size_t>(end - p));
        length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - p) : static_cast<size_t>(end - p);
        const char* start = p;
        p += length + (nul ? 1 : 0);
        return start;
    };
    while (at < end) {
        size_t wrongLength = 0, rightLength = 0;
        const char* wrong = text(at, wrongLength);
        if (at >= end) break;
        const char* right = text(at, rightLength);
        if (wrongLength == n && std::memcmp(wrong, word, n) == 0 && rightLength > 0 && rightLength <= MaxWord)
            return AddListEntry(right, static_cast<int16_t>(rightLength), s.check.List, DuplicatesAny) == ListAdded
                       ? ResultFound
                       : ResultNotFound;
    }
    return ResultNotFound;
}

// A lower score means more alike. For "color" and "colour" the extra "u" gives sum 2, doubled to
// 4; the length difference adds 4; the last letters agree; the common run "colo" takes off 4,
// leaving 4. Comparing "word" with itself gives -4.
int SimilarityScore(const char* a, const char* b, CharClassTable table)
{
    auto lowered = [&](const char* t) {
        std::string out(t);
        for (char& c : out)
            if (ClassOf(table, c) & ClsUpper) c = static_cast<char>(c + 32);
        return out;
    };
    const std::string x = lowered(a), y = lowered(b);
    int counts[256] = {};
    for (size_t i = 0; i < x.size(); ++i)
        if (i == 0 || x[i] != x[i - 1]) ++counts[static_cast<uint8_t>(x[i])];
    for (size_t i = 0; i < y.size(); ++i)
        if (i == 0 || y[i] != y[i - 1]) --counts[static_cast<uint8_t>(y[i])];
    int sum = 0;
    for (int c = 0; c < 256; ++c)
        if (counts[c]) sum += std::abs(counts[c]) * ((table[c] & ClsVowel) ? 2 : 3);
    int longest = 0;
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = 0; j < y.size(); ++j) {
            size_t k = 0;
            while (i + k < x.size() && j + k < y.size() && x[i + k] == y[j + k]) ++k;
            longest = std::max(longest, static_cast<int>(k));
        }
    const int lengths = std::abs(static_cast<int>(x.size()) - static_cast<int>(y.size()));
    const bool lastDiffers = x.empty() || y.empty() || x.back() != y.back();
    return 2 * sum + 4 * lengths + (lastDiffers ? 16 : 0) - longest;
}

void SortNewSuggestions(Session& s, const char* word, int first, int last)
{
    SuggestionList& list = s.check.List;
    if (first < 0 || last >= list.Count || first >= last) return;
    const std::string compared = std::string(s.affix.Prefix) + word + s.affix.Suffix;
    int scores[MaxSuggestions] = {};
    for (int i = first; i <= last; ++i) {
        const int offset = list.Offsets[i];
        const std::string entry(list.Buffer + offset, strnlen(list.Buffer + offset, static_cast<size_t>(list.Bytes - offset)));
        scores[i] = SimilarityScore(compared.c_str(), entry.c_str(), s.lexicon.ClassTable);
    }
    // Swapping only on a strictly higher score keeps equal entries in the order they were found.
    // Just the offsets move; the texts stay in place in the buffer.
    for (int pass = first; pass < last; ++pass)
        for (int i = first; i < last - (pass - first); ++i)
            if (scores[i] > scores[i + 1]) {
                std::swap(scores[i], scores[i + 1]);
                std::swap(list.Offsets[i], list.Offsets[i + 1]);
            }
}

}  // namespace pelmac::suggest

// The block scan in suggesting and wildcard mode, the making of a
// suggestion from a found word, and the four-letter candidate search.
#include <algorithm>
#include <cstring>
#include <string>

#include "spellutil.h"
#include "suggest.h"

namespace pelmac::suggest {

using namespace spell;
using namespace lexicon;

namespace {

// The type-4 parameters used when a check asks for similar words and the
// lexicon has no such strategy: accents and pairs, no other change.
constexpr uint8_t FallbackSimilar[StrategyRows] = {0, 4, 3, 3, 0, 1, 0, 0, 0, 0, 0, 1, 0};

// Compares all four bytes as unsigned values, padding included. ScanHeads sorts by this order and
// the visitor moves through the heads by it.
int CompareHeads(const Head& a, const Head& b)
{
    return std::memcmp(a.letters, b.letters, 4);
}

// Words shorter than four letters are padded with spaces, as the heads are, so "at" compares as
// "at" and two spaces.
Head HeadOf(const char* word, int length)
{
    Head h;
    for (int i = 0; i < 4; ++i) h.letters[i] = i < length ? word[i] : ' ';
    return h;
}

// The blocks that can hold words with this head: from the head padded with
// zero bytes to the head padded with 0xFF bytes.
void HeadRange(const Session& s, const Head& h, int& first, int& last)
{
    // For the head "ca" the search runs from "ca" with two zero bytes to "ca" with two 0xFF bytes,
    // which takes in words with any third and fourth letter.
    char low[4], high[4];
    int n = 0;
    while (n < 4 && h.letters[n] != ' ') ++n;
    for (int i = 0; i < 4; ++i) {
        low[i] = i < n ? h.letters[i] : '\0';
        high[i] = i < n ? h.letters[i] : static_cast<char>(0xFF);
    }
    int count = 0;
    first = FindBlockRange(s, low, 0, 3, count);
    const int top = FindBlockRange(s, high, 0, 3, count);
    // The end is cut to the last block, and first is then kept from lying beyond it.
    last = std::min<int>(top + count, s.lexicon.BlockCount - 1);
    first = std::min(first, last);
}

// Forms are numbered from 1, so form 1 is the row at offset 0. Form 0 would point before the
// table; callers test the range first.
const uint8_t* FormClassOf(const Session& s, uint16_t form)
{
    return s.sections[SecFormClasses].data() + (form - 1) * FormClassSize;
}

// The subset and exclusion tests of a form met in a scan; fills slot 0.
bool FormOffered(Session& s, const BlockRecord& r, int length)
{
    // The raw class bytes are tested before decoding, so a form refused there leaves slot 0
    // holding the previous form. Slot 0 describes this word only after a return of true.
    const int classes = s.lexicon.FormClassesSize / FormClassSize;
    if (r.form == 0 || r.form > classes) return false;
    const uint8_t* b = FormClassOf(s, r.form);
    if ((b[0] & 7 & s.check.Subsets) || (b[1] & 1) || (b[4] & 0x80) || (b[2] & 0x1F) == 0x12) return false;
    DecodeFormClass(s, r.mark, 0, r.form, false);
    FoundForm& f = s.forms[0];
    if (s.lexicon.LanguageCode == 6 && (b[5] & 1) && f.CaseClass == 0) return false;
    if (!FormMeetsSubsets(s, f.SubsetFlags)) return false;
    if (f.CaseClass == CaseAllUpper && s.check.CaseCode == CaseLower) return false;
    // MakeSuggestion needs the stored capitals as a mask: bit 0 for an initial capital, a bit for
    // each letter of an all-capital word, and the record's own mask for mixed case.
    if (f.CaseClass == CaseInitial) MaskSet(f.CapitalMask, 0);
    else if (f.CaseClass == CaseAllUpper)
        for (int p = 0; p < length; ++p) MaskSet(f.CapitalMask, p);
    else if (f.CaseClass == CaseMixed) {
        f.CapitalMask[0] = r.mask[0];
        f.CapitalMask[1] = r.mask[1];
    }
    return true;
}

// The check's forms and marks, kept while a scan decodes forms of its own.
struct FormsAside {
    // The destructor puts everything back on each way out of a scan, early error returns included.
    // The session must outlive this object.
    explicit FormsAside(Session& s) : s_(s)
    {
        std::copy(s.forms, s.forms + MaxForms, forms_);
        mark_[0] = s.check.MarkMask[0];
        mark_[1] = s.check.MarkMask[1];
    }
    ~FormsAside()
    {
        std::copy(forms_, forms_ + MaxForms, s_.forms);
        s_.check.MarkMask[0] = mark_[0];
        s_.check.MarkMask[1] = mark_[1];
    }
    Session& s_;
    FoundForm forms_[MaxForms];
    uint32_t mark_[2];
};

// Tests the number of entries, not the space left in the buffer; SuggestVisitor checks the space
// itself.
bool IsFull(const Session& s)
{
    return s.check.List.Count >= s.check.List.MaxCount;
}

// Holds the state of one pass over a run of blocks, while the position in the head list lives in
// Work and survives the pass. The word is kept as a pointer and must stay valid until the scan
// ends.
class SuggestVisitor final : public RecordVisitor {
public:
    SuggestVisitor(Session& s, const char* word, int length) : s_(s), w_(s.suggest), word_(word), length_(length)
    {
        type_ = w_.params[RowType];
        headMatch_ = w_.params[RowHeadMatch];
        allowance_ = w_.params[RowLength];
        budgets_ = MainBudgets(w_);
    }

    RecordStep Visit(const BlockRecord& r) override
    {
        // Every word that starts a new head moves the candidate head past
        // the heads below it (restart words and, under a restart bound below
        // 4, the words between them too), so one scan serves every head it
        // passes.
        if (r.kept < 4) {
            // With the heads "car" and "cat", reaching the word "case" moves the scan on to "cat",
            // since "car" sorts below "case". This depends on the heads being sorted and on the
            // words coming in ascending order.
            const int at = w_.head;
            const Head own = HeadOf(r.word, r.length);
            while (w_.head < w_.headCount && CompareHeads(w_.heads[w_.head], own) < 0) ++w_.head;
            // All heads sort below this word, so no later word can match one; the flag also ends
            // the outer loop in ScanHeads.
            if (w_.head >= w_.headCount) {
                w_.headsEnded = true;
                return RecordStep::Stop;
            }
            // The new head lies far ahead, so a fresh block lookup replaces reading through the
            // blocks between. The head has moved by then, which keeps ScanHeads from repeating the
            // same pass.
            if (w_.head != at && BeyondBlockAfterNext()) {
                relook = true;
                return RecordStep::Stop;
            }
        }
        if (r.restart) {
            // The words up to the next restart word share min(m, 4) letters with this one.
            const int bound = s_.block[s_.lexicon.BlockSize - 1];
            // With a bound of 1, the head "cat" skips the group starting at "dog" but not the one
            // starting at "cob", because later words there may differ from the second letter on.
            const int shared = std::min({4, bound, r.length});
            for (int p = 0; p < shared; ++p) {
                const char h = w_.heads[w_.head].letters[p];
                if (h != ' ' && h != r.word[p]) return RecordStep::Jump;
            }
        }
        // With an allowance of 1, a word of six letters is compared with words of five to seven;
        // this cheap test spares the others the comparisons below.
        if (std::abs(r.length - length_) > allowance_) return RecordStep::Next;
        const Head& head = w_.heads[w_.head];
        // Spaces in the head are not compared. A word shorter than the letters of the head is
        // passed over.
        for (int p = 0; p < 4; ++p) {
            if (head.letters[p] == ' ') continue;
            if (p >= r.length || head.letters[p] != r.word[p]) return RecordStep::Next;
        }
        // The form number indexes the class table, so a number out of range stops the scan, and
        // ScanHeads reports ResultError.
        if (r.form == 0 || r.form > s_.lexicon.FormClassesSize / FormClassSize) {
            corrupt = true;
            return RecordStep::Stop;
        }
        // The spelling is compared first, and FormOffered must come last before MakeSuggestion
        // because it fills the slot 0 passed there.
        if (!Accepts(r)) return RecordStep::Next;
        if (!FormOffered(s_, r, r.length)) return RecordStep::Next;
        const SuggestionList& list = s_.check.List;
        // One byte is reserved for the terminator. This stop ends the whole search and not just
        // the current block.
        if (IsFull(s_) || list.Bytes + r.length + 1 >= list.Capacity) {
            full = true;
            return RecordStep::Stop;
        }
        const int made = MakeSuggestion(s_, r.word, r.length, s_.forms[0]);
        if (made == ListFull) {
            refused = true;
            return RecordStep::Stop;
        }
        if (made == ListAdded) added = true;
        return RecordStep::Next;
    }

    // ScanHeads sets this before each block; BeyondBlockAfterNext measures its distance from it.
    int block = 0;
    bool relook = false, full = false, refused = false, added = false, corrupt = false;

private:
    // Decides by spelling alone, after the head and length tests in Visit have passed. An edit
    // budget of zero makes approx true, which leaves types 2 and 7 with the comparison of endings.
    bool Accepts(const BlockRecord& r)
    {
        const char* c = r.word;
        const int cn = r.length;
        const bool sameLast = cn > 0 && length_ > 0 && c[cn - 1] == word_[length_ - 1];
        // Types 2 and 7 compare ends; with an edit budget in their column
        // the word must also pass the approximate comparison.
        auto approx = [&]() { return budgets_.edits == 0 || ApproxMatch(s_, c, cn, word_, length_, budgets_, true, false); };
        switch (type_) {
        case 2:
            return (headMatch_ != 0 || sameLast) && approx();
        case 7: {
            // "nation" passes for "station" through the shared "ion". The typed word must have
            // more than six letters for this, so "mouse" for "house" has to pass by its last two
            // letters instead. The length tests also keep memcmp inside both words.
            const bool sameEnding = length_ > 6 && cn >= 3 && std::memcmp(c + cn - 3, word_ + length_ - 3, 3) == 0;
            if (sameEnding || headMatch_ > 1) return approx();
            if (!sameLast) return false;
            return (headMatch_ != 0 || (cn > 1 && length_ > 1 && c[cn - 2] == word_[length_ - 2])) && approx();
        }
        case 8:
            return PairMatch(s_, c, cn, word_, length_);
        default:
            return ApproxMatch(s_, c, cn, word_, length_, budgets_, type_ != 4, false);
        }
    }

    // At block 10 this compares the head with the key of block 12. Keys are stored four bytes
    // apart, but KeyLength bytes of them count. Near the end of the lexicon there is no such block
    // and the scan simply runs on.
    bool BeyondBlockAfterNext() const
    {
        const int next = block + 2;
        if (next >= s_.lexicon.BlockCount) return false;
        const uint8_t* key = s_.sections[SecBlockKeys].data() + 4 * next;
        return std::memcmp(w_.heads[w_.head].letters, key, s_.lexicon.KeyLength) > 0;
    }

    Session& s_;
    Work& w_;
    const char* word_;
    int length_;
    int type_, headMatch_, allowance_;
    Budgets budgets_;
};

}  // namespace

// Refuses the form, or builds the text in a fixed order: letter replacement, "ne", capitals,
// accent stripping, affixes. A refusal gives ResultNotFound; otherwise the result is that of
// AddListEntry.
int MakeSuggestion(Session& s, const char* word, int length, const FoundForm& form)
{
    const CheckState& check = s.check;
    const int language = s.lexicon.LanguageCode;
    const int options = check.Options;
    std::string out(word, static_cast<size_t>(std::max(length, 0)));
    // Extra counts from the end of the word: with a length of 8 and an Extra of 3, the letter at
    // index 5 is replaced. The range test keeps the index inside the word.
    if (language == 2 && (options & 64) && form.Extra > 0 && form.Extra <= length)
        out[static_cast<size_t>(length - form.Extra)] = static_cast<char>(0xA1);
    if ((form.FormFlags & 0x40) && !(check.IgnoreMask[0] | check.IgnoreMask[1])) return ResultNotFound;
    if (form.FormFlags & 1) return ResultNotFound;
    if ((form.FormFlags & 0x20) && (form.CaseClass == 0 || form.CaseClass == 4)) return ResultNotFound;
    // The form needs at least one of its two Extra bits set in the options: Extra 0x10 with option
    // 0x20 alone is refused.
    if (language == 5 && (form.Extra & 0x30) && !(options & form.Extra & 0x30)) return ResultNotFound;
    // Added before ApplyCase so that these letters take part in the capitals. The elision test
    // below still gets the bare word.
    if (language == 1 && s.suggest.neActive) out.insert(0, "ne");
    if ((s.affix.Prefix[0] || s.affix.Suffix[0]) && !ElisionSuggestionAllowed(s, form, word, length)) return ResultNotFound;
    // This limit applies to the word without its affixes; the joined text is tested against
    // MaxWord further down.
    if (static_cast<int>(out.size()) > s.lexicon.MaxWordLength) return ResultNotFound;
    const CharClassTable table = s.lexicon.ClassTable;
    const int16_t n = static_cast<int16_t>(out.size());
    // ApplyCase is given class 0 in place of class 4, while the tests above still tell the two
    // apart.
    const uint8_t stored = form.CaseClass == 4 ? 0 : form.CaseClass;
    ApplyCase(out.data(), n, stored, form.CapitalMask, check.CaseCode, table);
    // Stripping has to follow ApplyCase, because the capitals are not in place before it.
    if ((language == 5 || language == 8) && (options & 0x40)) StripCapitalAccents(out.data(), n, s);
    if (language == 15 && (check.CaseCode == CaseAllUpper || (check.CaseCode == CaseInitial && (options & 0x40)))) {
        StripCapitalAccents(out.data(), n, s);
        if (check.CaseCode == CaseAllUpper && n > 0 && static_cast<unsigned char>(out.back()) == 0xFD)
            out.back() = static_cast<char>(0xAF);
    }
    std::string prefix = s.affix.Prefix, suffix = s.affix.Suffix;
    // ApplyCase has seen only the word, so in an all-capital word the affixes are raised here.
    // With an initial capital they stay as they were typed or stored.
    if (check.CaseCode == CaseAllUpper) {
        for (std::string* part : {&prefix, &suffix})
            for (char& c : *part)
                if (ClassOf(table, c) & ClsLower) c = static_cast<char>(c - 32);
    }
    out = prefix + out + suffix;
    if (static_cast<int>(out.size()) > MaxWord) return ResultNotFound;
    return AddListEntry(out.data(), static_cast<int16_t>(out.size()), s.check.List, DuplicatesAny);
}

// Sorts the heads in place and drops duplicates, then scans the blocks of each head, letting one
// pass serve several heads. An error leaves the suggestions already added in the list.
int ScanHeads(Session& s, const char* word, int length)
{
    Work& w = s.suggest;
    std::sort(w.heads, w.heads + w.headCount, [](const Head& a, const Head& b) { return CompareHeads(a, b) < 0; });
    w.headCount = static_cast<int>(std::unique(w.heads, w.heads + w.headCount,
                                               [](const Head& a, const Head& b) { return CompareHeads(a, b) == 0; }) -
                                   w.heads);
    // The scan decodes each candidate into slot 0, which would otherwise destroy the forms of the
    // word being checked.
    const FormsAside aside(s);
    int result = ResultNotFound;
    w.head = 0;
    w.headsEnded = false;
    while (w.head < w.headCount && !w.headsEnded && !IsFull(s)) {
        const int at = w.head;
        int first = 0, last = 0;
        HeadRange(s, w.heads[at], first, last);
        SuggestVisitor v(s, word, length);
        for (int b = first; b <= last; ++b) {
            v.block = b;
            const int r = VisitBlock(s, b, v);
            if (r < 0 || v.corrupt) return ResultError;
            if (r == 1) break;
        }
        if (v.added) result = ResultFound;
        if (v.full) return ResultFound;
        if (v.relook) continue;
        if (w.head == at) {
            ++w.head;
        } else if (w.head < w.headCount) {
            // The head the scan moved to was matched from its first word on;
            // it is done when its blocks end within the ones scanned.
            int nextFirst = 0, nextLast = 0;
            // If the first head covered blocks 4 to 6 and the next needs 6 to 7, the next is
            // scanned again from block 6. If it ended at 6, it is already done.
            HeadRange(s, w.heads[w.head], nextFirst, nextLast);
            if (nextLast <= last) ++w.head;
        }
    }
    return result;
}

// Builds the list of heads the word could have after folding accents and exchanging letter pairs,
// then hands it to ScanHeads. It returns the size of the list, not a result code, and entries
// already there are counted.
int SimilarWordSearch(Session& s, const char* word, int length)
{
    LexiconInfo& lex = s.lexicon;
    CheckState& check = s.check;
    Work& w = s.suggest;
    if (length <= 0 || length > lex.MaxWordLength || s.sections[SecPrefixTable].empty()) return check.List.Count;
    const CharClassTable table = lex.ClassTable;
    const int language = lex.LanguageCode;
    char folded[WordTextSize] = {};
    for (int i = 0; i < length; ++i) {
        const uint32_t c = ClassOf(table, word[i]);
        folded[i] = word[i];
        // Language 15 folds a marked letter to the code just below its own; the other languages go
        // through SearchFold.
        if (language == 15) {
            if ((c & 0x4020000u) == 0x4020000u && static_cast<unsigned char>(word[i]) != 1)
                folded[i] = static_cast<char>(static_cast<unsigned char>(word[i]) - 1);
        } else if (c & 0x4064000u) {
            // During a check in language 8 with option 0x40, a letter with a diaeresis stays
            // unfolded, so it must agree as typed or through a pair.
            if (language == 8 && (check.Options & 0x40) && check.Command < CmdSuggest && (c & ClsDiaeresis)) continue;
            folded[i] = SearchFold(static_cast<unsigned char>(word[i]));
        }
    }
    RecordPairOccurrences(s, folded, length, true);
    // These sets hold the letters a head may begin with: those of the folded word, plus the ones a
    // pair replacement would bring to the first two places.
    bool firstOk[256] = {}, secondOk[256] = {};
    firstOk[static_cast<uint8_t>(folded[0])] = true;
    if (length > 1) secondOk[static_cast<uint8_t>(folded[1])] = true;
    for (int k = 0; k < w.occurrenceCount; ++k) {
        const PairOccurrence& o = w.occurrences[k];
        // Turns a distance from the end into an index. In a word of five letters, fromEnd 5 means
        // the pair starts at the first letter and fromEnd 4 at the second.
        const int q = length - o.fromEnd;
        const uint8_t* second = lex.PairSecond[o.pair];
        const int l2 = lex.PairSecondLength[o.pair];
        if (q == 0 && l2 > 0) firstOk[second[0]] = true;
        if (q == 0 && l2 > 1) secondOk[second[1]] = true;
        if (q == 1 && l2 > 0) secondOk[second[0]] = true;
    }
    // Letter p of a head is explained by a pair whose replacement covers p.
    auto explained = [&](int p, char letter) {
        for (int k = 0; k < w.occurrenceCount; ++k) {
            const PairOccurrence& o = w.occurrences[k];
            const int q = length - o.fromEnd;
            const int l2 = lex.PairSecondLength[o.pair];
            // A replacement of two letters starting at index 1 explains the letters at 1 and 2,
            // but not the one at 3.
            if (q <= p && p < q + l2 && lex.PairSecond[o.pair][p - q] == static_cast<uint8_t>(letter)) return true;
        }
        return false;
    };
    w.headCount = 0;
    WalkPrefixTable(s, [&](const Head& h) {
        // Once the array is full, further heads from the table are passed over.
        if (w.headCount >= MaxHeads) return;
        int significant = 0;
        while (significant < 4 && h.letters[significant] != ' ') ++significant;
        if (significant == 0) return;
        auto fold = [](char c) { return static_cast<uint8_t>(SearchFold(static_cast<unsigned char>(c))); };
        // The letter is tried folded and as stored, since letters from pair replacements enter the
        // sets without folding.
        if (!firstOk[fold(h.letters[0])] && !firstOk[static_cast<uint8_t>(h.letters[0])]) return;
        if (significant >= 2 && !secondOk[fold(h.letters[1])] && !secondOk[static_cast<uint8_t>(h.letters[1])]) return;
        // A head of one letter is kept for a word of one letter and no other.
        if (significant == 1 && length > 1) return;
        // The third and fourth letters must agree with the folded word or come from a pair. Past
        // the end of the word a pair is the one remaining way.
        for (int p = 2; p < significant; ++p) {
            const bool agrees = p < length && fold(h.letters[p]) == static_cast<uint8_t>(folded[p]);
            if (!agrees && !explained(p, h.letters[p])) return;
        }
        w.heads[w.headCount++] = h;
    });

    // Called from a check, the search runs with the parameters of the
    // lexicon's first strategy of type 4, as a suggestion command.
    const int16_t command = check.Command;
    const bool fromCheck = command < CmdSuggest;
    uint8_t savedParams[StrategyRows];
    // LoadStrategy overwrites the parameters even for columns that turn out not to be of type 4,
    // so they are saved before the first try.
    std::memcpy(savedParams, w.params, sizeof savedParams);
    const int savedStrategy = w.strategy;
    if (fromCheck) {
        bool loaded = false;
        for (int col = 0; col < lex.StrategyCount && !loaded; ++col)
            if (LoadStrategy(s, col) && w.params[RowType] == 4) loaded = true;
        if (!loaded) std::memcpy(w.params, FallbackSimilar, sizeof w.params);
        check.Command = CmdMoreSuggestions;
    }
    // The word goes in unfolded; folding served to choose the heads, and the visitor compares the
    // spelling as typed.
    ScanHeads(s, word, length);
    if (fromCheck) {
        check.Command = command;
        std::memcpy(w.params, savedParams, sizeof savedParams);
        w.strategy = savedStrategy;
    }
    return check.List.Count;
}

// Makes the lowest and highest block keys a match can have. For "c?t*" with four key letters, low
// is c, 0x01, t, 0x01 and high is c, 0xFF, t, 0xFE. Positions behind a shorter pattern without a
// star stay spaces in both.
void WildcardKeys(const char* pattern, int n, int keyLength, char low[4], char high[4])
{
    std::memset(low, ' ', 4);
    std::memset(high, ' ', 4);
    keyLength = std::clamp(keyLength, 1, 4);
    bool star = false;
    for (int i = 0; i < keyLength; ++i) {
        if (i < n && pattern[i] == '*') star = true;
        if (star) low[i] = '\x01';
        else if (i < n) low[i] = pattern[i] == '?' ? '\x01' : pattern[i];
    }
    star = false;
    for (int i = 0; i < keyLength; ++i) {
        if (i < n && pattern[i] == '*') star = true;
        if (star) high[i] = static_cast<char>(0xFF);
        else if (i < n) high[i] = pattern[i] == '?' ? static_cast<char>(0xFF) : pattern[i];
    }
    if (static_cast<unsigned char>(high[keyLength - 1]) == 0xFF) high[keyLength - 1] = static_cast<char>(0xFE);
}

// A pattern that is too long returns ResultError before the command and the list are touched.
// Otherwise the list is emptied and filled anew from the blocks between the two keys.
int WildcardSearch(SpellRequestBlock& block, Session& s)
{
    LexiconInfo& lex = s.lexicon;
    CheckState& check = s.check;
    Work& w = s.suggest;
    char pattern[WordTextSize + 1] = {};
    std::memcpy(pattern, block.Word, strnlen(block.Word, MaxWord));
    int16_t letters = 0, bound = 0;
    // This call may change the pattern, so its length is measured afterwards. The two numbers it
    // gives become the shortest and longest word length the visitor lets through.
    PrepareWildcard(pattern, letters, bound, MaxWord);
    w.shortest = letters;
    w.longest = bound;
    const int n = static_cast<int>(std::strlen(pattern));
    if (n > lex.MaxWordLength) return ResultError;
    check.Command = CmdWildcard;
    char low[4], high[4];
    WildcardKeys(pattern, n, lex.KeyLength, low, high);
    int count = 0;
    const int first = FindBlockRange(s, low, 0, 3, count);
    const int top = FindBlockRange(s, high, 0, 3, count);
    const int last = std::min<int>(top + count, lex.BlockCount - 1);
    ResetList(check.List);

    // Works without heads: each word is tested for its form number, length, pattern and form, in
    // that order, and the form decoded into slot 0 goes straight to MakeSuggestion.
    class WildcardVisitor final : public RecordVisitor {
    public:
        WildcardVisitor(Session& s, const char* p, int n) : s_(s), p_(p), n_(n) {}
        RecordStep Visit(const BlockRecord& r) override
        {
            const Work& w = s_.suggest;
            if (r.form == 0 || r.form > s_.lexicon.FormClassesSize / FormClassSize) {
                corrupt = true;
                return RecordStep::Stop;
            }
            if (r.length < w.shortest || r.length > w.longest) return RecordStep::Next;
            if (!MatchWildcard(r.word, static_cast<int16_t>(r.length), p_, static_cast<int16_t>(n_))) return RecordStep::Next;
            if (!FormOffered(s_, r, r.length)) return RecordStep::Next;
            if (MakeSuggestion(s_, r.word, r.length, s_.forms[0]) == ListFull || IsFull(s_)) return RecordStep::Stop;
            return RecordStep::Next;
        }
        bool corrupt = false;

    private:
        Session& s_;
        const char* p_;
        int n_;
    };
    const FormsAside aside(s);
    WildcardVisitor v(s, pattern, n);
    // A bad block or form number ends the scan but keeps what was found, so the result still
    // depends on whether the list holds anything.
    for (int b = first; b <= last && !IsFull(s); ++b) {
        const int r = VisitBlock(s, b, v);
        if (r < 0 || v.corrupt || r == 1) break;
    }
    return check.List.Count ? ResultFound : ResultNotFound;
}

}  // namespace pelmac::suggest

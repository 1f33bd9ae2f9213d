// Lxspl: the command dispatch with its per-call preparation and copy-back.
#include <algorithm>
#include <cstring>

#include "pelmac.h"
#include "speller.h"
#include "spellutil.h"
#include "romance/romance.h"
#include "suggest/suggest.h"

using namespace spell;

namespace pelmac {

namespace {

// Serves one spelling request per call, with a caller-owned block that carries the command, the
// word, the options and the results. Opening and closing are handled at once; other commands need
// an open session, whose pointers are re-aimed at the block before options, subsets and word
// length are checked. Dispatch then runs the command against the session, and the counts and split
// parts gathered there are copied back to the block on success and refusal alike. Follow-up
// suggestion calls rely on state that an earlier call left in the session.
bool OptionsRefused(int language, int options, uint32_t allowed)
{
    if (!(options & allowed)) return true;
    // Language 5 has two exclusive pairs, and bits from different pairs may combine: 0x50 passes
    // this line, while 0xC0 and 0x30 are refused.
    if (language == 5) return (options & 0xC0) == 0xC0 || (options & 0x30) == 0x30;
    // Other languages take a single option bit: 0x40 & 0x3F is 0, so it passes, but 0x50 & 0x4F
    // leaves 0x40 and is refused.
    return (options & (options - 1)) != 0;
}

inline void CopyResultsToBlock(SpellRequestBlock& block, Session& s)
{
    if (block.Command == CmdOpen || block.Command == CmdClose) return;
    block.Command = s.check.Command;
    block.SessionValues[0] = s.check.MarkMask[0];
    block.SessionValues[1] = s.check.MarkMask[1];
    block.SuggestionCount = s.check.List.Count;
    block.SuggestionBytes = s.check.List.Bytes;
    // Without an affix table the block keeps whatever split parts it already holds.
    if (s.affix.TableSize) {
        std::memcpy(block.SplitPrefix, s.affix.Prefix, sizeof s.affix.Prefix);
        std::memcpy(block.SplitSuffix, s.affix.Suffix, sizeof s.affix.Suffix);
    }
}

// Language 3 writes "l.l" with a middle dot.
void ToMiddleDot(char* w)
{
    const size_t n = std::strlen(w);
    // Starting at 1 and stopping before the last byte guarantees both neighbours exist. Writing i
    // + 1 < n rather than i < n - 1 keeps an empty word from wrapping the unsigned length.
    for (size_t i = 1; i + 1 < n; ++i)
        if (w[i] == '.' && (w[i - 1] | 0x20) == 'l' && (w[i + 1] | 0x20) == 'l') w[i] = static_cast<char>(0xB7);
}

// Undoes ToMiddleDot in place over the suggestion list. One byte replaces one byte, so the offsets
// stay valid; SuggestionCount must be set beforehand.
void FromMiddleDot(SpellRequestBlock& block)
{
    for (int i = 0; i < block.SuggestionCount; ++i) {
        char* w = block.Suggestions + block.SuggestionOffsets[i];
        // The scan is bounded by what remains of the buffer after this entry's offset.
        const size_t n = strnlen(w, static_cast<size_t>(SuggestionCapacity - block.SuggestionOffsets[i]));
        for (size_t k = 1; k + 1 < n; ++k)
            if (static_cast<unsigned char>(w[k]) == 0xB7 && (w[k - 1] | 0x20) == 'l' && (w[k + 1] | 0x20) == 'l') w[k] = '.';
    }
}

int Dispatch(const char* word, SpellRequestBlock& block, Session& s)
{
    bool done = false;
    if (block.Command == CmdCheck) {
        // NormaliseInput works on a copy of its own, so the word goes as it
        // is; Lxspl has measured it (at most MaxWord) into WordLength.
        const char* text = word[0] ? word : block.Word;
        if (!text[0]) return ResultError;
        // When done comes back true, r is already the final answer and CheckWord is skipped.
        const int r = NormaliseInput(text, block.WordLength, block, s, done);
        return done ? r : CheckWord(block, s);
    }
    const int language = block.Language;
    const bool middleDot = language == 3 && block.Options == 64;
    // The rewrites below need a writable word, and the zero fill supplies the terminator that
    // memcpy leaves out.
    char copy[WordTextSize + 1] = {};
    std::memcpy(copy, word, strnlen(word, MaxWord));
    switch (block.Command) {
    case CmdWildcard: {
        if (language == 4 || language == 18) return ResultNotFound;
        const int r = NormaliseInput(copy, block, s, done);
        if (done) return r;
        s.check.List.MaxCount = MaxSuggestions;
        return suggest::WildcardSearch(block, s);
    }
    case CmdSuggest:
    case CmdMoreSuggestions: {
        // CmdMoreSuggestions skips this preparation and carries on from the session's SuggestWord
        // and strategy marks; resetting them would restart the search.
        if (block.Command == CmdSuggest) {
            if (middleDot) ToMiddleDot(copy);
            // Setting bit 0x20 matches both 0x81 and 0xA1; adding 0x44 turns them into 0xC5 and
            // 0xE5, so that bit is preserved.
            if (language == 2 && block.Options == 64)
                for (char* p = copy; *p; ++p)
                    if ((static_cast<unsigned char>(*p) | 0x20) == 0xA1) *p = static_cast<char>(static_cast<unsigned char>(*p) + 0x44);
            NormaliseInput(copy, block, s, done);
            SplitForSuggestions(block, s);
            s.check.StrategyMarks[0] = s.check.StrategyMarks[1] = 0xFF;
        }
        s.check.List.MaxCount = MaxSuggestions;
        // Repeating this on a follow-up call is harmless, because a converted dot no longer
        // matches.
        if (middleDot) ToMiddleDot(s.SuggestWord);
        const int mode = (block.SuggestAll ? 2 : 0) + (block.SuggestStep ? 1 : 0);
        const int added = (language == 4 || language == 18) ? CallLanguageModule(block, s.SuggestWord)
                                                             : suggest::NextSuggestions(s, s.SuggestWord, mode);
        // The engine's error stays an error; anything else it answers means "more may follow".
        if ((language == 4 || language == 18) && added == ResultError) return ResultError;
        int r = added ? ResultMore : ResultExhausted;
        // A full list takes precedence over both other results, even if this call added nothing.
        if (s.check.List.Count >= MaxSuggestions) r = ResultListFull;
        // FromMiddleDot loops over this count, so it cannot wait for the copy-back in
        // CopyResultsToBlock.
        block.SuggestionCount = s.check.List.Count;
        if (language == 3) FromMiddleDot(block);
        return r;
    }
    case CmdSplitSuggestions: {
        NormaliseInput(copy, block, s, done);
        s.check.List.MaxCount = MaxSuggestions;
        static constexpr int splitLanguages[] = {1, 2, 3, 5, 8, 9, 12, 15, 16};
        const bool splits = std::find(std::begin(splitLanguages), std::end(splitLanguages), language) != std::end(splitLanguages);
        const int n = static_cast<int>(strnlen(block.Word, MaxWord));
        // A word of five bytes or fewer is split only if it starts with a digit; six bytes are
        // enough otherwise.
        if (splits && n > 0 && (n > 5 || (ClassOf(s.lexicon.ClassTable, block.Word[0]) & ClsDigit)))
            suggest::SplitIntoTwoWords(block.Word, block, s);
        return ResultExhausted;
    }
    case CmdMultiWord: {
        if (middleDot) ToMiddleDot(copy);
        NormaliseInput(copy, block, s, done);
        s.check.List.MaxCount = MaxSuggestions;
        const bool parts = block.TokenInfo[4] | block.TokenInfo[5] | block.TokenInfo[6] | block.TokenInfo[7];
        if (parts && !block.SplitSuffix[0]) {
            // MultiPartCheck also receives the block, so it gets a separate copy that changes to
            // block.Word cannot disturb.
            char word[WordTextSize] = {};
            std::memcpy(word, block.Word, strnlen(block.Word, MaxWord));
            suggest::MultiPartCheck(word, block, s);
        }
        block.SuggestionCount = s.check.List.Count;
        if (language == 3) FromMiddleDot(block);
        return ResultExhausted;
    }
    default:
        return ResultError;
    }
}

}  // namespace

}  // namespace pelmac

using namespace pelmac;

extern "C" int32_t Lxspl(const char* word, SpellRequestBlock* b)
{
    if (!b) return ResultError;
    SpellRequestBlock& block = *b;
    // A null word is treated as an empty one, which makes the call fall back on block.Word.
    if (!word) word = "";
    block.Detail = 0;
    block.ShapeCode = 0;
    block.OptionStatus = 0;
    const int command = block.Command;

    if (command == CmdOpen) {
        // This test looks at the pointer and not at Status, so a block must have Session null or
        // valid before its first open.
        if (block.Session) CloseSpeller(block);  // an open while open replaces the session
        block.Status = 0;
        int r = OpenSpeller(block);
        // Closing after a failed open releases the partial session, while r keeps the error for
        // the caller.
        if (r == ResultError) CloseSpeller(block);
        block.Result = r;
        return r;
    }
    if (command == CmdClose) {
        const int r = CloseSpeller(block);
        block.Result = r;
        return r;
    }
    // The session is looked up only when the status bit is set. The error return below bypasses
    // finish, which dereferences the session.
    Session* s = (block.Status & StatusSessionOpen) ? SessionOf(block) : nullptr;
    if (!s) {
        block.Detail |= DetailNotOpen;
        block.Result = ResultError;
        return ResultError;
    }

    CheckState& check = s->check;
    check.Command = static_cast<int16_t>(command);
    // Suggestions are written straight into the caller's arrays, so these pointers must follow the
    // block passed in this call; only the counts need copying back.
    check.List.Buffer = block.Suggestions;
    check.List.Offsets = block.SuggestionOffsets;
    check.Subsets = static_cast<int16_t>(block.Subsets == 16 ? 0xFF : block.Subsets);
    check.Options = static_cast<int16_t>(block.Options & 0xFFFF);
    s->lexicon.CodeStrings = s->sections[SecCodeStrings].data();
    s->lexicon.CodeTable = s->sections[SecCodeTable].data();
    s->lexicon.CodeLengths = s->sections[SecCodeLengths].data();
    s->lexicon.BlockKeys = s->sections[SecBlockKeys].data();
    s->lexicon.FormClasses = s->sections[SecFormClasses].data();
    s->affix.Table = s->sections[SecElisionTable].data();

    auto finish = [&](int r) {
        block.Result = r;
        CopyResultsToBlock(block, *s);
        return r;
    };
    const int options = block.Options & 0xFFFF;
    // Zero options and the options already active skip the test.
    if (options && options != s->ActiveOptions && OptionsRefused(block.Language, options, block.AllowedOptions)) {
        block.OptionStatus |= OptionRefused;
        return finish(ResultError);
    }
    if (block.SubsetMask == 128) {
        block.Subsets = 128;
        check.Subsets = 128;
    } else {
        // A request for all subsets meets any subset the lexicon has.
        const uint32_t requested = block.Subsets == 16 ? 0xFFFFu : static_cast<uint32_t>(block.Subsets);
        // The low four bits cannot satisfy a request: 0x11 against a mask of 0x31 leaves 0x10 and
        // passes, but 0x01 against 0x01 leaves 0 and is refused.
        if ((requested & block.SubsetMask & 0xFFF0) == 0) {
            block.OptionStatus |= OptionNoSubset;
            return finish(ResultError);
        }
        if (block.Subsets & 1) block.OptionStatus |= OptionSubsetOne;
    }
    // The bounded scan detects an overlong word without reading past WordTextSize bytes.
    const size_t length = strnlen(word, WordTextSize);
    if (length > 0) {
        if (length > static_cast<size_t>(MaxWord)) return finish(ResultError);
        block.WordLength = static_cast<int16_t>(length);
    } else {
        // With no word passed, the block's own is measured. If that is empty too, the length is 0
        // and CmdCheck answers ResultError.
        const size_t own = strnlen(block.Word, WordTextSize);
        if (own > static_cast<size_t>(MaxWord)) return finish(ResultError);
        block.WordLength = static_cast<int16_t>(own);
    }
    return finish(Dispatch(word, block, *s));
}

extern "C" int32_t Lxpd(void)
{
    return 0;
}

// The word check of command 3: preparation, tokeniser, lookup hub,
// acceptance and capitalisation.
#include <algorithm>
#include <cstring>

#include "romance/romance.h"
#include "speller.h"
#include "spellutil.h"

namespace pelmac {

using namespace spell;

namespace {

// Check state flags.
constexpr uint16_t CheckOrdinal = 0x0001;
constexpr uint16_t CheckApostrophe = 0x0400;

// Lookup marks (the Flags of the session).
constexpr int16_t MarkStored = 0x0001;
constexpr int16_t MarkNeedsStop = 0x0002;
constexpr int16_t MarkOffered = 0x0004;
constexpr int16_t MarkHash = 0x0020;
constexpr int16_t MarkSearch = 0x0040;
constexpr int16_t MarkStoredMissing = 0x0200;
constexpr int16_t MarkKnownMissing = 0x0400;

constexpr uint32_t OtherLetters = ClsUpper | ClsLower | ClsCaseless;

void ClearForms(Session& s)
{
    s.check.FormCount = 0;
    // Written out: as a loop or memset the compiler picks a slow string store.
    static_assert(MaxForms == 5);
    s.forms[0] = FoundForm{};
    s.forms[1] = FoundForm{};
    s.forms[2] = FoundForm{};
    s.forms[3] = FoundForm{};
    s.forms[4] = FoundForm{};
}

int Offer(Session& s, const char* text)
{
    return AddListEntry(text, static_cast<int16_t>(std::strlen(text)), s.check.List, DuplicatesAny);
}

// The hash table is a cache in front of the search; the word index answers
// as the search does at less cost, so with it the cache stands aside.
bool HashPath(const SpellRequestBlock& block, Session& s, int length)
{
    if (s.index.state == WordIndex::Built) return false;
    return block.HashMemory && length < 18 && (!block.AuxSwitch || !s.lexicon.CompoundTableSize) && !WordIndexReady(s);
}

}  // namespace

int ComputeCaseCode(const char* text, int first, int last, uint32_t mask[2], CharClassTable table)
{
    MaskClear(mask);
    int capitals = 0;
    bool small = false, initial = false, seen = false;
    int firstLetter = first;
    for (int p = first; p <= last; ++p) {
        const uint32_t c = ClassOf(table, text[p]);
        if (c & ClsUpper) {
            MaskSet(mask, p - first);
            ++capitals;
            if (p == firstLetter) initial = true;
            seen = true;
        } else if (c & OtherLetters) {
            small = true;
            seen = true;
        } else if (!seen) {
            ++firstLetter;
        }
    }
    if (initial && capitals == 1) return CaseInitial;
    if (small) return capitals ? CaseMixed : CaseLower;
    return capitals ? CaseAllUpper : CaseLower;
}

int ElisionTableLookup(const char* text, int first, int last, uint16_t& check, int& slot, uint16_t tableSize,
                       const uint8_t* table)
{
    const int slots = tableSize / 4;
    if (slots == 0 || !table) return ResultNotFound;
    uint16_t hash = 0;
    HashWord(text, static_cast<int16_t>(first), static_cast<int16_t>(last), check, hash);
    const int k = check & 7;
    int at = hash & ((tableSize - 1) >> 2);
    int step = 3 - k;
    for (int probe = 0; probe < 11; ++probe) {
        const uint32_t entry = lexicon::Be32(table + 4 * at);
        if (entry == 0) return ResultNotFound;
        if ((entry & 0x7FFF) == check) {
            slot = at;
            return ResultFound;
        }
        step += 2 * k;
        at = ((at + step) % slots + slots) % slots;
    }
    return ResultNotFound;
}

namespace {

bool IsSentenceMark(char c, int language, CharClassTable table)
{
    if (!std::strchr("!,.:;?", c) || c == '\0') return false;
    return (ClassOf(table, c) & ClsPunct) || (language == 8 && (c == '!' || c == '?'));
}

// Runs of exactly two equal sentence marks; the mark next to the word counts
// only when the word does not end (or begin) with that same character.
void FlagDoubledPunctuation(SpellRequestBlock& block, CharClassTable table)
{
    if (!block.TrailPunct[0] && !block.LeadPunct[0]) return;  // no marks beside the word
    const int language = block.Language;
    auto scan = [&](const char* text, int n, int from, int step) {
        int count = 0;
        char previous = 0;
        for (int i = from; i >= 0 && i < n; i += step) {
            const char c = text[i];
            if (!IsSentenceMark(c, language, table)) {
                count = 0;
                previous = 0;
                continue;
            }
            if (count == 2 && c != previous) return -1;
            count = c == previous ? count + 1 : 1;
            previous = c;
        }
        return count;
    };
    const int trail = static_cast<int>(std::strlen(block.TrailPunct));
    const int lead = static_cast<int>(std::strlen(block.LeadPunct));
    const int length = static_cast<int>(std::strlen(block.Word));
    int run = scan(block.TrailPunct, trail, trail - 1, -1);
    bool found = run < 0 || (run == 2 && (length == 0 || block.Word[length - 1] != block.TrailPunct[0]));
    if (!found) {
        run = scan(block.LeadPunct, lead, 0, 1);
        found = run < 0 || (run == 2 && (length == 0 || block.Word[0] != block.LeadPunct[lead - 1]));
    }
    if (found) block.Detail |= DetailBadPunctuation;
}

}  // namespace

namespace {

// What the tokeniser's pass asks of a byte; the separator is that of the
// byte once lowered.
constexpr uint16_t KindCapital = 0x01;
constexpr uint16_t KindLetter = 0x02;
constexpr uint16_t KindWildcard = 0x04;
constexpr uint16_t KindApostrophe = 0x08;
constexpr uint16_t KindSeparator = 0x10;
constexpr uint16_t KindAccentedCapital = 0x20;  // one that the language and options refuse
constexpr uint16_t KindMark = 0x40;             // a mark that the balance of marks weighs
constexpr uint16_t KindSmallLetter = 0x80;      // a letter that is no capital
constexpr uint16_t KindIgnore = 0x100;  // the block's ignore character; never 0, which ends the token

// A byte's entry in the tokeniser's table: its capital bit at bit 0 and its
// letter bit at bit 32, so that one shift gathers both position masks of a
// token of up to 32 bytes; its kinds at bits 8-23, the byte lowered at 24-31.
constexpr uint64_t EntryBits = 0x0000000100000001ull;
constexpr int EntryKindsShift = 8;
constexpr int EntryLoweredShift = 24;

void MakeLetterTable(Session& s, CharClassTable table, char ignore, int language, bool plainDiaeresis)
{
    for (int b = 0; b < 256; ++b) {
        const uint32_t c = ClassOf(table, static_cast<char>(b));
        const bool upper = c & ClsUpper;
        const unsigned char lowered = static_cast<unsigned char>(b + (upper ? 32 : 0));
        uint16_t k = 0;
        if (upper) k |= KindCapital;
        if (c & OtherLetters) k |= KindLetter;
        if (b && b == static_cast<unsigned char>(ignore)) k |= KindIgnore;
        if (b == '?' || b == '*') k |= KindWildcard;
        if (b == '\'') k |= KindApostrophe;
        if (lowered == '-' || lowered == '.' || lowered == '/' || lowered == 0x97) k |= KindSeparator;
        // Language 8 under option 0x40 lets an accented capital with a diaeresis pass.
        if (upper && (c & 0x4064000u) && (c & ClsVowel) && (!plainDiaeresis || !(c & ClsDiaeresis)))
            k |= KindAccentedCapital;
        if (IsBalanceMark(static_cast<unsigned char>(b), language, table)) k |= KindMark;
        if ((c & OtherLetters) && !upper) k |= KindSmallLetter;
        s.letterTable[b] = (upper ? 1u : 0u) | ((c & OtherLetters) ? uint64_t{1} << 32 : 0) |
                           static_cast<uint64_t>(k) << EntryKindsShift | static_cast<uint64_t>(lowered) << EntryLoweredShift;
    }
    s.letterKindsOf = table;
    s.letterKindsIgnore = ignore;
    s.letterKindsLanguage = static_cast<int16_t>(language);
    s.letterKindsPlainDiaeresis = plainDiaeresis;
}

inline void PrepareLetterKinds(Session& s, CharClassTable table, char ignore, int language, bool plainDiaeresis)
{
    if (s.letterKindsOf != table || s.letterKindsIgnore != ignore || s.letterKindsLanguage != language ||
        s.letterKindsPlainDiaeresis != plainDiaeresis)
        MakeLetterTable(s, table, ignore, language, plainDiaeresis);
}

struct LetterPass {
    uint64_t capitalBits = 0;  // position 0 in bit length - 1
    uint64_t letterBits = 0;
    unsigned seenKinds = 0;
};

// The tokeniser's pass over n bytes, lowering them into word (which may be
// from itself). Kept apart so that its sums stay in registers.
[[gnu::always_inline]] inline LetterPass KindPass(const char* from, int n, char* word, const Session& s)
{
    uint64_t seen = 0;
    const uint64_t* t = s.letterTable;
    if (n <= 32) {
        uint64_t bits = 0;  // capitals in the low half, letters in the high half
        for (int i = 0; i < n; ++i) {
            const uint64_t e = t[static_cast<unsigned char>(from[i])];
            bits = bits << 1 | (e & EntryBits);
            seen |= e;
            word[i] = static_cast<char>(e >> EntryLoweredShift);
        }
        return {bits & 0xFFFFFFFFu, bits >> 32, static_cast<unsigned>(seen >> EntryKindsShift) & 0xFFFFu};
    }
    uint64_t capitalBits = 0, letterBits = 0;
    for (int i = 0; i < n; ++i) {
        const uint64_t e = t[static_cast<unsigned char>(from[i])];
        capitalBits = capitalBits << 1 | (e & 1);
        letterBits = letterBits << 1 | (e >> 32 & 1);
        seen |= e;
        word[i] = static_cast<char>(e >> EntryLoweredShift);
    }
    return {capitalBits, letterBits, static_cast<unsigned>(seen >> EntryKindsShift) & 0xFFFFu};
}

// Whether the word holds a mark that the balance of marks weighs, by the
// table of the last tokenisation (made again if the word's language differs).
bool WordHasMarks(const SpellRequestBlock& block, Session& s)
{
    PrepareLetterKinds(s, s.lexicon.ClassTable, block.IgnoreChar, block.Language,
                       block.Language == 8 && (block.Options & 0x40));
    const uint64_t mark = static_cast<uint64_t>(KindMark) << EntryKindsShift;
    for (const char* p = block.Word; p < block.Word + MaxWord && *p; ++p)
        if (s.letterTable[static_cast<unsigned char>(*p)] & mark) return true;
    return false;
}

// The tokeniser over the token's n bytes and the NUL after them, which lie
// outside the block.
int TokeniseCopy(const char* tok, const int n, SpellRequestBlock& block, Session& s)
{
    const CharClassTable table = s.lexicon.ClassTable;
    const int language = block.Language;
    CheckState& check = s.check;
    block.Word[0] = block.LeadPunct[0] = block.TrailPunct[0] = '\0';
    block.Flags = 0;
    std::memset(block.WordFlags, 0, sizeof block.WordFlags);
    check.Flags = 0;
    MaskClear(check.IgnoreMask);
    ClearForms(s);

    int16_t start = 0, end = static_cast<int16_t>(n - 1);
    if (block.SplitSwitch) {
        uint16_t flags = 0;
        if (!NothingToTrim(tok, n, table) && TrimPunctuation(tok, n, start, end, flags, table) == 8) {
            const char c = n ? tok[start] : '\0';
            if (start == end && language == 17 && (c == 'N' || c == 'T') && (flags & TrimApostropheBefore)) {
                block.Word[0] = c;
                block.Word[1] = '\0';
                block.Detail |= DetailCorrectionOffered;
                const char lower[2] = {static_cast<char>(c + 32), '\0'};
                Offer(s, lower);
                return ResultNoWord;
            }
            if (start == end && language == 16 && c == 'i' && !(flags & TrimFullStopAfter)) {
                std::strcpy(block.Word, "i");
                block.Detail |= DetailCorrectionOffered;
                Offer(s, "I");
                return ResultNoWord;
            }
            if ((flags & TrimFullStopAfter) || (flags & 0xFF00) == 0) return ResultNoWord;
        }
        block.WordFlags[0] = (flags & TrimFullStopAfter) != 0;
        if (flags & TrimBadPlace) block.Detail |= DetailBadPunctuation;
        if (flags & TrimHyphenAfter) block.WordFlags[1] = 1;
        else block.WordFlags[3] = (flags & TrimApostropheAfter) != 0;
        if (flags & TrimHyphenBefore) block.WordFlags[2] = 1;
        else block.WordFlags[4] = (flags & TrimApostropheBefore) != 0;
    }
    if (n == 0) return ResultNoWord;

    // Apostrophes next to the word.
    if (block.WordFlags[3] && block.WordFlags[4]) block.WordFlags[3] = block.WordFlags[4] = 0;
    if (block.WordFlags[3] && language != 15 && language != 16) {
        const char last = tok[end];
        const bool take = language == 5 || language == 6 || language == 9 ||
                          (language != 8 && ((last == 's' && s.lexicon.CompoundTableSize) || last == 'z' || last == 'x'));
        if (take && tok[end + 1] == '\'') ++end;
        block.WordFlags[3] = 0;
    }
    if (block.WordFlags[4] && language != 6 && language != 11 && language != 15 && language != 16) block.WordFlags[4] = 0;

    // One pass: the case code (as ComputeCaseCode finds it), the letter and
    // wildcard counts, and whether any separator needs marking, from one
    // table look-up per byte, lowering each byte into word as it goes.
    // Capital positions become bits, position 0 the top one, as MaskSet has
    // them; a capital is always a letter. An ignore character met on the way
    // (seldom) is trimmed from the ends or taken out inside, and the pass
    // made again. The word is made in block.Word; a refusal below leaves it
    // empty.
    const char ignore = block.IgnoreChar;
    char* const word = block.Word;
    int length = std::max(end - start + 1, 0);
    PrepareLetterKinds(s, table, ignore, language, language == 8 && (block.Options & 0x40));
    auto pass = [&](const char* from) { return KindPass(from, length, word, s); };
    LetterPass p = pass(tok + start);
    if (p.seenKinds & KindIgnore) {
        const int before = start;
        while (start <= end && tok[start] == ignore) ++start;
        if (start != before && block.AuxSwitch) block.Detail |= DetailIgnoreMarks;
        while (end >= start && tok[end] == ignore) --end;
        length = 0;
        for (int i = start; i <= end; ++i) {
            if (tok[i] == ignore) {
                MaskSet(check.IgnoreMask, length);
                continue;
            }
            word[length++] = tok[i];
        }
        p = pass(word);
    }
    if (start) std::memcpy(block.LeadPunct, tok, static_cast<size_t>(start));
    block.LeadPunct[start] = '\0';
    const int trail = n - 1 - end;
    if (trail > 0) std::memcpy(block.TrailPunct, tok + end + 1, static_cast<size_t>(trail));
    block.TrailPunct[std::max(trail, 0)] = '\0';
    // Position 0 to the top bit.
    const uint64_t capitalBits = length ? p.capitalBits << (64 - length) : 0;
    const uint64_t letterBits = length ? p.letterBits << (64 - length) : 0;
    const unsigned seenKinds = p.seenKinds;
    const bool accentedCapital = p.seenKinds & KindAccentedCapital;
    s.WordStart = start;
    s.WordEnd = static_cast<int16_t>(start + length - 1);
    // Whether a mask holds at most one position.
    auto atMostOne = [](uint64_t bits) { return (bits & (bits - 1)) == 0; };
    const bool oneCapital = capitalBits && atMostOne(capitalBits);
    const bool wild = seenKinds & KindWildcard;
    const bool separators = seenKinds & KindSeparator;
    const bool small = seenKinds & KindSmallLetter;
    check.CaseMask[0] = static_cast<uint32_t>(capitalBits >> 32);
    check.CaseMask[1] = static_cast<uint32_t>(capitalBits);
    if (seenKinds & KindApostrophe) check.Flags |= CheckApostrophe;
    if (!capitalBits) {
        check.CaseCode = CaseLower;  // most words
    } else {
        // The first letter decides whether the word begins with a capital.
        const bool initial = capitalBits & (uint64_t{1} << (63 - __builtin_clzll(letterBits)));
        check.CaseCode = initial && oneCapital ? CaseInitial : small ? CaseMixed : CaseAllUpper;
    }
    if (language == 3) {
        for (int i = 1; i + 1 < length; ++i)
            if (word[i - 1] == 'l' && word[i + 1] == 'l' &&
                ((word[i] == '.' && (block.Options & 0x80)) ||
                 (static_cast<unsigned char>(word[i]) == 0xB7 && (block.Options & 0x40)))) {
                block.Detail |= DetailVariant;
                word[0] = '\0';
                return ResultNotFound;
            }
    }
    if (language == 11) {
        // 0xFD is the letter "ij"; written out it may not outgrow the longest word.
        for (int i = 0; i < length; ++i) {
            if (static_cast<unsigned char>(word[i]) != 0xFD) continue;
            if (length + 1 > s.lexicon.MaxWordLength) {
                word[0] = '\0';
                return ResultNotFound;
            }
            std::memmove(word + i + 2, word + i + 1, static_cast<size_t>(length - i - 1));
            word[i] = 'i';
            word[i + 1] = 'j';
            ++length;
            if (check.CaseCode == CaseInitial || check.CaseCode == CaseMixed) {
                if (MaskTest(check.CaseMask, i)) MaskSet(check.CaseMask, i + 1);
                check.CaseCode = CaseMixed;
            }
        }
        word[length] = '\0';
    }
    const bool capsOnly = check.CaseCode == CaseAllUpper;
    if (accentedCapital && (((language == 8 || language == 5) && (block.Options & 0x40)) ||
                            (language == 15 && (capsOnly || ((block.Options & 0x40) && check.CaseCode != CaseLower))))) {
        block.Detail |= DetailVariant;
        word[0] = '\0';
        return ResultNotFound;
    }
    word[length] = '\0';
    block.WordLength = static_cast<int16_t>(length);
    FlagDoubledPunctuation(block, table);
    if (separators) {
        uint32_t single[2], slash[2], dash[2], dots[2];
        MarkSeparators(word, 0, static_cast<int16_t>(length), single, slash, dash, dots);
        const uint32_t* masks[4] = {dash, dots, slash, single};
        for (int m = 0; m < 4; ++m) {
            block.TokenInfo[2 * m] = masks[m][0];
            block.TokenInfo[2 * m + 1] = masks[m][1];
        }
    } else {
        for (int m = 0; m < 8; ++m) block.TokenInfo[m] = 0;
    }
    if (check.Command == CmdWildcard && wild) return 9;
    if (atMostOne(letterBits) && !wild) {
        uint16_t c = 0;
        int slot = 0;
        if (!s.affix.TableSize || length == 0 ||
            ElisionTableLookup(word, 0, length - 1, c, slot, s.affix.TableSize, s.sections[SecElisionTable].data()) !=
                ResultFound)
            return ResultNoWord;
    }
    return ResultNotFound;
}

}  // namespace

int TokeniseWord(const char* token, SpellRequestBlock& block, Session& s)
{
    char tok[WordTextSize] = {};
    const int n = static_cast<int>(strnlen(token, MaxWord));
    std::memcpy(tok, token, static_cast<size_t>(n));
    return TokeniseCopy(tok, n, block, s);
}

int NormaliseInput(const char* word, SpellRequestBlock& block, Session& s, bool& done)
{
    return NormaliseInput(word, static_cast<int>(strnlen(word, MaxWord)), block, s, done);
}

int NormaliseInput(const char* word, int copied, SpellRequestBlock& block, Session& s, bool& done)
{
    CheckState& check = s.check;
    done = true;
    // The tokeniser writes the block, so a word inside it (its Word field,
    // say) is copied first.
    char own[WordTextSize];
    const char* copy = word;
    const auto at = reinterpret_cast<uintptr_t>(word);
    const auto blockAt = reinterpret_cast<uintptr_t>(&block);
    if (at + static_cast<uintptr_t>(copied) >= blockAt && at < blockAt + sizeof block) {
        std::memcpy(own, word, static_cast<size_t>(copied));
        own[copied] = '\0';
        copy = own;
    }
    ResetList(check.List);
    // The tokeniser clears the forms itself.
    if (!copy[0]) ClearForms(s);
    check.SplitForm[0] = check.SplitForm[1] = 0;
    std::memset(check.Case, 0, sizeof check.Case);
    MaskClear(check.MarkMask);
    MaskClear(check.IgnoreMask);
    block.SessionValues[0] = block.SessionValues[1] = 0;
    block.AuxValues[0] = block.AuxValues[1] = 0;
    s.Flags = 0;

    // The hash table caches answers for one choice of subsets and options.
    if ((s.LastSubsets && s.LastSubsets != check.Subsets) || (s.ActiveOptions && s.ActiveOptions != check.Options))
        ClearHash(s);
    s.LastSubsets = check.Subsets;

    int r = ResultNotFound;
    if (copy[0]) {
        block.Result = ResultNotFound;
        std::memset(s.affix.Prefix, 0, sizeof s.affix.Prefix);
        std::memset(s.affix.Suffix, 0, sizeof s.affix.Suffix);
        s.ActiveOptions = check.Options;
        r = TokeniseCopy(copy, copied, block, s);
        if (check.Command == CmdCheck) {
            if (r == ResultNoWord) return (block.Detail & DetailCorrectionOffered) ? ResultChanged : ResultNoWord;
            if (r == 9 || (block.WordFlags[2] && block.WordFlags[1] && s.affix.TableSize == 0)) return ResultNotFound;
        }
        if (r == ResultChanged && (check.Flags & CheckOrdinal)) return ResultChanged;
    }
    done = false;
    std::memset(block.AltWord, 0, WordTextSize);
    if (check.Command != CmdSuggest && check.Command != CmdSplitSuggestions) return r;

    if (block.WordFlags[2] && block.WordFlags[1] && s.affix.TableSize == 0) block.Detail |= DetailHyphenAfter | DetailHyphenBefore;
    const size_t n = strnlen(block.Word, MaxWord);
    std::memcpy(s.SuggestWord, block.Word, n);
    s.SuggestWord[n] = '\0';
    if (block.WordFlags[0] && static_cast<int>(n) < s.lexicon.MaxWordLength) {
        s.SuggestWord[n] = '.';
        s.SuggestWord[n + 1] = '\0';
    }
    return r;
}

namespace {

constexpr unsigned char Yo = 0xA1;
constexpr unsigned char Ye = 0xE5;

// The word with ё written as е, looked up; the form tells where its ё stands.
int RussianYoVariant(const char* word, int length, SpellRequestBlock& block, Session& s)
{
    char replaced[WordTextSize] = {};
    int count = 0, last = -1;
    for (int i = 0; i < length; ++i) {
        replaced[i] = word[i];
        if (static_cast<unsigned char>(word[i]) == Yo) {
            replaced[i] = static_cast<char>(Ye);
            ++count;
            last = i;
        }
    }
    if (count == 0) return ResultNotFound;
    const int r = SearchWord(s, replaced, length);
    if (r != ResultFound) return r;
    const int n = s.forms[0].Extra;
    if (!(block.Options & 128) && count == 1 && n == length - last) return ResultFound;
    if (!(block.Options & 128) && n > 0 && n <= length) replaced[length - n] = static_cast<char>(Yo);
    Offer(s, replaced);
    block.Detail |= DetailVariant;
    s.Flags |= MarkOffered;
    return ResultChanged;
}

// Accented letters to their plain letter, by the upper-case form.
char FoldLetter(unsigned char c)
{
    const unsigned char upper = (c >= 0xE0 && c != 0xF7) ? static_cast<unsigned char>(c - 32) : c;
    char plain = 0;
    if (upper >= 0xC0 && upper <= 0xC5) plain = 'A';
    else if (upper == 0xC7) plain = 'C';
    else if (upper >= 0xC8 && upper <= 0xCB) plain = 'E';
    else if (upper >= 0xCC && upper <= 0xCF) plain = 'I';
    else if (upper >= 0xD2 && upper <= 0xD6) plain = 'O';
    else if (upper >= 0xD9 && upper <= 0xDC) plain = 'U';
    return plain ? static_cast<char>(plain + 32) : static_cast<char>(c);
}

}  // namespace

// Every letter with an acute or grave accent folded.
bool FoldAccents(char* text, int length, CharClassTable table)
{
    bool changed = false;
    for (int i = 0; i < length; ++i)
        if (ClassOf(table, text[i]) & (ClsAcute | ClsGrave)) {
            const char folded = FoldLetter(static_cast<unsigned char>(text[i]));
            changed |= folded != text[i];
            text[i] = folded;
        }
    return changed;
}

int LookupForm(const char* form, int length, SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    ClearForms(s);
    if (length <= 0 || length > s.lexicon.MaxWordLength) return ResultNotFound;
    if (block.Language == 4 || block.Language == 18) return CallLanguageModule(block, form);
    int16_t marks = 0;
    bool found = false, viaSearch = false;
    const bool hashPath = HashPath(block, s, length);
    auto selectByCase = [&]() {
        for (int i = 0; i < check.FormCount; ++i) {
            const uint8_t cls = s.forms[i].CaseClass;
            if (cls == check.CaseCode || (cls == 4 && check.CaseCode == CaseLower)) {
                check.SelectedFormFlags = s.forms[i].FormFlags;
                return true;
            }
        }
        return false;
    };
    if (hashPath) {
        const HashHit hit = HashLookup(s, form, length);
        if (hit.nonexistent) {
            s.Flags |= MarkKnownMissing;
            return ResultNotFound;
        }
        if (hit.found) {
            marks |= MarkHash;
            if (hit.single) {
                check.SelectedFormFlags = s.forms[0].FormFlags;
                found = true;
            } else {
                found = selectByCase();
            }
            // A hit without a form for the word's case is only a cache miss.
            if (!found) ClearForms(s);
        }
    }
    if (!found && SearchWord(s, form, length) == ResultFound) {
        marks |= MarkSearch;
        found = viaSearch = true;
        if (check.FormCount == 1) {
            check.SelectedFormFlags = s.forms[0].FormFlags;
        } else if (!selectByCase()) {
            if (s.forms[0].FormFlags & 1) check.SelectedFormFlags = s.forms[1].FormFlags;
            else if (s.forms[1].FormFlags & 1) check.SelectedFormFlags = s.forms[0].FormFlags;
        }
    }
    const int language = block.Language;
    if (viaSearch && hashPath) {
        const bool noStoring = language == 6 || language == 7 || language == 10 || language == 11 || language == 13 ||
                               language == 17;
        if (!noStoring || !((s.forms[0].FormFlags | s.forms[1].FormFlags) & 0x260)) {
            for (int i = 0; i < check.FormCount; ++i) {
                if (!HashInsert(s, form, length, s.forms[i], check.FormCount == 1)) break;
                marks |= MarkStored;
            }
        }
    }
    if (!found && (language == 5 || language == 8) && (block.Options & 0x40)) {
        // Capitals may have been typed without their accents.
        const bool capitals = check.CaseCode != CaseLower &&
                              (check.CaseCode != CaseInitial || (ClassOf(s.lexicon.ClassTable, form[0]) & ClsVowel));
        if (capitals && CheckAccentedCapitals(form, length, block, s) == ResultFound) {
            s.Flags |= marks;
            return ResultFound;
        }
    }
    if (!found && language == 11) {
        char folded[WordTextSize] = {};
        std::memcpy(folded, form, static_cast<size_t>(length));
        if (FoldAccents(folded, length, s.lexicon.ClassTable) && SearchWord(s, folded, length) == ResultFound) {
            Offer(s, folded);
            check.Flags |= 0x0002;
            s.Flags |= static_cast<int16_t>(marks | MarkOffered);
            return ResultChanged;
        }
    }
    // Under option 0x40 a French or Spanish answer depends on the capitals.
    const bool byCapitals = (language == 5 || language == 8) && (block.Options & 0x40);
    if (!found && hashPath && !byCapitals) {
        HashStoreNonexistent(s, form, length);
        marks |= MarkStoredMissing;
    }
    if (found && check.FormCount > 1) {
        // By case class, keeping the order within a class: an insertion sort,
        // as a stable sort would take a buffer from the heap for five forms.
        for (int i = 1; i < check.FormCount; ++i) {
            const FoundForm f = s.forms[i];
            int j = i;
            for (; j > 0 && f.CaseClass < s.forms[j - 1].CaseClass; --j) s.forms[j] = s.forms[j - 1];
            s.forms[j] = f;
        }
    }
    int result = found ? ResultFound : ResultNotFound;
    if (found && language == 6 && check.FormCount && s.lexicon.CompoundTableSize) {
        // Two words written as one: the readings stay for the compound rules.
        if (s.forms[0].FormFlags & 0x20) {
            result = ResultNotFound;
        } else if (check.FormCount > 1 && (s.forms[1].FormFlags & 0x20)) {
            if (!MaskTest(check.CaseMask, 0)) {
                result = ResultNotFound;
            } else if (check.CaseCode == CaseMixed) {
                check.FormCount = 1;
                s.forms[0].CaseClass = CaseInitial;
                MaskClear(s.forms[0].CapitalMask);
                MaskSet(s.forms[0].CapitalMask, 0);
            }
        }
    }
    if (language == 2) {
        const int n = s.forms[0].Extra;
        if (found && (block.Options & 64) && n > 0 && n <= length) {
            char offered[WordTextSize] = {};
            std::memcpy(offered, form, static_cast<size_t>(length));
            offered[length - n] = static_cast<char>(Yo);
            Offer(s, offered);
            block.Detail |= DetailChangedOffered;
            marks |= MarkOffered;
            result = ResultChanged;
        } else if (!found) {
            result = RussianYoVariant(form, length, block, s);
        }
    }
    s.Flags |= marks;
    return result;
}

int LookupText(const std::string& text, SpellRequestBlock& block, Session& s)
{
    if (text.empty() || static_cast<int>(text.size()) > s.lexicon.MaxWordLength) {
        s.check.FormCount = 0;
        return ResultNotFound;
    }
    return LookupForm(text.c_str(), static_cast<int>(text.size()), block, s);
}

int CheckCapitals(char* text, SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    if (check.Flags & CheckOrdinal) return ResultFound;
    const uint8_t code = check.CaseCode;
    // Small letters fit a form of small letters as they stand (most words).
    if (code == CaseLower && check.FormCount && (s.forms[0].CaseClass == CaseLower || s.forms[0].CaseClass == 4))
        return ResultFound;
    const CharClassTable table = s.lexicon.ClassTable;
    const int16_t length = static_cast<int16_t>(std::strlen(text));
    for (int i = 0; i < check.FormCount; ++i) {
        const FoundForm& f = s.forms[i];
        const uint8_t cls = f.CaseClass == 4 ? 0 : f.CaseClass;
        if (code == CaseMixed && s.forms[0].CaseClass == CaseMixed && block.WordFlags[2]) continue;
        if (CaseCompatible(text, length, code, check.CaseMask, cls, f.CapitalMask) == 0) {
            ApplyCase(text, length, cls, f.CapitalMask, code, table);
            return ResultFound;
        }
    }
    if (check.FormCount == 0) return ResultFound;
    if (block.Language == 6 && (block.Detail & DetailHyphenAfter)) return ResultNotFound;
    const FoundForm* best = &s.forms[0];
    for (int i = 0; i < check.FormCount; ++i) {
        const FoundForm& f = s.forms[i];
        if (f.CaseClass == code && f.CapitalMask[0] == check.CaseMask[0] && f.CapitalMask[1] == check.CaseMask[1]) {
            best = &f;
            break;
        }
        if ((f.CaseClass == 4 ? 0 : f.CaseClass) > (best->CaseClass == 4 ? 0 : best->CaseClass)) best = &f;
    }
    char offered[WordTextSize] = {};
    std::memcpy(offered, text, static_cast<size_t>(length));
    ApplyCase(offered, length, best->CaseClass == 4 ? 0 : best->CaseClass, best->CapitalMask, code == CaseMixed ? 0 : code,
              table);
    Offer(s, offered);
    block.Detail |= DetailCorrectionOffered;
    s.Flags |= MarkOffered;
    return ResultChanged;
}

namespace {

constexpr unsigned char LigatureAE = 0xC6, LigatureOE = 0xD7, Ligatureae = 0xE6, Ligatureoe = 0xF7;

}  // namespace

// French words spelt with or without a ligature ("c\xF7ur", "coeur"): the
// form's variant bit says which spelling it belongs to. A caller who chose
// neither spelling gets both accepted, not each one sent to the other.
int LigatureVariant(char* text, SpellRequestBlock& block, Session& s)
{
    const int variant = s.forms[0].Extra & 0x30;
    const int chosen = block.Options & 0x30;
    const int n = static_cast<int>(std::strlen(text));
    if (!variant || !chosen || (chosen & variant) || n == 0) return ResultFound;
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
    for (int i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == LigatureAE || c == LigatureOE || c == Ligatureae || c == Ligatureoe) {
            if (n + 1 > s.lexicon.MaxWordLength) return ResultFound;
            const bool upper = c == LigatureAE || c == LigatureOE;
            std::memmove(text + i + 2, text + i + 1, static_cast<size_t>(n - i));
            text[i] = (c == LigatureAE || c == Ligatureae) ? (upper ? 'A' : 'a') : (upper ? 'O' : 'o');
            // The second letter is a capital only in a word of capitals.
            text[i + 1] = upper && s.check.CaseCode == CaseAllUpper ? 'E' : 'e';
            break;
        }
        if (i + 1 < n && (lower(text[i]) == 'a' || lower(text[i]) == 'o') && lower(text[i + 1]) == 'e') {
            const bool upper = text[i] >= 'A' && text[i] <= 'Z';
            text[i] = static_cast<char>(lower(text[i]) == 'a' ? (upper ? LigatureAE : Ligatureae)
                                                             : (upper ? LigatureOE : Ligatureoe));
            std::memmove(text + i + 1, text + i + 2, static_cast<size_t>(n - i - 1));
            break;
        }
        if (i + 1 == n) return ResultFound;
    }
    CheckState& check = s.check;
    const int length = static_cast<int>(std::strlen(text));
    check.CaseCode = static_cast<uint8_t>(ComputeCaseCode(text, 0, length - 1, check.CaseMask, s.lexicon.ClassTable));
    ResetList(check.List);
    Offer(s, text);
    block.Detail |= DetailVariant;
    s.Flags |= MarkOffered;
    return ResultChanged;
}

namespace {

// Dutch "ij" at the start of a word takes both capitals or none.
int CheckDutchIj(SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    if (!check.FormCount || check.CaseCode == CaseAllUpper) return ResultNotFound;
    const FoundForm& f = s.forms[0];
    if ((f.CaseClass == 4 ? CaseLower : f.CaseClass) == check.CaseCode) return ResultNotFound;
    const int16_t length = static_cast<int16_t>(std::strlen(block.Word));
    char form[WordTextSize] = {};
    std::memcpy(form, block.Word, static_cast<size_t>(length));
    ApplyCase(form, length, f.CaseClass == 4 ? 0 : f.CaseClass, f.CapitalMask, check.CaseCode == CaseMixed ? 0 : check.CaseCode,
              s.lexicon.ClassTable);
    form[0] = 'I';
    form[1] = 'J';
    if (MaskTest(check.CaseMask, 0) && MaskTest(check.CaseMask, 1)) {
        std::memcpy(block.Word, form, static_cast<size_t>(length));
        return ResultFound;
    }
    Offer(s, form);
    block.Detail |= DetailCorrectionOffered;
    s.Flags |= MarkOffered;
    return ResultChanged;
}

}  // namespace

int AcceptForm(SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    if (block.Language == 3 && (block.Options & 64)) {
        const int n = static_cast<int>(std::strlen(block.Word));
        for (int i = 1; i + 1 < n; ++i)
            if (static_cast<unsigned char>(block.Word[i]) == 0xB7 && block.Word[i - 1] == 'l' && block.Word[i + 1] == 'l')
                block.Word[i] = '.';
    }
    if (block.Language != 3 && (s.Flags & MarkNeedsStop) && !(s.Flags & 0x10) &&
        (check.IgnoreMask[0] != check.MarkMask[0] || check.IgnoreMask[1] != check.MarkMask[1]))
        block.Detail |= DetailIgnoreMarks;
    int verdict = ResultFound;
    // German checks the full stop after the word once more (CheckWord).
    const bool stopAfter = block.WordFlags[0] && !(block.Language == 6 && s.lexicon.CompoundTableSize);
    if ((check.SelectedFormFlags & 1) && !stopAfter && !(s.Flags & 0x8) && !(check.Flags & 0x180)) {
        block.Detail |= DetailNeedsFullStop;
        s.Flags |= MarkNeedsStop;
        verdict = ResultWrongForm;
    }
    const bool compounds = s.lexicon.CompoundTableSize != 0;
    if (block.WordFlags[2]) {
        const uint16_t firstTwo = static_cast<uint16_t>(s.forms[0].FormFlags | s.forms[1].FormFlags);
        if (compounds && ((s.Flags & 0x8) || (firstTwo & 0x40A))) {
            const uint8_t code = check.CaseCode;
            if ((code == CaseInitial || code == CaseMixed) && s.forms[0].CaseClass != CaseMixed) {
                block.Detail |= DetailCorrectionOffered;
                Offer(s, block.Word);
                s.Flags |= MarkOffered;
                return ResultChanged;
            }
            if (code != CaseAllUpper) {
                if (!(block.Detail & DetailHyphenBefore)) block.Detail &= ~DetailNeedsFullStop;
                return ResultFound;
            }
            verdict = ResultFound;
        } else {
            block.Detail |= DetailHyphenBefore;
            verdict = ResultWrongForm;
        }
    }
    if (block.WordFlags[1]) {
        if (compounds && (s.Flags & 0x8) && !s.affix.TableSize) {
            if ((block.Detail & DetailHyphenAfter) && verdict == ResultFound) verdict = ResultWrongForm;
        } else if (s.affix.TableSize || block.Language == 2) {
            block.Detail |= DetailHyphenAfter;
            verdict = ResultWrongForm;
        }
        if (!(block.Detail & DetailHyphenAfter)) block.Detail &= ~DetailNeedsFullStop;
    }
    if (block.Language == 6 && (s.Flags & 0x8) && check.FormCount && (block.TokenInfo[6] || block.TokenInfo[7]) &&
        s.compound.SeamAfter > 0) {
        // A hyphenated compound: the part after the hyphen keeps its capital.
        MaskSet(s.forms[0].CapitalMask, s.compound.SeamAfter);
        s.forms[0].CaseClass = CaseMixed;
    }
    if (block.Language == 11 && block.Word[0] == 'i' && block.Word[1] == 'j') {
        const int ij = CheckDutchIj(block, s);
        if (ij != ResultNotFound) return ij == ResultFound ? verdict : ij;
    }
    const bool split = (s.affix.Prefix[0] || s.affix.Suffix[0]) && !(block.Detail & DetailAffixApart);
    const int capitals = split ? CheckSplitCase(block, s) : CheckCapitals(block.Word, block, s);
    if (block.Language == 5 && check.FormCount && (s.forms[0].Extra & 0x30)) {
        // The capitals are settled; the spelling variant may still be the wrong one.
        char* text = block.Word;
        if (capitals == ResultChanged && check.List.Count == 1) {
            std::memcpy(text, check.List.Buffer + check.List.Offsets[0], std::strlen(check.List.Buffer + check.List.Offsets[0]) + 1);
            ResetList(check.List);
            block.Detail &= ~DetailCorrectionOffered;
        }
        const int variant = LigatureVariant(text, block, s);
        if (variant == ResultChanged) return ResultChanged;
        if (capitals == ResultChanged && !check.List.Count) {
            Offer(s, text);
            block.Detail |= DetailCorrectionOffered;
        }
    }
    return capitals == ResultFound ? verdict : capitals;
}

namespace {

// Looks the word up with the full stop that follows it; on success the stop
// becomes part of the word.
int TryFullStop(SpellRequestBlock& block, Session& s, int& verdict)
{
    const int n = static_cast<int>(std::strlen(block.Word));
    if (!block.WordFlags[0] || s.affix.Suffix[0] || block.TrailPunct[0] != '.' || n + 1 > s.lexicon.MaxWordLength)
        return ResultNotFound;
    const uint32_t hadRule = block.Detail & DetailWordRule;
    block.Detail &= ~DetailWordRule;
    block.Word[n] = '.';
    block.Word[n + 1] = '\0';
    if (LookupForm(block.Word, n + 1, block, s) == ResultFound) {
        std::memmove(block.TrailPunct, block.TrailPunct + 1, std::strlen(block.TrailPunct));
        ++s.WordEnd;
        verdict = AcceptForm(block, s);
        return ResultFound;
    }
    block.Word[n] = '\0';
    if (hadRule) {
        block.Detail |= hadRule;
        s.Flags |= MarkOffered;
    }
    return ResultNotFound;
}

}  // namespace

namespace {

// "u.s.a." for "USA": letters and full stops taking turns, an "s" or "'s" at
// the end set aside; offered with the form's capitals.
int CheckDottedAbbreviation(const char* word, int length, SpellRequestBlock& block, Session& s)
{
    if (length < 2 || length > 33 || word[length - 1] != '.') return ResultNotFound;
    int end = length;
    const char* tail = "";
    if (end >= 3 && word[end - 1] == 's' && word[end - 2] == '\'') {
        tail = "'s";
        end -= 2;
    } else if (word[end - 1] == 's') {
        tail = "s";
        end -= 1;
    }
    const CharClassTable table = s.lexicon.ClassTable;
    char letters[WordTextSize] = {};
    int n = 0;
    for (int i = 0; i < end; i += 2) {
        if (!(ClassOf(table, word[i]) & OtherLetters) || i + 1 >= end || word[i + 1] != '.') return ResultNotFound;
        letters[n++] = word[i];
    }
    if (n < 2) return ResultNotFound;
    const bool possessive = std::strcmp(tail, "'s") == 0 && (s.check.Subsets & 0x80);
    std::strcat(letters, possessive ? "'s" : (tail[0] ? "s" : ""));
    const int total = static_cast<int>(std::strlen(letters));
    if (LookupForm(letters, total, block, s) != ResultFound || s.check.FormCount == 0) return ResultNotFound;
    // The first form the typed case fits, else the one with the most capitals.
    const FoundForm* form = &s.forms[0];
    for (int i = 0; i < s.check.FormCount; ++i) {
        const FoundForm& f = s.forms[i];
        const uint8_t cls = f.CaseClass == 4 ? 0 : f.CaseClass;
        if (CaseCompatible(letters, static_cast<int16_t>(total), s.check.CaseCode, s.check.CaseMask, cls, f.CapitalMask) == 0) {
            form = &f;
            break;
        }
        if (cls > form->CaseClass) form = &f;
    }
    char cased[WordTextSize] = {};
    std::memcpy(cased, letters, static_cast<size_t>(total));
    ApplyCase(cased, static_cast<int16_t>(total), form->CaseClass == 4 ? 0 : form->CaseClass, form->CapitalMask,
              s.check.CaseCode == CaseMixed ? 0 : s.check.CaseCode, table);
    char offered[WordTextSize] = {};
    for (int i = 0, k = 0; i < length; ++i) offered[i] = (i < end && i % 2 == 0) ? cased[k++] : word[i];
    Offer(s, offered);
    s.Flags |= MarkOffered;
    block.Flags |= 0x80;
    block.Detail &= ~DetailCorrectionOffered;
    return ResultChanged;
}

}  // namespace

namespace {

// The word with the apostrophe that stood before (or after) it, as the
// lexicon may hold it so ("'tis", "goin'"). Found: the apostrophe moves into
// the word and the acceptance runs on it.
int TryApostrophe(SpellRequestBlock& block, Session& s, bool before, int& verdict)
{
    const int n = static_cast<int>(std::strlen(block.Word));
    if (n + 1 > s.lexicon.MaxWordLength) return ResultNotFound;
    char form[WordTextSize] = {};
    if (before) {
        form[0] = '\'';
        std::memcpy(form + 1, block.Word, static_cast<size_t>(n));
    } else {
        std::memcpy(form, block.Word, static_cast<size_t>(n));
        form[n] = '\'';
    }
    if (LookupForm(form, n + 1, block, s) != ResultFound) return ResultNotFound;
    if (block.SplitSwitch) {
        if (before) {
            const size_t lead = std::strlen(block.LeadPunct);
            if (lead) block.LeadPunct[lead - 1] = '\0';
            --s.WordStart;
        } else {
            std::memmove(block.TrailPunct, block.TrailPunct + 1, std::strlen(block.TrailPunct));
            ++s.WordEnd;
        }
    }
    std::memcpy(block.Word, form, static_cast<size_t>(n) + 2);
    // The capitals were recorded for the word alone; the case code stays, as
    // the apostrophe is no letter.
    if (before) InsertMaskBit(s.check.CaseMask, 0, false);
    verdict = AcceptForm(block, s);
    return ResultFound;
}

// A correction already offered, kept while a fall-back tries the word again.
struct PutAside {
    PutAside(SpellRequestBlock& block, Session& s, uint32_t dropped) : detail(block.Detail), list(s.check.List)
    {
        std::memcpy(suggestions, block.Suggestions, sizeof suggestions);
        std::memcpy(word, block.Word, sizeof word);
        ResetList(s.check.List);
        block.Detail &= ~dropped;
    }
    void Restore(SpellRequestBlock& block, Session& s) const
    {
        block.Detail = detail;
        s.check.List = list;
        std::memcpy(block.Suggestions, suggestions, sizeof suggestions);
        std::memcpy(block.Word, word, sizeof word);
    }
    uint32_t detail;
    SuggestionList list;
    char suggestions[SuggestionCapacity];
    char word[WordTextSize];
};

bool KeepsApostropheBefore(int language)
{
    return language == 6 || language == 11 || language == 15 || language == 16;
}

}  // namespace

int CheckWord(SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    if (!s.affix.TableSize) {
        check.SelectedFormFlags = 0;
        s.Flags = 0;
        // LookupForm clears the forms itself; the compound check does not.
        if (s.lexicon.CompoundTableSize) ClearForms(s);
    }
    check.List.MaxCount = MaxSuggestions;
    // The tokeniser leaves the length of the word it made in WordLength.
    int length = block.Word[0] ? block.WordLength : 0;
    if (block.Language == 1) {
        block.SplitPrefix[0] = block.SplitSuffix[0] = '\0';
        if (length > 3 && std::strcmp(block.Word + length - 3, "-li") == 0) {
            std::strcpy(block.SplitSuffix, "-li");
            length -= 3;
            block.Word[length] = '\0';
        }
    }
    int lookup;
    if (block.Language == 1 && length > 2 && std::strncmp(block.Word, "ne", 2) == 0) {
        // Checked without "ne"; a form that takes no "ne", or no form, is
        // checked with it.
        lookup = LookupForm(block.Word + 2, length - 2, block, s);
        if (lookup == ResultFound && s.forms[0].Extra == 0) lookup = ResultNotFound;
        if (lookup != ResultFound) lookup = LookupForm(block.Word, length, block, s);
    } else if (s.affix.TableSize && !s.lexicon.CompoundTableSize) {
        if ((block.Language == 3 || block.Language == 8) && (block.Detail & DetailVariant)) return ResultNotFound;
        lookup = SplitElision(block, s);
        if (lookup == ResultWrongForm) {
            s.Flags |= MarkNeedsStop;
            return ResultWrongForm;
        }
        // A correction already in the list is the answer.
        if (lookup == ResultChanged && check.List.Count) {
            CorrectionsTakeTypedCapitals(s);
            return ResultChanged;
        }
        length = static_cast<int>(std::strlen(block.Word));
    } else if (s.lexicon.CompoundTableSize) {
        lookup = CheckCompound(block, s);
        // A corrected compound carries its own case; a refused form is a verdict.
        if (lookup == ResultChanged || lookup == ResultWrongForm) return lookup;
        length = static_cast<int>(std::strlen(block.Word));
    } else {
        lookup = LookupForm(block.Word, length, block, s);
    }
    // Tovrin's refused form is a verdict of its own.
    if ((block.Language == 4 || block.Language == 18) && lookup == ResultWrongForm) return ResultWrongForm;
    if (check.IgnoreMask[0] | check.IgnoreMask[1]) block.Flags |= 0x08;
    if (block.Language == 5 && (block.Detail & DetailVariant)) return ResultNotFound;

    if (lookup == ResultFound || lookup == ResultChanged) {
        const int verdict = AcceptForm(block, s);
        if ((block.Detail & (DetailCorrectionOffered | DetailElisionRefused)) && block.WordFlags[0] &&
            !s.affix.Suffix[0] && !(check.Flags & CheckOrdinal)) {
            // The word may exist with its full stop; keep the correction in case it does not.
            const PutAside aside(block, s, DetailCorrectionOffered | DetailElisionRefused);
            int stopVerdict = ResultNotFound;
            if (TryFullStop(block, s, stopVerdict) == ResultFound) return stopVerdict;
            aside.Restore(block, s);
            return (aside.detail & DetailCorrectionOffered) ? ResultChanged : ResultWrongForm;
        }
        if (block.Language == 6 && block.WordFlags[0] && (block.Detail & DetailNeedsFullStop) && !s.affix.Suffix[0]) {
            // The full stop after the word may belong to it.
            char kept[WordTextSize];
            std::memcpy(kept, block.Word, sizeof kept);
            const uint32_t detail = block.Detail;
            block.Detail &= ~DetailNeedsFullStop;
            int stopVerdict = ResultNotFound;
            if (TryFullStop(block, s, stopVerdict) == ResultFound) return stopVerdict;
            std::memcpy(block.Word, kept, sizeof kept);
            block.Detail = detail & ~DetailNeedsFullStop;
            return ResultFound;
        }
        if ((block.Detail & DetailCorrectionOffered) && block.WordFlags[4] && KeepsApostropheBefore(block.Language) &&
            !(check.Flags & CheckOrdinal)) {
            // The word with its apostrophe may need no correction.
            const PutAside aside(block, s, DetailCorrectionOffered);
            int apostropheVerdict = ResultNotFound;
            if (TryApostrophe(block, s, true, apostropheVerdict) == ResultFound) return apostropheVerdict;
            aside.Restore(block, s);
            s.Flags |= MarkOffered;
            return ResultChanged;
        }
        return (lookup == ResultChanged || verdict == ResultChanged) ? ResultChanged : verdict;
    }

    if (block.Language == 16) {
        char correction[WordTextSize];
        if (CheckOrdinalSuffix(block.Word, correction, 0, static_cast<int16_t>(length - 1), s.lexicon.ClassTable)) {
            if (!correction[0]) {
                check.Flags |= CheckOrdinal;
                return ResultFound;
            }
            Offer(s, correction);
            block.Detail |= DetailOrdinal;
            return ResultChanged;
        }
    }
    int verdict = ResultNotFound;
    if (TryFullStop(block, s, verdict) == ResultFound) return verdict;
    if (block.WordFlags[4] && KeepsApostropheBefore(block.Language) && TryApostrophe(block, s, true, verdict) == ResultFound)
        return verdict;
    if (block.WordFlags[3] && (block.Language == 15 || block.Language == 16) &&
        TryApostrophe(block, s, false, verdict) == ResultFound)
        return verdict;
    if (block.WordFlags[0] && block.TrailPunct[0] == '.' && length + 1 <= MaxWord) {
        char dotted[WordTextSize] = {};
        std::memcpy(dotted, block.Word, static_cast<size_t>(length));
        dotted[length] = '.';
        if (CheckDottedAbbreviation(dotted, length + 1, block, s) == ResultChanged) return ResultChanged;
    }

    if (block.Language == 15) {
        const int greek = CheckGreekForms(block, s);
        if (greek != ResultNotFound) return greek;
    }

    // Quotation marks and brackets inside the word.
    if (block.Detail & (DetailElisionRefused | DetailSuffixRefused)) return ResultNotFound;
    // Without marks the bare word is the word itself.
    if (!WordHasMarks(block, s)) return ResultNotFound;
    char bare[WordTextSize + 1], corrected[WordTextSize + 1];
    if (CheckMarkBalance(bare, corrected, block, s.lexicon.ClassTable) != 0 || std::strcmp(bare, block.Word) == 0)
        return ResultNotFound;
    const int bareLength = static_cast<int>(std::strlen(bare));
    if (LookupForm(bare, bareLength, block, s) != ResultFound) return ResultNotFound;
    // The form's capitals line up with the word again where marks stood.
    for (int i = 0, j = 0; corrected[i]; ++i) {
        if (corrected[i] == bare[j]) ++j;
        else InsertMaskBit(s.forms[0].CapitalMask, i, false);
    }
    char typed[WordTextSize];
    std::memcpy(typed, block.Word, sizeof typed);
    std::memcpy(block.Word, corrected, static_cast<size_t>(std::strlen(corrected)) + 1);
    const int accepted = AcceptForm(block, s);
    if (std::strcmp(corrected, typed) != 0) {
        ResetList(check.List);
        Offer(s, corrected);
        block.Detail |= DetailMarksSetRight;
        s.Flags |= MarkOffered;
        return ResultChanged;
    }
    return accepted;
}

}  // namespace pelmac

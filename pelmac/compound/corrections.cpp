// The compound check of a word and the corrections of whole compounds:
// hyphenated words, digits before a suffix, German capitals with "SS" for the
// sharp s, two words written as one and the letter changes at the seam.
#include <algorithm>
#include <cstring>

#include "compound/internal.h"
#include "lexicon.h"

namespace pelmac {

using namespace spell;

namespace {

// Set by CheckCompound when the word is found whole once its hyphens are taken out.
constexpr uint32_t DetailJoined = 0x00800000;
// Set by CheckHyphenatedWord in language 6 when the word without its hyphen passes as digits and a
// suffix.
constexpr uint32_t DetailNumeralJoined = 0x00400000;

CompoundWorkspace& Ws(Session& s) { return s.compound; }

bool HasSingleHyphens(const SpellRequestBlock& block) { return block.TokenInfo[6] || block.TokenInfo[7]; }

// The compound's offered text in the case its reading gives, else as typed.
std::string InReadingCase(const std::string& text, const Session& s)
{
    // Text typed in capitals stays in capitals whatever the readings say. Otherwise the first
    // reading decides, and the typed case counts only when there are no readings.
    if (s.check.CaseCode == CaseAllUpper) return Recased(text, CaseAllUpper, s.check.CaseMask, s);
    if (s.check.FormCount) {
        // Class 4 is passed on as 0, as CheckHyphenatedWord also does before it merges two
        // readings.
        const FoundForm& f = s.forms[0];
        return Recased(text, f.CaseClass == 4 ? 0 : f.CaseClass, f.CapitalMask, s);
    }
    return Recased(text, s.check.CaseCode, s.check.CaseMask, s);
}

// Looks at the first two readings at most, so a flag that only a third reading carries is not
// seen. With several bits in flag, one match is enough.
bool ReadingFlag(const Session& s, uint16_t flag)
{
    for (int i = 0; i < std::min<int>(2, s.check.FormCount); ++i)
        if (s.forms[i].FormFlags & flag) return true;
    return false;
}

// Gives the next split a clean start. The entries of Candidates keep their old contents and
// CandidateCount is zeroed instead. The callers' tests on Flags, CorrectionMark and Corrected rely
// on this having run for the word, so CheckCompound calls it first, and again for the folded Dutch
// word.
void ResetWorkspace(CompoundWorkspace& ws, const char* word)
{
    ws.Flags = 0;
    ws.CandidateCount = 0;
    ws.HeadLength = ws.TailStart = ws.SeamBefore = ws.SeamAfter = 0;
    ws.HeadFlags = ws.TailFlags = 0;
    ws.HeadKind = ws.TailKind = 0;
    ws.HeadExtra = ws.TailExtra = 0;
    MaskClear(ws.HeadMask);
    MaskClear(ws.TailMask);
    ws.CorrectionMark = false;
    ws.SharpSTyped = false;
    ws.Word = word;
    ws.Corrected.clear();
}

}  // namespace

// Accepts digits followed by a suffix that has a reading with RfAfterNumeral. The suffix is looked
// up alone in the case typed for it; its reading then becomes the only reading of the whole word.
// Language 6 accepts the joined spelling, while the others go to BuildCompoundForm for a hyphen:
// "12abc" has d = 2 and the hyphen is asked for at position 2.
int CheckNumeralHead(const std::string& word, SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    const int n = static_cast<int>(word.size());
    int d = 0;
    while (d < n && (ClassOf(s.lexicon.ClassTable, word[static_cast<size_t>(d)]) & ClsDigit)) ++d;
    // Both parts must have at least one character: a word without leading digits and a word of
    // digits alone are refused before anything is looked up.
    if (d == 0 || d == n) return ResultNotFound;
    uint32_t restMask[2];
    const uint8_t code = CaseOfRange(s, d, n - 1, restMask);
    if (LookupWithCase(word.substr(static_cast<size_t>(d)), code, block, s) != ResultFound) return ResultNotFound;
    int chosen = -1;
    for (int i = 0; i < s.check.FormCount && chosen < 0; ++i)
        if (s.forms[i].FormFlags & RfAfterNumeral) chosen = i;
    if (chosen < 0) return ResultNotFound;
    // A copy, because slot 0 is about to be overwritten. The full stop and numeral requirements
    // are taken off since the digits now satisfy the latter and the reading stands for the whole
    // word. f.CaseClass keeps the suffix's own class for the tests below.
    FoundForm f = s.forms[chosen];
    f.FormFlags &= static_cast<uint16_t>(~(RfNeedsStop | RfAfterNumeral));
    s.forms[0] = f;
    s.check.FormCount = 1;
    s.check.SelectedFormFlags = f.FormFlags;
    s.Flags |= MarkCompound;
    block.Detail &= ~DetailNeedsFullStop;
    ws.Word = word;
    // Equal seam values mean that no element stands between head and tail; FinishCompound cuts the
    // word at this one position.
    ws.SeamBefore = ws.SeamAfter = static_cast<int16_t>(d);
    ws.TailStart = static_cast<int16_t>(d);
    ws.TailFlags = static_cast<int16_t>(f.FormFlags);
    ws.HeadKind = 5;
    if (block.Language == 6) {
        s.forms[0].CaseClass = 4;
        MaskClear(s.forms[0].CapitalMask);
        return ResultFound;
    }
    // The case of the suffix applies from the digits on.
    s.forms[0].CaseClass = f.CaseClass == CaseInitial ? CaseMixed : f.CaseClass;
    // A word that starts with a digit cannot carry its capital at position 0. A suffix with an
    // initial capital therefore becomes mixed case with the bit at d: for "3Abc" that is bit 1.
    MaskClear(s.forms[0].CapitalMask);
    if (f.CaseClass == CaseInitial) MaskSet(s.forms[0].CapitalMask, d);
    return BuildCompoundForm(d, "-", 1, true, block, s);
}

// Works in two stages on ws.Word, split at its first hyphen. First both parts are looked up and a
// head reading is paired with a tail reading, which accepts the word as typed. Failing that, the
// hyphen is dropped and the joined letters go through SplitCompound, whose success is reported as
// a correction. s.check.CaseMask must match the positions of ws.Word on entry; it is shifted for
// the second stage and put back.
int CheckHyphenatedWord(SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    const std::string word = ws.Word;
    const size_t hyphen = word.find('-');
    // Neither part may be empty, so a hyphen at the start or end is refused. Later hyphens stay
    // inside the tail.
    if (hyphen == std::string::npos || hyphen == 0 || hyphen + 1 >= word.size() || hyphen > MaxWord) return ResultNotFound;
    const int p = static_cast<int>(hyphen);
    const int n = static_cast<int>(word.size());
    const std::string head = word.substr(0, hyphen), tail = word.substr(hyphen + 1);
    const int language = block.Language;
    const CharClassTable table = s.lexicon.ClassTable;

    // The head's readings are copied out because the tail lookup in the loop below writes its own
    // readings to s.forms.
    FoundForm heads[MaxForms];
    int headCount = 0;
    const bool numeral = language != 6 && AllDigits(head.c_str(), table);
    // A head of digits is not looked up. It gets one made-up reading of class 5, so that the
    // pairing loop runs once for it.
    if (numeral) {
        heads[0] = FoundForm{};
        heads[0].CaseClass = 5;
        headCount = 1;
    } else {
        uint32_t headMask[2];
        const uint8_t code = CaseOfRange(s, 0, p - 1, headMask);
        if (LookupWithCase(head, code, block, s) == ResultFound) {
            headCount = s.check.FormCount;
            std::copy(s.forms, s.forms + headCount, heads);
        }
    }
    uint32_t tailTyped[2];
    const uint8_t tailCode = CaseOfRange(s, p + 1, n - 1, tailTyped);
    const bool tailCapital = MaskTest(s.check.CaseMask, p + 1);
    bool accepted = false;
    for (int i = 0; i < headCount; ++i) {
        const FoundForm& hr = heads[i];
        // A head may stand before a hyphen if its reading is all capitals, is mixed case in Dutch,
        // carries RfTailAfterHyphen, or if the head is a numeral.
        const bool fits = hr.CaseClass == CaseAllUpper || (language == 11 && hr.CaseClass == CaseMixed) ||
                          (hr.FormFlags & RfTailAfterHyphen) || numeral;
        if (!fits) continue;
        // The tail and its case are the same for each head reading, so a failed lookup here would
        // fail for the rest too and the loop ends.
        if (LookupWithCase(tail, tailCode, block, s) != ResultFound) break;
        int chosen = -1;
        // The first pass wants a tail reading that agrees with the typed capital: RfTail only
        // without one, and RfTailToo in language 6 only with one. After digits nothing but
        // RfAfterNumeral counts.
        for (int k = 0; k < s.check.FormCount && chosen < 0; ++k) {
            const uint16_t f = s.forms[k].FormFlags;
            if (numeral) {
                if (f & RfAfterNumeral) chosen = k;
            } else if ((f & RfAfterNumeral) || ((f & RfTailToo) && (language != 6 || tailCapital)) ||
                       ((f & RfTail) && !tailCapital)) {
                chosen = k;
            }
        }
        // The second pass takes a tail reading even if its capital disagrees with the typing, so
        // that a word wrong only in case is still recognised. Numeral heads get no such second
        // chance.
        if (!numeral)
            for (int k = 0; k < s.check.FormCount && chosen < 0; ++k)
                if (s.forms[k].FormFlags & (RfTail | RfTailToo)) chosen = k;
        if (chosen < 0) continue;
        const FoundForm tr = s.forms[chosen];
        uint32_t headMask[2], tailMask[2], merged[2];
        const uint8_t hk = hr.CaseClass == 4 ? 0 : hr.CaseClass;
        const uint8_t tk = tr.CaseClass == 4 ? 0 : tr.CaseClass;
        MaskOfClass(hk, hr.CapitalMask, p, headMask);
        MaskOfClass(tk, tr.CapitalMask, n - p - 1, tailMask);
        // The tail's mask counts from its own first letter, and p + 1 is where that letter stands
        // in the whole word. In "abc-def" p is 3, so bit 0 of the tail belongs at position 4.
        const uint8_t kind = MergeCaseMasks(hk, headMask, p + 1, tk, tailMask, merged);
        KeepCompoundReading(s, tr, kind, merged, n);
        ws.HeadFlags = static_cast<int16_t>(hr.FormFlags);
        ws.TailFlags = static_cast<int16_t>(tr.FormFlags);
        accepted = true;
        // A result of 0 ends the search. With another result the next head reading is tried, and
        // if none gives 0 the last pair kept stands.
        if (CaseCompatible(word.c_str(), static_cast<int16_t>(n), s.check.CaseCode, s.check.CaseMask, kind,
                           s.forms[0].CapitalMask) == 0)
            break;
    }
    if (accepted) {
        s.Flags |= MarkCompound;
        // The hyphen itself fills the seam. "abc-def" gives 3 and 4, from which FinishCompound
        // takes "-" as the element and leaves it in place.
        ws.SeamBefore = static_cast<int16_t>(p);
        ws.SeamAfter = static_cast<int16_t>(p + 1);
        return ResultFound;
    }

    // Joined, the word may be a compound.
    const std::string joined = head + tail;
    // SplitCompound works on the session's typed case, which must fit the joined word. The mask
    // closes up over the hyphen: in "abc-Def" the capital moves from 4 to 3. The joined word has n
    // - 1 letters, hence the last index n - 2. Mask and code are saved here and restored before
    // the result is looked at.
    const uint32_t typedMask[2] = {s.check.CaseMask[0], s.check.CaseMask[1]};
    const uint8_t typedCode = s.check.CaseCode;
    ShiftMask(s.check.CaseMask, p, -1);
    uint32_t scratch[2];
    s.check.CaseCode = CaseOfRange(s, 0, n - 2, scratch);
    ws.Word = joined;
    int r = SplitCompound(block, s);
    if (r == ResultNotFound && language == 6) {
        r = CheckNumeralHead(joined, block, s);
        if (r != ResultNotFound) block.Detail |= DetailNumeralJoined;
    }
    // Taken before the word is restored. An empty Corrected means that the split changed no
    // letters, so the joined spelling itself is the correction.
    const std::string corrected = ws.Corrected.empty() ? joined : ws.Corrected;
    ws.Word = word;
    s.check.CaseMask[0] = typedMask[0];
    s.check.CaseMask[1] = typedMask[1];
    s.check.CaseCode = typedCode;
    if (r == ResultNotFound) {
        // The failed attempts may have left marks that belong to the joined word, not to the typed
        // one.
        MaskClear(s.check.MarkMask);
        return ResultNotFound;
    }
    // After a vowel clash the joined word is handed over as the second word form and is not put in
    // the list.
    if (r == ResultChanged && (ws.Flags & WsVowelClash)) {
        SetSecondWordForm(block, joined);
        block.Flags |= (ws.Flags & WsTripleRestored) ? 0x42 : 0x40;
    } else if (r == ResultChanged && language == 6 && (ws.Flags & WsHyphenWritten)) {
        return ResultNotFound;
    } else {
        if (r == ResultFound && ((ws.HeadFlags | ws.TailFlags) & RfVariants)) return ResultNotFound;
        ws.Corrected = corrected;
        ResetList(s.check.List);
        OfferText(InReadingCase(corrected, s), s);
    }
    // This bit tells CheckCompound that the correction is already made: it skips its own offering
    // step and ends with ResultChanged.
    block.Detail |= DetailWordRule;
    ws.CorrectionMark = true;
    ws.Flags |= WsHyphenRemoved;
    return ResultChanged;
}

// Offers the word as two, cut at the first position marked in MarkMask: a mark at 2 turns "abcd"
// into "ab cd". The marks and readings must be those of the preceding lookup. ResultFound comes
// back only when there is no mark and at most one reading; ResultNotFound means that the cut could
// not be decided or does not fit.
int SplitRunTogether(const std::string& word, SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    CheckState& check = s.check;
    int at = -1;
    // Starts at 1, since a cut at 0 would leave an empty first word.
    for (int p = 1; p < static_cast<int>(word.size()) && at < 0; ++p)
        if (MaskTest(check.MarkMask, p)) at = p;
    const uint8_t code = check.CaseCode;
    const bool oneReading = check.FormCount <= 1;
    if (at > 0 && (code == CaseLower || (code == CaseMixed && !MaskTest(check.CaseMask, 0)) || oneReading)) {
        // The space makes the text one character longer, and that longer text must fit the
        // lexicon's limit.
        if (static_cast<int>(word.size()) + 1 > s.lexicon.MaxWordLength) return ResultNotFound;
        std::string copy = word.substr(0, static_cast<size_t>(at)) + " " + word.substr(static_cast<size_t>(at));
        // The reading's capitals, moved past the space.
        uint32_t mask[2] = {s.forms[0].CapitalMask[0], s.forms[0].CapitalMask[1]};
        ShiftMask(mask, at, 1);
        // A capital typed on the first letter is kept even if the reading has none there.
        if (code == CaseInitial || (code == CaseMixed && MaskTest(check.CaseMask, 0))) MaskSet(mask, 0);
        copy = Recased(copy, code == CaseAllUpper ? CaseAllUpper : CaseMixed, mask, s);
        ResetList(check.List);
        OfferText(copy, s);
        if (code == CaseMixed) block.Detail |= DetailCorrectionOffered;
        // More than one reading leaves the first letter's case open, so a version with a capital
        // is added after the first offer.
        if (check.FormCount > 1 && (code == CaseLower || code == CaseMixed)) {
            MaskSet(mask, 0);
            OfferText(Recased(copy, CaseMixed, mask, s), s);
        }
        block.Flags |= 1;
        ws.CorrectionMark = true;
        return ResultChanged;
    }
    // With no place to cut and a single reading, the word is accepted as it is. The run-together
    // flag and the marks go, so later steps do not take it for two words.
    if (at < 0 && oneReading) {
        block.Flags &= static_cast<uint16_t>(~2);
        s.forms[0].FormFlags &= static_cast<uint16_t>(~RfRunTogether);
        MaskClear(check.MarkMask);
        return ResultFound;
    }
    return ResultNotFound;
}

// Tries the sharp s for one "ss" at a time, with the rest of the word unchanged: "strasse" is
// tried with the pair at 4 and 5 replaced. Each form is looked up whole, then split as a compound,
// then, if it has a hyphen, checked as a hyphenated word. The letters are compared in lower case,
// so the word must come in that form.
int CheckSharpS(const std::string& word, SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    const std::string saved = ws.Word;
    for (size_t i = 0; i + 1 < word.size(); ++i) {
        if (word[i] != 's' || word[i + 1] != 's') continue;
        std::string form = word;
        form.replace(i, 2, std::string(1, static_cast<char>(0xDF)));
        const int r = LookupText(form, block, s);
        if (r == ResultFound) {
            // The form is one letter shorter than the typed word, so marks from i + 1 on move
            // right by one. In "strasse" the last "e" is at 5 in the form and at 6 as typed.
            ShiftMask(s.check.MarkMask, static_cast<int>(i) + 1, 1);
            if (block.Flags & 0x40) {
                // The second form keeps "ss" where the word has it, written as typed.
                const std::string back = Recased(word, s.check.CaseCode, s.check.CaseMask, s);
                SetSecondWordForm(block, back);
            }
            if (block.AuxSwitch && (s.check.IgnoreMask[0] != s.check.MarkMask[0] || s.check.IgnoreMask[1] != s.check.MarkMask[1]))
                block.Detail |= DetailIgnoreMarks;
            return ResultFound;
        }
        // A run-together reading settles the matter here: the result is returned even when it is
        // ResultNotFound, and later pairs are not tried.
        if (ReadingFlag(s, RfRunTogether)) return SplitRunTogether(word, block, s);
        // SplitCompound takes its word from the workspace. SharpSTyped is set only around this
        // call because the session's case mask still counts the two typed letters.
        ws.Word = form;
        ws.SharpSTyped = true;
        int split = SplitCompound(block, s);
        ws.SharpSTyped = false;
        // Read now, because CheckHyphenatedWord may run a split of its own and change it. It
        // counts letters of form, not of word.
        const int head = ws.HeadLength;
        if (split == ResultNotFound && form.find('-') != std::string::npos) split = CheckHyphenatedWord(block, s);
        ws.Word = saved;
        if (split == ResultFound && s.check.CaseCode == CaseAllUpper && head > 0 && head < static_cast<int>(form.size()) &&
            static_cast<unsigned char>(form[static_cast<size_t>(head - 1)]) == 0xDF &&
            form[static_cast<size_t>(head)] == 's') {
            // "SSS" at a seam reads badly in capitals: the seam gets a hyphen.
            std::string offered;
            // Each sharp s is written out again and the hyphen goes in before the tail. For a form
            // of "flu", sharp s and "sand", head is 4, and the offer becomes "FLUSS-SAND".
            for (size_t k = 0; k < form.size(); ++k) {
                if (static_cast<int>(k) == head) offered += '-';
                offered += static_cast<unsigned char>(form[k]) == 0xDF ? std::string("ss") : std::string(1, form[k]);
            }
            if (static_cast<int>(offered.size()) > s.lexicon.MaxWordLength) return ResultNotFound;
            uint32_t none[2] = {0, 0};
            ResetList(s.check.List);
            OfferText(Recased(offered, CaseAllUpper, none, s), s);
            block.Detail |= DetailWordRule;
            ws.CorrectionMark = true;
            s.Flags |= MarkCompound;
            return ResultChanged;
        }
        if (split != ResultNotFound) {
            s.Flags |= MarkCompound;
            return split;
        }
        ++i;  // a pair is taken once
    }
    ws.Word = saved;
    return ResultNotFound;
}

// Used for words that failed as typed. The sharp s is tried only for words in capitals and comes
// first; cutting the word in two is the fallback.
int CheckCapitalsCompound(const std::string& word, SpellRequestBlock& block, Session& s)
{
    int r = ResultNotFound;
    // Asked before CheckSharpS, whose lookups replace the readings this question is about.
    const bool runTogether = ReadingFlag(s, RfRunTogether);
    if (s.check.CaseCode == CaseAllUpper) r = CheckSharpS(word, block, s);
    if (r == ResultNotFound && runTogether) r = SplitRunTogether(word, block, s);
    return r;
}

// Compares just the first position set in partMask, moved by offset, with checkMask, and sets
// DetailIgnoreMarks if it is not marked there. An empty checkMask sets it at once. The outcome is
// in block.Detail alone: the return value is 1 on both paths.
int MarkCaseMismatch(int length, const uint32_t partMask[2], const uint32_t checkMask[2], int offset,
                     SpellRequestBlock& block)
{
    if (!checkMask[0] && !checkMask[1]) {
        block.Detail |= DetailIgnoreMarks;
        return 1;
    }
    for (int p = 0; p < length - offset; ++p) {
        if (!MaskTest(partMask, p)) continue;
        if (!MaskTest(checkMask, offset + p)) block.Detail |= DetailIgnoreMarks;
        break;
    }
    return 1;
}

// Converts between a written form and the form stored in the lexicon. With restore it goes from
// written to stored, confirms each attempt by lookup and returns ResultChanged. Without it, it
// goes from stored to written, looks nothing up and returns ResultFound. One change is made per
// call, and part is altered only on success. positionMask is read only for Dutch and only without
// restore.
int TryLetterVariants(std::string& part, const uint32_t positionMask[2], bool restore, SpellRequestBlock& block,
                      Session& s)
{
    const int n = static_cast<int>(part.size());
    const int language = block.Language;
    const bool compound = (s.Flags & MarkCompound) != 0;
    // Each attempt replaces the session's readings, so after success they are those of the stored
    // form. Dutch also demands a reading that asks for the variants; a plain hit is not enough.
    auto tryForm = [&](const std::string& v) {
        if (static_cast<int>(v.size()) > s.lexicon.MaxWordLength) return false;
        if (LookupText(v, block, s) != ResultFound) return false;
        return language != 11 || ReadingFlag(s, RfVariants);
    };
    if (restore) {
        for (int i = 1; i < n; ++i) {
            const char c = part[static_cast<size_t>(i)];
            if (language == 11) {
                if (const char plain = WithoutDiaeresis(c)) {
                    std::string v = part;
                    v[static_cast<size_t>(i)] = plain;
                    if (tryForm(v)) return part = v, ResultChanged;
                }
                // The pair is seen from the letter after it, so a double vowel at the very end is
                // not tried. One of the two goes, and "ee" leaves an accented e: "cafeetje"
                // becomes "cafétje", while "autootje" becomes "autotje".
                if (i >= 2 && part[static_cast<size_t>(i - 1)] == part[static_cast<size_t>(i - 2)] &&
                    IsVowel(s, part[static_cast<size_t>(i - 1)])) {
                    std::string v = part;
                    if (v[static_cast<size_t>(i - 2)] == 'e') v[static_cast<size_t>(i - 2)] = static_cast<char>(233);
                    v.erase(static_cast<size_t>(i - 1), 1);
                    if (tryForm(v)) return part = v, ResultChanged;
                }
            } else if (!compound) {
                // The lexicon form may have "kk" where "ck" is written: "zucker" is tried as
                // "zukker".
                if (language == 6 && c == 'k' && part[static_cast<size_t>(i - 1)] == 'c') {
                    std::string v = part;
                    v[static_cast<size_t>(i - 1)] = 'k';
                    if (tryForm(v)) return part = v, ResultChanged;
                }
                // Exactly two equal letters may stand for three. "schiffahrt" matches at i = 5 and
                // is tried as "schifffahrt"; a run that already has three is left alone.
                if (c == part[static_cast<size_t>(i - 1)] && (i + 1 >= n || part[static_cast<size_t>(i + 1)] != c) &&
                    (i < 2 || part[static_cast<size_t>(i - 2)] != c)) {
                    std::string v = part;
                    v.insert(static_cast<size_t>(i), 1, c);
                    if (tryForm(v)) return part = v, ResultChanged;
                }
            }
            // For a word already marked as a compound only the second letter is examined, and only
            // the Dutch rules apply to it.
            if (compound) break;
        }
        return ResultNotFound;
    }
    // Applying: the written form of a part whose reading asks for it.
    for (int i = 0; i < n; ++i) {
        const char c = part[static_cast<size_t>(i)];
        if (language == 11) {
            // Only the position named by the reading is changed. A letter that has a form with
            // diaeresis gets it; another vowel is doubled if the word has room.
            if (!MaskTest(positionMask, i)) continue;
            if (const char marked = WithDiaeresis(c)) {
                part[static_cast<size_t>(i)] = marked;
                return ResultFound;
            }
            if (IsVowel(s, c) && n + 1 <= s.lexicon.MaxWordLength) {
                part.insert(static_cast<size_t>(i), 1, c);
                return ResultFound;
            }
            continue;
        }
        if (i == 0) continue;
        // The reverse of the two restoring rules: "zukker" is written "zucker", and the third of
        // three equal letters is dropped, so "schifffahrt" becomes "schiffahrt".
        if (language == 6 && c == 'k' && part[static_cast<size_t>(i - 1)] == 'k') {
            part[static_cast<size_t>(i - 1)] = 'c';
            return ResultFound;
        }
        if (i >= 2 && c == part[static_cast<size_t>(i - 1)] && c == part[static_cast<size_t>(i - 2)]) {
            part.erase(static_cast<size_t>(i), 1);
            return ResultFound;
        }
    }
    return ResultNotFound;
}

namespace {

// FinishCompound with AuxSwitch: a German head whose reading asks for the
// variants and that ends in "k" is written with "ck"; a tail that asks for
// them is marked again.
int FinishAsWritten(SpellRequestBlock& block, Session& s, std::string head, const std::string& element,
                    const std::string& tail)
{
    CompoundWorkspace& ws = Ws(s);
    bool changed = false;
    int grownAt = 0;
    const int h = static_cast<int>(head.size());
    if (block.Language == 6 && (ws.HeadFlags & RfVariants) && ws.TailKind == 0) {
        // The "k" may be the last letter of the head or the last but one. If "c" already stands
        // before it, nothing is inserted. A head "zuk" has k = 2 and becomes "zuck".
        int k = -1;
        if (head[static_cast<size_t>(h - 1)] == 'k') k = h - 1;
        else if (h >= 2 && head[static_cast<size_t>(h - 2)] == 'k') k = h - 2;
        if (k >= 0 && (k == 0 || head[static_cast<size_t>(k - 1)] != 'c') &&
            static_cast<int>(ws.Word.size()) + 1 <= s.lexicon.MaxWordLength) {
            std::string written = head;
            written.insert(static_cast<size_t>(k), 1, 'c');
            bool keep = true;
            // Before a joining element the longer head must itself be in the lexicon; without an
            // element it is taken unchecked. The lookup overwrites the compound's reading, which
            // is therefore saved and put back.
            if (!element.empty()) {
                // The head is looked up again; its last reading gives the head's class.
                const FoundForm reading = s.forms[0];
                const int readings = s.check.FormCount;
                keep = LookupText(written, block, s) == ResultFound;
                if (keep) ws.HeadKind = s.forms[s.check.FormCount - 1].CaseClass;
                s.forms[0] = reading;
                s.check.FormCount = static_cast<int16_t>(readings);
            }
            if (keep) {
                head = written;
                grownAt = k;
                // The added letter moves everything behind it: the capitals of mixed readings,
                // both seam ends, the tail start and the word length must grow together. A
                // TailStart of 0 stays 0.
                for (int i = 0; i < s.check.FormCount; ++i)
                    if (s.forms[i].CaseClass == CaseMixed) ShiftMask(s.forms[i].CapitalMask, k, 1);
                ++ws.SeamBefore;
                ++ws.SeamAfter;
                if (ws.TailStart) ++ws.TailStart;
                block.WordLength = static_cast<int16_t>(block.WordLength + 1);
                changed = true;
            }
        }
    }
    // TailExtra counts from 1, with 0 for no position, while the mask counts from 0.
    if (ws.TailFlags & RfVariants) {
        uint32_t mask[2] = {0, 0};
        if (ws.TailExtra) MaskSet(mask, ws.TailExtra - 1);
        MarkCaseMismatch(static_cast<int>(tail.size()), mask, s.check.MarkMask, ws.SeamAfter, block);
    }
    // Withdraws the marks for a restored triple letter (2), a shared letter (4) and a second word
    // form (0x40), even when no correction follows.
    block.Flags &= static_cast<uint16_t>(~0x46);
    if (!changed) return ResultNotFound;
    const std::string offered = head + element + tail;
    if (static_cast<int>(offered.size()) > s.lexicon.MaxWordLength) return ResultNotFound;
    ws.Corrected = offered;
    // Offered as typed: the head grew by one letter.
    uint32_t typed[2] = {s.check.CaseMask[0], s.check.CaseMask[1]};
    // Shifts a copy, so the session's mask still describes the word as typed.
    ShiftMask(typed, grownAt, 1);
    ResetList(s.check.List);
    OfferText(Recased(offered, s.check.CaseCode, typed, s), s);
    ws.CorrectionMark = true;
    block.Flags |= 0x10;
    return ResultChanged;
}

}  // namespace

// Gives the compound its written spelling where head or tail asks for letter variants. It relies
// on the seam, part flags and readings left by the preceding check. ResultNotFound means there was
// nothing to alter, not that the word is wrong: CheckCompound then keeps its own result.
int FinishCompound(SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    const bool variants = ((ws.HeadFlags | ws.TailFlags) & RfVariants) != 0;
    if (!block.AuxSwitch && !variants) return ResultNotFound;
    std::string compound = ws.Word;
    if (ws.CorrectionMark) compound = ws.Corrected.empty() ? compound : ws.Corrected;
    s.Flags |= MarkCompound;
    const int n = static_cast<int>(compound.size());
    // The seam values are forced into 0 <= before <= after <= n so that the cuts below stay inside
    // the text.
    const int before = std::clamp<int>(ws.SeamBefore, 0, n);
    const int after = std::clamp<int>(ws.SeamAfter, before, n);
    // From here on the head has at least one letter, which head.back() below and the indexing in
    // FinishAsWritten depend on.
    if (before == 0 || before == n) return ResultNotFound;
    std::string head = compound.substr(0, static_cast<size_t>(before));
    // Only a seam of one to five characters counts as an element; the text of a wider one stays
    // with the tail.
    const std::string element = after - before >= 1 && after - before <= 5
                                    ? compound.substr(static_cast<size_t>(before), static_cast<size_t>(after - before))
                                    : std::string();
    std::string tail = compound.substr(static_cast<size_t>(before + static_cast<int>(element.size())));
    if (block.AuxSwitch) return FinishAsWritten(block, s, head, element, tail);
    const FoundForm reading = s.forms[0];
    const int readings = s.check.FormCount;
    bool changed = false;
    if (ws.HeadFlags & RfVariants) {
        uint32_t mask[2] = {0, 0};
        if (ws.HeadExtra) MaskSet(mask, ws.HeadExtra - 1);
        MarkCaseMismatch(static_cast<int>(head.size()), mask, s.check.MarkMask, 0, block);
        changed |= TryLetterVariants(head, mask, false, block, s) == ResultFound;
    }
    // A Dutch seam already written with a hyphen or an element needs no diaeresis.
    const bool dutchPlainSeam = element.empty() && IsVowel(s, head.back());
    if ((ws.TailFlags & RfVariants) && (block.Language != 11 || dutchPlainSeam)) {
        uint32_t mask[2] = {0, 0};
        if (ws.TailExtra) MaskSet(mask, ws.TailExtra - 1);
        MarkCaseMismatch(static_cast<int>(tail.size()), mask, s.check.MarkMask, after, block);
        const bool tailChanged = TryLetterVariants(tail, mask, false, block, s) == ResultFound;
        if (tailChanged && (block.Flags & 0x40)) {
            // The second form of the word gets the same tail.
            const size_t at = static_cast<size_t>(after + ((ws.Flags & WsSharedLetter) ? 2 : 0));
            std::string alt = SecondWordForm(block);
            if (at <= alt.size() && at + tail.size() <= sizeof block.AltWord - 2) {
                alt = alt.substr(0, at) + tail;
                SetSecondWordForm(block, alt);
            }
        }
        changed |= tailChanged;
    }
    s.forms[0] = reading;
    s.check.FormCount = static_cast<int16_t>(readings);
    block.Flags |= 0x10;
    const std::string offered = head + element + tail;
    if (static_cast<int>(offered.size()) > s.lexicon.MaxWordLength) return ResultNotFound;
    // A correction made earlier differs from ws.Word and so passes this test even if no letter
    // changed here. The list is then rebuilt with the finished spelling as its single entry.
    if (!changed && offered == ws.Word) return ResultNotFound;
    ws.Corrected = offered;
    ResetList(s.check.List);
    OfferText(InReadingCase(offered, s), s);
    ws.CorrectionMark = true;
    return ResultChanged;
}

// Tries the word from the simplest explanation to the loosest: whole, with a full stop, without
// hyphens, and as a compound. Only if these fail do the hyphenated, numeral, capitals,
// letter-variant and accent checks run, in that order, each after the earlier ones gave
// ResultNotFound. Most routes then meet at FinishCompound for the final spelling.
int CheckCompound(SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    CheckState& check = s.check;
    ResetWorkspace(ws, block.Word);
    // A separate copy, because the helpers put other forms into ws.Word while they work.
    const std::string word = ws.Word;
    const int n = static_cast<int>(word.size());
    const int language = block.Language;
    int result = ResultNotFound;
    bool handled = false;

    // Here the split comes before the plain lookup, the reverse of the ordinary path below.
    if (block.WordFlags[1]) {
        result = SplitCompound(block, s);
        if (result == ResultFound) {
            s.Flags |= MarkCompound;
            if (ws.Flags & (WsWithHyphen | WsSharedLetter | WsTripleRestored | 0x4000)) block.Detail |= DetailHyphenAfter;
        } else if (result == ResultNotFound) {
            const uint16_t wsFlags = ws.Flags;
            result = LookupText(word, block, s);
            if (result == ResultFound && ((wsFlags & WsHeadAccepted) || !(check.Flags & 4))) {
                int first = -1;
                for (int i = 0; i < check.FormCount && first < 0; ++i)
                    if (s.forms[i].CaseClass == CaseAllUpper) first = i;
                // A word found only as a whole is a wrong form in this position unless it has an
                // all-capitals reading. That reading must be the first one, or the word must be
                // typed in capitals.
                if (first < 0 || (first != 0 && check.CaseCode != CaseAllUpper)) {
                    block.Detail |= DetailHyphenAfter;
                    result = ResultWrongForm;
                }
            }
        } else if (result == ResultChanged && language == 7 && (ws.Flags & WsAlternative) && ws.Corrected == word) {
            // The alternative element is the one written: the compound stands, but not before a hyphen.
            ws.Flags = static_cast<uint16_t>((ws.Flags & ~WsAlternative) | WsWithHyphen);
            ws.Corrected.clear();
            ResetList(check.List);
            block.Detail |= DetailHyphenAfter;
            result = ResultWrongForm;
        }
        handled = true;
    } else if (block.WordFlags[3]) {
        result = LookupText(word, block, s);
        if (result != ResultFound && n > 1) result = LookupText(word.substr(0, word.size() - 1), block, s);
        if (result == ResultFound || (block.Flags & 0x20)) return result;
    }
    if (!handled) {
        result = block.WordFlags[2] && language == 6 ? LookupWithCase(word, CaseInitial, block, s) : LookupText(word, block, s);
        // Limits the full stop attempt to words of up to three letters, or five in language 10. It
        // is also made for a word that was found but whose reading requires the stop.
        const size_t shortLimit = language == 10 ? 6 : 4;
        if ((result != ResultFound || (check.SelectedFormFlags & RfNeedsStop)) && block.WordFlags[0] &&
            block.TrailPunct[0] == '.' && word.size() < shortLimit) {
            // A short abbreviation with its full stop.
            if (LookupText(word + ".", block, s) == ResultFound) {
                // The stop moves from the punctuation into the word. The byte count takes the
                // terminator along, so ".)" becomes ")". Word length and end position must advance
                // with it.
                std::memmove(block.TrailPunct, block.TrailPunct + 1, std::strlen(block.TrailPunct));
                std::strcat(block.Word, ".");
                block.WordLength = static_cast<int16_t>(n + 1);
                ++s.WordEnd;
                block.WordFlags[0] = 0;
                return ResultFound;
            }
        }
        if (result != ResultFound) {
            if (ReadingFlag(s, RfRunTogether)) return CheckCapitalsCompound(word, block, s);
            // All hyphens are removed at once and the result must be a whole word. A reading that
            // asks for letter variants counts only with AuxSwitch.
            if (HasSingleHyphens(block)) {
                std::string joined;
                for (char c : word)
                    if (c != '-') joined += c;
                if (LookupText(joined, block, s) == ResultFound &&
                    (!(check.SelectedFormFlags & RfVariants) || block.AuxSwitch)) {
                    ResetList(check.List);
                    OfferText(InReadingCase(joined, s), s);
                    ws.CorrectionMark = true;
                    block.Detail |= DetailJoined;
                    return ResultChanged;
                }
            }
            result = SplitCompound(block, s);
            if (result == ResultFound) {
                s.Flags |= MarkCompound;
                if (language == 11) check.Flags &= static_cast<uint16_t>(~0x10);
                if (block.WordFlags[2]) check.CaseMask[0] &= 0x7FFFFFFFu;
            }
        }
    }

    if (result == ResultFound && !(s.Flags & MarkCompound) && block.AuxSwitch) return ResultFound;
    if (ws.Flags & WsTripleRestored) {
        if (check.Flags & 0x40) block.Flags |= 2;
        return result;
    }
    if (result == ResultNotFound) {
        // Drops what the failed split left behind, so that the tests on ws.Flags below speak only
        // of the checks that follow.
        check.FormCount = 0;
        ws.Flags = 0;
        if (HasSingleHyphens(block)) {
            const int r = CheckHyphenatedWord(block, s);
            if (r != ResultNotFound) {
                if (block.WordFlags[1]) s.Flags |= MarkCompound;
                if (ws.Flags & WsAlternative) return ResultChanged;
                if (ws.Flags & (WsSharedLetter | WsTripleRestored)) return ws.CorrectionMark ? ResultChanged : ResultFound;
                result = r;
            }
        }
        if (result == ResultNotFound) result = CheckNumeralHead(word, block, s);
        if (result == ResultNotFound && language == 6) result = CheckCapitalsCompound(word, block, s);
        if (result == ResultNotFound) {
            // The word may be the written form of a reading stored with its letter variants.
            std::string stored = word;
            const uint32_t none[2] = {0, 0};
            if (TryLetterVariants(stored, none, true, block, s) == ResultChanged) {
                // If the stored form asks for the variants, the typed spelling is its proper
                // written form and is accepted. Otherwise the stored spelling becomes the
                // correction.
                if (ReadingFlag(s, RfVariants)) return ResultFound;
                ws.Corrected = stored;
                result = ResultChanged;
            }
        }
        if (result == ResultNotFound && language == 11) {
            // The word with its accents of emphasis folded may be a compound.
            std::string folded = word;
            if (!FoldAccents(folded.data(), n, s.lexicon.ClassTable)) return ResultNotFound;
            check.Flags |= 0x10;
            // The split needs the folded letters in ws.Word; the typed word is put back straight
            // after. Success is reported as ResultChanged from here, without going through
            // FinishCompound.
            ResetWorkspace(ws, folded.c_str());
            const int r = SplitCompound(block, s);
            ws.Word = word;
            if (r == ResultNotFound) {
                check.Flags &= static_cast<uint16_t>(~0x10);
                return ResultNotFound;
            }
            ws.CorrectionMark = true;
            s.Flags |= MarkCompound;
            check.Flags |= 0x0002;
            ResetList(check.List);
            OfferText(InReadingCase(ws.Corrected.empty() ? folded : ws.Corrected, s), s);
            return ResultChanged;
        }
        if (result == ResultNotFound) return ResultNotFound;
    }

    // Handles a correction left by the split that has not yet been offered. After a vowel clash it
    // becomes the second word form; otherwise it is listed and DetailWordRule records that.
    if (result == ResultChanged && !(block.Detail & DetailWordRule)) {
        if (!ws.Corrected.empty()) {
            if (ws.Flags & WsTripleRestored) block.Flags |= 2;
            else if (ws.Flags & WsSharedLetter) block.Flags |= 4;
            if (ws.Flags & WsVowelClash) {
                SetSecondWordForm(block, ws.Corrected);
                block.Flags |= 0x40;
            } else {
                ResetList(check.List);
                OfferText(InReadingCase(ws.Corrected, s), s);
                block.WordLength = static_cast<int16_t>(ws.Corrected.size());
                block.Detail |= DetailWordRule;
                ws.CorrectionMark = true;
            }
            if (block.WordFlags[1]) {
                if (ws.TailStart) block.Detail |= DetailHyphenAfter;
                else ws.Flags |= WsEndsAfterElement;
            }
        }
        s.Flags |= MarkCompound;
        if (ws.Flags & WsAlternative) return ResultChanged;
        const bool variants = ((ws.HeadFlags | ws.TailFlags) & RfVariants) != 0;
        // When a part asks for variants, ResultFound is provisional: FinishCompound below decides
        // whether the spelling changes.
        if ((block.AuxSwitch && !(block.Detail & DetailWordRule)) || !variants)
            result = ws.CorrectionMark ? ResultChanged : ResultFound;
        else
            result = ResultFound;
    }
    if ((s.Flags & MarkCompound) || (block.Detail & DetailWordRule)) {
        const int finished = FinishCompound(block, s);
        // A wrong form is not replaced by what FinishCompound returns, but a correction recorded
        // in DetailWordRule overrules both and makes the result ResultChanged.
        if (finished != ResultNotFound && result != ResultWrongForm) result = finished;
        if (block.Detail & DetailWordRule) result = ResultChanged;
    }
    return result;
}

}  // namespace pelmac

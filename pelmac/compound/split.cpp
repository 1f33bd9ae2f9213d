// Splitting a word into head, joining element and tail.
#include <algorithm>
#include <cstring>

#include "compound/internal.h"
#include "lexicon.h"

namespace pelmac {

using namespace spell;

namespace {

CompoundWorkspace& Ws(Session& s) { return s.compound; }

// Positions outside the word count as no hyphen. Callers rely on this: a tail that begins at 0
// asks about position -1, and a head as long as the word asks about the position after the last
// letter.
bool HyphenAt(const std::string& w, int p) { return p >= 0 && p < static_cast<int>(w.size()) && w[static_cast<size_t>(p)] == '-'; }

// A head that stands alone before a hyphen: its reading is the word's.
void AcceptHead(SpellRequestBlock& block, Session& s, const CompoundCandidate& c)
{
    FoundForm f{};
    f.CaseClass = c.Kind;
    f.FormFlags = static_cast<uint16_t>(c.Flags);
    f.CapitalMask[0] = c.CaseMask[0];
    f.CapitalMask[1] = c.CaseMask[1];
    // In language 6 a typed case code up to CaseAllUpper replaces the case class of the dictionary
    // reading. Other languages keep the class that the head's lookup gave.
    if (block.Language == 6 && s.check.CaseCode <= CaseAllUpper) f.CaseClass = s.check.CaseCode;
    KeepCompoundReading(s, f, f.CaseClass, c.CaseMask, static_cast<int>(Ws(s).Word.size()));
    // No joint lies inside the word here, so both seam ends fall on the head's length. The caller
    // that appends an element moves them afterwards.
    Ws(s).SeamBefore = Ws(s).SeamAfter = c.HeadLength;
    // Among the cleared bits are 2, which the seam rules set, and 0x40, which lets
    // BuildCompoundForm take letters from the word's second form. An accepted head carries neither
    // on.
    block.Flags &= static_cast<uint16_t>(~0x46);
}

// The corrected compound becomes the single suggestion.
void OfferSingle(Session& s, const std::string& text)
{
    ResetList(s.check.List);
    const FoundForm& f = s.forms[0];
    // A word typed in capitals is offered in capitals.
    const uint8_t caseClass = s.check.CaseCode == CaseAllUpper ? CaseAllUpper : f.CaseClass == 4 ? 0 : f.CaseClass;
    // Without a reading there is no mask to go by, so the text goes out as built. Capitals are the
    // exception, because that class needs no mask.
    OfferText(s.check.FormCount || caseClass == CaseAllUpper ? Recased(text, caseClass, f.CapitalMask, s) : text, s);
}

}  // namespace

// Collects the beginnings of ws.Word that may serve as a compound head, one candidate per suitable
// reading, so one length can fill several entries. Lengths are tried from short to long, and
// SplitCompound depends on this: it walks the list from its end to try the longest head first.
// Once MaxCompoundHeads entries are stored the search stops, and longer heads are not looked at.
int FindCompoundHeads(SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    ws.CandidateCount = 0;
    const std::string& w = ws.Word;
    const int n = static_cast<int>(w.size());
    // A head may be as long as the word itself. SplitCompound needs that case for a head standing
    // alone before a hyphen.
    const int longest = std::min(s.compoundTables.LongestHead, n);
    for (int length = s.compoundTables.ShortestHead; length <= longest; ++length) {
        if (!HeadTableHit(s, w, length)) continue;
        const std::string prefix = w.substr(0, static_cast<size_t>(length));
        // Language 6 looks heads up as if written with an initial capital, whatever was typed. The
        // other languages use the typed case code.
        const uint8_t code = block.Language == 6 ? CaseInitial : s.check.CaseCode;
        const int16_t marks = s.Flags;
        // Bit 0x20 is cleared first so that afterwards it tells about this lookup alone. The
        // earlier value is then or-ed back in: a bit that was set before stays set, and one that
        // this lookup set stays too.
        s.Flags &= static_cast<int16_t>(~0x20);
        const int found = LookupWithCase(prefix, code, block, s);
        const bool fromHash = (s.Flags & 0x20) != 0;
        s.Flags |= static_cast<int16_t>(marks & 0x20);
        if (found != ResultFound) continue;
        if (block.Language == 6 && fromHash && s.check.FormCount == 1 && !(s.forms[0].FormFlags & RfHead)) {
            // The cache may hold one reading of several: the blocks give them all.
            const uint8_t typed = s.check.CaseCode;
            // SearchWord has to run under the same case code as the lookup above. The typed code
            // is put back before the result is tested, so that leaving through "continue" does not
            // carry the borrowed code to the next length.
            s.check.CaseCode = code;
            const int again = SearchWord(s, prefix.c_str(), length);
            s.check.CaseCode = typed;
            if (again != ResultFound) continue;
        }
        for (int i = 0; i < s.check.FormCount; ++i) {
            const FoundForm& f = s.forms[i];
            if (!(f.FormFlags & (RfHead | RfHeadToo))) continue;
            if (ws.CandidateCount >= MaxCompoundHeads) return ws.CandidateCount;
            CompoundCandidate& c = ws.Candidates[ws.CandidateCount++];
            c = CompoundCandidate{};
            c.HeadLength = static_cast<int16_t>(length);
            c.ElementIndex = f.AttributeA;
            // AttributeB packs three values: bit 7 says the element is required, bits 2 to 6 hold
            // the group, bits 0 and 1 the seam class. For example 0x96 gives required, group 5
            // (0x96 >> 2 is 0x25, masked to 5) and seam class 2.
            c.ElementRequired = (f.AttributeB & 0x80) != 0;
            c.Group = static_cast<int16_t>((f.AttributeB >> 2) & 0x1F);
            c.SeamClass = static_cast<int16_t>(f.AttributeB & 3);
            c.Kind = f.CaseClass;
            c.CaseMask[0] = f.CapitalMask[0];
            c.CaseMask[1] = f.CapitalMask[1];
            c.Flags = static_cast<int16_t>(f.FormFlags);
            // The marks left by this head's lookup are stored with the candidate, since the
            // lookups that follow work on the same session mask. SplitCompound puts them back when
            // it comes to this head.
            c.CorrectionMask[0] = s.check.MarkMask[0];
            c.CorrectionMask[1] = s.check.MarkMask[1];
            c.ClassByte = f.CaseClass;
            c.Extra = f.Extra;
            if (JoiningElement(s, c.ElementIndex).empty()) {
                // An element without text cannot be demanded, so the required bit of the reading
                // is overruled.
                c.ElementRequired = 0;
                c.EmptyElement = 1;
            }
        }
    }
    return ws.CandidateCount;
}

// Looks up positions first..last of ws.Word as a tail. ResultFound means a plain tail,
// ResultChanged a tail whose reading calls for a hyphen before it; nothing has been corrected in
// that case. The head's length, kind, mask and flags must already be in the workspace, because the
// choice of reading and the merged case use them. On success the Tail fields and the seam are
// filled and the session is left with one compound reading.
int CheckTail(SpellRequestBlock& block, Session& s, int first, int last)
{
    CompoundWorkspace& ws = Ws(s);
    const std::string& w = ws.Word;
    if (first < 0 || first > last || last >= static_cast<int>(w.size())) return ResultNotFound;
    const std::string tail = w.substr(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    uint32_t typedMask[2];
    uint8_t code = s.check.CaseCode;
    // The code of a mixed word says nothing about a part of it, so the tail gets the code of its
    // own positions. In the other cases the word's code is used for the tail as well.
    if (code == CaseMixed) code = CaseOfRange(s, first, last, typedMask);
    const int r = LookupWithCase(tail, code, block, s);
    // A tail that is only near a known word does not count. The suggestions from that lookup would
    // be for the tail alone, so the list is emptied.
    if (r == ResultChanged) {
        ResetList(s.check.List);
        return ResultNotFound;
    }
    if (r != ResultFound) return ResultNotFound;
    const bool hyphenBefore = HyphenAt(w, first - 1);
    int chosen = -1;
    bool mark = false;
    // The hyphen decides between the two kinds of reading. With readings [plain tail, tail after
    // hyphen] and no hyphen in front, the loop stops at the first and the result is ResultFound;
    // with a hyphen it goes on, takes the second and gives ResultChanged. If the preferred kind
    // does not occur, the last match of the other kind is kept.
    for (int i = 0; i < s.check.FormCount; ++i) {
        const uint16_t f = s.forms[i].FormFlags;
        if (f & RfTailAfterHyphen) {
            chosen = i;
            mark = true;
            if (hyphenBefore) break;
        } else if ((f & (RfTail | RfTailToo)) || ((f & RfAfterNumeral) && (ws.HeadFlags & RfHeadToo))) {
            chosen = i;
            mark = false;
            if (!hyphenBefore) break;
        }
    }
    if (chosen < 0) return ResultNotFound;
    // Taken as a copy, so that it stays whole while KeepCompoundReading reduces the session's
    // readings to one.
    const FoundForm tailForm = s.forms[chosen];
    ws.TailKind = (block.Language == 6 && (tailForm.FormFlags & RfTailToo)) ? CaseInitial : tailForm.CaseClass;
    ws.TailFlags = static_cast<int16_t>(tailForm.FormFlags);
    ws.TailExtra = tailForm.Extra;
    ws.TailStart = static_cast<int16_t>(first);
    MaskOfClass(ws.TailKind, tailForm.CapitalMask, last - first + 1, ws.TailMask);
    const int result = mark ? ResultChanged : ResultFound;
    uint32_t merged[2] = {0, 0};
    uint8_t caseClass = ws.TailKind;
    // Capital positions matter only if the head is in capitals or mixed, or a hyphen separates the
    // parts; then both masks are joined, with the tail's bits placed from position first on.
    // Otherwise the compound simply takes the tail's class, with class 4 turned into lower case,
    // and the mask stays zero.
    if (result == ResultChanged || ws.HeadKind == CaseAllUpper || ws.HeadKind == CaseMixed || HyphenAt(w, ws.HeadLength)) {
        uint32_t headMask[2];
        MaskOfClass(ws.HeadKind, ws.HeadMask, ws.HeadLength, headMask);
        caseClass = MergeCaseMasks(ws.HeadKind, headMask, first, ws.TailKind, ws.TailMask, merged);
    } else if (caseClass == 4) {
        caseClass = CaseLower;
    }
    KeepCompoundReading(s, tailForm, caseClass, merged, static_cast<int>(w.size()));
    // The seam spans what lies between the parts. A head of 5 letters and a one-letter element
    // give 5 and 6. If head and tail share a letter, the tail begins inside the head and the
    // second value is one less than the first.
    ws.SeamBefore = ws.HeadLength;
    ws.SeamAfter = static_cast<int16_t>(first);
    return result;
}

// Checks everything after head and element as the tail, stepping over one hyphen if it is written
// there, and then judges whether that hyphen belongs. ResultFound accepts the spelling as it
// stands. ResultChanged means a missing hyphen was put in, and the corrected word is already in
// the suggestion list.
int CheckTailAfter(SpellRequestBlock& block, Session& s, int headLength, int elementLength, bool required)
{
    CompoundWorkspace& ws = Ws(s);
    const std::string& w = ws.Word;
    const int n = static_cast<int>(w.size());
    int start = headLength + elementLength;
    const bool hyphen = HyphenAt(w, start);
    if (hyphen) ++start;
    if (start >= n) return ResultNotFound;
    const int r = CheckTail(block, s, start, n - 1);
    if (r == ResultChanged) {
        // With the variants flag gone from the tail, BuildCompoundForm will not fetch the rest of
        // the word from its second form.
        if (block.Language == 11) ws.TailFlags &= ~RfVariants;
        // The hyphen the tail calls for is there, either as a separate sign or as the last
        // character of the element.
        if (hyphen || (elementLength > 0 && HyphenAt(w, start - 1))) return ResultFound;
        const uint32_t single[2] = {block.TokenInfo[6], block.TokenInfo[7]};
        if (MaskTest(single, start)) return ResultNotFound;
        // From here on the hyphen is missing. It is supplied only after a shown or required
        // element, and only if the tail is typed in capitals or, outside language 6, in mixed
        // case. Other words are refused.
        if (elementLength == 0 && !required) return ResultNotFound;
        uint32_t tailMask[2];
        const uint8_t tailCase = CaseOfRange(s, start, n - 1, tailMask);
        if (tailCase != CaseAllUpper && !(tailCase == CaseMixed && block.Language != 6)) return ResultNotFound;
        if (BuildCompoundForm(start, "-", 1, true, block, s) != ResultChanged) return ResultNotFound;
        if (ws.SharpSTyped) {
            // Offered as typed: the sharp s written "ss" again.
            std::string written;
            for (char c : ws.Corrected) written += static_cast<unsigned char>(c) == 0xDF ? std::string("ss") : std::string(1, c);
            // Each sharp s becomes two letters, so the text may have grown since BuildCompoundForm
            // tested its length.
            if (static_cast<int>(written.size()) > s.lexicon.MaxWordLength) return ResultNotFound;
            ws.Corrected = written;
        }
        block.Detail |= DetailWordRule;
        // The new hyphen moves the tail by one place, and tail start, word length and typed case
        // mask must all follow. A tail that began at 6 now begins at 7, with a zero bit for the
        // hyphen at 6. The mask is shifted before the suggestion is made.
        ++ws.TailStart;
        block.WordLength = static_cast<int16_t>(ws.Corrected.size());
        ShiftMask(s.check.CaseMask, start, 1);
        OfferSingle(s, ws.Corrected);
        return ResultChanged;
    }
    if (r == ResultFound && hyphen) {
        // Since start was moved past the hyphen, the letter before the hyphen is at start - 2. A
        // hyphen before a plain tail passes only between two vowels in languages 7, 10 and 13, or
        // in language 6 between a sharp s and an "s" in a word of capitals with option 0x80.
        const char before = w[static_cast<size_t>(start - 2)], after = w[static_cast<size_t>(start)];
        const int language = block.Language;
        if ((language == 7 || language == 10 || language == 13) && IsVowel(s, before) && IsVowel(s, after))
            return ResultFound;
        if (language == 6 && s.check.CaseCode == CaseAllUpper && static_cast<unsigned char>(before) == 0xDF &&
            after == 's' && (block.Options & 0x80))
            return ResultFound;
        return ResultNotFound;
    }
    return r;
}

// Asks the dictionary whether the compound is known with another joint. Mode 1 needs a tail
// already found, because it reads ws.TailStart; ResultFound then means that the joint should be
// replaced by entry, and ResultNotFound that the spelling can stand. Mode 0 is for a word without
// the expected element: ResultFound means the compound is known without the letters at the joint,
// and elementLength receives how many to remove.
int FindAlternativeElement(SpellRequestBlock& block, Session& s, int candidate, int mode, int& elementLength,
                           std::string& entry)
{
    CompoundWorkspace& ws = Ws(s);
    const CompoundCandidate& c = ws.Candidates[candidate];
    const std::string& w = ws.Word;
    const int h = c.HeadLength;
    const std::string head = w.substr(0, static_cast<size_t>(h));
    entry.clear();
    if (mode == 1) {
        const int tailStart = ws.TailStart;
        const std::string shown = w.substr(static_cast<size_t>(h), static_cast<size_t>(std::max(0, tailStart - h)));
        const std::string tail = w.substr(static_cast<size_t>(tailStart));
        if (elementLength > 0 && c.EmptyElement && shown != "-") {
            if (LookupText(head + tail, block, s) == ResultFound) {
                const bool classOne = s.forms[0].CaseClass == CaseInitial || s.forms[1].CaseClass == CaseInitial;
                if (block.Language != 6 || block.WordFlags[2] || !classOne) return ResultFound;
            }
        }
        // The order of the group decides, and an empty entry ends it. With entries "e" and "s" and
        // an "s" in the word, a hit with "e" corrects the word; if only "s" hits, the spelling is
        // already right.
        for (int k = 0; k < 3; ++k) {
            const std::string alt = AlternativeElement(s, c.Group, k);
            if (alt.empty()) break;
            if (LookupText(head + alt + tail, block, s) == ResultFound) {
                // The word as written is the first hit: nothing to correct, except
                // that language 7 refuses such a compound before a hyphen.
                if (alt == shown && !(block.Language == 7 && block.WordFlags[1])) return ResultNotFound;
                entry = alt;
                return ResultFound;
            }
        }
        return ResultNotFound;
    }
    for (int k = 0; k < 3; ++k) {
        const std::string alt = AlternativeElement(s, c.Group, k);
        if (alt.empty()) break;
        if (w.compare(static_cast<size_t>(h), alt.size(), alt) != 0) continue;
        if (LookupText(head + w.substr(static_cast<size_t>(h) + alt.size()), block, s) != ResultFound) continue;
        // In language 6 the joined word counts only if one of its readings has an initial capital.
        // Elsewhere a hit is enough.
        bool classOne = block.Language != 6;
        for (int i = 0; i < s.check.FormCount; ++i) classOne |= s.forms[i].CaseClass == CaseInitial;
        if (classOne) {
            elementLength = static_cast<int>(alt.size());
            return ResultFound;
        }
    }
    return ResultNotFound;
}

// Handles a seam where head and tail meet in the same letter. Class 2 wants a hyphen between the
// two, class 1 lets them share a letter. Mode 1 is called after a tail was found and checks how
// the seam is written; mode 0 is called when none was found and tries the spellings in which the
// tail begins elsewhere.
int CheckSharedLetter(SpellRequestBlock& block, Session& s, int candidate, int mode)
{
    CompoundWorkspace& ws = Ws(s);
    const CompoundCandidate& c = ws.Candidates[candidate];
    const std::string& w = ws.Word;
    const int n = static_cast<int>(w.size());
    const int h = c.HeadLength;
    int seamClass = c.SeamClass;
    // With option 64, language 6 treats a head ending in "s" as having no special seam, so neither
    // class applies.
    if (block.Language == 6 && (block.Options & 64) && w[static_cast<size_t>(h - 1)] == 's') seamClass = 0;
    auto at = [&](int p) { return p >= 0 && p < n ? w[static_cast<size_t>(p)] : '\0'; };
    const bool lOrR = at(h + 1) == 'l' || at(h + 1) == 'r';
    if (mode == 1) {
        if (seamClass == 2 && at(h - 1) == at(h)) {
            if (BuildCompoundForm(h, "-", 1, true, block, s) != ResultChanged) return ResultNotFound;
            ws.Flags |= WsHyphenInserted;
            MaskSet(ws.HeadMask, h);
            s.forms[0].CaseClass = CaseMixed;
            return ResultChanged;
        }
        // Here head and tail each show their own copy of the letter. Older marks are wiped and
        // only the head's last letter is marked, position 5 for a head of 6 letters. In language 6
        // the full spelling is right before "l" or "r" and goes on unmarked.
        if (seamClass == 1 && at(h - 1) == at(h) && !(block.Language == 6 && lOrR)) {
            ws.Flags |= WsTripleRestored | WsVowelClash;
            MaskClear(s.check.MarkMask);
            MaskSet(s.check.MarkMask, h - 1);
            ws.TailKind = 0;
            block.Flags |= 2;
            return ResultFound;
        }
        ws.Flags |= WsWithHyphen;
        return ResultFound;
    }
    if (seamClass == 2 && at(h) == '-' && at(h - 1) == at(h + 1)) {
        const int r = CheckTail(block, s, h + 1, n - 1);
        ws.Flags |= WsWithHyphen;
        // Both kinds of tail will do, since the hyphen is already written.
        return r == ResultNotFound ? ResultNotFound : ResultFound;
    }
    if (seamClass == 1 && h >= 1) {
        // The tail is read from the head's last letter, which then serves both parts: for a head
        // of 6 letters it starts at position 5.
        if (CheckTail(block, s, h - 1, n - 1) == ResultNotFound) return ResultNotFound;
        // The shared letter is written once less than in mode 1, so the letter after it is at h
        // and not at h + 1. In language 6 it is put back before "l" and "r": a head in "ff" and a
        // tail in "fl", typed "ffl", become "fffl".
        const bool beforeLOrR = at(h) == 'l' || at(h) == 'r';
        if (block.Language == 6 && beforeLOrR) {
            const std::string letter(1, at(h - 1));
            if (BuildCompoundForm(h, letter, 1, true, block, s) != ResultChanged) return ResultNotFound;
            ws.Flags |= WsTripleKept;
            return ResultChanged;
        }
        ws.Flags |= WsSharedLetter;
        return ResultFound;
    }
    return ResultNotFound;
}

// The seam rule of language 11, where vowels that would run together need a hyphen. Mode 1 follows
// a found tail and looks for a missing hyphen. Mode 0 follows a failed one and tries a diaeresis
// or a hyphen at the seam; a flag other than 0 there takes away the allowance for long words.
int CheckVowelClash(SpellRequestBlock& block, Session& s, int candidate, int mode, int flag)
{
    CompoundWorkspace& ws = Ws(s);
    const CompoundCandidate& c = ws.Candidates[candidate];
    // A copy, not a reference: ws.Word is changed for trial lookups below and restored from it.
    const std::string w = ws.Word;
    const int n = static_cast<int>(w.size());
    // Elements 2 and 8 put one letter between the parts, so the clash is looked for behind that
    // letter.
    const int seam = c.HeadLength + ((c.ElementIndex == 2 || c.ElementIndex == 8) ? 1 : 0);
    auto at = [&](int p) { return p >= 0 && p < n ? w[static_cast<size_t>(p)] : '\0'; };
    if (seam <= 0 || seam >= n) return ResultNotFound;
    if (mode == 1) {
        const char a = at(seam - 1), b = at(seam);
        // Two equal vowels clash, and so does a pair that reads as a diphthong, either across the
        // seam or starting with the tail's first letter. Without a clash the spelling stands.
        if (b != '-' && IsVowel(s, a) && IsVowel(s, b) && (a == b || IsDiphthong(a, b) || IsDiphthong(b, at(seam + 1)))) {
            if (BuildCompoundForm(seam, "-", 1, true, block, s) != ResultChanged) return ResultNotFound;
            ws.Flags |= WsVowelClash | WsHyphenInserted;
            block.Flags |= 2;
            MaskSet(ws.HeadMask, seam);
            return ResultChanged;
        }
        return ResultFound;
    }
    if (at(seam) != '-') {
        const char plain = WithoutDiaeresis(at(seam));
        if (!IsVowel(s, at(seam - 1)) || !plain) return ResultNotFound;
        // The tail is tried with the bare vowel, since its own dictionary form has no diaeresis
        // there. The typed word is put back before the result is judged.
        ws.Word[static_cast<size_t>(seam)] = plain;
        const int r = CheckTail(block, s, seam, n - 1);
        const std::string plainWord = ws.Word;
        ws.Word = w;
        if (r == ResultNotFound) return ResultNotFound;
        const char a = at(seam - 1);
        if (a == plain || IsDiphthong(a, plain)) {
            // BuildCompoundForm copies from ws.Word, so the plain spelling is lent to it for this
            // call. The correction thus gets the hyphen in place of the diaeresis, not both.
            ws.Word = plainWord;
            const int built = BuildCompoundForm(seam, "-", 1, true, block, s);
            ws.Word = w;
            if (built != ResultChanged) return ResultNotFound;
        } else {
            ws.Corrected = w;
        }
        return ResultChanged;
    }
    const int r = CheckTail(block, s, seam + 1, n - 1);
    if (r == ResultNotFound) {
        const char plain = WithoutDiaeresis(at(seam + 1));
        if (!plain) return ResultNotFound;
        ws.Word[static_cast<size_t>(seam + 1)] = plain;
        const int again = CheckTail(block, s, seam + 1, n - 1);
        ws.Word = w;
        if (again == ResultNotFound) return ResultNotFound;
        // The hyphen stays in words of 17 letters or more, before a vowel, or if one of the parts
        // carries flag 0x80; the letter then loses its diaeresis. Otherwise the hyphen goes and
        // the letter stays as typed.
        const bool keep = n >= 17 || IsVowel(s, plain) || ((ws.HeadFlags | ws.TailFlags) & 0x80);
        if (keep) {
            std::string hyphenated = w;
            hyphenated[static_cast<size_t>(seam + 1)] = plain;
            ws.Corrected = hyphenated;
        } else {
            ws.Corrected = w.substr(0, static_cast<size_t>(seam)) + w.substr(static_cast<size_t>(seam + 1));
        }
        return ResultChanged;
    }
    if (!(IsVowel(s, at(seam - 1)) && IsVowel(s, at(seam + 1)))) {
        // Without vowels on both sides the hyphen is not needed. With flag 0 a word of 17 letters
        // may keep it, while one of 16 loses it unless a part has flag 0x80.
        if (flag == 0 && (n >= 17 || ((ws.HeadFlags | ws.TailFlags) & 0x80))) return ResultFound;
        ws.Corrected = w.substr(0, static_cast<size_t>(seam)) + w.substr(static_cast<size_t>(seam + 1));
        return ResultChanged;
    }
    ws.Flags |= WsWithHyphen;
    return ResultFound;
}

// Writes into ws.Corrected the word with text put in at seam, or with count letters from seam on
// replaced by text if insert is false. ws.Word stays as it is. Returns ResultChanged, or
// ResultNotFound with ws.Corrected untouched if the range leaves the word or the result is too
// long. A seam at the very end of the word is allowed, which is how an element gets appended.
int BuildCompoundForm(int seam, const std::string& text, int count, bool insert, SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    const std::string& w = ws.Word;
    if (seam < 0 || seam > static_cast<int>(w.size())) return ResultNotFound;
    const size_t skip = insert ? 0 : static_cast<size_t>(std::max(0, count));
    if (static_cast<size_t>(seam) + skip > w.size()) return ResultNotFound;
    std::string rest = w.substr(static_cast<size_t>(seam) + skip);
    if ((ws.HeadFlags & RfVariants) && (ws.TailFlags & RfVariants) && (block.Flags & 0x40)) {
        // Both parts ask for their variants: the rest comes from the word's second form.
        const std::string alt = SecondWordForm(block);
        // The same offset is used in both forms. If the second form is too short for it, the rest
        // of the typed word is kept.
        if (static_cast<size_t>(seam) + skip <= alt.size()) rest = alt.substr(static_cast<size_t>(seam) + skip);
    }
    std::string built = w.substr(0, static_cast<size_t>(seam)) + text + rest;
    // A correction may not outgrow the longest word.
    if (static_cast<int>(built.size()) > s.lexicon.MaxWordLength) return ResultNotFound;
    ws.Corrected = std::move(built);
    ws.SeamBefore = static_cast<int16_t>(seam);
    ws.SeamAfter = static_cast<int16_t>(seam + static_cast<int>(text.size()) + (HyphenAt(w, seam) ? 1 : 0));
    // The change in length: a hyphen put in gives 1, two letters replaced by one give -1. The
    // capital masks are moved by this amount from the seam on, so that the tail's bits stay with
    // their letters.
    const int grown = static_cast<int>(text.size()) - static_cast<int>(skip);
    const int textEnd = seam + static_cast<int>(text.size());
    const int length = static_cast<int>(ws.Corrected.size());
    for (int i = 0; i < s.check.FormCount; ++i) {
        FoundForm& f = s.forms[i];
        if (f.CaseClass > CaseInitial && grown) ShiftMask(f.CapitalMask, seam, grown);
        // The inserted text is written like the part it belongs to.
        if (ws.HeadKind == CaseAllUpper) {
            for (int p = seam; p < textEnd; ++p) MaskSet(f.CapitalMask, p);
        } else if (ws.TailKind == CaseAllUpper) {
            // For a tail in capitals the mask is rebuilt. With seam 4 and a hyphen put in, bits 0
            // to 3 stay as they were, bit 4 is clear and the bits from 5 to the end are set.
            uint32_t kept[2] = {0, 0};
            for (int p = 0; p < seam; ++p)
                if (MaskTest(f.CapitalMask, p)) MaskSet(kept, p);
            for (int p = textEnd; p < length; ++p) MaskSet(kept, p);
            f.CapitalMask[0] = kept[0];
            f.CapitalMask[1] = kept[1];
        }
    }
    return ResultChanged;
}

namespace {

// The seam rule of a language after a tail was found (mode 1) or not (mode 0).
int SeamRule(SpellRequestBlock& block, Session& s, int candidate, int mode)
{
    return block.Language == 11 ? CheckVowelClash(block, s, candidate, mode, 0) : CheckSharedLetter(block, s, candidate, mode);
}

// The alternative element put in at the seam in place of the one shown.
int UseAlternative(SpellRequestBlock& block, Session& s, int head, int shownLength, const std::string& entry)
{
    CompoundWorkspace& ws = Ws(s);
    ws.Flags |= WsAlternative;
    // With nothing shown the entry is put in and no letter is lost. Otherwise the shown letters
    // are replaced, and an empty entry just removes them.
    if (BuildCompoundForm(head, entry, shownLength > 0 ? shownLength : static_cast<int>(entry.size()), shownLength == 0,
                          block, s) != ResultChanged)
        return ResultNotFound;
    return ResultChanged;
}

}  // namespace

// Decides whether ws.Word is a compound. It collects the heads, tries them from the longest down
// and checks the rest of the word as a tail, with the element, without it or with another one,
// before the seam rule of the language is applied. ResultFound accepts the word, ResultChanged
// comes with a corrected form, and ResultNotFound says that no split was accepted.
int SplitCompound(SpellRequestBlock& block, Session& s)
{
    CompoundWorkspace& ws = Ws(s);
    const std::string& w = ws.Word;
    const int n = static_cast<int>(w.size());
    const int language = block.Language;
    if (block.WordFlags[2]) {
        // The whole word is tried as a tail, so the head fields are emptied first; CheckTail would
        // otherwise judge it by the values of an earlier head. A reading that calls for a hyphen
        // is not enough here.
        ws.HeadLength = 0;
        ws.HeadKind = 5;
        ws.HeadFlags = 0;
        if (CheckTail(block, s, 0, n - 1) == ResultFound) {
            ws.Flags |= WsTailAlone;
            return ResultFound;
        }
    }
    const int count = FindCompoundHeads(block, s);
    if (count == 0) return ResultNotFound;
    for (int ci = count - 1; ci >= 0; --ci) {
        const CompoundCandidate c = ws.Candidates[ci];
        // A failed split must not hand its marks to the next head: back to the marks of this head's lookup.
        s.check.MarkMask[0] = c.CorrectionMask[0];
        s.check.MarkMask[1] = c.CorrectionMask[1];
        const int h = c.HeadLength;
        ws.HeadLength = c.HeadLength;
        ws.HeadKind = c.Kind;
        ws.HeadMask[0] = c.CaseMask[0];
        ws.HeadMask[1] = c.CaseMask[1];
        ws.HeadFlags = c.Flags;
        ws.HeadExtra = c.Extra;
        ws.ElementIndex = c.ElementIndex;
        ws.TailStart = 0;
        std::string element = JoiningElement(s, c.ElementIndex);
        bool required = c.ElementRequired;
        // A head in capitals that has no element of its own is joined by a hyphen, but the hyphen
        // is not demanded.
        if (element.empty() && c.Kind == CaseAllUpper) {
            element = "-";
            required = false;
        }
        const int e = static_cast<int>(element.size());
        // Returns true if out holds the final answer for the word, false if the next head should
        // be tried. A tail found directly after the head leads to the other elements of the group
        // and then to the seam rule in mode 1; no tail leads to mode 0.
        auto tailWithoutElement = [&](int& out) {
            // The element is required but the word does not show it.
            const int r = CheckTailAfter(block, s, h, 0, required);
            if (r != ResultNotFound) {
                int length = 0;
                std::string alt;
                if (FindAlternativeElement(block, s, ci, 1, length, alt) == ResultFound) {
                    out = UseAlternative(block, s, h, 0, alt);
                    return true;
                }
                out = SeamRule(block, s, ci, 1);
                if (out == ResultFound) ws.Flags |= WsWithHyphen;
                return true;
            }
            const int v = language == 11 ? CheckVowelClash(block, s, ci, 0, 0) : CheckSharedLetter(block, s, ci, 0);
            if (v != ResultNotFound) {
                out = v;
                return true;
            }
            return false;
        };
        if (n > h && e > 0) {
            if (w.compare(static_cast<size_t>(h), static_cast<size_t>(e), element) == 0) {
                // The word stops right after its element and stands before a hyphen, so no tail is
                // expected.
                if (h + e == n && block.WordFlags[1]) {
                    AcceptHead(block, s, c);
                    ws.Flags |= WsEndsAfterElement;
                    return ResultFound;
                }
                const int r = CheckTailAfter(block, s, h, e, required);
                if (r != ResultNotFound) {
                    int length = e;
                    std::string alt;
                    if (FindAlternativeElement(block, s, ci, 1, length, alt) == ResultFound)
                        return UseAlternative(block, s, h, e, alt);
                    if (language == 11 && (c.ElementIndex == 2 || c.ElementIndex == 8)) {
                        const int v = CheckVowelClash(block, s, ci, 1, 0);
                        if (v != ResultNotFound) return v;
                    }
                    // The element's "s" and the tail's "s" are both written, but language 17
                    // writes them once. The correction drops one letter at the seam.
                    if (language == 17 && w.compare(static_cast<size_t>(h), 2, "ss") == 0) {
                        if (BuildCompoundForm(h, "", 1, false, block, s) == ResultChanged) return ResultChanged;
                    }
                    ws.Flags |= WsWithHyphen | WsHeadAccepted;
                    return r;
                }
                if (language == 11 && (c.ElementIndex == 2 || c.ElementIndex == 8)) {
                    const int v = CheckVowelClash(block, s, ci, 0, 1);
                    if (v != ResultNotFound) return v;
                }
                if (language == 17 && w[static_cast<size_t>(h)] == 's' && n + 1 <= s.lexicon.MaxWordLength) {
                    // An "s" element before a tail that begins with "s" is written once.
                    const std::string typed = w;
                    ws.Word.insert(static_cast<size_t>(h + e), 1, 's');
                    const int again = CheckTailAfter(block, s, h, e, required);
                    ws.Word = typed;
                    if (again != ResultNotFound) {
                        ws.Flags |= WsHeadAccepted;
                        return again;
                    }
                }
            } else {
                // The word shows another entry of the head's group: it may be one too many.
                int length = 0;
                std::string alt;
                if (FindAlternativeElement(block, s, ci, 0, length, alt) == ResultFound)
                    return UseAlternative(block, s, h, length, "");
            }
            int out = ResultNotFound;
            if (required && tailWithoutElement(out)) return out;
            continue;
        }
        if (n > h && e == 0) {
            if (block.WordFlags[1]) {
                block.Detail |= DetailWordRule;
                ws.Flags |= WsHeadAccepted | WsEndsAfterElement;
                ws.CorrectionMark = true;
                ws.Corrected = w;
                OfferSingle(s, w);
                return ResultChanged;
            }
            const int r = CheckTailAfter(block, s, h, 0, required);
            if (r != ResultNotFound) {
                int length = 0;
                std::string alt;
                if (FindAlternativeElement(block, s, ci, 1, length, alt) == ResultFound)
                    return UseAlternative(block, s, h, 0, alt);
                if (required) {
                    const int v = SeamRule(block, s, ci, 1);
                    ws.Flags |= WsWithHyphen;
                    return v;
                }
                // For a lower-case word in language 6 this shortcut is not taken, and the result
                // of the tail check is returned instead.
                if (HyphenAt(w, h) && !(language == 6 && s.check.CaseCode == CaseLower)) {
                    // The word as written is the compound: nothing to offer.
                    ws.Flags |= WsWholeTail | WsHyphenWritten | WsHeadAccepted;
                    if (language == 6 && ws.TailKind) {
                        s.forms[0].CaseClass = CaseMixed;
                        // Both parts start with a capital: for a head of 5 letters the bits are 0
                        // and 6, position 5 being the hyphen.
                        MaskSet(s.forms[0].CapitalMask, 0);
                        MaskSet(s.forms[0].CapitalMask, h + 1);
                    }
                    return ResultFound;
                }
                ws.Flags |= WsHeadAccepted;
                return r;
            }
            const int v = SeamRule(block, s, ci, 0);
            if (language != 11 && v != ResultNotFound) return v;
            if (language == 11 && v == ResultFound) return ResultFound;
            if (language == 11 && v == ResultChanged) {
                if (required) return ResultChanged;
                // In language 11 a correction found this way is not offered for a head without an
                // element. It is cleared so that it cannot pass for the result of the next head;
                // with a single candidate the search ends here.
                ws.Corrected.clear();
                if (count == 1) return ResultNotFound;
            }
            continue;
        }
        // The head fills the whole word and a hyphen follows. Heads in capitals or mixed case pass
        // as they are if an element is required or the joint is a hyphen; for others the missing
        // element is appended.
        if (n == h && block.WordFlags[1]) {
            if ((c.Kind == CaseAllUpper || c.Kind == CaseMixed) && (required || element == "-")) {
                AcceptHead(block, s, c);
                ws.Flags |= WsEndsAfterElement;
                return ResultFound;
            }
            if (language == 6 && s.check.CaseCode == CaseLower) {
                block.Detail |= DetailHyphenAfter;
                return ResultNotFound;
            }
            if (element != "-") {
                if (BuildCompoundForm(h, element, e, true, block, s) != ResultChanged) continue;
                block.Detail |= DetailWordRule;
                ws.Flags |= WsHeadAccepted | WsEndsAfterElement;
                ws.CorrectionMark = true;
                // AcceptHead has to come before the two lines below: it sets the seam to the bare
                // head length, which is then moved behind the element, and it leaves the reading
                // whose case OfferSingle uses.
                AcceptHead(block, s, c);
                ws.SeamBefore = ws.SeamAfter = static_cast<int16_t>(h + e);
                OfferSingle(s, ws.Corrected);
                return ResultChanged;
            }
        }
    }
    // Heads that failed may have left flags, a corrected form or marks behind. They are wiped so
    // that the caller does not take them for a result.
    ws.Flags = 0;
    ws.Corrected.clear();
    MaskClear(s.check.MarkMask);
    return ResultNotFound;
}

}  // namespace pelmac

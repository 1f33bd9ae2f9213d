// Elided prefixes and clitic suffixes cut off a word, the stem looked up and
// the pair tested; the capitals of the parts checked afterwards.
#include <algorithm>
#include <cstring>

#include "romance.h"
#include "suggest/suggest.h"

namespace pelmac {

using namespace spell;

namespace {

// Bit of Session::Flags meaning that a suggestion is already on the list. SplitElision then leaves
// the block's word uncommitted, and CheckSplitCase puts its recased word on the list instead of in
// block.Word.
constexpr int16_t MarkOffered = 0x0004;
// A step that did not settle the word.
constexpr int GoOn = -1;

// The word while it is being split. Positions index `word`, whose capitals
// are the typed mask of the whole word.
struct Split {
    SpellRequestBlock& block;
    Session& s;
    std::string word;
    // Copy of the check state's case mask, taken before any lookup. LookupPart overwrites the mask
    // in the check state for every part it tries, so this copy is what RangeCase reads and
    // RestoreCase puts back.
    uint32_t typed[2] = {0, 0};
    uint8_t typedCode = 0;
    int prefix = 0;  // positions of the word taken by the prefix
    // The prefix and suffix counts together must not exceed the word's length, or the length
    // computed in stem() wraps around. After an apostrophe is inserted, these counts can be
    // smaller than the affix text: "l'" for "lamico" takes one position.
    int suffix = 0;  // positions taken by the suffix
    int kept = 0;    // Italian: positions of the suffix kept aside (its text and flags in AltSuffix)
    bool restored = false;  // the kept suffix is the split suffix again
    int language() const { return block.Language; }
    std::string stem() const
    {
        return word.substr(static_cast<size_t>(prefix), word.size() - static_cast<size_t>(prefix + suffix));
    }
};

uint32_t Cls(const Session& s, char c) { return ClassOf(s.lexicon.ClassTable, c); }
bool IsVowel(const Session& s, char c) { return (Cls(s, c) & ClsVowel) != 0; }

bool EndsWith(const std::string& w, const char* tail)
{
    const size_t k = std::strlen(tail);
    return w.size() >= k && w.compare(w.size() - k, k, tail) == 0;
}

bool BeginsWith(const char* w, const char* head) { return std::strncmp(w, head, std::strlen(head)) == 0; }

bool OneOf(const std::string& s, std::initializer_list<const char*> list)
{
    for (const char* t : list)
        if (s == t) return true;
    return false;
}

// The case code of positions [from, to) as typed; mask out relative to from.
uint8_t RangeCase(const Split& c, int from, int to, uint32_t out[2])
{
    // Counts capitals and notes whether the first letter was one. Signs such as the apostrophe and
    // hyphen are not letters, so "-Il" still begins with its capital. The test for a single
    // leading capital comes first, so a lone capital as in "L'" is CaseInitial and not
    // CaseAllUpper; "LA" is CaseAllUpper and "aB" is CaseMixed. A range without letters counts as
    // CaseLower.
    MaskClear(out);
    int capitals = 0;
    bool small = false, initial = false, seen = false;
    for (int p = from; p < to; ++p) {
        const bool letter = (Cls(c.s, c.word[static_cast<size_t>(p)]) & (ClsUpper | ClsLower | ClsCaseless)) != 0;
        const bool capital = MaskTest(c.typed, p);
        if (capital) {
            MaskSet(out, p - from);
            ++capitals;
            if (!seen) initial = true;
            seen = true;
        } else if (letter) {
            small = true;
            seen = true;
        }
    }
    if (initial && capitals == 1) return CaseInitial;
    if (small) return capitals ? CaseMixed : CaseLower;
    return capitals ? CaseAllUpper : CaseLower;
}

// The text with the capitals of mask m, whose position `from` is the text's first.
std::string WithCapitals(const Session& s, std::string t, const uint32_t m[2], int from = 0)
{
    // Only characters classed as small letters are raised, so a mask bit that falls on an
    // apostrophe or hyphen does nothing. The shift by 32 relies on a single-byte code page whose
    // capitals lie 32 below their small letters.
    for (size_t i = 0; i < t.size(); ++i)
        if (MaskTest(m, static_cast<int>(i) + from) && (Cls(s, t[i]) & ClsLower))
            t[i] = static_cast<char>(static_cast<unsigned char>(t[i]) - 32);
    return t;
}

// A 16-bit position mask of a short affix (its first 16 positions).
int16_t ShortMask(const uint32_t m[2]) { return static_cast<int16_t>(m[0] >> 16); }

// Cuts the text silently to what fits and terminates the buffer in every case; size must be at
// least 1.
void CopyText(char* to, size_t size, const std::string& text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// Narrows the case in the check state to positions [from, to) before the lookup, so the part is
// judged by its own capitals and not those of the whole word. The text is passed by value because
// CatalanLookup may change it. The narrowed case stays in place afterwards; a caller that gives up
// on the split has to call RestoreCase.
int LookupPart(Split& c, std::string text, int from, int to)
{
    CheckState& check = c.s.check;
    check.CaseCode = RangeCase(c, from, to, check.CaseMask);
    if (c.language() == 3) return CatalanLookup(text, c.block, c.s, false, from);
    return LookupText(text, c.block, c.s);
}

int LookupStem(Split& c)
{
    return LookupPart(c, c.stem(), c.prefix, static_cast<int>(c.word.size()) - c.suffix);
}

void RestoreCase(Split& c)
{
    c.s.check.CaseCode = c.typedCode;
    c.s.check.CaseMask[0] = c.typed[0];
    c.s.check.CaseMask[1] = c.typed[1];
}

// The word proper becomes the word of the check; the parts' typed cases are
// kept for the capitals check (affix masks in the spare fields).
void Commit(Split& c)
{
    // Moves WordStart and WordEnd inwards by the split-off positions, so a second call for the
    // same split would shift them twice. With "l'amico" and a prefix of 2, block.Word becomes
    // "amico" and WordStart grows by 2. The stem must not be empty.
    AffixRecord& x = c.s.affix;
    const int n = static_cast<int>(c.word.size());
    const std::string stem = c.stem();
    CopyText(c.block.Word, WordTextSize, stem);
    c.block.WordLength = static_cast<int16_t>(stem.size());
    c.s.WordStart = static_cast<int16_t>(c.s.WordStart + c.prefix);
    c.s.WordEnd = static_cast<int16_t>(c.s.WordEnd - c.suffix);
    uint32_t m[2];
    x.PrefixCase = RangeCase(c, 0, c.prefix, m);
    // Cleared[0] and Cleared[1] carry the capitals of the prefix and the suffix from here to
    // CheckSplitCase, which widens them back to full masks.
    x.Cleared[0] = ShortMask(m);
    x.SuffixCase = RangeCase(c, n - c.suffix, n, m);
    x.Cleared[1] = ShortMask(m);
    x.WordCase = RangeCase(c, c.prefix, n - c.suffix, x.WordCaseMask);
    c.s.check.CaseCode = x.WordCase;
    c.s.check.CaseMask[0] = x.WordCaseMask[0];
    c.s.check.CaseMask[1] = x.WordCaseMask[1];
}

// Text, class, flags and position count go together, since later steps test each of them for a
// split-off suffix. AltSuffix is left alone: the Italian suffix kept aside must survive this call.
void ClearSuffix(Split& c)
{
    c.suffix = 0;
    c.s.affix.Suffix[0] = '\0';
    c.s.affix.SuffixClass = c.s.affix.SuffixFlags = 0;
}

void ClearPrefix(Split& c)
{
    c.prefix = 0;
    c.s.affix.Prefix[0] = '\0';
    c.s.affix.PrefixClass = c.s.affix.PrefixFlags = 0;
}

void OfferJoinedForm(const std::string& stem, const std::string& suffix, Split& c)
{
    OfferClitic(stem, suffix, c.block, c.s);
}

// Italian elision rules on a found stem; other languages allow it.
int CheckItalianElision(Split& c)
{
    SpellRequestBlock& block = c.block;
    if (block.Detail & 0x20) return ResultNotFound;
    if (c.language() != 9) return ResultFound;
    const std::string stem = c.stem();
    const std::string prefix = c.s.affix.Prefix;
    // The stem is not empty here: SplitApostrophePrefix has already returned for a prefix with
    // nothing after it.
    const char first = stem[0];
    bool allowed;
    // Two limits for a stem in h or in a vowel other than i: a prefix with class bit 0x40 is
    // allowed only if it is one of the three listed, and "c'", "ch'" and "finch'" need a front
    // vowel after them.
    if ((IsVowel(c.s, first) || first == 'h') && first != 'i') {
        allowed = (!(c.s.affix.PrefixClass & 0x40) || OneOf(prefix, {"grand'", "d'", "senz'"})) &&
                  ((Cls(c.s, first) & ClsFrontVowel) || !OneOf(prefix, {"c'", "ch'", "finch'"}));
    } else {
        // An i may be elided before when no second vowel follows it: "l'italia" passes because t
        // comes after the i, while "l'ieri" is refused because of the e. A stem of one letter
        // passes.
        allowed = stem.size() < 2 || !IsVowel(c.s, stem[1]);
    }
    if (allowed) return ResultFound;
    block.Detail |= DetailElisionRefused;
    return ResultWrongForm;
}

// Reached when the stem after a known prefix is not in the lexicon. In Italian the apostrophe may
// have been typed inside a plain word: "l'ibro" gives 'l' + "ibro" = "libro", which is offered if
// the lookup finds it. The other languages answer NoSuffixRule, which leaves the prefix split off
// so that SplitElision can go on to cut a suffix from the rest.
int RetryElidedStem(Split& c)
{
    SpellRequestBlock& block = c.block;
    const std::string stem = c.stem();
    if (!IsVowel(c.s, stem[0]) && stem[0] != 'h') block.Detail |= DetailElisionRefused;
    if (c.language() == 9) {
        const AffixRecord& x = c.s.affix;
        if ((x.PrefixClass & 0x201) == 0x201 || std::strlen(x.Prefix) != 2) return ResultNotFound;
        const std::string joined = x.Prefix[0] + stem;
        if (LookupText(joined, block, c.s) != ResultFound) return ResultNotFound;
        OfferJoinedForm(joined, "", c);
        ClearPrefix(c);
        block.Detail = (block.Detail | DetailApostrophe) & ~DetailElisionRefused;
        return ResultChanged;
    }
    return NoSuffixRule;
}

int SplitApostrophePrefix(Split& c, bool& split)
{
    const size_t ap = c.word.find('\'');
    // A prefix may take up to 9 positions with its apostrophe; in Catalan it must be exactly one
    // letter and the apostrophe.
    if (ap == std::string::npos || ap + 1 > 9 || (c.language() == 3 && ap != 1)) return ResultNotFound;
    const std::string prefix = c.word.substr(0, ap + 1);
    uint16_t flags = 0;
    if (!AffixFlags(prefix, c.s, flags)) return ResultNotFound;
    // Set as soon as the table knows the prefix, whatever comes of the stem. SplitElision uses it
    // to tell an unknown prefix from a known one whose stem failed, and RepairApostrophe handles
    // the two differently.
    split = true;
    if (ap + 1 == c.word.size()) {
        c.block.Detail |= DetailAffixApart;
        return ResultWrongForm;
    }
    AffixRecord& x = c.s.affix;
    c.prefix = static_cast<int>(ap + 1);
    CopyText(x.Prefix, sizeof x.Prefix, prefix);
    x.PrefixClass = x.PrefixFlags = static_cast<int16_t>(flags);
    if (LookupStem(c) == ResultFound) {
        // PrefixMask belongs to the word LookupStem has just found and PrefixClass to the prefix;
        // without a common bit the word does not take this prefix. The test must therefore come
        // before any other lookup.
        if (x.PrefixMask & x.PrefixClass) return CheckItalianElision(c);
        c.block.Detail |= DetailElisionRefused;
        return ResultWrongForm;
    }
    if (c.language() == 3) return ResultNotFound;
    return RetryElidedStem(c);
}

// typedStem keeps the accents as typed, so that AccentForClitics can compare them with the stress
// rule, while foundEndsInS and addedS describe the form the lexicon accepted. For "vámonos" cut
// into "vámo" and "nos", the lookup succeeds with "vamos", so the stem passed on is "vámos" with
// addedS true; the s drops again if the suffix has class bit 1.
int SpanishClitic(Split& c, const std::string& typedStem, bool foundEndsInS, bool addedS)
{
    const AffixRecord& x = c.s.affix;
    if (!(x.SuffixMask & x.SuffixClass)) {
        c.block.Detail |= DetailSuffixRefused;
        return ResultWrongForm;
    }
    const bool dropS = (x.SuffixClass & 1) && foundEndsInS;
    std::string stem = addedS ? typedStem + "s" : typedStem;
    return AccentForClitics(stem, x.SuffixClass & 0xFF, dropS, addedS, false, c.block, c.s);
}

// A found stem that takes no clitic of this flag: a suffix of three or more
// letters is kept aside while the shorter ones are tried; when a shorter one
// fails too, the kept suffix is the split suffix again. The stem and the kept
// suffix joined are the word as typed, so that form is not offered: it would
// propose the refused word as its own correction.
}  // namespace

bool ItalianKeepAside = true;

namespace {

int KeepItalianSuffix(Split& c)
{
    AffixRecord& x = c.s.affix;
    if (!ItalianKeepAside) return TryShorterSuffix;
    if (std::strlen(x.Suffix) >= 3) {
        // Suffixes are tried from the longest down, so a shorter one that is refused too replaces
        // the one kept before, as long as it still has three or more letters.
        std::memcpy(x.AltSuffix, x.Suffix, sizeof x.AltSuffix);
        x.AltSuffixFlags = x.SuffixClass;
        c.kept = c.suffix;
        return TryShorterSuffix;
    }
    // A suffix shorter than three letters has now been refused as well. Setting c.restored makes
    // SplitCliticSuffix leave its loop at once, before ClearSuffix could wipe the suffix just put
    // back.
    if (c.kept) {
        std::memcpy(x.Suffix, x.AltSuffix, sizeof x.Suffix);
        x.SuffixClass = x.SuffixFlags = x.AltSuffixFlags;
        c.suffix = c.kept;
        c.s.check.Flags |= 0x80;
        c.restored = true;
    }
    return TryShorterSuffix;
}

// Judges a stem that the lexicon has found, so PrefixMask and SuffixMask are those of that stem.
// The verdict on the prefix is held in `provisional`, and the language's suffix rule either
// returns it or overrides it with its own.
int CheckCliticStem(Split& c)
{
    AffixRecord& x = c.s.affix;
    SpellRequestBlock& block = c.block;
    int provisional = ResultFound;
    if (c.prefix && !(x.PrefixMask & x.PrefixClass)) {
        block.Detail |= DetailElisionRefused;
        provisional = ResultWrongForm;
    }
    std::string stem = c.stem();
    switch (c.language()) {
    case 3:
        if (x.SuffixMask & x.SuffixClass) return provisional;
        block.Detail |= DetailSuffixRefused;
        return ResultWrongForm;
    case 5: return CheckFrenchInversion(stem, block, c.s, provisional);
    case 8: return SpanishClitic(c, stem, !stem.empty() && stem.back() == 's', false);
    case 9:
        if (!(x.SuffixMask & x.SuffixClass)) return KeepItalianSuffix(c);
        // The full infinitive was typed before the pronoun: "parlarelo" splits into "parlare" and
        // "lo", the final e goes, and "parlar" with "lo" is offered.
        if (EndsWith(stem, "re")) {
            stem.pop_back();
            OfferJoinedForm(stem, x.Suffix, c);
            block.Detail |= DetailAccentAdded;
            return ResultChanged;
        }
        // A stem in r is accepted even when the prefix was refused above. Any other stem passes
        // only without a prefix.
        if (EndsWith(stem, "r") || !c.prefix) return EndsWith(stem, "r") ? ResultFound : provisional;
        block.Detail |= DetailElisionRefused;
        return ResultWrongForm;
    case 12: return CheckPortugueseClitic(stem, block, c.s);
    default: return provisional;
    }
}

// Tests only the beginning, so "-los", "-las" and longer forms such as "-lo-ei" count too.
bool LoLa(const char* suffix) { return BeginsWith(suffix, "-lo") || BeginsWith(suffix, "-la"); }

// Reached when the stem as typed is not in the lexicon, because Portuguese stems lose or change
// their ending before some pronouns. The low seven bits of the suffix class choose which endings
// are put back before looking again.
int PortugueseLookup(Split& c)
{
    SpellRequestBlock& block = c.block;
    Session& s = c.s;
    const AffixRecord& x = s.affix;
    const std::string suffix = x.Suffix;
    std::string stem = c.stem();
    const int cls = x.SuffixClass & 0x7F;
    if (x.SuffixClass & (8 | 16)) return ResultNotFound;
    // The verb has dropped its s before the pronoun: "vamo" is looked up as "vamos". The form
    // found must also have bit 0x100 in its suffix mask.
    if (cls == 2) return LookupText(stem + "s", block, s) == ResultFound && (x.SuffixMask & 0x100) ? ResultFound : ResultNotFound;
    if (cls == 4) {
        // The order is s, then the infinitive, then z, and the first that is found wins.
        // RestoreInfinitive works on a copy, so the z form is still built from the stem as typed.
        // ResultChanged from it means the stem needs another ending, and the corrected form is
        // offered.
        if (LookupText(stem + "s", block, s) == ResultFound) return ResultFound;
        std::string restored = stem;
        const int r = RestoreInfinitive(restored, block, s);
        if (r == ResultFound) return ResultFound;
        if (r != ResultChanged) return LookupText(stem + "z", block, s) == ResultFound ? ResultFound : ResultNotFound;
        block.Detail |= DetailStemEndingChanged;
        OfferClitic(restored, suffix, block, s);
        return ResultChanged;
    }
    if (cls != 32 || stem.size() < 2) return ResultNotFound;
    const bool loLa = LoLa(suffix.c_str());
    // Stems in r: "far", "dir" and "trar" are accepted without a lookup unless the suffix begins
    // with "-lo" or "-la". Before those the r must go. "dir-lo-ei" is checked through "diz" and,
    // when that is found, offered with the stem "di". A stem whose z form exists but which ends
    // otherwise is refused.
    if (stem.back() == 'r') {
        if (!loLa) return EndsWith(stem, "far") || EndsWith(stem, "dir") || EndsWith(stem, "trar") ? ResultFound : ResultNotFound;
        stem.back() = 'z';
        if (LookupText(stem, block, s) != ResultFound) return ResultNotFound;
        stem.pop_back();
        if (!EndsWith(stem, "fa") && !EndsWith(stem, "di") && !EndsWith(stem, "tra")) {
            block.Detail |= DetailSuffixRefused;
            return ResultWrongForm;
        }
        if (stem.back() == 'a') stem.back() = static_cast<char>(225);
        block.Detail |= 0x1004;
        OfferClitic(stem, suffix, block, s);
        return ResultChanged;
    }
    const unsigned char last = static_cast<unsigned char>(stem.back());
    const bool queAcute = last == 233 && EndsWith(stem.substr(0, stem.size() - 1), "qu");
    // Only these endings can stand for a shortened infinitive; with any other last letter the word
    // is left as not found.
    if (!(last == 225 || last == 237 || last == 234 || last == 244 || last == 'i' || queAcute)) return ResultNotFound;
    if (loLa) {
        std::string restored = stem;
        const int r = RestoreInfinitive(restored, block, s);
        if (r == ResultFound) return ResultFound;
        if (r == ResultChanged) {
            OfferClitic(restored, suffix, block, s);
            return ResultChanged;
        }
        return LookupText(stem + "z", block, s) == ResultFound ? ResultFound : ResultNotFound;
    }
    // The suffix is not of the "-lo"/"-la" kind, so the verb should have kept its ending: the
    // fuller stem is worked out and offered with the same suffix as a correction.
    const std::string head = stem.substr(0, stem.size() - 1);
    if (queAcute) {
        stem = head + "erer";
        if (LookupText(stem, block, s) != ResultFound) return ResultNotFound;
    } else if (last == 234 && (EndsWith(head, "faz") || EndsWith(head, "traz") || EndsWith(head, "diz"))) {
        // The z goes with the vowel after it: a head of "faz" gives "fa" + "r" = "far". No lookup
        // is needed, since the head is one of three fixed endings.
        stem = head.substr(0, head.size() - 1) + "r";
    } else if (RestoreInfinitive(stem, block, s) != ResultFound) {
        return ResultNotFound;
    }
    block.Detail |= DetailInfinitiveRestored;
    OfferClitic(stem, suffix, block, s);
    return ResultChanged;
}

// Counterpart of CheckCliticStem for a stem that was not found: it looks for a form that loses a
// letter or gains an accent before the clitic. NoSuffixRule ends the search for suffixes, unless
// an Italian one is kept aside; TryShorterSuffix lets it go on.
int CheckCliticLookup(Split& c)
{
    SpellRequestBlock& block = c.block;
    const AffixRecord& x = c.s.affix;
    const std::string stem = c.stem();
    switch (c.language()) {
    case 8: {
        // A typed accent may sit on the wrong vowel: the plain form decides.
        std::string plain = stem;
        // In "dándome" the stem "dándo" is not a word but "dando" is. The plain form is used only
        // for the lookup; the typed stem goes on to SpanishClitic, where the accent itself is
        // judged.
        for (char& ch : plain) ch = PlainOfAcute(ch);
        if (plain != stem && LookupText(plain, block, c.s) == ResultFound)
            return SpanishClitic(c, stem, !plain.empty() && plain.back() == 's', false);
        if ((x.SuffixClass & 1) && LookupText(plain + "s", block, c.s) == ResultFound)
            return SpanishClitic(c, stem, true, true);
        return NoSuffixRule;
    }
    case 9:
        if (!EndsWith(stem, "r")) return TryShorterSuffix;
        // The infinitive loses its e before a pronoun: "parlarlo" leaves "parlar", which is looked
        // up as "parlare".
        if (LookupText(stem + "e", block, c.s) == ResultFound && (x.SuffixMask & x.SuffixClass)) return ResultFound;
        return NoSuffixRule;
    case 12: return PortugueseLookup(c);
    default: return NoSuffixRule;
    }
}

// Tries suffixes from the longest to the shortest, so "-t-il" is taken before "-il" and
// "parle-t-il" leaves "parle". When a suffix from the table gets a verdict other than
// TryShorterSuffix, the loop normally ends. On a final verdict the suffix stays recorded, since
// Commit needs it.
int SplitCliticSuffix(Split& c)
{
    const int language = c.language();
    AffixRecord& x = c.s.affix;
    const int n = static_cast<int>(c.word.size());
    const int rest = n - c.prefix;
    // Catalan, Spanish and Italian suffixes are at most 8 long, those of other languages at most
    // 12, and none is longer than what the prefix leaves over. With 8 or fewer positions left, the
    // loop starts at the full rest, which catches a clitic standing alone.
    const bool shortStart = (language != 3 && language != 8 && language != 9) || rest < 9;
    for (int k = shortStart ? std::min(rest, 12) : 8; k >= 1; --k) {
        const std::string candidate = c.word.substr(static_cast<size_t>(n - k));
        if ((language == 5 || language == 12) && candidate[0] != '-') continue;
        if (language == 3 && candidate[0] != '\'' && candidate[0] != '-') continue;
        if (k == 1 && language != 12) break;
        uint16_t flags = 0;
        if (!AffixFlags(candidate, c.s, flags)) continue;
        const int stemLength = rest - k;
        // A single letter is a possible stem only in French, as in "a-t-il".
        if (stemLength == 1 && language != 5) continue;
        if (language == 5 && x.Suffix[0]) {
            std::memcpy(x.AltSuffix, x.Suffix, sizeof x.AltSuffix);
            x.AltSuffixFlags = x.SuffixClass;
        }
        CopyText(x.Suffix, sizeof x.Suffix, candidate);
        x.SuffixClass = x.SuffixFlags = static_cast<int16_t>(flags);
        c.suffix = k;
        // The suffix takes everything after the prefix, so there is no word to look up: the clitic
        // stands apart from its word.
        if (stemLength == 0) {
            c.block.Detail |= DetailAffixApart | (language == 12 ? DetailSuffixRefused : 0);
            return ResultWrongForm;
        }
        int r;
        if (LookupStem(c) == ResultFound) {
            if (language == 12 && (x.SuffixMask & 0x80)) {
                c.block.Detail |= DetailSuffixRefused;
                return ResultWrongForm;
            }
            r = (c.block.Detail & 0x20) ? ResultNotFound : CheckCliticStem(c);
        } else {
            r = language == 3 ? NoSuffixRule : CheckCliticLookup(c);
        }
        if (c.restored) return TryShorterSuffix;  // the kept suffix stays split off
        // While an Italian suffix is kept aside, only a verdict on the word ends the loop.
        const bool goOn = r == TryShorterSuffix || (language == 9 && c.kept && r != ResultFound && r != ResultWrongForm);
        if (goOn) {
            ClearSuffix(c);
            continue;
        }
        if (r == NoSuffixRule) ClearSuffix(c);
        return r;
    }
    return NoSuffixRule;
}

// The letter before the apostrophe may belong to the word, or the apostrophe
// is missing after a first letter.
int RepairApostrophe(Split& c, bool prefixSplit)
{
    SpellRequestBlock& block = c.block;
    Session& s = c.s;
    AffixRecord& x = s.affix;
    if (prefixSplit) {
        // Only a prefix of one letter and the apostrophe can have been part of the word: "d'ans"
        // is tried as "dans".
        if (std::strlen(x.Prefix) != 2) return ResultNotFound;
        const std::string rest = c.word.substr(2);
        if (rest.size() < 2) return ResultNotFound;
        const std::string joined = x.Prefix[0] + rest;
        // The joined text must be built before this, since ClearPrefix blanks the letter it starts
        // with.
        ClearPrefix(c);
        ClearSuffix(c);
        // The typed capitals move one place with the letters after the apostrophe.
        const std::string word = c.word;
        const uint32_t typed[2] = {c.typed[0], c.typed[1]};
        MaskClear(c.typed);
        // Position 1 is the apostrophe and drops out; position 0 stays and the later ones move
        // down by one. "D'Ans" with capitals at 0 and 2 becomes "DAns" with capitals at 0 and 1.
        // c.word has to change too, because RangeCase reads letters and mask by the same
        // positions. Both are put back if the lookup fails.
        for (int p = 0; p < static_cast<int>(word.size()); ++p)
            if (p != 1 && MaskTest(typed, p)) MaskSet(c.typed, p < 1 ? p : p - 1);
        c.word = joined;
        if (LookupPart(c, joined, 0, static_cast<int>(joined.size())) != ResultFound) {
            c.word = word;
            c.typed[0] = typed[0];
            c.typed[1] = typed[1];
            return ResultNotFound;
        }
        CopyText(block.Word, WordTextSize, joined);
        block.WordLength = static_cast<int16_t>(joined.size());
        block.Detail |= DetailApostrophe;
        return ResultChanged;
    }
    // Here no prefix was split off, and the apostrophe may be missing: "lamico" is tried as "l'"
    // and "amico". Only the listed first letters qualify, and at least two letters must remain for
    // the stem.
    if (block.WordFlags[0] || c.word.size() < 3 || !std::strchr("cdjlmnstv", c.word[0])) return ResultNotFound;
    const std::string prefix = std::string(1, c.word[0]) + "'";
    const std::string stem = c.word.substr(1);
    uint16_t flags = 0;
    if (!AffixFlags(prefix, s, flags)) return ResultNotFound;
    // The stem's case: an initial capital belongs to the prefix.
    uint32_t mask[2];
    uint8_t code = RangeCase(c, 1, static_cast<int>(c.word.size()), mask);
    if (c.typedCode == CaseInitial) {
        code = CaseLower;
        MaskClear(mask);
    }
    s.check.CaseCode = code;
    s.check.CaseMask[0] = mask[0];
    s.check.CaseMask[1] = mask[1];
    if (LookupText(stem, block, s) != ResultFound) return ResultNotFound;
    CopyText(x.Prefix, sizeof x.Prefix, prefix);
    x.PrefixClass = x.PrefixFlags = static_cast<int16_t>(flags);
    // One position, although the prefix text has two characters: the inserted apostrophe is not in
    // the typed word, so Commit must move WordStart by 1 only.
    c.prefix = 1;
    if (!(x.PrefixMask & x.PrefixClass) ||
        CheckElisionPair(stem.c_str(), static_cast<int>(stem.size()), block, s) != ResultFound) {
        ClearPrefix(c);
        return ResultNotFound;
    }
    // Italian asks for more than matching masks before inserting an apostrophe: the stem must
    // begin with a vowel or h, not with i and another vowel, and "c'" needs a front vowel, so "c'"
    // before "ogni" is rejected.
    if (c.language() == 9) {
        const bool vowelOrH = IsVowel(s, stem[0]) || stem[0] == 'h';
        const bool iVowel = stem[0] == 'i' && stem.size() > 1 && IsVowel(s, stem[1]);
        if (!vowelOrH || iVowel || (prefix == "c'" && !(Cls(s, stem[0]) & ClsFrontVowel))) {
            ClearPrefix(c);
            return ResultNotFound;
        }
    }
    Commit(c);
    block.Detail |= DetailApostrophe;
    return ResultChanged;
}

// The apostrophe the word took in from after it: a lone elided prefix, an
// Italian word that ends in it, or punctuation again (GoOn: the next step decides).
int TakeTrailingApostrophe(Split& c)
{
    // The prefix test comes before any lookup, so a lone "l'" is reported as standing apart.
    // Italian then looks the word up with its apostrophe, as for "po'". Only after both fail is
    // the sign given back to the punctuation. The word must not be empty on entry.
    SpellRequestBlock& block = c.block;
    Session& s = c.s;
    if (c.word.back() != '\'') return GoOn;
    uint16_t flags = 0;
    if (AffixFlags(c.word, s, flags)) {
        block.Detail |= DetailAffixApart;
        return ResultWrongForm;
    }
    if (c.language() == 9 && LookupText(c.word, block, s) == ResultFound) return ResultFound;
    c.word.pop_back();
    block.Word[c.word.size()] = '\0';
    block.WordLength = static_cast<int16_t>(c.word.size());
    const size_t trail = std::strlen(block.TrailPunct);
    if (trail < static_cast<size_t>(MaxWord)) {
        // Moves the terminator along with the text to make room for the apostrophe in front. When
        // the buffer is full, the sign is dropped from the punctuation instead of overrunning it.
        std::memmove(block.TrailPunct + 1, block.TrailPunct, trail + 1);
        block.TrailPunct[0] = '\'';
    }
    --s.WordEnd;
    return c.word.empty() ? ResultNotFound : GoOn;
}

// A clitic written apart from its word ("parle -t-il"); GoOn when it is none.
int JoinDetachedClitic(Split& c)
{
    // The sign before the word was taken as leading punctuation. It is put back in front and the
    // whole looked up in the affix table; "t-il" becomes "-t-il". On a match the sign belongs to
    // the word, so WordStart moves back by one and the last character of LeadPunct is removed.
    // Nothing is changed when the answer is GoOn.
    SpellRequestBlock& block = c.block;
    const int language = c.language();
    const bool apostropheBefore = language == 3 && block.WordFlags[4];
    if (!(((language == 3 || language == 5 || language == 12) && block.WordFlags[2]) || apostropheBefore))
        return GoOn;
    const std::string joined = (apostropheBefore ? "'" : "-") + c.word;
    uint16_t flags = 0;
    if (static_cast<int>(joined.size()) > c.s.lexicon.MaxWordLength || !AffixFlags(joined, c.s, flags))
        return GoOn;
    block.Detail |= DetailAffixApart;
    CopyText(block.Word, WordTextSize, joined);
    block.WordLength = static_cast<int16_t>(joined.size());
    --c.s.WordStart;
    const size_t lead = std::strlen(block.LeadPunct);
    if (lead) block.LeadPunct[lead - 1] = '\0';
    return ResultWrongForm;
}

// Spanish marks no word with a grave, circumflex or diaeresis, nor with two
// acute accents: true when the word has either.
bool CheckSpanishAccents(Split& c)
{
    // SplitElision calls this after looking up the whole word, so a listed word with such a mark
    // has already been accepted. A true answer only stops the splitting of clitics; the flags set
    // here record the reason.
    CheckState& check = c.s.check;
    int acutes = 0;
    for (char ch : c.word) {
        const uint32_t k = Cls(c.s, ch);
        if (k & (ClsGrave | ClsCircumflex | ClsDiaeresis)) check.Flags |= CheckGraveMarks;
        if (k & ClsAcute) ++acutes;
    }
    if (acutes > 1) check.Flags |= CheckManyAcutes;
    return (check.Flags & (CheckGraveMarks | CheckManyAcutes)) != 0;
}

}  // namespace

int CatalanLookup(std::string& word, SpellRequestBlock& block, Session& s, bool simple, int from)
{
    // Replaces the sign only between two l, and leaves the first and last characters alone.
    auto dots = [](std::string& w, char from, char to) {
        bool any = false;
        for (size_t i = 1; i + 1 < w.size(); ++i)
            if (w[i] == from && w[i - 1] == 'l' && w[i + 1] == 'l') {
                w[i] = to;
                any = true;
            }
        return any;
    };
    constexpr char MiddleDot = static_cast<char>(0xB7);
    // Changes the caller's string, so every later lookup in this call sees the middle dot. In
    // SplitElision that is the word being split.
    if (!simple && (block.Options & 0x40)) dots(word, '.', MiddleDot);
    // A middle dot taken out as an ignore character between two l goes back
    // in first; the position then counts as accounted for.
    CheckState& check = s.check;
    // `p` counts within the text and the ignore mask within the whole word, hence p + from. With
    // "collegi" and a sign removed at position 3, the dot goes back between the two l to give
    // "col·legi". Only the first such place is tried; if that fails, the text is looked up without
    // it.
    for (int p = 1; !simple && p < static_cast<int>(word.size()); ++p) {
        if (word[static_cast<size_t>(p - 1)] != 'l' || word[static_cast<size_t>(p)] != 'l' ||
            !MaskTest(check.IgnoreMask, p + from))
            continue;
        std::string dotted = word;
        dotted.insert(static_cast<size_t>(p), 1, MiddleDot);
        const int r = LookupText(dotted, block, s);
        if (r == ResultFound || r == ResultChanged) {
            s.Flags |= 0x0002;
            MaskSet(check.MarkMask, p + from);
            return r;
        }
        break;
    }
    int r = LookupText(word, block, s);
    if (r == ResultFound || r == ResultChanged) return r;
    // A full stop typed for the middle dot, as in "col.legi", is tried only after the text as it
    // stands has failed. This works on a copy, so the caller's word keeps its full stop.
    std::string dotted = word;
    if (!dots(dotted, '.', MiddleDot)) return r;
    return LookupText(dotted, block, s);
}

int CheckFrenchInversion(const std::string& stem, SpellRequestBlock& block, Session& s, int provisional)
{
    const AffixRecord& x = s.affix;
    if (x.SuffixClass & x.SuffixMask) {
        // A suffix with class bit 0x8000 must also fit the ending of the stem, not only its masks.
        // The answer is then the verdict already reached on the prefix.
        if (!(x.SuffixClass & 0x8000) || FrenchSuffixSuits(stem, x.Suffix)) return provisional;
    } else if ((block.Options & 0x40) && s.check.CaseCode == CaseAllUpper && BeginsWith(x.Suffix, "-la") &&
               (x.SuffixMask & 0x1A00)) {
        // In capitals typed without accents "-LA" can stand for "-LÀ", so it is accepted on other
        // mask bits. CaseCode is that of the stem here, since the lookup before this call narrowed
        // it.
        return ResultFound;
    }
    block.Detail |= DetailSuffixRefused;
    return ResultWrongForm;
}

// Takes the cheapest explanation first: the whole word, then a prefix, then a suffix with the
// prefix still off, and last a misplaced or missing apostrophe. A step that fails leaves its split
// for the next one, which is why the failure exits clear the affixes and restore the case. On a
// settled split, Commit leaves the word proper in the block.
int SplitElision(SpellRequestBlock& block, Session& s)
{
    AffixRecord& x = s.affix;
    CheckState& check = s.check;
    // The affix record outlives a single check, so what an earlier word left in it must go before
    // the exits below can return.
    x.Prefix[0] = x.Suffix[0] = x.AltSuffix[0] = '\0';
    x.PrefixClass = x.SuffixClass = x.PrefixFlags = x.SuffixFlags = x.AltSuffixFlags = 0;
    x.EntryFlags = static_cast<int16_t>(x.EntryFlags & ~0x80);
    x.Cleared[0] = x.Cleared[1] = x.Cleared[2] = 0;
    x.PrefixCase = x.SuffixCase = x.WordCase = 0;
    block.Detail &= ~DetailElisionCleared;
    Split c{block, s, std::string(block.Word, strnlen(block.Word, MaxWord))};
    c.typed[0] = check.CaseMask[0];
    c.typed[1] = check.CaseMask[1];
    c.typedCode = check.CaseCode;
    const int language = block.Language;
    if (c.word.empty()) return ResultNotFound;

    int r = TakeTrailingApostrophe(c);
    if (r != GoOn) return r;
    r = JoinDetachedClitic(c);
    if (r != GoOn) return r;

    r = language == 3 ? CatalanLookup(c.word, block, s, false) : LookupText(c.word, block, s);
    if (r == ResultFound || r == ResultChanged) return r;

    if (language == 8 && CheckSpanishAccents(c)) return ResultNotFound;

    bool prefixSplit = false;
    if (language != 12 && (check.Flags & 0x0400)) {
        r = SplitApostrophePrefix(c, prefixSplit);
        // NotFound and NoSuffixRule are not final: the prefix stays recorded and the suffix step
        // works on what follows it, so a word can lose both.
        if (prefixSplit && r != ResultNotFound && r != NoSuffixRule) {
            if ((r == ResultFound || r == ResultWrongForm) && c.prefix) Commit(c);
            return r;
        }
    }

    const bool singleHyphen = block.TokenInfo[6] != 0;
    // French and Portuguese clitics are led by a hyphen, so without one the loop is skipped.
    // Catalan also accepts an apostrophe. Spanish and Italian pronouns are written onto the verb
    // and have to be tried on every word.
    const bool suffixes = (language == 5 || language == 12) ? singleHyphen
                          : language == 3                   ? singleHyphen || (check.Flags & 0x0400)
                                                            : true;
    if (suffixes) {
        r = SplitCliticSuffix(c);
        if (r != NoSuffixRule && r != TryShorterSuffix) {
            // An affix standing alone leaves an empty stem; committing it would empty the block's
            // word.
            const bool stemLeft = c.prefix + c.suffix < static_cast<int>(c.word.size());
            if ((r == ResultFound || r == ResultWrongForm) && !(s.Flags & MarkOffered) && (c.prefix || c.suffix) && stemLeft)
                Commit(c);
            else RestoreCase(c);
            return r;
        }
    }
    RestoreCase(c);
    // Only Catalan, French and Italian go on to the apostrophe repair; elsewhere an unconfirmed
    // prefix is forgotten and the word stays whole.
    if (language != 3 && language != 5 && language != 9) {
        ClearPrefix(c);
        return ResultNotFound;
    }
    r = RepairApostrophe(c, prefixSplit && c.prefix);
    if (r == ResultNotFound) {
        ClearPrefix(c);
        ClearSuffix(c);
        RestoreCase(c);
    }
    return r;
}

void SplitForSuggestions(SpellRequestBlock& block, Session& s)
{
    AffixRecord& x = s.affix;
    CheckState& check = s.check;
    const int language = block.Language;
    if (!x.TableSize || language == 4 || language == 18) return;
    std::string word = s.SuggestWord;
    // The full stop comes off so that it does not hide a clitic at the end. It is put back below
    // only when no suffix was split off, because otherwise it no longer follows the word proper.
    const bool stop = block.WordFlags[0] && !word.empty() && word.back() == '.';
    if (stop) word.pop_back();
    Split c{block, s, word};
    c.typed[0] = check.CaseMask[0];
    c.typed[1] = check.CaseMask[1];
    const int n = static_cast<int>(word.size());
    // A part keeps the capitals it was typed with.
    auto typedPart = [&](int from, int to) {
        return WithCapitals(s, word.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), c.typed, from);
    };
    uint16_t flags = 0;
    const size_t apostrophe = word.find('\'');
    if (language != 12 && apostrophe != std::string::npos && apostrophe < 9 && static_cast<int>(apostrophe) + 1 < n &&
        (language != 3 || apostrophe == 1) && AffixFlags(word.substr(0, apostrophe + 1), s, flags)) {
        c.prefix = static_cast<int>(apostrophe) + 1;
        CopyText(x.Prefix, sizeof x.Prefix, typedPart(0, c.prefix));
        x.PrefixClass = x.PrefixFlags = static_cast<int16_t>(flags);
    }
    // Spanish and Italian pronouns stay with the word; elsewhere only a
    // hyphen-led clitic (or an apostrophe-led Catalan one) is unambiguous.
    if (language != 8 && language != 9 && block.TokenInfo[6]) {
        const int rest = n - c.prefix;
        // Starts one short of the rest so that at least one letter remains to suggest for. Unlike
        // SplitCliticSuffix, this looks up no stem: the word is presumed misspelt, so the longest
        // suffix in the table is taken. "parle-t-il" leaves "parle".
        for (int k = std::min(rest - 1, 12); k >= 2; --k) {
            const std::string candidate = word.substr(static_cast<size_t>(n - k));
            if (candidate[0] != '-' && !(language == 3 && candidate[0] == '\'')) continue;
            if (!AffixFlags(candidate, s, flags)) continue;
            c.suffix = k;
            CopyText(x.Suffix, sizeof x.Suffix, typedPart(n - k, n));
            x.SuffixClass = x.SuffixFlags = static_cast<int16_t>(flags);
            break;
        }
    }
    if (!c.prefix && !c.suffix) return;
    std::string proper = c.stem();
    if (stop && !c.suffix) proper += '.';
    CopyText(s.SuggestWord, sizeof s.SuggestWord, proper);
    // From here on the check state describes the capitals of the word proper, not those of the
    // whole typed word.
    check.CaseCode = RangeCase(c, c.prefix, n - c.suffix, check.CaseMask);
}

void CorrectionsTakeTypedCapitals(Session& s)
{
    const uint8_t typed = s.check.CaseCode;
    // Mixed capitals have no pattern that could be carried over to a different word, and small
    // letters need no change.
    if (typed != CaseInitial && typed != CaseAllUpper) return;
    const uint32_t none[2] = {0, 0};
    SuggestionList& list = s.check.List;
    for (int i = 0; i < list.Count; ++i) {
        char* entry = list.Buffer + list.Offsets[i];
        ApplyCase(entry, static_cast<int16_t>(std::strlen(entry)), CaseLower, none, typed, s.lexicon.ClassTable);
    }
    // The split parts likewise: all of them in capitals, or the first letter
    // of the word, which is the prefix's when there is one.
    AffixRecord& x = s.affix;
    for (char* part : {x.Prefix, x.Suffix}) {
        // An initial capital never goes to the suffix, and goes to the prefix only when there is
        // one.
        if (typed == CaseInitial && (part != x.Prefix || !part[0])) continue;
        ApplyCase(part, static_cast<int16_t>(std::strlen(part)), CaseLower, none, typed, s.lexicon.ClassTable);
    }
}

int CheckSplitCase(SpellRequestBlock& block, Session& s)
{
    AffixRecord& x = s.affix;
    CheckState& check = s.check;
    const CharClassTable table = s.lexicon.ClassTable;
    const FoundForm& form = s.forms[0];
    // The case class of the first form found, or 0 when the lookup recorded none. It is compared
    // with the typed case of the word proper, so Commit must have filled in the affix record
    // first.
    int f = check.FormCount ? form.CaseClass : 0;
    const uint32_t* mf = form.CapitalMask;
    const int w = x.WordCase, p = x.PrefixCase, sc = x.SuffixCase;
    const uint32_t* mw = x.WordCaseMask;
    const bool hasPrefix = x.Prefix[0] != 0, hasSuffix = x.Suffix[0] != 0;
    // -1 leaves a part as it was typed; any other value is the case it is to be given.
    int toPrefix = -1, toWord = -1, toSuffix = -1;
    // Class 4 counts only when a prefix is present and the word has capitals without being all in
    // capitals; the word then goes back to small letters. In the other cases it is treated as
    // class 0.
    if (f == 4) {
        if (w == CaseAllUpper || (mw[0] == 0 && mw[1] == 0) || !hasPrefix) f = 0;
        else toWord = 4;
    }
    if (hasSuffix) {
        // Only an Italian suffix with class bit 0x8000 may keep an initial capital of its own.
        const bool raised = block.Language == 9 && (x.SuffixClass & 0x8000);
        if (mf[0] == mw[0] || f < w || f == 4) {
            if (sc != 0) {
                if (!((sc == CaseInitial && raised) || (w == CaseAllUpper && sc == CaseAllUpper)))
                    toSuffix = w == CaseAllUpper ? CaseAllUpper : raised ? CaseInitial : CaseLower;
            } else if (w == CaseAllUpper) {
                // A word in capitals pulls its suffix along: "PARLE-t-il" is corrected to
                // "PARLE-T-IL".
                toSuffix = CaseAllUpper;
            }
        } else if (w == CaseMixed) {
            toWord = f;
            if (sc) toSuffix = CaseLower;
        } else if (w == CaseAllUpper) {
            toSuffix = CaseAllUpper;
        } else if (w == CaseInitial) {
            toSuffix = CaseLower;
        }
    }
    // The lexicon form wants more than was typed, or the typed capitals are mixed without reason.
    // "l'italia" gets its capital here when the lexicon has "Italia".
    if ((mw[0] != mf[0] && f != 4 && w < f) || (w == CaseMixed && f != CaseMixed)) {
        toWord = f;
        if (hasPrefix && ((p == CaseAllUpper && f != CaseAllUpper && w != CaseAllUpper) || p == CaseMixed)) toPrefix = CaseLower;
    }
    if (hasPrefix) {
        // "DELL'Italia" becomes "Dell'Italia". A one-letter prefix such as "L'" has the case
        // CaseInitial and is not touched. This overrides the small letters chosen just above.
        if (p == CaseAllUpper && w != CaseAllUpper) toPrefix = CaseInitial;
        if (p == CaseMixed) toPrefix = CaseLower;
        if (w == CaseMixed && f == CaseMixed && mw[0] != mf[0]) toWord = f;
    }
    if (toPrefix == 4) toPrefix = CaseLower;
    if (toWord == 4 && !hasPrefix) toWord = CaseLower;
    // Undoes ShortMask: position 0 is the top bit of a mask word, so the 16 kept positions go back
    // to the upper half. The step through uint16_t keeps the sign from spreading.
    const uint32_t prefixMask[2] = {static_cast<uint32_t>(static_cast<uint16_t>(x.Cleared[0])) << 16, 0};
    const uint32_t suffixMask[2] = {static_cast<uint32_t>(static_cast<uint16_t>(x.Cleared[1])) << 16, 0};
    // Mixed capitals are reduced without losing a capital at the start: "DeLL'" becomes "Dell'"
    // and not "dell'". The next line does the same for the word proper.
    if (toPrefix >= 0 && p == CaseMixed && MaskTest(prefixMask, 0)) toPrefix = CaseInitial;
    if (toWord == CaseLower && MaskTest(mw, 0)) toWord = CaseInitial;

    // Each part as typed, and as recased.
    auto typed = [&](const std::string& t, const uint32_t m[2]) { return WithCapitals(s, t, m); };
    auto recased = [&](const std::string& lower, int to, const uint32_t m[2]) {
        std::string t = lower;
        // Class 0 and class 4 both leave the text in the small letters it was given.
        if (to > 0 && to != 4) ApplyCase(t.data(), static_cast<int16_t>(t.size()), static_cast<uint8_t>(to), m, CaseLower, table);
        return t;
    };
    auto lowered = [&](std::string t) {
        for (char& ch : t)
            if (ClassOf(table, ch) & ClsUpper) ch = static_cast<char>(static_cast<unsigned char>(ch) + 32);
        return t;
    };
    const std::string wordLower = lowered(std::string(block.Word, strnlen(block.Word, MaxWord)));
    const std::string prefixLower = lowered(x.Prefix), suffixLower = lowered(x.Suffix);
    const std::string prefixTyped = typed(prefixLower, prefixMask), suffixTyped = typed(suffixLower, suffixMask);
    const std::string wordTyped = typed(wordLower, mw);
    const std::string prefixOut = toPrefix >= 0 ? recased(prefixLower, toPrefix, prefixMask) : prefixTyped;
    std::string suffixOut = toSuffix >= 0 ? recased(suffixLower, toSuffix, suffixMask) : suffixTyped;
    std::string wordOut = toWord >= 0 ? recased(wordLower, toWord, mf) : wordTyped;
    // Capitals typed without accents are offered so; a suffix like "-LÀ" too.
    if ((block.Language == 5 || block.Language == 8) && (block.Options & 0x40)) {
        suggest::StripCapitalAccents(wordOut.data(), static_cast<int>(wordOut.size()), s);
        if (toSuffix >= 0 && suffixOut.size() >= 3 && static_cast<unsigned char>(suffixOut[2]) == 192)
            suggest::StripCapitalAccents(suffixOut.data(), static_cast<int>(suffixOut.size()), s);
    }
    CopyText(x.Prefix, sizeof x.Prefix, prefixOut);
    CopyText(x.Suffix, sizeof x.Suffix, suffixOut);
    // Comparing the finished texts means that a case decision which changes nothing offers
    // nothing. The list gets only the word proper; the recased prefix and suffix are already in
    // the affix record.
    if (prefixOut != prefixTyped || suffixOut != suffixTyped || wordOut != wordTyped) {
        block.Detail |= DetailCorrectionOffered;
        ResetList(check.List);
        AddListEntry(wordOut.c_str(), static_cast<int16_t>(wordOut.size()), check.List, DuplicatesAny);
        s.Flags |= MarkOffered;
        return ResultChanged;
    }
    // An earlier step has put a correction on the list; it is replaced by the recased word, and
    // block.Word stays as it is.
    if (s.Flags & MarkOffered) {
        ResetList(check.List);
        AddListEntry(wordOut.c_str(), static_cast<int16_t>(wordOut.size()), check.List, DuplicatesAny);
    } else {
        CopyText(block.Word, WordTextSize, wordOut);
    }
    return ResultFound;
}

}  // namespace pelmac

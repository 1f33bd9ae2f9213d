// Portuguese pronouns joined to a verb by a hyphen: the verb's ending and the
// pronoun change together ("comprá-lo", "fá-lo", "dão-no").
#include <cstring>

#include "romance.h"

namespace pelmac {

using namespace spell;

namespace {

// Checks a verb stem against the pronoun split off it and, where the two do not fit, builds the
// pair that does. CheckPortugueseClitic chooses by the pronoun's class bit in SuffixClass and then
// by the verb form's bits in SuffixMask. Its helpers change the stem's ending, swap the pronoun
// through Swap, and put the result into the suggestion list with OfferClitic. RestoreInfinitive
// goes the other way, from a shortened stem back to a form the lexicon knows. The stem is changed
// in place, and bits in block.Detail record what was done.
constexpr unsigned char AAcute = 225, EAcute = 233, ECircumflex = 234, IAcute = 237, OCircumflex = 244, UDiaeresis = 252;

// An empty text gives 0, which matches none of the letters tested, so callers need no length check
// of their own.
unsigned char Last(const std::string& s) { return s.empty() ? 0 : static_cast<unsigned char>(s.back()); }
unsigned char BeforeLast(const std::string& s) { return s.size() < 2 ? 0 : static_cast<unsigned char>(s[s.size() - 2]); }
// The vowel i is not among them: the tests using this ask whether an i stands after another vowel,
// as in "atrair".
bool StrongVowel(unsigned char c) { return c == 'a' || c == 'e' || c == 'o' || c == 'u' || c == UDiaeresis; }

bool EndsWith(const std::string& w, const char* tail)
{
    const size_t k = std::strlen(tail);
    return w.size() >= k && w.compare(w.size() - k, k, tail) == 0;
}

// The typed suffix and its class move to the Alt fields before being overwritten; SuffixClass
// itself keeps the typed class. The new text must not lie inside x.Suffix, because strncpy does
// not allow overlap.
void ReplaceSuffix(const char* text, SpellRequestBlock& block, Session& s)
{
    AffixRecord& x = s.affix;
    std::memcpy(x.AltSuffix, x.Suffix, sizeof x.AltSuffix);
    x.AltSuffixFlags = x.SuffixClass;
    std::strncpy(x.Suffix, text, sizeof x.Suffix - 1);
    x.Suffix[sizeof x.Suffix - 1] = '\0';
    block.Detail |= DetailSuffixReplaced;
}

// Looks the suffix up in a list of pairs and puts its partner in its place.
bool Swap(std::initializer_list<std::pair<const char*, const char*>> pairs, SpellRequestBlock& block, Session& s)
{
    // The whole suffix must match, so "-lo" does not catch "-los". A miss leaves the suffix and
    // the Detail bits alone.
    for (const auto& [from, to] : pairs)
        if (std::strcmp(s.affix.Suffix, from) == 0) {
            ReplaceSuffix(to, block, s);
            return true;
        }
    return false;
}

// Works both ways: "comprá" becomes "compra" and back again. Other endings stay as they are and do
// not set the Detail bit.
void ToggleFinalAccent(std::string& stem, SpellRequestBlock& block)
{
    if (stem.empty()) return;
    char& c = stem.back();
    switch (static_cast<unsigned char>(c)) {
    case AAcute: c = 'a'; break;
    case OCircumflex: c = 'o'; break;
    case ECircumflex: c = 'e'; break;
    case 'a': c = static_cast<char>(AAcute); break;
    case 'o': c = static_cast<char>(OCircumflex); break;
    case 'e': c = static_cast<char>(ECircumflex); break;
    default: return;
    }
    block.Detail |= DetailStemEndingChanged;
}

// Drops the consonant that gives way before "-lo" and accents what is left: "comprar" gives
// "comprá", "atrair" gives "atraí", "requer" gives "requé". "partir" gives "parti" with no accent,
// and so no Detail bit. A final s simply goes, as in "compramos" to "compramo".
void RestoreStemEnding(std::string& stem, SpellRequestBlock& block)
{
    if (stem.empty()) return;
    if (stem.back() == 's') {
        stem.pop_back();
        return;
    }
    stem.pop_back();
    if (EndsWith(stem, "que")) {
        stem.back() = static_cast<char>(EAcute);
        block.Detail |= DetailStemEndingChanged;
    } else if (Last(stem) == 'i' && StrongVowel(BeforeLast(stem))) {
        stem.back() = static_cast<char>(IAcute);
        block.Detail |= DetailStemEndingChanged;
    } else {
        ToggleFinalAccent(stem, block);
    }
}

// The verb keeps its ending, so the pronoun has to change: to "-no" when the class has bit 4 and
// the form has 0x800, otherwise to "-o". A suffix outside the list is refused as a wrong form.
int SwapLoForO(const std::string& stem, SpellRequestBlock& block, Session& s)
{
    const bool nasal = (s.affix.SuffixClass & 4) && (s.affix.SuffixMask & 0x800);
    const bool swapped = nasal ? Swap({{"-la", "-na"}, {"-las", "-nas"}, {"-lo", "-no"}, {"-los", "-nos"}}, block, s)
                               : Swap({{"-la", "-a"}, {"-las", "-as"}, {"-lo", "-o"}, {"-los", "-os"}}, block, s);
    if (!swapped) {
        block.Detail |= DetailSuffixRefused;
        return ResultWrongForm;
    }
    OfferClitic(stem, s.affix.Suffix, block, s);
    return ResultChanged;
}

int SwapOForLo(const std::string& stem, SpellRequestBlock& block, Session& s)
{
    if (!Swap({{"-a", "-la"}, {"-as", "-las"}, {"-o", "-lo"}, {"-os", "-los"}}, block, s)) {
        block.Detail |= DetailSuffixRefused;
        return ResultWrongForm;
    }
    OfferClitic(stem, s.affix.Suffix, block, s);
    return ResultChanged;
}

// Comparing three characters takes in the plurals and longer chains that start with these
// pronouns.
bool LoLa(const char* suffix) { return std::strncmp(suffix, "-lo", 3) == 0 || std::strncmp(suffix, "-la", 3) == 0; }

// Handles class 32. Form bit 0x200 marks stems that still have to be shortened or completed;
// without it, the stem may already be the shortened one and is checked by rebuilding its
// infinitive.
int ClassThirtyTwo(std::string& stem, SpellRequestBlock& block, Session& s)
{
    const int flags = s.affix.SuffixMask;
    const bool loLa = LoLa(s.affix.Suffix);
    const unsigned char last = Last(stem);
    if (!(flags & 0x200)) {
        const bool iAfterVowel = (last == 'i' || last == IAcute) && StrongVowel(BeforeLast(stem));
        if ((last == AAcute || last == OCircumflex || last == ECircumflex || last == IAcute || last == 'i') && loLa &&
            (last != IAcute || iAfterVowel)) {
            // The infinitive is rebuilt on a copy, so the stem stays as typed: "comprá" becomes
            // "compra", then "comprar" for the lookup.
            std::string infinitive = stem;
            if (last == IAcute) infinitive.back() = 'i';
            else ToggleFinalAccent(infinitive, block);
            infinitive += 'r';
            if (LookupText(infinitive, block, s) == ResultFound) {
                // "atrai" leads to "atrair", but before the pronoun the i needs its accent, so
                // "atraí" is offered.
                if (last == 'i' && iAfterVowel) {
                    stem.back() = static_cast<char>(IAcute);
                    block.Detail |= DetailAccentAdded;
                    OfferClitic(stem, s.affix.Suffix, block, s);
                    return ResultChanged;
                }
                // ToggleFinalAccent set this bit for the copy; the typed stem stands, so it is
                // taken back.
                block.Detail &= ~DetailStemEndingChanged;
                return ResultFound;
            }
            if (!(last == 'i' && iAfterVowel)) return ResultNotFound;
        }
        block.Detail |= DetailSuffixRefused;
        return ResultWrongForm;
    }
    // "quer" also ends in r but is completed rather than shortened, so it is kept out of this
    // branch.
    if (last == 'r' && !EndsWith(stem, "quer")) {
        if (EndsWith(stem, "fazer") || EndsWith(stem, "trazer") || EndsWith(stem, "dizer")) {
            // These three verbs contract: "fazer" becomes "fá" before "-lo" or "-la" and "far"
            // before other pronouns, while "dizer" becomes "di" or "dir".
            stem.resize(stem.size() - 3);
            if (!loLa) stem += 'r';
            else if (stem.back() == 'a') stem.back() = static_cast<char>(AAcute);
            block.Detail |= DetailInfinitiveRestored;
            OfferClitic(stem, s.affix.Suffix, block, s);
            return ResultChanged;
        }
        if (!loLa) return ResultFound;
        stem.pop_back();
        if (Last(stem) == 'i' && StrongVowel(BeforeLast(stem))) {
            stem.back() = static_cast<char>(IAcute);
            block.Detail |= DetailStemEndingChanged;
        } else {
            ToggleFinalAccent(stem, block);
        }
        block.Detail |= DetailAccentAdded;
        OfferClitic(stem, s.affix.Suffix, block, s);
        return ResultChanged;
    }
    if (EndsWith(stem, "quer")) {
        // "quer" grows to "querê" before "-lo" or "-la" and to "querer" before the rest.
        if (loLa) stem += static_cast<char>(ECircumflex);
        else stem += "er";
        block.Detail |= DetailInfinitiveRestored;
        OfferClitic(stem, s.affix.Suffix, block, s);
        return ResultChanged;
    }
    block.Detail |= DetailSuffixRefused;
    return ResultWrongForm;
}

}  // namespace

// Adds the pair to the list and sets the session flag for it. If the pair is empty or too long
// neither happens, yet the callers here still return ResultChanged, so that result does not
// promise a list entry.
void OfferClitic(const std::string& stem, const std::string& suffix, SpellRequestBlock& block, Session& s)
{
    (void)block;
    const std::string joined = stem + suffix;
    // A pair that outgrows the longest word is no suggestion.
    if (joined.empty() || static_cast<int>(joined.size()) > s.lexicon.MaxWordLength) return;
    AddListEntry(joined.c_str(), static_cast<int16_t>(joined.size()), s.check.List, DuplicatesAny);
    s.Flags |= 0x0004;
}

int CheckPortugueseClitic(std::string& stem, SpellRequestBlock& block, Session& s)
{
    const int flags = s.affix.SuffixMask;
    // A copy of the typed pronoun. Swap overwrites s.affix.Suffix, so offers made after a swap
    // read the session and offers with the typed pronoun use this.
    const std::string suffix = s.affix.Suffix;
    const unsigned char last = Last(stem);
    if (stem.size() < 2) return ResultNotFound;
    // The class must be exactly one of the listed bits; a combination of two falls to the default
    // and is not found.
    switch (s.affix.SuffixClass & 0x7F) {
    case 2:
        if (!(flags & 0x100)) return ResultFound;
        stem.pop_back();
        OfferClitic(stem, suffix, block, s);
        return ResultChanged;
    case 4:
        // The form bits are tested in a fixed order and the first one set decides. For 0x100 the
        // last letter drops, as in "compramos" to "compramo".
        if (flags & 0x100) {
            if (s.check.Command == CmdSuggest) return ResultNotFound;
            stem.pop_back();
            block.Detail |= DetailAccentAdded;
            OfferClitic(stem, suffix, block, s);
            return ResultChanged;
        }
        if (flags & 0x200) {
            RestoreStemEnding(stem, block);
            block.Detail |= DetailAccentAdded;
            OfferClitic(stem, suffix, block, s);
            return ResultChanged;
        }
        if (flags & 0x400) {
            // A stem ending in í, or in i after another vowel, is accepted without a lookup.
            if (last == IAcute || (last == 'i' && StrongVowel(BeforeLast(stem)))) return ResultFound;
            if (last == AAcute || last == OCircumflex || last == ECircumflex) {
                // The stem may already be shortened, so the full form is looked up: "comprá"
                // through "comprar", "fá" through "faz", and "compramo" through "compramos". If
                // none is known, the pronoun is at fault and is swapped instead.
                std::string plain = stem;
                ToggleFinalAccent(plain, block);
                if (LookupText(plain + "r", block, s) == ResultFound || LookupText(plain + "z", block, s) == ResultFound)
                    return ResultFound;
            } else if (LookupText(stem + "s", block, s) == ResultFound) {
                return ResultFound;
            }
            return SwapLoForO(stem, block, s);
        }
        // With none of those bits set, "-lo" turns into "-no", so "dão-lo" is offered as "dão-no".
        // A pronoun outside the list stands as typed.
        if (!Swap({{"-la", "-na"}, {"-las", "-nas"}, {"-lo", "-no"}, {"-los", "-nos"}}, block, s)) return ResultFound;
        OfferClitic(stem, s.affix.Suffix, block, s);
        return ResultChanged;
    case 8:
        if (flags & 0x400) return ResultFound;
        if (flags & 0x100) {
            // Stem and pronoun change together here: "compramos-o" becomes "compramo-lo".
            stem.pop_back();
            block.Detail |= DetailAccentAdded;
            return SwapOForLo(stem, block, s);
        }
        if (flags & 0x200) {
            RestoreStemEnding(stem, block);
            block.Detail |= DetailAccentAdded;
            return SwapOForLo(stem, block, s);
        }
        if (!(flags & 0x800)) return ResultNotFound;
        // With 0x800 the stem stays and the pronoun takes an n: "dão-o" becomes "dão-no".
        if (!Swap({{"-a", "-na"}, {"-as", "-nas"}, {"-o", "-no"}, {"-os", "-nos"}}, block, s)) return ResultFound;
        OfferClitic(stem, s.affix.Suffix, block, s);
        return ResultChanged;
    case 16:
        if (flags & 0x800) return ResultFound;
        if (!(flags & 0x300)) {
            if (!(flags & 0x400)) return ResultFound;
            // "-nos" is not in the list, so it is refused here rather than swapped.
            if (!Swap({{"-na", "-a"}, {"-nas", "-as"}, {"-no", "-o"}}, block, s)) {
                block.Detail |= DetailSuffixRefused;
                return ResultWrongForm;
            }
            OfferClitic(stem, s.affix.Suffix, block, s);
            return ResultChanged;
        }
        {
            // The Detail bit serves as a signal from RestoreStemEnding, so its earlier value is
            // set aside and merged back afterwards. "comprar-no" offers "comprá-no" and then
            // "comprá-lo"; "compramos-no" changes no accent and offers just "compramo-lo".
            const uint32_t before = block.Detail & DetailStemEndingChanged;
            block.Detail &= ~DetailStemEndingChanged;
            RestoreStemEnding(stem, block);
            if (block.Detail & DetailStemEndingChanged) OfferClitic(stem, suffix, block, s);
            block.Detail |= before | DetailAccentAdded;
            if (Swap({{"-na", "-la"}, {"-nas", "-las"}, {"-no", "-lo"}}, block, s)) OfferClitic(stem, s.affix.Suffix, block, s);
            return ResultChanged;
        }
    case 32: return ClassThirtyTwo(stem, block, s);
    default: return ResultNotFound;
    }
}

// Takes the accent off a shortened stem and looks for the verb behind it. ResultFound means the
// verb is known, ResultChanged that the stem now holds a corrected ending. The stem may be altered
// even when nothing is found.
int RestoreInfinitive(std::string& stem, SpellRequestBlock& block, Session& s)
{
    if (stem.size() < 2) return ResultNotFound;
    const int suffixFlags = s.affix.SuffixClass;
    const unsigned char last = Last(stem);
    const std::string head = stem.substr(0, stem.size() - 1);
    if (last == AAcute) {
        stem.back() = 'a';
    } else if (last == EAcute && EndsWith(head, "qu")) {
        stem.back() = 'e';
        // For class 32 the stem is completed without a lookup: "requé" becomes "requerê".
        if (suffixFlags & 0x20) {
            stem += 'r';
            stem += static_cast<char>(ECircumflex);
            block.Detail |= DetailInfinitiveRestored;
            return ResultChanged;
        }
    } else if (last == ECircumflex) {
        if ((suffixFlags & 0x20) && (EndsWith(head, "faz") || EndsWith(head, "traz") || EndsWith(head, "diz"))) {
            // The contracting verbs again: "fazê" is cut to "fa" and accented to "fá", while
            // "dizê" becomes "di".
            stem = head.substr(0, head.size() - 1);
            if (stem.back() == 'a') stem.back() = static_cast<char>(AAcute);
            block.Detail |= DetailInfinitiveRestored;
            return ResultChanged;
        }
        stem.back() = 'e';
    } else if (last == IAcute && StrongVowel(BeforeLast(stem))) {
        stem.back() = 'i';
    } else if (last == OCircumflex) {
        stem.back() = 'o';
    } else if ((suffixFlags & 4) && LookupText(stem + "z", block, s) == ResultFound) {
        // A known form in z means that the stem lacks its accent: "fa" leads to "faz" and becomes
        // "fá". With other endings, such as "di" from "diz", the stem is right already.
        switch (last) {
        case 'e': stem.back() = static_cast<char>(ECircumflex); return ResultChanged;
        case 'o': stem.back() = static_cast<char>(OCircumflex); return ResultChanged;
        case 'a': stem.back() = static_cast<char>(AAcute); return ResultChanged;
        default: return ResultFound;
        }
    }
    // The r is added for the lookup alone; after "comprá" the stem is left as "compra", not as the
    // infinitive.
    if (LookupText(stem + "r", block, s) != ResultFound) return ResultNotFound;
    // The accent removed for the lookup goes back on here: "reque" is confirmed by "requer" and
    // becomes "requé".
    if (EndsWith(stem, "que")) {
        stem.back() = static_cast<char>(EAcute);
        return ResultChanged;
    }
    return ResultFound;
}

}  // namespace pelmac

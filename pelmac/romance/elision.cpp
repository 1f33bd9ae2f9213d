// What a form's elision attribute allows before and after it, and the fixed
// clitic rules of French and Portuguese.
#include <cstring>

#include "romance.h"

namespace pelmac {

using namespace spell;

// Turns a form's elision attribute into two bit masks in s.affix, which are then tested against
// the class bits of the parts split off the word. SpreadElisionAttribute runs first;
// ElisionCompatible then compares bits alone, while CheckElisionPair judges the letters where word
// and part meet. AccentForClitics uses the same record, with its StressOffset, to join a verb and
// its pronoun with the acute in the right place. AffixFlags reads the flag word of a part from the
// lexicon's elision table.
void SpreadElisionAttribute(Session& s, int a, int slot)
{
    AffixRecord& x = s.affix;
    // Slot 0 starts afresh and later slots add their bits, so a word with several forms allows
    // what one of them allows. Slot 0 must therefore come first.
    if (slot == 0) {
        x.PrefixMask = x.SuffixMask = 0;
        x.ElisionAttribute = static_cast<int16_t>(a);
    }
    const int low = a & 0xF, high = (a >> 4) & 7;
    int prefix = 0, suffix = 0;
    switch (s.lexicon.LanguageCode) {
    case 3: {
        static constexpr int p[] = {0, 0x001, 0x002, 0x200, 0x400};
        if (low < 5) prefix = p[low];
        if (high == 1) suffix = 0x001;
        if (high == 2) suffix = 0x002;
        break;
    }
    case 5: {
        static constexpr int p[] = {0, 0x01, 0x02, 0x04, 0x08, 0, 0x10, 0x20, 0x40};
        if (low < 9) prefix = p[low];
        // The values 1 to 6 give one bit each, from 0x80 up to 0x1000; 0 and 7 allow no suffix.
        if (high >= 1 && high <= 6) suffix = 0x80 << (high - 1);
        break;
    }
    case 9:
        if (low >= 1 && low <= 11) prefix = 1 << (low - 1);
        suffix = (a & 0x10) << 4;
        break;
    case 12:
        if ((a & 7) <= 4) suffix = 0x080 << (a & 7);
        break;
    case 8:
        if (slot == 0) x.StressOffset = static_cast<int16_t>(low);
        suffix = high << 9;
        // The low four bits go to the top of the word and the suffix bits to its low byte: a =
        // 0x23 gives suffix 0x400 and the word 0x3004.
        if (slot >= 0 && slot <= 2 && low) x.FormWords[slot] = static_cast<int16_t>((a << 12) | (suffix >> 8));
        break;
    default:
        break;
    }
    x.PrefixMask = static_cast<int16_t>(x.PrefixMask | prefix);
    x.SuffixMask = static_cast<int16_t>(x.SuffixMask | suffix);
}

int ElisionCompatible(const Session& s)
{
    const int language = s.lexicon.LanguageCode;
    if (language != 3 && language != 5 && language != 9 && language != 12) return ResultFound;
    const AffixRecord& x = s.affix;
    // The mask holds what the form allows and the class what the part is; one shared bit is
    // enough. An empty part needs no permission.
    if (x.Prefix[0] && !(x.PrefixMask & x.PrefixClass)) return ResultNotFound;
    if (x.Suffix[0] && !(x.SuffixMask & x.SuffixClass)) {
        // Typed in capitals under option 0x40, "-la" also passes on the bits 0x200, 0x800 and
        // 0x1000. The text is compared in small letters, so the suffix must be lowered beforehand.
        const bool capitalLa = language == 5 && (s.check.Options & 0x40) && s.check.CaseCode == CaseAllUpper &&
                               std::strcmp(x.Suffix, "-la") == 0 && (x.SuffixMask & 0x1A00);
        if (!capitalLa) return ResultNotFound;
    }
    return ResultFound;
}

namespace {


bool OneOf(const char* s, std::initializer_list<const char*> list)
{
    for (const char* t : list)
        if (std::strcmp(s, t) == 0) return true;
    return false;
}

bool OneOf(const std::string& s, std::initializer_list<const char*> list)
{
    return OneOf(s.c_str(), list);
}

}  // namespace

// French subject pronouns after a verb: the verb's last letter decides.
bool FrenchSuffixSuits(const std::string& stem, const char* suffix)
{
    if (stem.empty()) return false;
    // One leading hyphen goes, so that "-t-il" is compared as "t-il".
    const std::string sfx = suffix[0] == '-' ? suffix + 1 : suffix;
    const size_t n = stem.size();
    switch (static_cast<unsigned char>(stem.back())) {
    case 'a': case 'c': case 'e': return OneOf(sfx, {"t-il", "t-elle", "t-on"});
    case 'd': case 't':
        // The plural pronouns need an n before the final letter, as in "parlent-ils".
        return OneOf(sfx, {"il", "elle", "on"}) || (n >= 2 && stem[n - 2] == 'n' && OneOf(sfx, {"ils", "elles"}));
    case 'i': return n >= 2 && stem[n - 2] == 'a' && sfx == "je";
    case 's': return OneOf(sfx, {"je", "tu", "y", "en", "y-en"});
    case 'x': return OneOf(sfx, {"je", "tu"});
    case 'z': return OneOf(sfx, {"y", "en", "y-en"});
    case 0xE9: return sfx == "je";
    default: return false;
    }
}

int CheckElisionPair(const char* w, int n, int language, const Session& s)
{
    const AffixRecord& x = s.affix;
    const CharClassTable table = s.lexicon.ClassTable;
    if (n <= 0) return ResultNotFound;
    const bool vowelOrH = (ClassOf(table, w[0]) & ClsVowel) || w[0] == 'h';
    // A split-off prefix needs a vowel or h after it. The one exception is "d'yeux" in language 5.
    if (x.Prefix[0] && !vowelOrH)
        return language == 5 && std::strcmp(x.Prefix, "d'") == 0 && n == 4 && std::memcmp(w, "yeux", 4) == 0
                   ? ResultFound
                   : ResultNotFound;
    if (language == 9) {
        // A prefix of class 0x40 refuses a word whose second letter is a vowel, unless the word
        // starts with i.
        if ((x.PrefixClass & 0x40) && x.Prefix[0] && w[0] != 'i' && n > 1 && (ClassOf(table, w[1]) & ClsVowel))
            return ResultNotFound;
        if (std::strcmp(x.Prefix, "c'") == 0 && !(ClassOf(table, w[0]) & ClsFrontVowel)) return ResultNotFound;
        return ResultFound;
    }
    if (language == 3) return ResultFound;
    if (language == 5 && x.Suffix[0] && (x.SuffixClass & 0x8000))
        return FrenchSuffixSuits(std::string(w, static_cast<size_t>(n)), x.Suffix) ? ResultFound : ResultNotFound;
    if (language == 12 && (x.SuffixClass & 0x8000)) {
        // With class 0x20 the word must look like an infinitive: "comprar" passes because r
        // follows one of a, i, e, o.
        if (x.SuffixClass & 0x20)
            return n >= 2 && w[n - 1] == 'r' && std::strchr("aieo", w[n - 2]) ? ResultFound : ResultNotFound;
        const unsigned char last = static_cast<unsigned char>(w[n - 1]);
        return last == 'i' || last == 0xEA || last == 0xE0 || last == 0xF4 || last == 0xEC ? ResultFound : ResultNotFound;
    }
    return ResultFound;
}

// Tells from the capitals mask whether the word counts as typed in capitals; k is the index of the
// stressed letter. A single capital counts only with k at 0. Three leading capitals in a longer
// word count with k = 3 if the rest is small, but not with k = 2.
bool LeadingCapitals(const Session& s, int wordLength, int k)
{
    int i = 0;
    while (i < wordLength && MaskTest(s.check.CaseMask, i)) ++i;
    if ((i == 1 && k == 0) || (i == wordLength && i > 0)) return true;
    if (i == 1 || i == 2 || i > k) return false;
    for (int p = i; p < wordLength; ++p)
        if (MaskTest(s.check.CaseMask, p)) return false;
    return true;
}

char AcuteVowel(char c)
{
    switch (c) {
    case 'a': return static_cast<char>(0xE1);
    case 'e': return static_cast<char>(0xE9);
    case 'i': return static_cast<char>(0xED);
    case 'o': return static_cast<char>(0xF3);
    case 'u': return static_cast<char>(0xFA);
    default: return c;
    }
}

// Undoes AcuteVowel for small letters and returns other bytes as they are, so a changed result is
// also the test for an acute.
char PlainOfAcute(char c)
{
    switch (static_cast<unsigned char>(c)) {
    case 0xE1: return 'a';
    case 0xE9: return 'e';
    case 0xED: return 'i';
    case 0xF3: return 'o';
    case 0xFA: return 'u';
    default: return c;
    }
}

// Changes w in place, so the caller must not take it for the typed word afterwards. An offered
// pair goes into the list; ResultFound lets the typed word stand.
int AccentForClitics(std::string& w, int t, bool f1, bool f2, bool f3, SpellRequestBlock& block, Session& s)
{
    AffixRecord& x = s.affix;
    CheckState& check = s.check;
    const int n = static_cast<int>(w.size());
    // The stress is counted from the end: "compra" has 6 letters, so offset 5 gives index 1, the
    // o.
    const int at = std::max(0, n - x.StressOffset);
    const bool hasCapitals = check.CaseCode != CaseLower;
    const bool capitals = (block.Options & 0x40) &&
                          (check.CaseCode == CaseAllUpper || (hasCapitals && LeadingCapitals(s, n, at)));
    // The form takes no suffix at all, so the suffix is also wiped from the session and not merely
    // refused.
    if (x.SuffixMask == 0) {
        check.Flags &= static_cast<uint16_t>(~CheckSuffixKept);
        for (int16_t& v : x.FormWords) v = static_cast<int16_t>(v & ~0x200);
        x.Suffix[0] = '\0';
        return ResultNotFound;
    }
    // Offset 0 (infinitives) or one beyond the word: no vowel to stress,
    // so the form stands as typed rather than being offered unchanged.
    if (x.StressOffset == 0 || at >= n) return ResultFound;
    // Only an acute on the stressed vowel counts; one elsewhere moves there.
    const bool acute = PlainOfAcute(w[static_cast<size_t>(at)]) != w[static_cast<size_t>(at)];
    std::string offered;
    if (acute) {
        if (f1) {
            w.pop_back();
            offered = w + x.Suffix;
            if (!f2) block.Detail |= DetailAccentAdded;
        } else {
            if (!f3 || capitals) return ResultFound;
            block.Detail |= DetailChangedOffered;
            offered = w + x.Suffix;
        }
    } else if (f3) {
        if (!(t & 4) || !(x.ElisionAttribute & 0x80)) return f2 && capitals ? ResultFound : ResultNotFound;
        offered = w + x.Suffix;
        block.Detail |= DetailChangedOffered;
    } else {
        if ((t & 4) && ((x.ElisionAttribute & 0x80) || (!f1 && capitals))) return ResultFound;
        if (!capitals) {
            // Other acutes are cleared first so that the word ends up with one. "compra" with
            // offset 5 becomes "cómpra", and with the suffix "lo" the offer is "cómpralo".
            for (char& ch : w) ch = PlainOfAcute(ch);
            w[static_cast<size_t>(at)] = AcuteVowel(w[static_cast<size_t>(at)]);
        }
        if (f1) {
            // The last letter goes only after the accent is set, since at was counted with it:
            // "vamos" with offset 4 becomes "vámos", then "vámo", and with "nos" gives "vámonos".
            w.pop_back();
            offered = w + x.Suffix;
            if (!f2) block.Detail |= DetailAccentAdded;
        } else {
            if (capitals) return ResultFound;
            offered = w + x.Suffix;
        }
        if (!capitals) block.Detail |= DetailChangedOffered;
    }
    // By now w and the block's Detail bits may have changed, even though nothing is offered.
    if (static_cast<int>(offered.size()) > s.lexicon.MaxWordLength) return ResultNotFound;
    AddListEntry(offered.c_str(), static_cast<int16_t>(offered.size()), check.List, DuplicatesAny);
    s.Flags |= 0x0004;
    // The stressed form was typed and only the "s" the lookup added drops:
    // the offered pair is the typed word, which stands.
    if (acute && f1 && f2) return ResultFound;
    return ResultChanged;
}

// Fills flags only when it returns true. The lookup takes the index of the last character, not the
// length, and so an empty text is turned away first.
bool AffixFlags(const std::string& text, const Session& s, uint16_t& flags)
{
    if (text.empty() || !s.affix.TableSize || text.size() > static_cast<size_t>(MaxWord)) return false;
    const uint8_t* table = s.sections[SecElisionTable].data();
    if (s.sections[SecElisionTable].size() < s.affix.TableSize) return false;
    uint16_t check = 0;
    int slot = 0;
    if (ElisionTableLookup(text.c_str(), 0, static_cast<int>(text.size()) - 1, check, slot, s.affix.TableSize, table) !=
        ResultFound)
        return false;
    // The table is read in steps of four bytes, with the flags in the first two, high byte first:
    // slot 3 is read at offset 12.
    flags = lexicon::Be16(table + 4 * slot);
    return true;
}

}  // namespace pelmac

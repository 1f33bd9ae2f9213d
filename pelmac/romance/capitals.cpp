// Capitals typed without their accents (French and Spanish under option
// 0x40): the word is matched against the lexicon's accented words.
#include <cstring>
#include <string>

#include "romance.h"
#include "suggest/suggest.h"

namespace pelmac {

using namespace spell;

namespace {

std::string Lowered(const std::string& text, CharClassTable table)
{
    std::string out = text;
    for (char& c : out)
        if (ClassOf(table, c) & ClsUpper) c = static_cast<char>(static_cast<unsigned char>(c) + 32);
    return out;
}

// Equal letter by letter, where a capital may have lost its accent.
bool MatchesTyped(const std::string& candidate, const char* word, int length, const uint32_t capitals[2])
{
    if (static_cast<int>(candidate.size()) != length) return false;
    for (int i = 0; i < length; ++i) {
        const char c = candidate[static_cast<size_t>(i)];
        if (c == word[i]) continue;
        if (!MaskTest(capitals, i) || suggest::SearchFold(static_cast<unsigned char>(c)) != word[i]) return false;
    }
    return true;
}

}  // namespace

int CheckAccentedCapitals(const char* word, int length, SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    const CharClassTable table = s.lexicon.ClassTable;
    if (length <= 0 || length > s.lexicon.MaxWordLength) return ResultNotFound;
    if (block.Language == 8 && (block.Options & 64)) {
        if (check.CaseCode == CaseLower) return ResultNotFound;
        for (int i = 0; i < length; ++i)
            if (ClassOf(table, word[i]) & ClsAcute) {
                if (MaskTest(check.CaseMask, i)) block.Detail |= DetailVariant;
                return ResultNotFound;
            }
    }
    // The candidates keep their accents here; the offered form strips them.
    // The candidates stand for this word alone, without the split-off parts.
    const int16_t options = check.Options;
    check.Options = static_cast<int16_t>(options & ~0x40);
    char prefix[sizeof s.affix.Prefix], suffix[sizeof s.affix.Suffix];
    std::memcpy(prefix, s.affix.Prefix, sizeof prefix);
    std::memcpy(suffix, s.affix.Suffix, sizeof suffix);
    s.affix.Prefix[0] = s.affix.Suffix[0] = '\0';
    ResetList(check.List);
    suggest::SimilarWordSearch(s, word, length);
    check.Options = options;
    std::memcpy(s.affix.Prefix, prefix, sizeof prefix);
    std::memcpy(s.affix.Suffix, suffix, sizeof suffix);
    const SuggestionList& list = check.List;
    for (int i = 0; i < list.Count; ++i) {
        const std::string candidate = Lowered(list.Buffer + list.Offsets[i], table);
        if (!MatchesTyped(candidate, word, length, check.CaseMask)) continue;
        if (SearchWord(s, candidate.c_str(), static_cast<int>(candidate.size())) != ResultFound) continue;
        std::string offered = list.Buffer + list.Offsets[i];
        suggest::StripCapitalAccents(offered.data(), static_cast<int>(offered.size()), s);
        ResetList(check.List);
        AddListEntry(offered.c_str(), static_cast<int16_t>(offered.size()), check.List, DuplicatesAny);
        check.FormCount = 1;
        check.SelectedFormFlags = s.forms[0].FormFlags;
        check.Flags |= 0x0002;
        s.Flags |= 0x0040;
        return ResultFound;
    }
    ResetList(check.List);
    return ResultNotFound;
}

}  // namespace pelmac

namespace pelmac::suggest {

// A suggestion's form must take the prefix and suffix the check split off.
bool ElisionSuggestionAllowed(Session& s, const FoundForm& form, const char* word, int length)
{
    AffixRecord& x = s.affix;
    const AffixRecord saved = x;
    // The parts may carry the typed capitals; the rules name them in small letters.
    for (char* part : {x.Prefix, x.Suffix})
        for (char* p = part; *p; ++p)
            if (ClassOf(s.lexicon.ClassTable, *p) & ClsUpper) *p = static_cast<char>(static_cast<unsigned char>(*p) + 32);
    SpreadElisionAttribute(s, form.AttributeA, 0);
    const bool allowed = ElisionCompatible(s) == ResultFound &&
                         CheckElisionPair(word, length, s.lexicon.LanguageCode, s) == ResultFound;
    x = saved;
    return allowed;
}

}  // namespace pelmac::suggest

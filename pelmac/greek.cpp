// Greek forms of a known word: final sigma, leading digits, capitals typed
// without accents, an enclitic second accent, elided endings and beginnings.
#include <cstring>
#include <string>

#include "romance/romance.h"

namespace pelmac {

using namespace spell;

namespace {

constexpr char Sigma = static_cast<char>(207);
constexpr char FinalSigma = static_cast<char>(253);

// Endings an elided word lost before its apostrophe, and beginnings a word
// lost after one, in the order tried.
const char* const ElidedEndings[] = {"\xCB\xD1", "\xBE", "\xBF", "\xB9", "\xBA", "\xCB", "\xCC", "\xC4", "\xB9\xC4"};
const char* const DroppedBeginnings[] = {"\xBE\xC5", "\xBF", "\xBE", "\xC2", "\xBA"};

// A capital typed without its accent: each vowel in turn takes the accent
// (the accented letter follows its plain one).
bool FindWithAccent(const std::string& word, SpellRequestBlock& block, Session& s)
{
    const CharClassTable table = s.lexicon.ClassTable;
    for (size_t i = 0; i < word.size(); ++i) {
        const uint32_t c = ClassOf(table, word[i]);
        if (!(c & ClsVowel) || (c & ClsAcute)) continue;
        const char accented = static_cast<char>(static_cast<unsigned char>(word[i]) + 1);
        if (!(ClassOf(table, accented) & ClsAcute)) continue;
        std::string form = word;
        form[i] = accented;
        if (LookupText(form, block, s) == ResultFound) return true;
    }
    return LookupText(word, block, s) == ResultFound;
}

bool CapitalsStep(const std::string& word, SpellRequestBlock& block, Session& s)
{
    const uint8_t code = s.check.CaseCode;
    if (code != CaseAllUpper && !(code == CaseInitial && block.Options == 64)) return false;
    if (!FindWithAccent(word, block, s)) return false;
    s.check.FormCount = 1;
    s.check.Flags |= 0x0002;
    s.Flags |= 0x0040;
    return true;
}

}  // namespace

int CheckGreekForms(SpellRequestBlock& block, Session& s)
{
    const CharClassTable table = s.lexicon.ClassTable;
    std::string word(block.Word, strnlen(block.Word, MaxWord));
    if (word.empty()) return ResultNotFound;
    const std::string typed = word;
    const bool apostropheAfter = block.TrailPunct[0] == '\'';
    const size_t lead = std::strlen(block.LeadPunct);
    const bool apostropheBefore = lead && block.LeadPunct[lead - 1] == '\'';
    if (word.back() == Sigma && !apostropheAfter) word.back() = FinalSigma;

    bool found = word != typed && LookupText(word, block, s) == ResultFound;
    // Leading digits: the rest must be a form that may follow digits.
    size_t digits = 0;
    while (digits < word.size() && (ClassOf(table, word[digits]) & ClsDigit)) ++digits;
    if (!found && digits && digits < word.size()) {
        const std::string rest = word.substr(digits);
        const bool hit = LookupText(rest, block, s) == ResultFound || CapitalsStep(rest, block, s);
        if (hit && (s.forms[0].FormFlags & 0x10)) {
            s.forms[0].FormFlags &= ~1;
            s.check.SelectedFormFlags &= ~1;
            for (size_t k = 0; k < digits; ++k) InsertMaskBit(s.forms[0].CapitalMask, 0, false);
            found = true;
        }
    }
    if (!found) found = CapitalsStep(word, block, s);
    if (!found && !std::strchr(word.c_str(), '/') && !std::strchr(word.c_str(), '-') &&
        !(block.IgnoreChar && std::strchr(word.c_str(), block.IgnoreChar))) {
        // An enclitic second accent: the word without it.
        int accents = 0;
        for (size_t i = 0; i < word.size() && !found; ++i) {
            if (!(ClassOf(table, word[i]) & (ClsAcute | ClsGrave)) || ++accents != 2) continue;
            std::string plain = word;
            plain[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) - 1);
            found = LookupText(plain, block, s) == ResultFound;
        }
    }
    if (!found && apostropheAfter)
        for (const char* ending : ElidedEndings)
            if ((found = LookupText(word + ending, block, s) == ResultFound)) break;
    if (!found && apostropheBefore)
        for (const char* beginning : DroppedBeginnings)
            if ((found = LookupText(beginning + word, block, s) == ResultFound)) break;
    if (!found) return ResultNotFound;
    std::memcpy(block.Word, typed.data(), typed.size());
    block.Word[typed.size()] = '\0';
    return AcceptForm(block, s);
}

}  // namespace pelmac

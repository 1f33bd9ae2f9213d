// Commands 104 and 102: tokens of several words checked part by part, and
// run-together words split in two.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "speller.h"
#include "spellutil.h"
#include "suggest.h"

namespace pelmac::suggest {

using namespace spell;

namespace {

// When an eighth part turns up, the first seven are still checked. The token is then given up with
// ResultExhausted, unless one of the seven has already ended the check.
constexpr int MaxParts = 7;
// A 64th kept character in one part gives the token up; characters equal to IgnoreChar do not
// count.
constexpr int MaxPartLength = 63;

// The text and separator of the parts, joined in order, give the token back without its ignored
// characters: "a-b" is held as "a" with "-", then "b" with an empty separator.
struct Part {
    std::string text;       // as written, capitals restored
    uint32_t mask[2] = {0, 0};
    uint8_t caseCode = 0;
    int start = 0, end = 0;  // in the token
    std::string separator;   // the character that ended it, or empty
};

// The block's list as it stood on entry.
struct SavedList {
    // Count and bytes come from the session's list while text and offsets come from the block, so
    // the two must describe the same list. The copy has to be made before ResetList.
    explicit SavedList(const SpellRequestBlock& block, const Session& s) : count(s.check.List.Count), bytes(s.check.List.Bytes)
    {
        std::memcpy(text, block.Suggestions, sizeof text);
        std::memcpy(offsets, block.SuggestionOffsets, sizeof offsets);
    }
    void Restore(SpellRequestBlock& block, Session& s) const
    {
        std::memcpy(block.Suggestions, text, sizeof text);
        std::memcpy(block.SuggestionOffsets, offsets, sizeof offsets);
        s.check.List.Count = count;
        s.check.List.Bytes = bytes;
    }
    char text[SuggestionCapacity];
    int16_t offsets[MaxSuggestions];
    int16_t count, bytes;
};

// The length stays the same, so a part's mask positions still fit the lowered text.
std::string Lowered(const std::string& text, CharClassTable table)
{
    std::string out = text;
    for (char& c : out)
        if (ClassOf(table, c) & ClsUpper) c = static_cast<char>(c + 32);
    return out;
}

// One letter must be a capital and a vowel and carry a bit of 0x4064000, the mask by which
// SimilarWordSearch picks letters to fold. The text must therefore have its capitals restored, not
// be the lowered form.
bool HasAccentedCapital(const std::string& text, CharClassTable table)
{
    return std::any_of(text.begin(), text.end(), [&](char c) {
        const uint32_t k = ClassOf(table, c);
        return (k & ClsUpper) && (k & ClsVowel) && (k & 0x4064000u);
    });
}

// An empty list gives an empty string. The search for the terminator is bounded by the bytes in
// use.
std::string FirstEntry(const Session& s)
{
    const SuggestionList& list = s.check.List;
    if (!list.Count) return {};
    const int offset = list.Offsets[0];
    return std::string(list.Buffer + offset, strnlen(list.Buffer + offset, static_cast<size_t>(list.Bytes - offset)));
}

// These languages get their suggestions through CallLanguageModule instead of NextSuggestions, and
// for them the command is written to the block as well as to the check.
bool IsModule(int language)
{
    return language == 4 || language == 18;
}

}  // namespace

// In the dotted languages one closing period is dropped before the digit test, so "3." passes for
// language 6 but not for language 1.
bool IsNumberPart(int language, const char* text, CharClassTable table)
{
    std::string t = text;
    const bool dotted = language == 6 || language == 7 || language == 10 || language == 13 || language == 17;
    if (dotted && !t.empty() && t.back() == '.') t.pop_back();
    return AllDigits(t.c_str(), table) == 1;
}

// "J" and "J." pass; "JR" and "j." do not.
bool IsInitialPart(const char* text, CharClassTable table)
{
    const size_t n = std::strlen(text);
    if (n == 0 || n > 2 || !(ClassOf(table, text[0]) & ClsUpper)) return false;
    return n == 1 || text[1] == '.';
}

// ResultExhausted is returned when the joined token was offered, but also for two wrong parts or
// too many parts, so the code alone does not tell success from giving up. With one wrong part the
// result tells whether more suggestions may follow.
int MultiPartCheck(const char* token, SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    const CharClassTable table = s.lexicon.ClassTable;
    const int language = block.Language;
    const bool split = block.Command == CmdSplitSuggestions;
    const uint8_t savedCase = check.CaseCode;
    const uint32_t savedMask[2] = {check.CaseMask[0], check.CaseMask[1]};
    const SavedList saved(block, s);
    ResetList(check.List);
    auto finish = [&](int result) {
        if (split) check.Command = CmdSplitSuggestions;
        return result;
    };
    // Leaves the caller's list and capitals as they were on entry, whatever the part lookups did
    // to them.
    auto giveUp = [&](int result) {
        saved.Restore(block, s);
        check.CaseCode = savedCase;
        check.CaseMask[0] = savedMask[0];
        check.CaseMask[1] = savedMask[1];
        return finish(result);
    };

    // The split-off prefix leads the word for the capital positions.
    const std::string prefix(block.SplitPrefix, strnlen(block.SplitPrefix, sizeof block.SplitPrefix));
    const int offset = static_cast<int>(prefix.size());
    const int n = static_cast<int>(strnlen(token, MaxWord));
    std::vector<Part> parts;
    bool tooMany = false;
    Part current;
    current.start = 0;
    // The loop runs one step past the last character, so the zero byte closes the last part just
    // as a separator would.
    for (int i = 0; i <= n; ++i) {
        const char c = i < n ? token[i] : '\0';
        // The character is dropped from the part, but i still counts it, which keeps the capital
        // mask aligned with the token as written.
        if (c && c == block.IgnoreChar) continue;
        const bool separator = c == '-' || c == '/' || c == ' ';
        if (c && !separator) {
            if (static_cast<int>(current.text.size()) >= MaxPartLength) return giveUp(ResultNotFound);
            if (MaskTest(check.CaseMask, offset + i)) current.text += static_cast<char>(c - 32 * ((ClassOf(table, c) & ClsLower) != 0));
            else current.text += c;
            continue;
        }
        if (!c && current.text.empty() && !parts.empty()) break;  // a token ending in its separator
        current.end = i - 1;
        if (separator) current.separator = std::string(1, c);
        const bool empty = current.text.empty();
        // A single empty part is allowed in a plain check: "a--b" gives "a", an empty part and
        // "b". A third hyphen makes two empty parts in a row and gives up. A split needs text on
        // both sides.
        if (empty && (split || (!parts.empty() && parts.back().text.empty()))) return giveUp(ResultNotFound);
        if (static_cast<int>(parts.size()) == MaxParts) {
            tooMany = true;
            break;
        }
        parts.push_back(current);
        current = Part{};
        current.start = i + 1;
        if (!c) break;
    }

    int wrong = -1;
    for (size_t k = 0; k < parts.size(); ++k) {
        Part& part = parts[k];
        part.caseCode = static_cast<uint8_t>(
            part.text.empty() ? CaseLower : ComputeCaseCode(part.text.data(), 0, static_cast<int>(part.text.size()) - 1, part.mask, table));
        bool right = part.text.empty() || IsNumberPart(language, part.text.c_str(), table) ||
                     (language != 3 && language != 5 && language != 9 && IsInitialPart(part.text.c_str(), table));
        bool looked = false;
        if (!right) {
            check.CaseCode = part.caseCode;
            check.CaseMask[0] = part.mask[0];
            check.CaseMask[1] = part.mask[1];
            const std::string lower = Lowered(part.text, table);
            const int32_t command = block.Command;
            // The module languages must see a plain check during the lookup; the real command is
            // put back straight after it.
            if (IsModule(language)) block.Command = CmdCheck;
            const int found = LookupForm(lower.c_str(), static_cast<int>(lower.size()), block, s);
            block.Command = command;
            ResetList(check.List);
            if (found == ResultFound) {
                if ((s.forms[0].FormFlags & 0x40) || (check.SelectedFormFlags & 0x4000)) return giveUp(ResultNotFound);
                right = looked = true;
            }
            // Even a word that was found counts as wrong here if it is written with an accented
            // capital while option 0x40 is set.
            if (right && (language == 5 || language == 8) && (check.Options & 0x40) && HasAccentedCapital(part.text, table))
                right = false;
        }
        if (right) {
            check.CaseCode = part.caseCode;
            check.CaseMask[0] = part.mask[0];
            check.CaseMask[1] = part.mask[1];
            block.Result = ResultNotFound;
            block.ShapeMarks[0] = 'E';
            if (looked && !split) {
                // The found part goes through the capitals check in lower case, with its own case
                // code and mask set just above. The spelling kept is either the buffer after the
                // call or the first list entry.
                char text[WordTextSize] = {};
                const std::string lower = Lowered(part.text, table);
                std::memcpy(text, lower.data(), lower.size());
                const int capitals = CheckCapitals(text, block, s);
                if (capitals == ResultFound) {
                    part.text = text;
                } else if (capitals == ResultChanged) {
                    part.text = FirstEntry(s);
                    ResetList(check.List);
                    block.Detail = 0;
                } else {
                    right = false;
                }
            } else if (looked) {
                const FoundForm& f = s.forms[0];
                // A part typed in lower case is not split off if its word is stored with case
                // class 1 to 3; otherwise a run-together word could yield a capitalised word
                // nobody typed.
                if ((language == 16 && (f.Extra & 0x20)) ||
                    (part.caseCode == CaseLower && f.CaseClass >= 1 && f.CaseClass <= 3))
                    return giveUp(ResultNotFound);
                check.Command = CmdSplitSuggestions;
                const std::string lower = Lowered(part.text, table);
                ResetList(check.List);
                if (MakeSuggestion(s, lower.data(), static_cast<int>(lower.size()), f) != ResultFound) return giveUp(ResultNotFound);
                part.text = FirstEntry(s);
                ResetList(check.List);
            }
        }
        if (!right) {
            // A split fails on its first wrong part. A plain check carries one wrong part along
            // and fails on the second.
            if (split || wrong >= 0) return giveUp(split ? ResultNotFound : ResultExhausted);
            wrong = static_cast<int>(k);
        }
    }
    if (tooMany) return giveUp(ResultExhausted);

    auto setCommand = [&](int command) {
        check.Command = static_cast<int16_t>(command);
        if (IsModule(language)) block.Command = command;
    };
    if (wrong < 0) {
        std::string joined;
        for (const Part& part : parts) joined += part.text + part.separator;
        // The entries present on entry come back first and the joined token is added behind them.
        // This is how SplitIntoTwoWords gathers several splits in one list.
        saved.Restore(block, s);
        if (static_cast<int>(joined.size()) <= s.lexicon.MaxWordLength)
            AddListEntry(joined.data(), static_cast<int16_t>(joined.size()), check.List, DuplicatesAny);
        block.SuggestionCount = check.List.Count;
        setCommand(CmdMultiWord);
        return finish(ResultExhausted);
    }

    // One wrong part: its suggestions inside the whole token.
    const Part& bad = parts[static_cast<size_t>(wrong)];
    setCommand(CmdSuggest);
    check.StrategyMarks[0] = check.StrategyMarks[1] = 0xFF;
    ResetList(check.List);
    // MakeSuggestion puts these affixes around every word it adds. They must be empty here,
    // because the text around the wrong part is added below.
    std::memset(s.affix.Prefix, 0, sizeof s.affix.Prefix);
    std::memset(s.affix.Suffix, 0, sizeof s.affix.Suffix);
    check.CaseCode = bad.caseCode;
    check.CaseMask[0] = bad.mask[0];
    check.CaseMask[1] = bad.mask[1];
    const std::string word = Lowered(bad.text, table);
    int result = ResultExhausted;
    // The first round runs as CmdSuggest and later ones as CmdMoreSuggestions, until nothing more
    // is reported or the list is full. The bound of 256 ends the loop whatever the calls return.
    for (int guard = 0; guard < 256; ++guard) {
        const int more = IsModule(language) ? CallLanguageModule(block, word.c_str()) : NextSuggestions(s, word.c_str(), 0);
        result = check.List.Count >= MaxSuggestions ? ResultListFull : more == 1 ? ResultMore : ResultExhausted;
        if (IsModule(language) && more != ResultMore) break;
        if (!IsModule(language) && more != 1) break;
        if (result == ResultListFull) break;
        setCommand(CmdMoreSuggestions);
    }
    // For "foo-baar-baz" with "baar" wrong, head becomes "foo-" and tail "-baz", so a suggestion
    // "bar" is offered as "foo-bar-baz".
    std::string head = prefix, tail;
    for (int k = 0; k < wrong; ++k) head += parts[static_cast<size_t>(k)].text + parts[static_cast<size_t>(k)].separator;
    for (size_t k = static_cast<size_t>(wrong) + 1; k < parts.size(); ++k) tail += parts[k - 1].separator + parts[k].text;
    if (static_cast<size_t>(wrong) + 1 < parts.size()) tail += parts.back().separator;
    else tail += bad.separator;

    // The whole tokens are built aside because the short suggestions are still being read from the
    // list; they replace it after the loop.
    char text[SuggestionCapacity] = {};
    int16_t offsets[MaxSuggestions] = {};
    int16_t count = 0, bytes = 0;
    const SuggestionList& list = check.List;
    for (int i = 0; i < list.Count; ++i) {
        const int at = list.Offsets[i];
        const std::string whole =
            head + std::string(list.Buffer + at, strnlen(list.Buffer + at, static_cast<size_t>(list.Bytes - at))) + tail;
        if (static_cast<int>(whole.size()) > s.lexicon.MaxWordLength) continue;
        if (AddSuggestion(whole.data(), static_cast<int16_t>(whole.size()), count, bytes, MaxSuggestions, SuggestionCapacity,
                          text, offsets) == ListFull)
            break;
    }
    std::memcpy(block.Suggestions, text, sizeof text);
    std::memcpy(block.SuggestionOffsets, offsets, sizeof offsets);
    check.List.Count = count;
    check.List.Bytes = bytes;
    setCommand(CmdMultiWord);
    return finish(result);
}

// Tries the break points from left to right and does not stop at a success. The return value is
// that of the last break tried, so earlier finds show in the list and not in the result.
int SplitIntoTwoWords(const char* word, SpellRequestBlock& block, Session& s)
{
    CheckState& check = s.check;
    const int n = static_cast<int>(strnlen(word, WordTextSize));
    if (n < 3 || n >= MaxWord) return ResultNotFound;
    const uint8_t savedCase = check.CaseCode;
    const uint32_t savedMask[2] = {check.CaseMask[0], check.CaseMask[1]};
    const bool digit = (ClassOf(s.lexicon.ClassTable, word[0]) & ClsDigit) != 0;
    // Without a leading digit both halves need three letters: "thecat" is tried once, as "the
    // cat", and a word of five letters not at all. After a digit, "3km" can become "3 km".
    const int minFirst = digit ? 1 : 3, minSecond = digit ? 2 : 3;
    int result = ResultNotFound;
    for (int k = minFirst; k <= n - minSecond; ++k) {
        std::string text(word, static_cast<size_t>(n));
        text.insert(static_cast<size_t>(k), 1, ' ');
        // The new space takes position k, so the capital bits behind it must move up by one. The
        // mask is reset after each try, or the shifts would add up.
        InsertMaskBit(check.CaseMask, k, false);
        result = MultiPartCheck(text.c_str(), block, s);
        check.CaseCode = savedCase;
        check.CaseMask[0] = savedMask[0];
        check.CaseMask[1] = savedMask[1];
    }
    return result;
}

}  // namespace pelmac::suggest

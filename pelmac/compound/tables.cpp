// The compound tables of a lexicon: what open checks, the head table probe,
// the element texts and the small helpers of the split.
#include <algorithm>
#include <cstring>

#include "compound/internal.h"
#include "lexicon.h"

namespace pelmac {

using namespace spell;
using namespace lexicon;

// Checks the compound sections of a lexicon and supplies the steps for splitting a word into head
// and tail. Loading comes first, because it sets the element width by which JoiningElement finds
// its texts. HeadTableHit probes for a possible head, and the element readers return an empty
// string for an index outside their section. The case helpers cut the typed word's capital mask
// down to one part, look that part up under its own case code and join the masks again.
// KeepCompoundReading then leaves the result as the session's only form.
bool LoadCompoundTables(Session& s, const uint8_t* h)
{
    CompoundTables& t = s.compoundTables;
    // The reset drops lengths from an earlier load. The width is set before the early return, so
    // it is valid even without a compound table.
    t = CompoundTables{};
    t.ElementWidth = s.lexicon.LanguageCode == 17 ? 5 : 4;
    if (!s.lexicon.CompoundTableSize) return true;
    const int longest = Be16(h + HdrLongestHead);
    const int shortest = Be16(h + HdrShortestHead);
    if (shortest < 1 || shortest > MaxWord || longest > MaxWord) return false;
    if (s.sections[SecCompoundParts].size() % static_cast<size_t>(t.ElementWidth) != 0) return false;
    if (s.sections[SecCompoundJoins].size() % 12 != 0) return false;
    t.ShortestHead = shortest;
    // A longest length not above the shortest sets no limit of its own: 4 and 0 give MaxWord,
    // while 3 and 12 keep 12.
    t.LongestHead = shortest >= longest ? MaxWord : longest;
    return true;
}

std::string JoiningElement(const Session& s, int index)
{
    const auto& parts = s.sections[SecCompoundParts];
    const size_t width = static_cast<size_t>(s.compoundTables.ElementWidth);
    // Element 0 is never returned. With width 4 and 12 bytes, indexes 1 and 2 are valid; 3 would
    // need 16 bytes.
    if (index <= 0 || (static_cast<size_t>(index) + 1) * width > parts.size()) return {};
    const char* at = reinterpret_cast<const char*>(parts.data()) + static_cast<size_t>(index) * width;
    // An element that fills its whole width has no NUL, hence the bounded length.
    return std::string(at, strnlen(at, width));
}

std::string AlternativeElement(const Session& s, int group, int entry)
{
    const auto& joins = s.sections[SecCompoundJoins];
    const size_t groups = joins.size() / 12;
    // Each group is 12 bytes, three texts of four: group 2, entry 1 starts at byte 28.
    if (group < 0 || group == NoGroup || static_cast<size_t>(group) >= groups || entry < 0 || entry > 2) return {};
    const char* at = reinterpret_cast<const char*>(joins.data()) + static_cast<size_t>(group) * 12 + entry * 4;
    return std::string(at, strnlen(at, 4));
}

// A zero byte marks an empty slot in the head table, so a low byte of 0 becomes 1: 0x1200 and
// 0x1201 share signature 1.
uint8_t HeadSignature(uint16_t primary)
{
    const uint8_t low = static_cast<uint8_t>(primary & 0xFF);
    return low ? low : 1;
}

// Only one signature byte is compared, so true means a possible head; different words can share a
// signature. An empty slot ends the search early.
bool HeadTableHit(const Session& s, const std::string& word, int length)
{
    const auto& table = s.sections[SecCompoundTable];
    const int slots = static_cast<int>(table.size());
    if (slots == 0 || length <= 0) return false;
    uint16_t primary = 0, secondary = 0;
    HashWord(word.data(), 0, static_cast<int16_t>(length - 1), primary, secondary);
    const int k = primary & 0xFF;
    const uint8_t signature = HeadSignature(primary);
    // Always reduced: the secondary key may equal the slot count.
    int slot = secondary % slots;
    // The jumps are 3 + k, 3 + 3k, 3 + 5k and so on. With k = 2, 10 slots and secondary key 27,
    // the probes visit slots 7, 2 and 1.
    int step = 3 - k;
    for (int probe = 0; probe < MaxHeadProbes; ++probe) {
        const uint8_t b = table[static_cast<size_t>(slot)];
        if (b == 0) return false;
        if (b == signature) return true;
        step += 2 * k;
        slot = ((slot + step) % slots + slots) % slots;
    }
    return false;
}

// Tail bits move up by tailStart: with tailStart 4, tail bit 0 becomes merged bit 4. The merged
// array must be separate from both inputs, since it is cleared before they are read.
uint8_t MergeCaseMasks(uint8_t headKind, const uint32_t headMask[2], int tailStart, uint8_t tailKind,
                       const uint32_t tailMask[2], uint32_t merged[2])
{
    MaskClear(merged);
    for (int p = 0; p < 62; ++p) {
        if (p < tailStart ? MaskTest(headMask, p) : MaskTest(tailMask, p - tailStart)) MaskSet(merged, p);
    }
    // Kind 5 is neutral and yields to the other part's kind; two of them give 5. Pairs not listed
    // below become 3.
    if (headKind == 5) return tailKind;
    if (tailKind == 5) return headKind;
    if (headKind == 0 && tailKind == 0) return 0;
    if (headKind == 1 && tailKind == 0) return 1;
    if (headKind == 2 && tailKind == 2) return 2;
    return 3;
}

bool IsDiphthong(char first, char second)
{
    switch (first) {
    case 'a': return second == 'i' || second == 'u';
    case 'e': return second == 'i' || second == 'u';
    case 'i': return second == 'e';
    case 'o': return second == 'e' || second == 'u';
    case 'u': return second == 'i';
    default: return false;
    }
}

bool IsVowel(const Session& s, char c) { return (ClassOf(s.lexicon.ClassTable, c) & ClsVowel) != 0; }

// Returns 0 for a letter without a diaeresis. The unsigned cast matters where char is signed,
// since byte 228 would otherwise be negative and match no case.
char WithoutDiaeresis(char c)
{
    switch (static_cast<unsigned char>(c)) {
    case 228: return 'a';
    case 235: return 'e';
    case 239: return 'i';
    case 246: return 'o';
    case 252: return 'u';
    default: return 0;
    }
}

char WithDiaeresis(char c)
{
    switch (c) {
    case 'a': return static_cast<char>(228);
    case 'e': return static_cast<char>(235);
    case 'i': return static_cast<char>(239);
    case 'o': return static_cast<char>(246);
    case 'u': return static_cast<char>(252);
    default: return 0;
    }
}

// Bits are rebased to the start of the range: a capital at position 4 in range 4 to 7 sets bit 0.
// An empty range gives CaseLower.
uint8_t CaseOfRange(const Session& s, int first, int last, uint32_t mask[2])
{
    MaskClear(mask);
    int capitals = 0, letters = 0;
    bool initial = false;
    for (int p = first; p <= last; ++p) {
        if (MaskTest(s.check.CaseMask, p)) {
            MaskSet(mask, p - first);
            ++capitals;
            if (p == first) initial = true;
        }
        ++letters;
    }
    if (capitals == 0) return CaseLower;
    // Tested before all capitals, so a single capital letter on its own counts as CaseInitial.
    if (capitals == 1 && initial) return CaseInitial;
    if (capitals == letters) return CaseAllUpper;
    return CaseMixed;
}

// The lookup runs under the part's case code, then the whole word's code is put back for the
// caller.
int LookupWithCase(const std::string& text, uint8_t caseCode, SpellRequestBlock& block, Session& s)
{
    const uint8_t code = s.check.CaseCode;
    s.check.CaseCode = caseCode;
    const int r = LookupText(text, block, s);
    s.check.CaseCode = code;
    return r;
}

std::string Recased(const std::string& text, uint8_t caseClass, const uint32_t mask[2], const Session& s)
{
    std::string out = text;
    for (size_t p = 0; p < out.size(); ++p) {
        const bool upper = caseClass == CaseAllUpper || (caseClass == CaseInitial && p == 0) ||
                           (caseClass == CaseMixed && MaskTest(mask, static_cast<int>(p)));
        const uint32_t c = ClassOf(s.lexicon.ClassTable, out[p]);
        // Capitals lie 32 below their small letters, as 228 becomes 196. Bytes 0xDF and 0xFF have
        // no capital there and stay as they are.
        if (upper && (c & ClsLower) && !(c & ClsUpper) && static_cast<unsigned char>(out[p]) != 0xDF &&
            static_cast<unsigned char>(out[p]) != 0xFF)
            out[p] = static_cast<char>(static_cast<unsigned char>(out[p]) - 32);
    }
    return out;
}

// Only CaseMixed uses the own mask. It must not be the same array as out, which is cleared first.
void MaskOfClass(uint8_t caseClass, const uint32_t own[2], int length, uint32_t out[2])
{
    MaskClear(out);
    if (caseClass == CaseInitial) MaskSet(out, 0);
    else if (caseClass == CaseAllUpper)
        for (int p = 0; p < length; ++p) MaskSet(out, p);
    else if (caseClass == CaseMixed) {
        out[0] = own[0];
        out[1] = own[1];
    }
}

void KeepCompoundReading(Session& s, const FoundForm& tail, uint8_t caseClass, const uint32_t mask[2], int length)
{
    // Copied before the slots are overwritten, so tail may refer to an entry of s.forms.
    FoundForm f = tail;
    f.CaseClass = caseClass;
    MaskOfClass(caseClass, mask, length, f.CapitalMask);
    s.forms[0] = f;
    for (int i = 1; i < MaxForms; ++i) s.forms[i] = FoundForm{};
    s.check.FormCount = 1;
    s.check.SelectedFormFlags = f.FormFlags;
}

int OfferText(const std::string& text, Session& s)
{
    return AddListEntry(text.c_str(), static_cast<int16_t>(text.size()), s.check.List, DuplicatesAny);
}

std::string SecondWordForm(const SpellRequestBlock& block)
{
    return std::string(block.AltWord + 1, strnlen(block.AltWord + 1, sizeof block.AltWord - 2));
}

// The text starts at byte 1 and byte 0 is left alone. strncpy fills the rest with NULs, so nothing
// of a longer earlier form remains.
void SetSecondWordForm(SpellRequestBlock& block, const std::string& text)
{
    // The last byte stays NUL: the form is cut at the longest word.
    std::strncpy(block.AltWord + 1, text.c_str(), sizeof block.AltWord - 2);
}

// A positive count opens clear positions; a negative one removes them. With position 3 and count
// -2, bits 3 and 4 vanish and bit 5 becomes bit 3.
void ShiftMask(uint32_t mask[2], int position, int count)
{
    if (count > 0) {
        for (int i = 0; i < count; ++i) InsertMaskBit(mask, position, false);
    } else {
        // Positions from position - count on move back by -count.
        uint32_t out[2] = {0, 0};
        for (int p = 0; p < 64; ++p) {
            if (!MaskTest(mask, p)) continue;
            if (p < position) MaskSet(out, p);
            else if (p >= position - count) MaskSet(out, p + count);
        }
        mask[0] = out[0];
        mask[1] = out[1];
    }
}

}  // namespace pelmac

// Case codes: may a word's case stand for a stored form's, and restoring a
// stored form's case for output.
#include <cstring>

#include "spellutil.h"

namespace spell {

static bool HasHyphen(const char* word, int16_t length)
{
    return length > 0 && std::memchr(word, '-', static_cast<size_t>(length)) != nullptr;
}

// Returns 0 when the word's case may stand for the form's, else 8. Below CaseMixed the word's code
// must be at least the form's; an all-capital word also fits a mixed form if it has a hyphen or
// the masks agree.
int CaseCompatible(const char* word, int16_t length, uint8_t a, const uint32_t wordMask[2], uint8_t b,
                   const uint32_t formMask[2])
{
    const bool sameMask = wordMask[0] == formMask[0] && wordMask[1] == formMask[1];
    if (a < CaseMixed) {
        if (a >= b) return 0;
        if (a == CaseAllUpper && b == CaseMixed) return HasHyphen(word, length) || sameMask ? 0 : 8;
        return 8;
    }
    if (a > b) return 8;
    if (sameMask) return 0;
    // A hyphenated word whose first letter was raised still fits its form.
    const bool topOnly = ((wordMask[0] ^ formMask[0]) & 0x7FFFFFFFu) == 0;
    // The masks may differ only in the top bit, and the word must be the one that has it:
    // 0x88000000 fits a form with 0x08000000, but not the reverse.
    if (HasHyphen(word, length) && topOnly && wordMask[1] == formMask[1] && (wordMask[0] & 0x80000000u)) return 0;
    return 8;
}

int ApplyCase(char* word, int16_t length, uint8_t storedCase, const uint32_t mask[2], uint8_t requestedCase,
              CharClassTable table)
{
    // The higher code wins, but a mixed request is ignored because the only mask given belongs to
    // the stored form.
    const uint8_t code = (requestedCase != CaseMixed && requestedCase > storedCase) ? requestedCase : storedCase;
    if (length <= 0 || word[0] == '\0') return 0;
    auto raise = [&](int i) {
        if (ClassOf(table, word[i]) & ClsLower) word[i] = static_cast<char>(static_cast<unsigned char>(word[i]) - 32);
    };
    switch (code) {
    case CaseInitial:
        for (int i = 0; i < length && word[i]; ++i) {
            // Leading marks are skipped. A capital or caseless letter also ends the search, so no
            // later letter is raised in its place.
            if (ClassOf(table, word[i]) & (ClsUpper | ClsLower | ClsCaseless)) {
                raise(i);
                break;
            }
        }
        break;
    case CaseAllUpper:
        for (int i = 0; i < length; ++i) raise(i);
        break;
    case CaseMixed:
        for (int i = 0; i < length && i < 64; ++i)
            if (MaskTest(mask, i)) raise(i);
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace spell

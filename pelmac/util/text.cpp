// Word hash, separator masks, punctuation trimming and the ordinal check.
#include <cstring>

#include "spellutil.h"

namespace spell {

// Both first and last are hashed, so the range must hold at least one byte. The primary hash is
// the running remainder after the last byte; the secondary one XORs all the running remainders
// together. For "ab" the remainders are 97 and 97 * 256 + 98 = 24930, which gives 24930 and 24835.
void HashWord(const char* bytes, int16_t first, int16_t last, uint16_t& primary, uint16_t& secondary)
{
    // Bytes above 7F must count as 128 to 255, not as negative numbers.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    uint16_t h = b[first];
    uint16_t x = h;
    for (int i = first + 1; i <= last; ++i) {
        // h * 256 + byte mod 32749, in 16 bits: 32768 is 19 modulo 32749.
        h = static_cast<uint16_t>((h >> 7) * 19 + b[i] + (h & 0x7F) * 256);
        // The sum is at most 255 * 19 + 255 + 127 * 256 = 37612, so it fits 16 bits and one
        // subtraction is enough.
        if (h > 32748) h = static_cast<uint16_t>(h - 32749);
        x ^= h;
    }
    primary = h;
    secondary = static_cast<uint16_t>(x & 0x7FFF);
}

// Here end is exclusive, unlike in TrimPunctuation, and the marked positions count from start, not
// from the beginning of word.
void MarkSeparators(const char* word, int16_t start, int16_t end, uint32_t single[2], uint32_t slash[2],
                    uint32_t dash[2], uint32_t ellipsis[2])
{
    MaskClear(single);
    MaskClear(slash);
    MaskClear(dash);
    MaskClear(ellipsis);
    auto runEnd = [&](int i, char c) {
        int j = i;
        while (j < end && word[j] == c) ++j;
        return j;
    };
    for (int i = start; i < end;) {
        const char c = word[i];
        if (c == '-') {
            const int j = runEnd(i, '-');
            // The length of the run picks the mask: in "a-b--c" position 1 goes to single, 3 and 4
            // to dash.
            for (int k = i; k < j; ++k) MaskSet(j - i > 1 ? dash : single, k - start);
            i = j;
        } else if (c == '.') {
            const int j = runEnd(i, '.');
            // One or two full stops leave no mark; the run is still skipped as a whole.
            if (j - i >= 3)
                for (int k = i; k < j; ++k) MaskSet(ellipsis, k - start);
            i = j;
        } else {
            // The cast matters where char is signed: there byte 97 hex would be negative and never
            // match.
            if (static_cast<unsigned char>(c) == 0x97) MaskSet(dash, i - start);
            else if (c == '/') MaskSet(slash, i - start);
            ++i;
        }
    }
}

int TrimPunctuation(const char* word, int16_t& start, int16_t& end, uint16_t& flags, CharClassTable table)
{
    return TrimPunctuation(word, static_cast<int>(std::strlen(word)), start, end, flags, table);
}

// On return start and end are the first and last characters kept. Flags are only ORed in, so the
// caller clears them beforehand. The byte at word[length] must be readable, because the hyphen
// test below can look at it.
int TrimPunctuation(const char* word, int length, int16_t& start, int16_t& end, uint16_t& flags, CharClassTable table)
{
    const uint32_t strip = ClsDelimiter | ClsPunct;
    start = 0;
    end = static_cast<int16_t>(length - 1);
    if (length == 0) return 8;
    if (NothingToTrim(word, length, table)) return 0;

    const int16_t lastEnd = end;
    // Stops at position 0 without testing it. If end stays above 0, word[end] is a character to
    // keep, and the loop over the leading characters cannot run past it.
    while (end > 0 && (ClassOf(table, word[end]) & strip)) {
        if (!(ClassOf(table, word[end]) & (ClsMayTrail | ClsSentenceEnd))) flags |= TrimBadPlace;
        --end;
    }
    if (end != lastEnd) {
        // The character right after the kept part decides, not the last of the token: for a word
        // followed by a full stop and a quote, it is the full stop.
        const char next = word[end + 1];
        if (next == '.') flags |= TrimFullStopAfter;
        else if (next == '\'') flags |= TrimApostropheAfter;
        else if (next == '-' && word[end + 2] != '-') flags |= TrimHyphenAfter;
    }
    if (end == 0) return 8;

    while (start <= end && (ClassOf(table, word[start]) & strip)) {
        // In ".50" the point is still stripped where its class says so, but it does not count as
        // misplaced.
        const bool decimalPoint = word[start] == '.' && start < length - 1 && word[start + 1] >= '0' &&
                                  word[start + 1] <= '9';
        if (!(ClassOf(table, word[start]) & ClsMayLead) && !decimalPoint) flags |= TrimBadPlace;
        ++start;
    }
    if (start > 0) {
        const char before = word[start - 1];
        if (before == '\'') flags |= TrimApostropheBefore;
        else if (before == '-' && !(start >= 2 && word[start - 2] == '-')) flags |= TrimHyphenBefore;
    }
    // A single remaining character gives 8, just as an empty word does.
    return start == end ? 8 : 0;
}

// Answers 1 for digits followed by an ordinal ending in either case, even a wrong one; correction
// is then filled only if the ending was wrong.
int CheckOrdinalSuffix(const char* word, char* correction, int16_t start, int16_t end, CharClassTable table)
{
    correction[0] = '\0';
    const int n = end - start + 1;
    // One digit and two letters are the shortest ordinal; the upper limit bounds the copy.
    if (n < 3 || n > MaxWord) return 0;
    char copy[WordTextSize];
    auto lowered = [&](char c) {
        return (ClassOf(table, c) & ClsUpper) ? static_cast<char>(static_cast<unsigned char>(c) + 32) : c;
    };
    if (!(ClassOf(table, lowered(word[start])) & ClsDigit)) return 0;  // most words: no number at all
    for (int i = 0; i < n; ++i) copy[i] = lowered(word[start + i]);
    copy[n] = '\0';
    const int digits = n - 2;
    for (int i = 0; i < digits; ++i)
        if (!(ClassOf(table, copy[i]) & ClsDigit)) return 0;
    const char* present = copy + digits;
    if (std::strcmp(present, "th") && std::strcmp(present, "st") && std::strcmp(present, "nd") &&
        std::strcmp(present, "rd"))
        return 0;
    const char last = copy[digits - 1];
    // A tens digit of 1 keeps "th", so 11 and 112 take it while 21 takes "st". A lone digit counts
    // as having tens 0.
    const char tens = digits >= 2 ? copy[digits - 2] : '0';
    const char* right = "th";
    if (tens != '1') {
        if (last == '1') right = "st";
        else if (last == '2') right = "nd";
        else if (last == '3') right = "rd";
    }
    if (std::strcmp(present, right) != 0) {
        // "22th" yields "22nd"; the 3 bytes copied after the digits include the terminator.
        std::memcpy(correction, copy, static_cast<size_t>(digits));
        std::memcpy(correction + digits, right, 3);
    }
    return 1;
}

// Empty text answers 1, as no character fails the test.
int AllDigits(const char* text, CharClassTable table)
{
    for (; *text; ++text)
        if (!(ClassOf(table, *text) & ClsDigit)) return 0;
    return 1;
}

}  // namespace spell

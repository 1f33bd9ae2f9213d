/*
 * Turns GBK text into pinyin through lookup tables. The text is cut into one-byte and two-byte
 * characters, GetHzPy finds the reading of each, and the callers join whole readings or first
 * letters. Characters without a reading drop out and leave no gap. THzSpell keeps both results for
 * its current text, and NameToPinyin builds on the full reading to capitalise a name.
 */
#include "Hzspell.h"

#include <utility>

// Indexed by trail byte minus 0xA1, so the empty entries hold the places of codes without a text
// and must stay. Trail 0xC5 gives index 36, the first of the parenthesised numbers, and reads "1".
const std::string_view CharIndex[94] = {
    // small Roman numerals
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "", "", "", "", "", "",
    // numbers with a full stop
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
    // parenthesised numbers
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
    // circled numbers
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "", "",
    // parenthesised ideographic numbers
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "", "",
    // Roman numerals
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
    "", "",
};

// One table serves both cases of the alphabet: trails 0xA1 and 0xC1 both lead to entry 0, "a".
const std::string_view CharIndex2[24] = {
    "a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
    "n", "x", "o", "p", "r", "s", "t", "u", "ph", "kh", "ps", "o",
};

namespace {

// ASCII bytes that are typed as themselves in a pinyin text.
bool standsForItself(unsigned char b)
{
    // The gaps are deliberate parts of the test: a blank, an apostrophe, a comma, a slash and a
    // few other signs give no reading. Leaving out the blank keeps readings free of blanks, on
    // which NameToPinyin depends.
    return (b >= 0x21 && b <= 0x26) || (b >= 0x28 && b <= 0x2B) || b == 0x2D || b == 0x2E
        || (b >= 0x30 && b <= 0x3A) || b == 0x3C || (b >= 0x3E && b <= 0x5B) || b == 0x5D
        || b == 0x5E || (b >= 0x61 && b <= 0x7A);
}

// Full-width forms that keep their ASCII meaning in a pinyin text.
bool fullWidthKept(unsigned char a)
{
    return a == '(' || a == ')' || a == '[' || a == ']' || (a >= '0' && a <= '9')
        || (a >= 'A' && a <= 'Z') || (a >= 'a' && a <= 'z');
}

// Expects a lead byte of at least 0x81 and a trail byte of at least 0x40, as GetHzPy checks;
// smaller values would give a negative index into the syllable table.
std::string doubleByteReading(unsigned char b1, unsigned char b2)
{
    switch (b1) {
    case 0xA2:
        return b2 >= 0xA1 && b2 <= 0xFE ? std::string(CharIndex[b2 - 0xA1]) : std::string();
    case 0xA3: {
        // In this row the trail byte is the ASCII code plus 0x80, so 0xC1 becomes 0x41, "A".
        // Trails up to 0x80 give zero or less and have no reading.
        const int a = b2 - 0x80;
        return a > 0 && fullWidthKept(static_cast<unsigned char>(a)) ? std::string(1, char(a)) : std::string();
    }
    case 0xA6:
        if (b2 >= 0xA1 && b2 <= 0xB8)
            return std::string(CharIndex2[b2 - 0xA1]);
        if (b2 >= 0xC1 && b2 <= 0xD8)
            return std::string(CharIndex2[b2 - 0xC1]);
        return {};
    default:
        // The table ends at lead and trail 0xFE, whose index 125 * 191 + 190 = 24065 is its last
        // entry; 0xFF would run past it.
        if (b1 == 0xFF || b2 == 0xFF)
            return {};
        // Two steps: the code gives a syllable number, the number gives the text. For 0xB0 0xA1
        // the index is 47 * 191 + 97 = 9074.
        return std::string(PyMusicCode[PyCodeIndex[(b1 - 0x81) * 191 + (b2 - 0x40)]]);
    }
}

// Walks the text character by character: a byte of 0x81 or above with a byte
// after it starts a two-byte character.
template <typename Fn>
void forEachChar(std::string_view text, Fn&& fn)
{
    for (std::size_t i = 0; i < text.size();) {
        // A lead byte at the very end of the text has no partner and is passed on as a single
        // byte, for which GetHzPy finds no reading.
        const std::size_t n = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        fn(text.substr(i, n));
        i += n;
    }
}

} // namespace

// A pair outside the two-byte range falls through to the ASCII test, which a lead byte of 0x81 or
// above fails, so the result is empty.
std::string GetHzPy(std::string_view hzChar)
{
    if (hzChar.empty())
        return {};
    const auto b1 = static_cast<unsigned char>(hzChar[0]);
    if (hzChar.size() >= 2) {
        const auto b2 = static_cast<unsigned char>(hzChar[1]);
        if (b1 >= 0x81 && b2 >= 0x40)
            return doubleByteReading(b1, b2);
    }
    return standsForItself(b1) ? std::string(1, char(b1)) : std::string();
}

std::string GetHzPyFull(std::string_view text)
{
    std::string result;
    forEachChar(text, [&](std::string_view c) {
        const std::string py = GetHzPy(c);
        if (py.empty())
            return;
        // The blank goes in only between two readings, so a skipped character leaves neither a
        // leading nor a double blank.
        if (!result.empty())
            result += ' ';
        result += py;
    });
    return result;
}

std::string GetHzPyHead(std::string_view hzChar)
{
    // Taking a part from position 0 is valid on an empty string too, so a character without a
    // reading gives an empty head.
    return GetHzPy(hzChar).substr(0, 1);
}

std::string GetPyChars(std::string_view text)
{
    std::string result;
    forEachChar(text, [&](std::string_view c) { result += GetHzPyHead(c); });
    return result;
}

// Both flags must fall together, or one of the two results would still belong to the old text.
void THzSpell::setHzText(std::string text)
{
    hzText_ = std::move(text);
    spellValid_ = headValid_ = false;
}

// The flag, not the string, tells whether the result is there, as an empty reading is a valid one.
// The reference is to the member, so its content changes when the spelling is computed again for a
// new text.
const std::string& THzSpell::HzSpell()
{
    if (!spellValid_) {
        spell_ = PyOfHz(hzText_);
        spellValid_ = true;
    }
    return spell_;
}

const std::string& THzSpell::PyHead()
{
    if (!headValid_) {
        head_ = PyHeadOfHz(hzText_);
        headValid_ = true;
    }
    return head_;
}

std::string THzSpell::PyOfHz(std::string_view text)
{
    return GetHzPyFull(text);
}

std::string THzSpell::PyHeadOfHz(std::string_view text)
{
    return GetPyChars(text);
}

std::string NameToPinyin(std::string_view name)
{
    // The readings never hold blanks of their own, so every piece starts
    // right after a blank.
    std::string typed = THzSpell::PyOfHz(name);
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // Only a small letter at the start of a piece is raised; digits and capitals that stand
        // for themselves stay as they are.
        if ((i == 0 || typed[i - 1] == ' ') && typed[i] >= 'a' && typed[i] <= 'z')
            typed[i] = char(typed[i] - 'a' + 'A');
    }
    return typed;
}

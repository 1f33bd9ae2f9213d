/*
 * Checks the spelling utility routines against tables of worked cases. The word hash and the
 * wildcard matcher are also compared with plain reference calculations on seeded random input, so
 * a failing round can be repeated. The tests are independent of each other and share only the
 * language 0 class table, the Mask helper and the Matches wrapper. Wildcard patterns pass through
 * PrepareWildcard before they are matched, and the list and file tests run their calls in a fixed
 * order because each step builds on the state left by the one before.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <random>
#include <string>
#include <vector>

#include "spellutil.h"
#include "testdir.h"

using namespace spell;

namespace {

const CharClassTable A = CharClassTableFor(0);

// Two 32-bit words cover positions 0 to 63. Some cases also pass 64, 65 or 70, so the helper
// relies on MaskSet dropping those instead of writing past the vector.
std::vector<uint32_t> Mask(std::initializer_list<int> positions)
{
    std::vector<uint32_t> m(2, 0);
    for (int p : positions) MaskSet(m.data(), p);
    return m;
}

TEST(HashWord, IsTheRemainderOfTheBytesReadAsBase256)
{
    uint16_t p = 0, s = 0;
    // Both positions are inclusive, so 0, 0 hashes one byte. 0xE9 is 233, below the modulus 32749,
    // so the remainder and the XOR are both the byte itself.
    HashWord("\xE9", 0, 0, p, s);
    EXPECT_EQ(p, 0xE9);
    EXPECT_EQ(s, 0xE9);

    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string w(1 + rng() % 64, ' ');
        // Bytes take the full range, zero included, so the hash has to go by the positions it is
        // given and not by a terminator.
        for (char& c : w) c = static_cast<char>(rng() % 256);
        uint32_t h = static_cast<unsigned char>(w[0]), x = h;
        for (size_t i = 1; i < w.size(); ++i) {
            // The remainder is at most 32748, and 32748 * 256 + 255 fits easily in 32 bits. For
            // "ab" h goes from 97 to 97 * 256 + 98 = 24930, and x, the XOR of all running
            // remainders, becomes 97 ^ 24930 = 24835.
            h = (h * 256 + static_cast<unsigned char>(w[i])) % 32749;
            x ^= h;
        }
        // A slice in the middle hashes like the slice alone.
        const std::string padded = "ab" + w + "cd";
        // The word begins at index 2, after "ab", and its last byte is at size + 1. The neighbours
        // must not affect either result.
        HashWord(padded.data(), 2, static_cast<int16_t>(w.size() + 1), p, s);
        ASSERT_EQ(p, h) << round;
        ASSERT_EQ(s, x & 0x7FFF) << round;
    }
}

TEST(CaseCompatible, TellsWhichCaseMayStandForWhich)
{
    // a and ma are the case code and capital positions of the word, b and mb those it is held
    // against; 0 means it fits and 8 that it does not. The relation has a direction: code 1 fits
    // 0, but 0 does not fit 1. With code 2 against 3, MC-DONALD fits because the second capital,
    // at 3, follows a hyphen, while MCDONALD with its capital at 2 does not. In the last row the
    // extra bit at 40 counts although the word has only ten characters.
    struct Case {
        const char* word;
        uint8_t a;
        std::vector<uint32_t> ma;
        uint8_t b;
        std::vector<uint32_t> mb;
        int expected;
    } cases[] = {
        {"paris", 0, Mask({}), 1, Mask({0}), 8},
        {"Paris", 1, Mask({0}), 0, Mask({}), 0},
        {"PARIS", 2, Mask({0, 1, 2, 3, 4}), 1, Mask({0}), 0},
        {"PARIS", 2, Mask({0, 1, 2, 3, 4}), 2, Mask({0, 1, 2, 3, 4}), 0},
        {"Paris", 1, Mask({0}), 2, Mask({0, 1, 2, 3, 4}), 8},
        {"MCDONALD", 2, Mask({0, 1, 2, 3, 4, 5, 6, 7}), 3, Mask({0, 2}), 8},
        {"MC-DONALD", 2, Mask({0, 1, 3, 4, 5, 6, 7, 8}), 3, Mask({0, 3}), 0},
        {"MCD", 2, Mask({0, 2}), 3, Mask({0, 2}), 0},
        {"McDonald", 3, Mask({0, 2}), 3, Mask({0, 2}), 0},
        {"McDonald", 3, Mask({0, 2}), 2, Mask({0, 1, 2}), 8},
        {"MacDonald", 3, Mask({0, 3}), 3, Mask({0, 2}), 8},
        // A raised first letter of a hyphenated form still fits it.
        {"Jean-Marie", 3, Mask({0, 5}), 3, Mask({5}), 0},
        {"jean-Marie", 3, Mask({5}), 3, Mask({0, 5}), 8},
        {"JeanMarie", 3, Mask({0, 4}), 3, Mask({4}), 8},
        {"Jean-Marie", 3, Mask({0, 5, 40}), 3, Mask({5}), 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaseCompatible(c.word, static_cast<int16_t>(std::strlen(c.word)), c.a, c.ma.data(), c.b,
                                 c.mb.data()),
                  c.expected)
            << c.word << " " << int(c.a) << " " << int(c.b);
}

TEST(ApplyCase, RestoresTheStoredCase)
{
    // The stored case and the requested one are combined. Stored 3 wins over a requested 2, giving
    // McDonald and not MCDONALD, while stored 1 yields to a requested 2. The mask matters only for
    // stored 3: the first row has one with stored 0 and stays lower case. For code 1 the capital
    // goes to the first letter, so a leading apostrophe is passed over.
    struct Case {
        const char* word;
        uint8_t stored;
        std::vector<uint32_t> mask;
        uint8_t requested;
        const char* expected;
    } cases[] = {
        {"mcdonald", 0, Mask({0, 2}), 3, "mcdonald"},
        {"mcdonald", 3, Mask({0, 2}), 2, "McDonald"},
        {"mcdonald", 3, Mask({0, 2}), 0, "McDonald"},
        {"paris", 0, Mask({}), 1, "Paris"},
        {"paris", 1, Mask({}), 2, "PARIS"},
        {"'paris", 1, Mask({}), 0, "'Paris"},
        {"\xDF" "abc", 1, Mask({}), 0, "\xDF" "abc"},  // a letter without case partner takes the capital
        {"\xE9t\xE9", 2, Mask({}), 0, "\xC9T\xC9"},
        {"l'\xE2me", 1, Mask({}), 0, "L'\xE2me"},
        {"ab", 3, Mask({1, 70}), 0, "aB"},
        {"", 2, Mask({}), 2, ""},
    };
    for (const Case& c : cases) {
        // ApplyCase changes the text in place, so each literal is first copied into a writable
        // buffer.
        char w[WordTextSize] = {};
        std::strcpy(w, c.word);
        EXPECT_EQ(ApplyCase(w, static_cast<int16_t>(std::strlen(w)), c.stored, c.mask.data(), c.requested, A), 0);
        EXPECT_STREQ(w, c.expected) << c.word;
    }
    // Only the given length is touched, and positions from 64 on are ignored.
    char w[] = "abcd";
    ApplyCase(w, 2, CaseAllUpper, Mask({}).data(), CaseAllUpper, A);
    EXPECT_STREQ(w, "ABcd");
    std::string longWord(70, 'a');
    const auto wide = Mask({63, 64, 65});
    ApplyCase(longWord.data(), 70, CaseMixed, wide.data(), CaseMixed, A);
    EXPECT_EQ(longWord, std::string(63, 'a') + "A" + std::string(6, 'a'));
}

TEST(TrimPunctuation, FindsTheWordAndFlagsItsEdges)
{
    // start and end are inclusive, and the result is 8 when fewer than two characters remain:
    // "(word)," gives 1 to 4, but "(a)" gives 1 to 1 and 8. A token of punctuation alone keeps
    // position 0, and the empty one ends at -1. The mark next to the word decides the flag, so
    // "word'." reports the apostrophe and "word.'" the full stop. A double hyphen sets no flag,
    // and a full stop in front is out of place before a letter but not before a digit.
    struct Case {
        const char* token;
        int result;
        int start, end;
        uint16_t flags;
    } cases[] = {
        {"(word),", 0, 1, 4, 0},
        {"...", 8, 0, 0, TrimFullStopAfter},
        {"a", 8, 0, 0, 0},
        {"(a)", 8, 1, 1, 0},
        {".50", 0, 1, 2, 0},
        {".5", 8, 1, 1, 0},
        {".x", 8, 1, 1, TrimBadPlace},
        {"word.", 0, 0, 3, TrimFullStopAfter},
        {"word.'", 0, 0, 3, TrimFullStopAfter},
        {"word'", 0, 0, 3, TrimApostropheAfter},
        {"word'.", 0, 0, 3, TrimApostropheAfter},
        {"word-", 0, 0, 3, TrimHyphenAfter},
        {"word--", 0, 0, 3, 0},
        {"word(", 0, 0, 3, TrimBadPlace},
        {"'word", 0, 1, 4, TrimApostropheBefore},
        {"-'word", 0, 2, 5, TrimApostropheBefore},
        {"-word", 0, 1, 4, TrimHyphenBefore},
        {"--word", 0, 2, 5, 0},
        {"'-word", 0, 2, 5, TrimHyphenBefore},
        {")word", 0, 1, 4, TrimBadPlace},
        {"\x93word\x94", 0, 1, 4, 0},
        {"\x94word\x93", 0, 1, 4, TrimBadPlace},
        {"!!", 8, 0, 0, 0},
        {"", 8, 0, -1, 0},
    };
    for (const Case& c : cases) {
        // No row expects -5, so a row passes only when both positions are stored, also where the
        // result is 8.
        int16_t s = -5, e = -5;
        uint16_t flags = 0x00AB;  // the low byte is the caller's
        const int r = TrimPunctuation(c.token, s, e, flags, A);
        EXPECT_EQ(r, c.result) << c.token;
        EXPECT_EQ(s, c.start) << c.token;
        EXPECT_EQ(e, c.end) << c.token;
        EXPECT_EQ(flags, c.flags | 0x00AB) << c.token;
    }
}

TEST(MarkSeparators, MarksHyphensSlashesDashesAndEllipses)
{
    // The literal is split after \x97 because the hex escape would otherwise take in the following
    // f. Marked positions count from the start argument 1: the first hyphen is at index 2 and is
    // expected at 1. A pair of hyphens counts as a dash like byte 0x97, and the two dots near the
    // end are too few for an ellipsis.
    const char* w = "xa-b--c/d...e\x97" "f..g";
    // The masks start uninitialised, so MarkSeparators must clear them itself. The second call
    // below depends on this too, as it reuses them and expects the old hyphen bit to be gone.
    uint32_t single[2], slash[2], dash[2], dots[2];
    MarkSeparators(w, 1, static_cast<int16_t>(std::strlen(w)), single, slash, dash, dots);
    EXPECT_EQ(std::vector<uint32_t>(single, single + 2), Mask({1}));
    EXPECT_EQ(std::vector<uint32_t>(dash, dash + 2), Mask({3, 4, 12}));
    EXPECT_EQ(std::vector<uint32_t>(slash, slash + 2), Mask({6}));
    EXPECT_EQ(std::vector<uint32_t>(dots, dots + 2), Mask({8, 9, 10}));

    // Positions past 63 are not marked.
    const std::string longWord = std::string(63, 'a') + "/-/";
    // The slashes stand at 63 and 65 and the hyphen at 64, so only the first slash falls within
    // the 64 positions.
    MarkSeparators(longWord.c_str(), 0, static_cast<int16_t>(longWord.size()), single, slash, dash, dots);
    EXPECT_EQ(std::vector<uint32_t>(slash, slash + 2), Mask({63}));
    EXPECT_EQ(std::vector<uint32_t>(single, single + 2), Mask({}));
}

TEST(CheckOrdinalSuffix, CorrectsEnglishOrdinals)
{
    // The result tells whether the word is digits followed by an ordinal ending, right or wrong;
    // correction stays empty when the ending is right. The last two digits come first: 112 ends in
    // 12 and takes th, whereas 21 goes by its final 1 and takes st.
    struct Case {
        const char* word;
        int result;
        const char* correction;
    } cases[] = {
        {"11st", 1, "11th"}, {"22nd", 1, ""},      {"3RD", 1, ""},     {"abc", 0, ""},   {"21th", 1, "21st"},
        {"112nd", 1, "112th"}, {"113rd", 1, "113th"}, {"1st", 1, ""},  {"2th", 1, "2nd"}, {"101st", 1, ""},
        {"12TH", 1, ""},     {"st", 0, ""},        {"1sts", 0, ""},    {"1s", 0, ""},    {"a1st", 0, ""},
        {"4xh", 0, ""},
    };
    for (const Case& c : cases) {
        char out[WordTextSize];
        // Filling the buffer with z shows that an empty correction is really written: without a
        // terminator at the front the comparison with "" would fail.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(CheckOrdinalSuffix(c.word, out, 0, static_cast<int16_t>(std::strlen(c.word) - 1), A), c.result)
            << c.word;
        EXPECT_STREQ(out, c.correction) << c.word;
    }
    char out[WordTextSize];
    // Positions 1 to 4 cover "21th" without the brackets, and the correction holds only that
    // slice.
    EXPECT_EQ(CheckOrdinalSuffix("(21th)", out, 1, 4, A), 1);
    EXPECT_STREQ(out, "21st");
}

TEST(AllDigits, AcceptsOnlyDigitClasses)
{
    // Empty text counts as all digits, so a caller that needs at least one digit has to test the
    // length itself.
    EXPECT_EQ(AllDigits("", A), 1);
    EXPECT_EQ(AllDigits("0123456789", A), 1);
    EXPECT_EQ(AllDigits("12a", A), 0);
    EXPECT_EQ(AllDigits("\xB9\xBD", A), 1);  // superscript one, one half
    EXPECT_EQ(AllDigits("\xB9", CharClassTableFor(1)), 0);
}

// The matcher as it was first written: prefix, suffix, then every split of
// the middle between the outer stars. Exponential, kept only to compare.
int ReferenceMatch(const char* w, int wn, const char* p, int pn)
{
    if (pn == 0) return wn == 0;
    int i = 0;
    for (; i < pn && p[i] != '*'; ++i)
        if (p[i] != '?' && p[i] != w[i]) return 0;
    // A pattern without a star must have the word's length. If the lengths differ, the suffix loop
    // either finds a mismatch or runs to j = pn + 1, and the sum test after it then returns 0.
    if (i == pn && wn == pn) return 1;
    int j = 1;
    for (; j <= pn && p[pn - j] != '*'; ++j)
        if (p[pn - j] != '?' && (wn < j || p[pn - j] != w[wn - j])) return 0;
    // i letters are taken in front and j - 1 at the back, so a sum above wn + 1 means that both
    // ends claim the same letter. For "a*a" against "a", i is 1 and j is 2, and 3 > 2 refuses the
    // match.
    if (i + j > pn + 1 || i + j > wn + 1) return 0;
    // Prefix, one star and suffix make up the whole pattern here, so the star takes whatever lies
    // between them.
    if (i + j == pn) return 1;
    // What is left lies between the first and the last star. For "a*b*c", i is 1 and j is 2, so
    // mid points at "b" and mn is 5 - 2 - 1 - 1 = 1.
    const char* mid = p + i + 1;
    const int mn = pn - j - i - 1;
    // k is the first index of the stretch tried for the middle and wn - l its last, the longest
    // stretch first for each k. The outer stars absorb the letters left on either side.
    for (int k = i; k < wn - j + 1; ++k) {
        if (w[k] != mid[0]) continue;
        for (int l = j; l <= wn - k; ++l)
            if (w[wn - l] == mid[mn - 1] && ReferenceMatch(w + k, wn - l - k + 1, mid, mn)) return 1;
    }
    return 0;
}

bool Matches(const std::string& word, std::string pattern)
{
    int16_t letters = 0, bound = 0;
    pattern.resize(pattern.size() + 1);  // room for the terminator PrepareWildcard writes
    PrepareWildcard(pattern.data(), letters, bound, 64);
    // Normalising can shorten the pattern, as "***" becomes "*", so the size is taken again before
    // it is passed on as the pattern length.
    pattern.resize(std::strlen(pattern.c_str()));
    return MatchWildcard(word.c_str(), static_cast<int16_t>(word.size()), pattern.c_str(),
                         static_cast<int16_t>(pattern.size())) == 1;
}

TEST(Wildcard, NormalisesAndMatches)
{
    char p[] = "a*?c";
    int16_t letters = 0, bound = 0;
    EXPECT_EQ(PrepareWildcard(p, letters, bound, 64), 1);
    EXPECT_STREQ(p, "a?*c");
    EXPECT_EQ(letters, 3);
    EXPECT_EQ(bound, 66);

    struct Norm {
        const char* in;
        const char* out;
        int letters, bound;
    } norms[] = {
        {"abc", "abc", 3, 3}, {"*", "*", 0, 64}, {"***", "*", 0, 64}, {"*?*?x**", "??*x*", 3, 64},
        {"x*??", "x??*", 3, 66}, {"*?b*?x*c*", "?*b?*x*c*", 5, 64}, {"a**b", "a*b", 2, 65},
    };
    for (const Norm& n : norms) {
        char buf[32];
        std::strcpy(buf, n.in);
        PrepareWildcard(buf, letters, bound, 64);
        EXPECT_STREQ(buf, n.out) << n.in;
        EXPECT_EQ(letters, n.letters) << n.in;
        EXPECT_EQ(bound, n.bound) << n.in;
    }

    // Fixed letters cannot share a letter of the word: "a*a*a" needs three, so "aaa" matches and
    // "aa" does not. A star may stand for nothing, a question mark may not.
    struct Case {
        const char* word;
        const char* pattern;
        bool match;
    } cases[] = {
        {"", "*", true},       {"anything", "*", true}, {"abc", "a*?c", true}, {"abxc", "a*?c", true},
        {"ac", "a*?c", false}, {"abc", "a*b*c", true},  {"axxbyyc", "a*b*c", true}, {"acb", "a*b*c", false},
        {"abc", "abc", true},  {"abcd", "abc", false},  {"ab", "abc", false},  {"", "?", false},
        {"a", "?*", true},     {"", "?*", false},       {"abab", "*ab", true}, {"aaa", "a*a*a", true},
        {"aa", "a*a*a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Matches(c.word, c.pattern), c.match) << c.word << " " << c.pattern;
}

TEST(Wildcard, AgreesWithTheReferenceMatcher)
{
    std::mt19937 rng(11);
    const char patternChars[] = "ab?*";
    int matched = 0;
    for (int round = 0; round < 30000; ++round) {
        // Words of at most eight letters from an alphabet of two make chance matches frequent,
        // which the count after the loop depends on.
        std::string word(rng() % 9, ' ');
        for (char& c : word) c = "ab"[rng() % 2];
        std::string pattern(1 + rng() % 7, ' ');
        for (char& c : pattern) c = patternChars[rng() % 4];
        pattern.push_back('\0');
        int16_t letters = 0, bound = 0;
        PrepareWildcard(pattern.data(), letters, bound, 64);
        const int pn = static_cast<int>(std::strlen(pattern.c_str()));
        // The reference reads past the word's end; give it zeros there.
        std::string padded = word + std::string(64, '\0');
        const int expected = ReferenceMatch(padded.data(), static_cast<int>(word.size()), pattern.c_str(), pn);
        ASSERT_EQ(MatchWildcard(word.c_str(), static_cast<int16_t>(word.size()), pattern.c_str(),
                                static_cast<int16_t>(pn)),
                  expected)
            << "word '" << word << "' pattern '" << pattern.c_str() << "'";
        matched += expected;
    }
    EXPECT_GT(matched, 1000);  // both verdicts were exercised
}

TEST(Wildcard, ManyStarsAgainstALongWordFinish)
{
    // Thirty times "*a" and a final "*b" against 64 letters a can only fail, but a matcher that
    // tries every way to place the stars would take far too long to find out. With a b appended
    // the same pattern matches.
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "*a";
    pattern += "*b";
    const std::string word(64, 'a');
    EXPECT_FALSE(Matches(word, pattern));
    EXPECT_TRUE(Matches(word + "b", pattern));
}

TEST(FileAccess, ReportsFailuresAndShortReads)
{
    testsupport::TempDir dir;
    // The folder name has 240 letters and the file name 40, which takes the joined path beyond 260
    // bytes. The closing slash is part of the folder, since JoinPath is expected to return just
    // the two strings in sequence.
    const std::string folder = dir.path().toStdString() + "/" + std::string(240, 'd') + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string name(40, 'f');
    EXPECT_EQ(JoinPath(folder.c_str(), name.c_str()), folder + name);
    EXPECT_EQ(JoinPath("", "x"), "x");

    // The preset 123 shows that a failed open stores -1 and does not leave the old value standing.
    int32_t h = 123;
    EXPECT_EQ(OpenFileMode(folder.c_str(), "missing", h, 0), 8);
    EXPECT_EQ(h, -1);

    FILE* f = std::fopen((folder + name).c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite("0123456789", 1, 10, f);
    std::fclose(f);
    // The joined path is longer than 260 bytes and still opens.
    ASSERT_EQ(OpenFileMode(folder.c_str(), name.c_str(), h, 0), 0);
    ASSERT_GE(h, 0);

    char buf[32] = {};
    int32_t got = 0;
    // The last argument picks the origin: 0 the start, 1 the current position, 2 the end. Reading
    // 3 bytes from 4 gives "456"; -2 from the end is 8, where only "89" remains. That read stops
    // at 10, so -5 from there arrives at 5. An origin of 3 or a target before the start fails with
    // 8.
    EXPECT_EQ(SeekFile(h, 4, 0), 0);
    EXPECT_EQ(ReadBytes(h, 3, buf, got), 0);
    EXPECT_EQ(got, 3);
    EXPECT_EQ(std::string(buf, 3), "456");
    EXPECT_EQ(SeekFile(h, -2, 2), 0);
    EXPECT_EQ(ReadBytes(h, 20, buf, got), 0);  // short read: not a failure
    EXPECT_EQ(got, 2);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(SeekFile(h, -5, 1), 0);
    EXPECT_EQ(ReadBytes(h, 1, buf, got), 0);
    EXPECT_EQ(buf[0], '5');
    EXPECT_EQ(SeekFile(h, 0, 3), 8);
    EXPECT_EQ(SeekFile(h, -100, 0), 8);
    EXPECT_EQ(CloseFile(h), 0);
    // The handle is no longer valid after the first close, so closing it again and reading from it
    // must both report 8.
    EXPECT_EQ(CloseFile(h), 8);
    EXPECT_EQ(ReadBytes(h, 1, buf, got), 8);
}

TEST(SuggestionList, AddsRefusesFullAndDuplicates)
{
    char buffer[SuggestionCapacity];
    int16_t offsets[MaxSuggestions];
    int16_t count = 0, bytes = 0;
    auto add = [&](const std::string& s) {
        return AddSuggestion(s.data(), static_cast<int16_t>(s.size()), count, bytes, MaxSuggestions,
                             SuggestionCapacity, buffer, offsets);
    };
    EXPECT_EQ(add("word"), ListAdded);
    EXPECT_EQ(add("word"), ListDuplicate);
    EXPECT_EQ(add("wor"), ListAdded);     // a prefix of an entry is not that entry
    EXPECT_EQ(add("words"), ListAdded);
    EXPECT_EQ(count, 3);
    // Each entry takes its length plus a terminator, and the refused duplicate adds nothing. The
    // third entry therefore starts at offset 5 + 4 = 9.
    EXPECT_EQ(bytes, 5 + 4 + 6);
    EXPECT_EQ(std::string(buffer + offsets[2]), "words");
    // Not terminated at its length: compared by length and bytes only.
    EXPECT_EQ(AddSuggestion("worxyz", 3, count, bytes, MaxSuggestions, SuggestionCapacity, buffer, offsets),
              ListDuplicate);

    // These distinct short names bring the list to its maximum count with few bytes used, so the
    // refusal that follows comes from the count and not from the byte limit.
    for (int i = 3; i < MaxSuggestions; ++i) ASSERT_EQ(add("w" + std::to_string(i)), ListAdded);
    const int16_t fullBytes = bytes;
    EXPECT_EQ(add("one-more"), ListFull);  // the 21st entry
    EXPECT_EQ(count, MaxSuggestions);
    EXPECT_EQ(bytes, fullBytes);

    // The byte limit: bytes used may not reach the capacity.
    count = bytes = 0;
    const std::string big(200, 'x');
    ASSERT_EQ(add(big), ListAdded);  // 201 bytes
    EXPECT_EQ(add(std::string(39, 'y')), ListFull);  // 201 + 39 = 240
    // The test leaves out the terminator: 201 + 38 = 239 is below the limit, and the terminator
    // then fills the last byte, making 240.
    EXPECT_EQ(add(std::string(38, 'y')), ListAdded);  // 201 + 38 < 240
    EXPECT_EQ(bytes, 240);
}

TEST(SuggestionList, ListEntriesHonourTheirDuplicateMode)
{
    char buffer[SuggestionCapacity];
    int16_t offsets[MaxSuggestions];
    SuggestionList list{0, MaxSuggestions, 0, buffer, SuggestionCapacity, offsets};
    auto add = [&](const char* s, uint8_t mode) {
        return AddListEntry(s, static_cast<int16_t>(std::strlen(s)), list, mode);
    };
    EXPECT_EQ(add("one", DuplicatesAny), ListAdded);
    EXPECT_EQ(add("two", DuplicatesAny), ListAdded);
    EXPECT_EQ(add("one", DuplicatesAny), ListDuplicate);
    EXPECT_EQ(add("one", DuplicatesLast), ListAdded);   // only the last entry is compared
    EXPECT_EQ(add("one", DuplicatesLast), ListDuplicate);
    // Mode 0 compares with nothing, so "one" is added although it is also the last entry. The list
    // then holds one, two, one, one.
    EXPECT_EQ(add("one", 0), ListAdded);
    EXPECT_EQ(list.Count, 4);
    ResetList(list);
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Bytes, 0);
    // The full test is unsigned: a negative capacity counts as a large one.
    list.Capacity = -1;
    EXPECT_EQ(add("x", DuplicatesAny), ListAdded);
}

TEST(ClassTables, MapLanguagesToTables)
{
    const CharClassTable b = CharClassTableFor(1);
    const CharClassTable c = CharClassTableFor(2);
    const CharClassTable d = CharClassTableFor(15);
    ASSERT_TRUE(A && b && c && d);
    EXPECT_TRUE(A != b && A != c && A != d && b != c && b != d && c != d);
    for (int lang = 0; lang <= 19; ++lang) {
        const CharClassTable t = CharClassTableFor(static_cast<uint8_t>(lang));
        // Languages 1, 4 and 18 share one table, 2 and 15 have their own, and the others up to 19
        // use that of language 0. From 20 on there is no table, so callers have to expect null.
        const CharClassTable want = (lang == 1 || lang == 4 || lang == 18) ? b : lang == 2 ? c : lang == 15 ? d : A;
        EXPECT_EQ(t, want) << lang;
    }
    EXPECT_EQ(CharClassTableFor(20), nullptr);
    EXPECT_EQ(CharClassTableFor(255), nullptr);
    for (CharClassTable t : {A, b, c, d})
        for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i] & 7u, 0u) << i;
}

TEST(ClassTables, HoldTheClassesOfTheBytesTheRulesTest)
{
    const CharClassTable c = CharClassTableFor(2);
    const CharClassTable d = CharClassTableFor(15);
    // The whole class word is compared, so an extra class fails just like a missing one. The byte
    // is an int because a plain char may be signed, and 0xE9 would then give a negative index.
    struct Case {
        CharClassTable table;
        int byte;
        uint32_t classes;
    } cases[] = {
        {A, 0x27, ClsPunct | ClsMayLead | ClsMayTrail | ClsPaired | ClsDelimiter | ClsSymbol | ClsOpening | ClsClosing},
        {A, 0x91, ClsPunct | ClsMayLead | ClsPaired | ClsDelimiter | ClsSymbol | ClsOpening | ClsClosing},
        {A, 0x92, ClsPunct | ClsMayTrail | ClsPaired | ClsDelimiter | ClsSymbol | ClsClosing},
        {A, 0x93, ClsPunct | ClsMayLead | ClsPaired | ClsDelimiter | ClsSymbol | ClsOpening | ClsClosing},
        {A, 0x94, ClsPunct | ClsMayTrail | ClsPaired | ClsDelimiter | ClsSymbol | ClsOpening | ClsClosing},
        {A, 0x97, ClsPunct | ClsSentenceEnd | ClsMayLead | ClsMayTrail | ClsDelimiter | ClsSymbol | ClsOpening |
                      ClsClosing},
        {A, 0xB7, ClsSymbol},
        {A, 0xDF, ClsCaseless},
        {A, 0xFD, ClsLower | ClsVowel},
        {A, 'W', ClsUpper | ClsRoman},
        {A, 'X', ClsUpper},
        {A, 'e', ClsLower | ClsVowel | ClsPlainVowel | ClsFrontVowel},
        {A, 'h', ClsH | ClsLower},
        {A, 0xE9, ClsLower | ClsVowel | ClsAcute},
        {A, 0xE8, ClsLower | ClsVowel | ClsGrave | ClsFrontVowel},
        {c, 0xA1, ClsLower | ClsVowel},
        {c, 0x81, ClsUpper | ClsVowel},
        {d, 0xFD, ClsLower},
        {d, 0x27, ClsPunct | ClsMayLead | ClsMayTrail | ClsMarkB | ClsPaired | ClsDelimiter},
        {d, 'X', ClsUpper | ClsRoman},
    };
    for (const Case& k : cases) EXPECT_EQ(k.table[k.byte], k.classes) << std::hex << k.byte;
}

}  // namespace

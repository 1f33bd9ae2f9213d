/*
 * Tests two helpers of the speller without opening a lexicon. CheckMarkBalance gets a request
 * block filled by hand for each row and has to judge the marks of the word together with the
 * punctuation split off it. InsertMaskBit works on one 64-position mask that is edited step by
 * step, so each expectation there depends on the insertions before it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "spellutil.h"
#include "speller.h"

using namespace spell;

namespace {

TEST(CheckMarkBalance, FindsBareAndCorrectedForms)
{
    // The split-off marks count towards the balance: "(a(b)" is unbalanced alone but balanced once
    // trail holds the missing ")". A doubled apostrophe or full stop shrinks to one in both
    // outputs, while three stops stay.
    struct Case {
        int language;
        const char* word;
        const char* lead;
        const char* trail;
        bool balanced;
        const char* bare;
        const char* corrected;
    } cases[] = {
        {16, "rock'n'roll", "", "", true, "rocknroll", "rock'n'roll"},
        {9, "l''uomo", "", "", true, "l'uomo", "l'uomo"},
        {16, "dogs'", "", "'", true, "dogs", "dogs'"},
        {16, "dog's", "", ".", false, "dogs", "dog's"},
        {16, "(s)he", "", "", true, "she", "(s)he"},
        {16, "a()b", "", "", false, "ab", "a()b"},
        {16, "(a(b)", "", ")", true, "ab", "(a(b)"},
        {16, "(a(b)", "", "", false, "ab", "(a(b)"},
        {16, ")a(", "(", ")", false, "a", ")a("},
        {16, "((a)", "", "", true, "a", "(a)"},
        {16, "a...b", "", "", true, "a...b", "a...b"},
        {16, "a..b", "", "", true, "a.b", "a.b"},
        {7, "a\xBB" "b", "", "\xBB", true, "ab", "a\xBB" "b"},
        {16, "a\"b", "", "", false, "ab", "a\"b"},
        {16, "a\"b\"c", "", "", true, "abc", "a\"b\"c"},
    };
    for (const Case& c : cases) {
        SpellRequestBlock b{};
        b.Language = static_cast<uint8_t>(c.language);
        std::strcpy(b.Word, c.word);
        std::strcpy(b.LeadPunct, c.lead);
        std::strcpy(b.TrailPunct, c.trail);
        char bare[WordTextSize + 1], corrected[WordTextSize + 1];
        const uint32_t r = pelmac::CheckMarkBalance(bare, corrected, b, CharClassTableFor(b.Language));
        EXPECT_EQ(r == 0, c.balanced) << c.word << " " << c.trail;
        EXPECT_STREQ(bare, c.bare) << c.word;
        EXPECT_STREQ(corrected, c.corrected) << c.word;
    }
}

TEST(InsertMaskBit, MovesLaterPositionsOn)
{
    uint32_t m[2] = {0, 0};
    MaskSet(m, 0);
    MaskSet(m, 3);
    MaskSet(m, 63);
    // Positions 2 and up move one place on, so 3 becomes 4 and 63 has nowhere to go.
    pelmac::InsertMaskBit(m, 2, false);
    EXPECT_TRUE(MaskTest(m, 0));
    EXPECT_FALSE(MaskTest(m, 2));
    EXPECT_FALSE(MaskTest(m, 3));
    EXPECT_TRUE(MaskTest(m, 4));
    EXPECT_FALSE(MaskTest(m, 63));  // pushed out
    pelmac::InsertMaskBit(m, 31, true);
    EXPECT_TRUE(MaskTest(m, 31));
    pelmac::InsertMaskBit(m, 64, true);  // ignored
    // The mask holds 0, 4 and 31 here; the insertion turns them into 1, 5 and 32, with the new bit
    // at 0.
    pelmac::InsertMaskBit(m, 0, true);
    EXPECT_TRUE(MaskTest(m, 0));
    EXPECT_TRUE(MaskTest(m, 1));
    EXPECT_TRUE(MaskTest(m, 5));
}

}  // namespace

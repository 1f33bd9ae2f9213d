/*
 * Sends requests through Lxspl against small lexicons built from word lists and checks what comes
 * back in the request block. A lexicon from lexbuild goes to Speller::Open, which leaves a session
 * in the block; Check then runs one token, and the verdict is read from the block's fields and the
 * suggestion list. Block and session live on between checks, so an option or subset set for one
 * check also reaches the next unless it is changed. The tables are run by RunCases for English
 * verdicts and by RunLexicon for lists with options and split suffixes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "speller.h"  // before Qt's headers, whose slots macro it would meet
#include "spellfixture.h"
#include "spellsession.h"

using namespace spell;
using spelltest::Speller;

namespace {

// Overwrites the language of the options passed in, because the list is parsed as language 16 and
// both have to agree. The other settings of the caller, such as variantLetters or maxWordLength,
// reach the builder as given.
std::string English(lexbuild::Options o = {})
{
    o.language = 16;
    return lexbuild::Build(lexbuild::ParseList(spelltest::ReadList("english.txt"), 16), o);
}

// Asks for language 0, which accepts whatever language the lexicon has and reports it in the
// block. The same block is then opened again and closed twice, and b stays a valid view of it
// throughout because it refers to the block inside sp.
TEST(PelmacOpen, OpensReportsAndCloses)
{
    Speller sp;
    lexbuild::Options o;
    o.variantLetters = "ENC";
    ASSERT_EQ(sp.Open(English(o), 0), ResultOk) << std::hex << sp.block().Status;
    auto& b = sp.block();
    EXPECT_EQ(b.Language, 16);  // the lexicon's own language
    EXPECT_EQ(b.Status, StatusSessionOpen);
    EXPECT_NE(b.Session, nullptr);
    EXPECT_EQ(b.SubsetMask, 0xF0u);
    EXPECT_EQ(b.AllowedOptions, 128u);
    EXPECT_EQ(b.IgnoreChar, '=');
    EXPECT_EQ(b.OptionStatus, OptionVariantC);
    // An open while open replaces the session (LSan sees a leak otherwise).
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    EXPECT_EQ(sp.Close(), ResultOk);
    EXPECT_EQ(b.Session, nullptr);
    EXPECT_EQ(b.Status, 0);
    // Sets other status bits by hand, so that the second close can be seen to leave them alone.
    b.Status = 0x0101;
    EXPECT_EQ(sp.Close(), ResultOk);  // a second close only clears the session bit
    EXPECT_EQ(b.Status, 0x0101 & ~StatusSessionOpen);
}

// Language 0 in the request takes over the lexicon's 19, while a definite language has to match:
// asking for 3 is refused, and no session is left behind in the block.
TEST(PelmacOpen, LanguageZeroInTheHeaderIsNineteen)
{
    Speller sp;
    lexbuild::Options o;
    o.language = 19;
    ASSERT_EQ(sp.Open(lexbuild::Build({{"word"}, {"words"}}, o), 0), ResultOk);
    EXPECT_EQ(sp.block().Language, 19);
    Speller other;
    EXPECT_EQ(other.Open(lexbuild::Build({{"word"}}, o), 3), ResultError);
    EXPECT_EQ(other.block().Status & StatusLanguageMismatch, StatusLanguageMismatch);
    EXPECT_EQ(other.block().Session, nullptr);
}

TEST(PelmacOpen, CommandsWithoutASessionFail)
{
    SpellRequestBlock b{};
    b.Command = CmdCheck;
    // A value that the call has to replace, so that DetailNotOpen below cannot be a leftover.
    // Word, in contrast, has to survive the refused call.
    b.Detail = 0x1234;
    std::strcpy(b.Word, "kept");
    EXPECT_EQ(Lxspl("hello", &b), ResultError);
    EXPECT_EQ(b.Detail, DetailNotOpen);
    EXPECT_STREQ(b.Word, "kept");
    EXPECT_EQ(Lxspl("hello", nullptr), ResultError);

    // A session pointer that is not ours is never used or freed.
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    auto& real = sp.block();
    // Copies the whole block and then swaps only the session pointer. The real block keeps its own
    // session, which has to stay usable after all that is done to the copy.
    SpellRequestBlock forged = real;
    SpellContext fake{};
    forged.Session = &fake;
    forged.Command = CmdCheck;
    EXPECT_EQ(Lxspl("hello", &forged), ResultError);
    EXPECT_EQ(forged.Detail, DetailNotOpen);
    // Closing it is the close of a block without a session: 0x80 goes, nothing is freed.
    forged.Command = CmdClose;
    forged.Status = StatusSessionOpen;
    EXPECT_EQ(Lxspl("", &forged), ResultOk);
    EXPECT_EQ(forged.Status, 0);
    EXPECT_EQ(forged.Session, &fake);
    // Shows that closing the forged copy did not take the real session with it.
    EXPECT_EQ(sp.Check("hello"), ResultFound);
}

TEST(PelmacOpen, RefusesBadRequestsBeforeOpening)
{
    // Hash memory sizes that are refused before a session exists. Other tests open with 0, 4096,
    // 32768 and 131072; here 131076 is just four above the largest of these and 262144 is twice as
    // large. A new Speller each time keeps one refusal from colouring the next.
    for (uint32_t memory : {1000u, 6u, 262144u, 131076u}) {
        Speller sp;
        EXPECT_EQ(sp.Open(English(), 16, memory), ResultError) << memory;
        EXPECT_EQ(sp.block().Status, StatusHashMemoryRefused) << memory;
        EXPECT_EQ(sp.block().Session, nullptr);
    }
    Speller sp;
    auto& b = sp.block();
    std::memset(b.LexiconFile, 'x', sizeof b.LexiconFile);  // no terminator
    // The block is filled by hand and handed to Lxspl directly, so that the file name without an
    // end reaches the open command exactly as it is.
    b.Command = CmdOpen;
    EXPECT_EQ(Lxspl("", &b), ResultError);
    EXPECT_EQ(b.Status, StatusOpenFailed);
    Speller missing;
    missing.block().Command = CmdOpen;
    std::strcpy(missing.block().LexiconDir, "/nonexistent/");
    std::strcpy(missing.block().LexiconFile, "none.lex");
    EXPECT_EQ(Lxspl("", &missing.block()), ResultError);
    EXPECT_EQ(missing.block().Status, StatusOpenFailed);
}

// One row of a verdict table. The word is the one left in the block after the check, so it lacks
// the punctuation split off and may differ in case from the token.
struct CheckCase {
    const char* token;
    int result;
    const char* word;         // Word afterwards
    uint32_t detail;
    const char* suggestion;   // first suggestion, or ""
};

// Runs all rows through one open session, so a row also shows that nothing of the row before leaks
// into its word, detail or suggestions. An empty suggestion list is compared as "", which lets a
// row without suggestions be written with an empty string. Command has to come back unchanged.
void RunCases(Speller& sp, const std::vector<CheckCase>& cases)
{
    for (const CheckCase& c : cases) {
        EXPECT_EQ(sp.Check(c.token), c.result) << c.token;
        EXPECT_STREQ(sp.block().Word, c.word) << c.token;
        EXPECT_EQ(sp.block().Detail, c.detail) << c.token;
        const auto list = sp.Suggestions();
        EXPECT_EQ(list.empty() ? std::string() : list[0], c.suggestion) << c.token;
        EXPECT_EQ(sp.block().Result, c.result) << c.token;
        EXPECT_EQ(sp.block().Command, CmdCheck) << c.token;
    }
}

// Result 10 is a word that is found, 11 one that is not, 2 one answered with a replacement, 3 a
// hyphen in front and 4 a lone letter. A found word keeps its typed case, but a corrected one is
// left in small letters: "MCDONALD" comes back as "mcdonald" with "McDonald" offered. For ordinals
// the last two digits can decide, so "113RD" gets "113th" although 3 alone would take "rd". The
// apostrophe stays on "'tis" and "goin'" but is split off "'hello'".
const std::vector<CheckCase> kEnglishCases = {
    {"hello", 10, "hello", 0, ""},
    {"Hello", 10, "Hello", 0, ""},
    {"HELLO", 10, "HELLO", 0, ""},
    {"hEllo", 2, "hello", DetailCorrectionOffered, "hello"},
    {"helo", 11, "helo", 0, ""},
    {"paris", 2, "paris", DetailCorrectionOffered, "Paris"},
    {"Paris", 10, "Paris", 0, ""},
    {"PARIS", 10, "PARIS", 0, ""},
    {"usa", 2, "usa", DetailCorrectionOffered, "USA"},
    {"Usa", 2, "usa", DetailCorrectionOffered, "USA"},
    {"mcdonald", 2, "mcdonald", DetailCorrectionOffered, "McDonald"},
    {"McDonald", 10, "McDonald", 0, ""},
    {"MCDONALD", 2, "mcdonald", DetailCorrectionOffered, "McDonald"},
    {"iphone", 2, "iphone", DetailCorrectionOffered, "iPhone"},
    {"21th", 2, "21th", DetailOrdinal, "21st"},
    {"21st", 10, "21st", 0, ""},
    {"113RD", 2, "113rd", DetailOrdinal, "113th"},
    {"(Hello).", 10, "Hello", 0, ""},
    {"a", 4, "", 0, ""},
    {"(a)", 4, "", 0, ""},
    {"i", 2, "i", DetailCorrectionOffered, "I"},
    {"zebras", 11, "zebras", 0, ""},
    {"houses", 10, "houses", 0, ""},
    {"-hello", 3, "hello", DetailHyphenBefore, ""},
    {"(s)he", 10, "s)he", 0, ""},
    {"s(he)", 10, "s(he", 0, ""},
    {"hel\"lo", 11, "hel\"lo", 0, ""},
    {"o''clock", 2, "o'clock", DetailMarksSetRight, "o'clock"},
    {"o'clock", 10, "o'clock", 0, ""},
    {"'tis", 10, "'tis", 0, ""},
    {"goin'", 10, "goin'", 0, ""},
    {"'hello'", 10, "hello", 0, ""},
    {"'Tis", 10, "'Tis", 0, ""},
};

// After the table, looks at fields that RunCases does not compare: the split punctuation, the mark
// for a full stop and the flag for a dropped ignore character. WordFlags[0] depends on the first
// trailing mark alone, so "(Hello)." gives 0 although a full stop follows the bracket.
TEST(PelmacCheck, EnglishVerdicts)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    RunCases(sp, kEnglishCases);
    // The punctuation split off the token.
    EXPECT_EQ(sp.Check("(Hello)."), 10);
    EXPECT_STREQ(sp.block().LeadPunct, "(");
    EXPECT_STREQ(sp.block().TrailPunct, ").");
    EXPECT_EQ(sp.block().WordFlags[0], 0);  // the first trailing mark is ")"
    EXPECT_EQ(sp.Check("hello."), 10);
    EXPECT_EQ(sp.block().WordFlags[0], 1);
    EXPECT_EQ(sp.Check("hel=lo"), 10);  // the ignore character is dropped
    EXPECT_EQ(sp.block().Flags & 0x08, 0x08);
}

// A token that lies in the block itself (its Word field, or named by an
// empty token) is read before the check writes the block.
TEST(PelmacCheck, ATokenInsideTheBlockIsCheckedAsAnyOther)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    SpellRequestBlock& b = sp.block();
    // Tokens that the check rewrites in different ways: punctuation split off, case changed, a
    // doubled apostrophe reduced, an ignore character dropped, and one that is simply not found.
    for (const char* token : {"(Hello).", "hEllo", "o''clock", "'tis", "hel=lo", "helo"}) {
        // The reference run takes the token from outside the block.
        const int expected = sp.Check(token);
        // These have to be copies, since the runs below overwrite the same fields of the block.
        const std::string word = b.Word, lead = b.LeadPunct, trail = b.TrailPunct;
        // First passes the Word field itself as the token, then an empty token that makes Word
        // serve in its place. Both roads have to end in the same result and the same three texts.
        for (const bool named : {true, false}) {
            // The token has to be put back before each run, because the check leaves its own form
            // of the word there: "(Hello)." has become "Hello".
            std::strcpy(b.Word, token);
            EXPECT_EQ(Lxspl(named ? b.Word : "", &b), expected) << token;
            EXPECT_EQ(b.Word, word) << token;
            EXPECT_EQ(b.LeadPunct, lead) << token;
            EXPECT_EQ(b.TrailPunct, trail) << token;
        }
    }
}

// The tokeniser gathers the case code and capital positions on its pass over
// the word; they must be what ComputeCaseCode finds from the word as typed,
// for every length from 2 to 64 (past 32 the pass takes another road; a
// single letter is no word and never reaches the pass).
TEST(PelmacCheck, TheTokenisersCaseCodeIsComputeCaseCodes)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    // Refers to the session's working state, which each check fills anew, so the comparisons below
    // always see the values of the latest token.
    const CheckState& check = *sp.block().Session->Check;
    const CharClassTable table = sp.block().Session->Lexicon->ClassTable;
    // A fixed seed gives the same words in each run, so a failing token can be reproduced.
    std::mt19937 random(36);
    const char middle[] = "aZq0Ez9";  // small and capital letters, digits
    for (int length = 2; length <= 64; ++length)
        for (int round = 0; round < 12; ++round) {
            // Round 0 gives only "q", round 1 only "Q", and the other ten mix cases and digits
            // between two letters. The modulus 7 covers the characters of middle without its
            // terminator.
            std::string token;
            // Letters at both ends, so that nothing is trimmed; the first
            // rounds give words of one case.
            for (int i = 0; i < length; ++i)
                token += round == 0 ? 'q' : round == 1 ? 'Q' : (i == 0 || i == length - 1) ? "aZ"[random() % 2]
                                                                                        : middle[random() % 7];
            // The verdict does not matter here, only the case code and mask that the pass leaves
            // in the session.
            sp.Check(token);
            // Two words of 32 bits hold one bit for each position, which is just enough for the
            // longest token of 64. ComputeCaseCode has to fill both, since short words are
            // compared in the second one too.
            uint32_t mask[2];
            const int code = pelmac::ComputeCaseCode(token.c_str(), 0, length - 1, mask, table);
            EXPECT_EQ(check.CaseCode, code) << token;
            EXPECT_EQ(check.CaseMask[0], mask[0]) << token;
            EXPECT_EQ(check.CaseMask[1], mask[1]) << token;
        }
}

TEST(PelmacCheck, TheSameVerdictsWithEveryHashTableSize)
{
    // Verdicts must not depend on how much memory the hash table gets. Each size needs its own
    // session, since the size is fixed when the lexicon is opened.
    for (uint32_t memory : {4096u, 32768u, 131072u}) {
        Speller sp;
        ASSERT_EQ(sp.Open(English(), 16, memory), ResultOk) << memory;
        // Twice: the second pass is answered from the table where it can be.
        RunCases(sp, kEnglishCases);
        RunCases(sp, kEnglishCases);
    }
}

// A refused check leaves the session open, so one session serves all steps. Each step puts right
// the field that caused the last refusal before it tries the next, so that a failure has a single
// cause.
TEST(PelmacCheck, RefusesBadLengthsOptionsAndSubsets)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    auto& b = sp.block();
    // The longest word accepted is 64 characters. One more is an error of the request, whereas 64
    // letters are looked up and simply not found.
    EXPECT_EQ(sp.Check(std::string(65, 'a')), ResultError);
    EXPECT_EQ(sp.Check(std::string(64, 'a')), ResultNotFound);
    b.Options = 3;
    EXPECT_EQ(sp.Check("hello"), ResultError);
    EXPECT_EQ(b.OptionStatus, OptionRefused);
    // 128 is the one option bit this lexicon allows, as AllowedOptions shows in the open test; 3
    // lies outside it.
    b.Options = 128;
    EXPECT_EQ(sp.Check("hello"), ResultFound);
    b.Options = 0;
    // The lexicon's subset mask is 0xF0. 0x0100 shares no bit with it and is refused, while 0x81
    // shares 0x80 and is accepted with a note in OptionStatus.
    b.Subsets = 0x0100;
    EXPECT_EQ(sp.Check("hello"), ResultError);
    EXPECT_EQ(b.OptionStatus, OptionNoSubset);
    b.Subsets = 0x81;
    EXPECT_EQ(sp.Check("hello"), ResultFound);
    EXPECT_EQ(b.OptionStatus, OptionSubsetOne);
    b.Subsets = 16;
    // The word already in the block serves an empty argument.
    std::strcpy(b.Word, "world");
    EXPECT_EQ(sp.Check(""), ResultFound);
    // With neither an argument nor a word in the block there is nothing to check, and that is an
    // error, not a word that is missing.
    b.Word[0] = '\0';
    EXPECT_EQ(sp.Check(""), ResultError);
}

TEST(PelmacCheck, WordsLongerThanTheLexiconsLongestAreNotSearched)
{
    // Runs once without a hash table and once with one, because the limit has to hold on both
    // roads to a word. With a limit of 5, "apple" and "Paris" just fit and "apples" is one letter
    // too long.
    for (uint32_t memory : {0u, 4096u}) {
        lexbuild::Options o;
        o.maxWordLength = 5;
        Speller sp;
        ASSERT_EQ(sp.Open(English(o), 16, memory), ResultOk);
        EXPECT_EQ(sp.Check("apple"), ResultFound) << memory;
        EXPECT_EQ(sp.Check("apples"), ResultNotFound) << memory;  // in the blocks, but beyond the limit
        EXPECT_EQ(sp.Check("Paris"), ResultFound) << memory;
    }
}

// The word is converted to the one-byte alphabet of language 15 before it is checked. Without its
// full stop the abbreviation is known but in the wrong form, which is a different answer from not
// found; the stop itself may come with the token. An accent left out, as in the last word, does
// count as not found.
TEST(PelmacCheck, FormsThatNeedAFullStop)
{
    lexbuild::Options o;
    o.language = 15;
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList(spelltest::ReadList("greek.txt"), 15), o), 15), ResultOk);
    const std::string sel = lexbuild::ToAlphabet("σελ", 15);
    EXPECT_EQ(sp.Check(sel), ResultWrongForm);
    // Only this bit is compared, so other detail bits may be set beside it.
    EXPECT_EQ(sp.block().Detail & DetailNeedsFullStop, DetailNeedsFullStop);
    EXPECT_EQ(sp.Check(sel + "."), ResultFound);
    EXPECT_EQ(sp.Check(lexbuild::ToAlphabet("λόγος", 15)), ResultFound);
    EXPECT_EQ(sp.Check(lexbuild::ToAlphabet("λογος", 15)), ResultNotFound);
}

// Calls Lxspl directly, since the command has to be something other than a check. The three known
// commands end with ResultExhausted, which a caller can tell apart from the error that an unknown
// number such as 7 gives.
TEST(PelmacCheck, OtherCommandsAnswerWithoutTheirStrategies)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    auto& b = sp.block();
    b.Command = CmdSuggest;
    EXPECT_EQ(Lxspl("helo", &b), ResultExhausted);
    b.Command = CmdSplitSuggestions;
    EXPECT_EQ(Lxspl("hellohouse", &b), ResultExhausted);
    b.Command = CmdMultiWord;
    EXPECT_EQ(Lxspl("hello-house", &b), ResultExhausted);
    b.Command = 7;
    EXPECT_EQ(Lxspl("hello", &b), ResultError);
}

}  // namespace

namespace {

// The last full stop of "u.s.a." is split off, so Word is "u.s.a", yet the suggestion carries the
// stop again as part of the abbreviation. Exactly two equal marks in a row are reported as bad
// punctuation, before or after the word, while three commas pass. The report does not change the
// verdict: the word is still found.
TEST(PelmacCheck, DottedAbbreviationsAndDoubledPunctuation)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    RunCases(sp, {
                     {"u.s.a.", 2, "u.s.a", 0, "U.S.A."},
                     {"n.a.s.a.", 2, "n.a.s.a", 0, "N.A.S.A."},
                     {"u.s.x.", 11, "u.s.x", 0, ""},
                     {"hello,,", 10, "hello", DetailBadPunctuation, ""},
                     {"hello,,,", 10, "hello", 0, ""},
                     {"hello!!", 10, "hello", DetailBadPunctuation, ""},
                     {"hello.,,", 10, "hello", DetailBadPunctuation, ""},
                     {",,hello", 10, "hello", DetailBadPunctuation | DetailBadPunctuation, ""},
                 });
    EXPECT_EQ(sp.Check("u.s.a."), 2);
    // The flag belongs to the token just checked, which is why the abbreviation is checked once
    // more after the table has moved on to other tokens.
    EXPECT_EQ(sp.block().Flags & 0x80, 0x80);
}

// Option 0 accepts a word with or without the dots on ё, 64 insists on the dots and 128 on their
// absence. The dots have to sit in the right place even under option 0: "бёреза" is answered with
// "берёза". A word without such a letter, like "дом", is not touched by the option.
TEST(PelmacCheck, RussianYoVariants)
{
    lexbuild::Options o;
    o.language = 2;
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList(spelltest::ReadList("russian.txt"), 2), o), 2), ResultOk);
    auto& b = sp.block();
    // 192 is 64 plus 128, so each bit is allowed by itself. The refusal at the end therefore comes
    // from asking for both at once.
    EXPECT_EQ(b.AllowedOptions, 192u);
    const auto w = [](const char* utf8) { return lexbuild::ToAlphabet(utf8, 2); };
    struct Case {
        int options;
        const char* token;
        int result;
        uint32_t detail;
        const char* suggestion;
    } cases[] = {
        {0, "елка", 10, 0, ""},
        {0, "ёлка", 10, 0, ""},
        {0, "берёза", 10, 0, ""},
        {0, "бёреза", 2, DetailVariant, "берёза"},
        {0, "дом", 10, 0, ""},
        {0, "дём", 11, 0, ""},
        {64, "елка", 2, DetailChangedOffered, "ёлка"},
        {64, "ёлка", 10, 0, ""},
        {64, "дом", 10, 0, ""},
        {128, "ёлка", 2, DetailVariant, "елка"},
        {128, "елка", 10, 0, ""},
        {0, "москва", 2, DetailCorrectionOffered, "Москва"},
        {0, "МОСКВА", 10, 0, ""},
    };
    for (const Case& c : cases) {
        // Set for each row, because the block would otherwise carry the option of the row before.
        b.Options = c.options;
        EXPECT_EQ(sp.Check(w(c.token)), c.result) << c.options << " " << c.token;
        EXPECT_EQ(b.Detail, c.detail) << c.options << " " << c.token;
        const auto list = sp.Suggestions();
        EXPECT_EQ(list.empty() ? std::string() : list[0], w(c.suggestion)) << c.options << " " << c.token;
    }
    b.Options = 192;  // two variant bits at once
    EXPECT_EQ(sp.Check(w("дом")), ResultError);
    EXPECT_EQ(b.OptionStatus, OptionRefused);
}

}  // namespace

namespace {

// Token and suggestion are written in UTF-8 and converted when the row runs. The split suffix has
// a default, so a row that expects none can leave it out.
struct LanguageCase {
    int options;
    const char* token;  // UTF-8
    int result;
    uint32_t detail;
    const char* suggestion;
    const char* splitSuffix = "";
};

// Parses the words, builds and opens the lexicon, and runs all rows, each with its own options,
// through that session. The list argument only labels failures. A failed open returns from this
// helper, not from the test that called it, so code that relies on the session has to stay in
// here.
void RunLexicon(const char* list, const std::string& words, lexbuild::Options o, const std::vector<LanguageCase>& cases)
{
    const int language = o.language;
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList(words, language), o), language), ResultOk) << list;
    auto& b = sp.block();
    for (const LanguageCase& c : cases) {
        b.Options = c.options;
        const std::string token = lexbuild::ToAlphabet(c.token, language);
        EXPECT_EQ(sp.Check(token), c.result) << list << " " << c.token;
        EXPECT_EQ(b.Detail, c.detail) << list << " " << c.token;
        const auto got = sp.Suggestions();
        EXPECT_EQ(got.empty() ? std::string() : got[0], lexbuild::ToAlphabet(c.suggestion, language))
            << list << " " << c.token;
        EXPECT_STREQ(b.SplitSuffix, c.splitSuffix) << list << " " << c.token;
    }
}

void RunLanguage(const char* list, int language, const std::vector<LanguageCase>& cases)
{
    lexbuild::Options o;
    o.language = language;
    RunLexicon(list, spelltest::ReadList(list), o, cases);
}

// "ij" at the start of a word counts as one letter for capitals, so "Ijsland" is corrected to
// "IJsland" and "Ijs" to "IJs". It may also be typed as the single character U+00FD. Accents of
// emphasis give a replacement with no detail bit, as "één" shows with "een".
TEST(PelmacCheck, DutchIjAndAccents)
{
    RunLanguage("dutch.txt", 11,
                {
                    {0, "IJsland", 10, 0, ""},
                    {0, "Ijsland", 2, DetailCorrectionOffered, "IJsland"},
                    {0, "ijsland", 2, DetailCorrectionOffered, "IJsland"},
                    {0, "\u00FDs", 10, 0, ""},  // the one-letter ij
                    {0, "ijs", 10, 0, ""},
                    {0, "\u00E9\u00E9n", 2, 0, "een"},  // accents of emphasis folded
                    {0, "id\u00E9e", 2, 0, "idee"},
                    {0, "ijsje", 11, 0, ""},
                    // A word that starts with "ij" capitalises both letters or neither.
                    {0, "Ijs", 2, DetailCorrectionOffered, "IJs"},
                    {0, "IJs", 10, 0, ""},
                    {0, "IJS", 10, 0, ""},
                    {0, "Een", 10, 0, ""},
                });
}

// The prefix "ne" is not accepted before just any word: "dum" is found but "nedum" is not, and
// "ne" alone is not a word either. The ending "-li" is cut off before the lookup and reported in
// SplitSuffix, so "vim-li" is found through "vim".
TEST(PelmacCheck, CzechNeAndLi)
{
    RunLanguage("czech.txt", 1,
                {
                    {0, "vim", 10, 0, ""},
                    {0, "nevim", 10, 0, ""},
                    {0, "nerad", 10, 0, ""},
                    {0, "nedum", 11, 0, ""},
                    {0, "dum", 10, 0, ""},
                    {0, "vim-li", 10, 0, "", "-li"},
                    {0, "ne", 11, 0, ""},
                });
}

// Uses the English list under another language number, so the differences come from the rules and
// not from the words. The apostrophe matters: "'N" is answered with "n", but a bare "N" is only a
// lone letter, and so is "'X".
TEST(PelmacCheck, LoneLettersOfLanguageSeventeen)
{
    RunLanguage("english.txt", 17,
                {
                    {0, "'N", 2, DetailCorrectionOffered, "n"},
                    {0, "'T", 2, DetailCorrectionOffered, "t"},
                    {0, "N", 4, 0, ""},
                    {0, "'X", 4, 0, ""},
                    {0, "hello", 10, 0, ""},
                });
}

// A full stop between the two l's is accepted when no option is set. Option 128 refuses that
// spelling and 64 refuses the one with the middle dot; both answers are not found with
// DetailVariant and offer no suggestion.
TEST(PelmacCheck, CatalanMiddleDotRefusals)
{
    RunLanguage("catalan.txt", 3,
                {
                    {0, "col.lecció", 10, 0, ""},
                    {128, "col.lecció", 11, DetailVariant, ""},
                    {64, "col\u00B7lecció", 11, DetailVariant, ""},
                    {64, "casa", 10, 0, ""},
                });
}

}  // namespace

namespace {

// The option bits form two pairs, 0x10 with 0x20 and 0x40 with 0x80, and one bit of each pair may
// be combined: 0x90 works. 0xC0 and 0x30 take both bits of one pair and are refused, although
// AllowedOptions, 240 or 0xF0, contains each of them.
TEST(PelmacCheck, FrenchOptionsAndAccentedCapitals)
{
    RunLanguage("french.txt", 5,
                {
                    {0, "été", 10, 0, ""},
                    {0, "Été", 10, 0, ""},
                    {0, "ÉTÉ", 10, 0, ""},
                    {0x40, "ÉTÉ", 11, DetailVariant, ""},  // capitals lose their accents under 0x40
                    {0x90, "été", 10, 0, ""},
                    {0x90, "cœur", 10, 0, ""},
                    {0, "élise", 2, DetailCorrectionOffered, "Élise"},
                    {0, "Maison", 10, 0, ""},
                });
    lexbuild::Options o;
    o.language = 5;
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList(spelltest::ReadList("french.txt"), 5), o), 5), ResultOk);
    EXPECT_EQ(sp.block().AllowedOptions, 240u);
    sp.block().Options = 0xC0;
    EXPECT_EQ(sp.Check("maison"), ResultError);
    EXPECT_EQ(sp.block().OptionStatus, OptionRefused);
    sp.block().Options = 0x30;
    EXPECT_EQ(sp.Check("maison"), ResultError);
}

TEST(PelmacCheck, FrenchLigatureVariants)
{
    // Each spelling belongs to one variant (b1 bits 2-1: 1 = option 0x10, 2 = 0x20);
    // the variant bits are read where the lexicon has an elision table.
    lexbuild::Options o;
    o.language = 5;
    o.elisionTableSize = 1024;
    // In the first word b1 is 2, and 2 shifted right by one is 1, the variant of option 0x10; 4
    // gives 2, the variant of 0x20. "maison" carries no variant and has to pass under either.
    const std::string words = "cœur b1=2\ncoeur b1=4\nœil b1=2\noeil b1=4\nmaison\n";
    // The replacement takes over the capitals of the token, also where the number of letters
    // changes: "OEIL" gives "ŒIL" and "CŒUR" gives "COEUR".
    RunLexicon("ligatures", words, o,
               {
                   {0x10, "cœur", 10, 0, ""},
                   {0x10, "coeur", 2, DetailVariant, "cœur"},
                   {0x10, "Coeur", 2, DetailVariant, "Cœur"},
                   {0x10, "OEIL", 2, DetailVariant, "ŒIL"},
                   {0x20, "cœur", 2, DetailVariant, "coeur"},
                   {0x20, "Cœur", 2, DetailVariant, "Coeur"},
                   {0x20, "CŒUR", 2, DetailVariant, "COEUR"},
                   {0x20, "oeil", 10, 0, ""},
                   {0x20, "maison", 10, 0, ""},
                   {0x20, "cœur.", 2, DetailVariant, "coeur"},
                   // No variant chosen: both spellings stand.
                   {0, "cœur", 10, 0, ""},
                   {0, "coeur", 10, 0, ""},
                   {0x20, "coeurs", 11, 0, ""},
               });
}

// A noun typed in small letters is corrected to its capital, but the reverse is no mistake: "Und"
// is accepted with a capital.
TEST(PelmacCheck, GermanCapitals)
{
    RunLanguage("german.txt", 6,
                {
                    {0, "Haus", 10, 0, ""},
                    {0, "haus", 2, DetailCorrectionOffered, "Haus"},
                    {0, "HAUS", 10, 0, ""},
                    {0, "straße", 2, DetailCorrectionOffered, "Straße"},
                    {0, "Straße", 10, 0, ""},
                    {0, "Und", 10, 0, ""},
                });
}

// The request asks for 0x40, which shares no bit with 128. Instead of being refused for that, it
// has its Subsets field overwritten with the lexicon's mask, and OptionStatus stays 0.
TEST(PelmacCheck, ALexiconWithSubsetMask128ForcesItsSubsets)
{
    lexbuild::Options o;
    o.subsetMask = 128;
    Speller sp;
    ASSERT_EQ(sp.Open(English(o), 16), ResultOk);
    sp.block().Subsets = 0x40;
    EXPECT_EQ(sp.Check("hello"), ResultFound);
    EXPECT_EQ(sp.block().Subsets, 128);
    EXPECT_EQ(sp.block().OptionStatus, 0);
}

}  // namespace

/*
 * Checks the suggestion, multi-word, splitting and wildcard commands against small lexicons built
 * in memory. A test usually fills lexbuild options, builds a lexicon, opens it through a Speller,
 * sets a command in the speller's block and calls Lxspl, then compares the result code and the
 * suggestion list. State lives in the block and in the session behind it, so a continued run
 * depends on the call before it. Some tests take that session with SessionOf and call the
 * matching, folding or search functions directly. Others damage the built tables, or vary memory
 * and block layout, and expect a refusal, a finished run or unchanged lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

// Before the fixture, whose Qt headers define "slots".
#include "speller.h"
#include "suggest/suggest.h"
#include "spellfixture.h"
#include "wordlist.h"

using namespace spell;
using spelltest::Speller;

namespace {

// The pairs hold "ie" and "ei" in both directions because each entry describes one direction only.
// Tests start from these options and then replace single fields such as the strategies, the pairs
// or the word length, so a change here reaches nearly every lexicon built below.
lexbuild::Options SuggestOptions(int language = 16)
{
    lexbuild::Options o;
    o.language = language;
    o.formatLevel = 307;
    o.suggestions = true;
    o.pairs = {{"ie", "ei"}, {"f", "ph"}, {"ei", "ie"}, {"k", "c"}};
    o.suggestList = {{"alot", "a lot"}, {"thier", "their"}};
    return o;
}

// The word list is parsed for the same language that goes into the options, so a caller who wants
// another language passes it to SuggestOptions and need not repeat it here.
std::string English(lexbuild::Options o = SuggestOptions())
{
    return lexbuild::Build(lexbuild::ParseList(spelltest::ReadList("english_suggest.txt"), o.language), o);
}

// Command 100 in a mode, then 101 until the strategies end or the list is full.
struct Outcome {
    // One entry is added per Lxspl call, so the size of this vector is the number of calls the run
    // took and its last entry tells how the run ended.
    std::vector<int> results;
    std::vector<std::string> list;
};

// Makes only the first call of a run and leaves the rest to More. The mode is two bits: 2 goes to
// SuggestAll and 1 to SuggestStep, so mode 0 clears both and mode 3 sets both. Both fields are
// written on each call, so no mode leaks in from an earlier run.
int Suggest(Speller& sp, const std::string& word, int mode)
{
    auto& b = sp.block();
    b.SuggestAll = (mode & 2) ? 1 : 0;
    b.SuggestStep = (mode & 1) ? 1 : 0;
    b.Command = CmdSuggest;
    b.SplitSwitch = 1;
    return Lxspl(word.c_str(), &b);
}

// Passes an empty word, since a continued run takes its word from what the last Suggest left
// behind. The mode fields in the block are left as Suggest set them; another command in between
// would break the sequence.
int More(Speller& sp)
{
    sp.block().Command = CmdMoreSuggestions;
    return Lxspl("", &sp.block());
}

// Repeats More for as long as the result is ResultMore and reads the list once, after the last
// call. For "teh" in mode 0 the results are ResultMore and then ResultExhausted.
Outcome SuggestAll(Speller& sp, const std::string& word, int mode)
{
    Outcome run;
    int r = Suggest(sp, word, mode);
    run.results.push_back(r);
    // The guard allows 40 continuations, so a run records at most 41 results. A run that would not
    // end stops here with ResultMore as its last result, which fails the callers' comparisons
    // instead of hanging the test.
    for (int guard = 0; r == ResultMore && guard < 40; ++guard) run.results.push_back(r = More(sp));
    run.list = sp.Suggestions();
    return run;
}

bool Contains(const std::vector<std::string>& v, const std::string& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Only the first suggestion has to be right; others may follow it. The rows with "Teh" and
// "RECIEVE" also demand that the capitals of the typed word return in the suggestion.
TEST(PelmacSuggest, OffersTheWordsOfCommonMisspellings)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk) << std::hex << sp.block().Status;
    struct Case {
        const char* wrong;
        const char* right;
    } cases[] = {
        {"recieve", "receive"}, {"teh", "the"},         {"fonetic", "phonetic"}, {"acommodate", "accommodate"},
        {"Teh", "The"},         {"RECIEVE", "RECEIVE"}, {"thier", "their"},      {"helo", "hello"},
        {"wrold", "world"},     {"hosue", "house"},
    };
    for (const Case& c : cases) {
        const Outcome run = SuggestAll(sp, c.wrong, 0);
        // Must stop the test rather than just record a failure, because front() on an empty vector
        // is undefined.
        ASSERT_FALSE(run.list.empty()) << c.wrong;
        EXPECT_EQ(run.list.front(), c.right) << c.wrong << ": " << ::testing::PrintToString(run.list);
        EXPECT_EQ(run.results.back(), ResultExhausted) << c.wrong;
    }
}

TEST(PelmacSuggest, ModesDecideWhenACallReturns)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    // Taken from the builder's own table, so the counts below follow it when strategies are added.
    // SuggestAll records at most 41 results, so the stepwise count for mode 3 holds up to 40
    // strategies.
    const int strategies = static_cast<int>(lexbuild::EnglishStrategies().size());
    // Mode 0: back after the first strategy that found something, then the rest in one more call.
    Outcome zero = SuggestAll(sp, "teh", 0);
    ASSERT_EQ(zero.results.size(), 2u);
    EXPECT_EQ(zero.results[0], ResultMore);
    EXPECT_EQ(zero.results[1], ResultExhausted);
    // Mode 1: one strategy per call; the first one that finds something
    // (below index 5) narrows the run to index 8.
    Outcome one = SuggestAll(sp, "teh", 1);
    // With exactly nine strategies a narrowed run and a full one would both take ten calls, and
    // the next line would prove nothing. With more than nine, the count of ten shows the
    // narrowing.
    ASSERT_GT(strategies, 9);
    // Indexes 0 to 8 take one call each, which is nine times ResultMore, and one further call
    // reports ResultExhausted.
    EXPECT_EQ(static_cast<int>(one.results.size()), 9 + 1);
    EXPECT_TRUE(std::all_of(one.results.begin(), one.results.end() - 1, [](int r) { return r == ResultMore; }));
    EXPECT_EQ(one.results.back(), ResultExhausted);
    // Mode 2: every strategy in one call.
    Outcome two = SuggestAll(sp, "teh", 2);
    EXPECT_EQ(two.results, std::vector<int>{ResultExhausted});
    EXPECT_EQ(two.list.front(), "the");
    // Mode 3: like mode 1, never narrowed.
    Outcome three = SuggestAll(sp, "teh", 3);
    EXPECT_EQ(static_cast<int>(three.results.size()), strategies + 1);
    EXPECT_TRUE(std::all_of(three.results.begin(), three.results.end() - 1, [](int r) { return r == ResultMore; }));
    // Narrowing may drop suggestions but must not invent any, so the list from mode 1 has to be
    // contained in the one from mode 3. The same relation is checked below between modes 0 and 2.
    for (const auto& w : one.list) EXPECT_TRUE(Contains(three.list, w)) << w;
    EXPECT_TRUE(Contains(two.list, "the"));
    for (const auto& w : zero.list) EXPECT_TRUE(Contains(two.list, w)) << w;
}

// Calls Suggest without More, so the list is seen as the first call left it. Mode 1 stops after
// one strategy, which is why "their" must be the only entry. "alot" shows that an entry may
// contain a space.
TEST(PelmacSuggest, TheSuggestListComesFirst)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    EXPECT_EQ(Suggest(sp, "thier", 1), ResultMore);
    EXPECT_EQ(sp.Suggestions(), std::vector<std::string>{"their"});
    EXPECT_EQ(Suggest(sp, "alot", 0), ResultMore);
    EXPECT_EQ(sp.Suggestions().front(), "a lot");
}

TEST(PelmacSuggest, AFullListEndsTheRunAndIsNotRunAgain)
{
    // Twenty-two words one letter from "bat".
    std::vector<lexbuild::Form> forms;
    // Adds "baa" to "baz", 26 forms and so more than the list can take. That is what makes the run
    // end with ResultListFull instead of ResultExhausted.
    for (char c = 'a'; c <= 'z'; ++c) forms.push_back({std::string("ba") + c});
    lexbuild::Options o = SuggestOptions();
    // Heads sharing the first two letters, the third one changed.
    o.strategies = {{2, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0}};
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(forms, o), 16), ResultOk);
    EXPECT_EQ(Suggest(sp, "baq", 2), ResultListFull);
    EXPECT_EQ(sp.block().SuggestionCount, MaxSuggestions);
    EXPECT_EQ(More(sp), ResultListFull);  // nothing runs on a full list
    EXPECT_EQ(sp.block().SuggestionCount, MaxSuggestions);
}

TEST(PelmacSuggest, APairBeyondIndex255IsStillUsed)
{
    // 300 pairs before the needed one: its index only fits 16 bits.
    lexbuild::Options o = SuggestOptions();
    o.pairs.clear();
    // The fillers run from "eaa" (i = 0) to "eln" (i = 299, as 299 / 26 is 11 and 299 % 26 is 13).
    // None of them occurs in "fonetic" or "phonetic", whose "eti" lies outside that range, so they
    // cannot explain the match. They also sort before "f", which keeps the needed pair behind them
    // in byte order too.
    for (int i = 0; i < 300; ++i) o.pairs.push_back({std::string("e") + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26), "x"});
    o.pairs.push_back({"f", "ph"});
    // Only the pair strategy: a start explained by "f" -> "ph", no other change allowed.
    o.strategies = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
                    {0, 3, 1, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0}};
    Speller sp;
    ASSERT_EQ(sp.Open(English(o), 16), ResultOk) << std::hex << sp.block().Status;
    auto* s = pelmac::SessionOf(sp.block());
    ASSERT_NE(s, nullptr);
    // The table has eight bytes per entry and must hold 302 entries, one more than the 301 pairs
    // pushed above. This makes sure the needed pair really lies beyond index 255 before the
    // suggestion is tested.
    ASSERT_EQ(s->lexicon.PairsSize / 8, 302);
    EXPECT_EQ(SuggestAll(sp, "fonetic", 2).list, std::vector<std::string>{"phonetic"});
    // Without the pair nothing explains the word.
    o.pairs.pop_back();
    Speller without;
    ASSERT_EQ(without.Open(English(o), 16), ResultOk);
    EXPECT_TRUE(SuggestAll(without, "fonetic", 2).list.empty());
}

// ApproxMatch on its own, through an open session.
TEST(PelmacSuggest, ApproxMatchBudgets)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    pelmac::Session& s = *pelmac::SessionOf(sp.block());
    using pelmac::suggest::Budgets;
    struct Case {
        const char* candidate;
        const char* input;
        // As the rows use them, the five numbers limit all paid changes together, vowel changes,
        // other letter changes, pairs, and the difference in length. A change needs room in its
        // own budget and in the total: "ten" for "tea" fails with {1, 1, 0, 0, 0} and passes with
        // {1, 0, 1, 0, 0}.
        Budgets b;
        bool transpositions;
        bool expected;
    } cases[] = {
        {"the", "teh", {0, 0, 0, 0, 0}, true, true},             // a swap is free
        {"the", "teh", {0, 0, 0, 0, 0}, false, false},           // unless swaps are off
        {"the", "teh", {2, 0, 2, 0, 0}, false, true},            // then two substitutions
        {"believe", "beleive", {0, 0, 0, 0, 0}, true, true},
        {"accommodate", "acommodate", {0, 0, 0, 0, 1}, true, true},  // a doubled letter is free
        {"accommodate", "acommodate", {0, 0, 0, 0, 0}, true, false}, // but needs the length allowance
        {"receive", "recieve", {2, 2, 0, 0, 0}, false, true},    // vowel substitutions
        {"receive", "recieve", {2, 0, 0, 0, 0}, false, false},   // no budget for them
        {"receive", "recieve", {1, 0, 0, 1, 0}, false, true},    // or the pair "ie" -> "ei"
        {"house", "hose", {1, 1, 0, 0, 1}, true, true},          // a dropped vowel
        {"house", "hose", {1, 0, 0, 0, 1}, true, false},
        {"world", "wrld", {1, 1, 0, 0, 0}, true, false},         // length allowance 0
        {"tea", "ten", {1, 1, 0, 0, 0}, true, false},            // consonants need S
        {"tea", "ten", {1, 0, 1, 0, 0}, true, true},
        {"hello", "hello", {0, 0, 0, 0, 0}, true, true},
        {"apples", "apple", {1, 0, 1, 0, 1}, true, true},
        {"apples", "aple", {1, 0, 1, 0, 2}, true, true},         // doubled letter free, s paid
    };
    for (const Case& c : cases) {
        // Has to run before ApproxMatch for each input, because the places where pairs occur in
        // the word are kept in the session and not passed as an argument. Without it the row that
        // accepts "recieve" through a pair would be judged by the occurrences of the row before.
        pelmac::suggest::RecordPairOccurrences(s, c.input, static_cast<int>(std::strlen(c.input)), false);
        EXPECT_EQ(pelmac::suggest::ApproxMatch(s, c.candidate, static_cast<int>(std::strlen(c.candidate)), c.input,
                                               static_cast<int>(std::strlen(c.input)), c.b, c.transpositions, false),
                  c.expected)
            << c.candidate << " / " << c.input;
    }
}

// Uses long words of only two different letters, where nearly every position offers several ways
// to go on, together with budgets of 255. A comparison that tried all of them would not finish in
// reasonable time, so reaching the end is the main point of the test.
TEST(PelmacSuggest, LargeBudgetsAgainstLongWordsFinish)
{
    std::vector<lexbuild::Form> forms;
    for (int n = 40; n <= 64; ++n) {
        std::string w;
        // Indexes the string literal to alternate its letters, so this form reads "abab..." with
        // length n. The input built below starts with "b" instead and is out of step with it at
        // every position.
        for (int i = 0; i < n; ++i) w += "ab"[i % 2];
        forms.push_back({w});
        forms.push_back({std::string(static_cast<size_t>(n), 'a')});
    }
    lexbuild::Options o = SuggestOptions();
    o.strategies = {{0, 1, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0},
                    {0, 4, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0},
                    {0, 6, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0},
                    {4, 2, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0}};
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(forms, o), 16), ResultOk);
    std::string word;
    for (int i = 0; i < 64; ++i) word += "ba"[i % 2];
    const Outcome run = SuggestAll(sp, word, 2);
    // Either end is fine, since the budgets may fill the list. What must not appear is ResultMore,
    // which would mean that SuggestAll gave up.
    EXPECT_EQ(run.results.back() == ResultExhausted || run.results.back() == ResultListFull, true);
    EXPECT_FALSE(run.list.empty());
    EXPECT_FALSE(SuggestAll(sp, std::string(63, 'a') + "b", 2).list.empty());

    // The comparison itself, with budgets far above the cap.
    pelmac::Session& s = *pelmac::SessionOf(sp.block());
    const pelmac::suggest::Budgets huge{255, 255, 255, 255, 255};
    std::string ab, ba;
    for (int i = 0; i < 32; ++i) ab += "ab", ba += "ba";
    const std::string bs(64, 'b'), as(64, 'a');
    // The suggestions above may have left pair occurrences of their own word in the session.
    // Setting the count to zero keeps pairs out, so the four comparisons depend on swaps and
    // letter changes alone.
    s.suggest.occurrenceCount = 0;
    EXPECT_TRUE(pelmac::suggest::ApproxMatch(s, ab.data(), 64, ba.data(), 64, huge, true, false));  // free swaps
    // Every "a" of the first word faces a "b", which is 32 of the 64 positions, and no swap helps.
    // A budget of 255 would allow that, so the refusal shows the lower cap at work; the last
    // comparison needs one change and still passes.
    EXPECT_FALSE(pelmac::suggest::ApproxMatch(s, ab.data(), 64, bs.data(), 64, huge, true, false)); // 32 changes
    EXPECT_FALSE(pelmac::suggest::ApproxMatch(s, as.data(), 64, ab.data(), 64, huge, true, false));
    EXPECT_TRUE(pelmac::suggest::ApproxMatch(s, as.data(), 64, (as.substr(0, 63) + "b").data(), 64, huge, true, false));
}

TEST(PelmacSuggest, SimilarWordsDifferInAccentsOnly)
{
    lexbuild::Options o = SuggestOptions(5);
    o.pairs = {{"e", "\xE9"}, {"e", "\xE8"}, {"oe", "\xF7"}};
    Speller sp;
    // The literals are split after the escape because a hex escape takes in every hex digit that
    // follows, and the "c" of "cole" is one. The list is given in UTF-8, while the pairs above and
    // the suggestions below are single bytes.
    ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList("\xC3\xA9" "cole\n" "ecoles\n" "\xC3\xA9t\xC3\xA9\n" "c\xC5\x93ur\n", 5), o), 5),
              ResultOk);
    pelmac::Session& s = *pelmac::SessionOf(sp.block());
    // Called from a check: the lexicon's first strategy of type 4.
    ASSERT_EQ(sp.Check("ecole"), ResultNotFound);
    EXPECT_EQ(s.check.Command, CmdCheck);
    // The search adds to the list of the session, so the list is emptied first; otherwise entries
    // from earlier work would be counted as its finds.
    ResetList(s.check.List);
    const int n = pelmac::suggest::SimilarWordSearch(s, "ecole", 5);
    EXPECT_EQ(s.check.Command, CmdCheck);  // restored
    // The search was called directly and not through Lxspl, so the count is carried over to the
    // block by hand before Suggestions reads the list there.
    sp.block().SuggestionCount = s.check.List.Count;
    ASSERT_GE(n, 1);
    EXPECT_TRUE(Contains(sp.Suggestions(), "\xE9" "cole")) << ::testing::PrintToString(sp.Suggestions());
    ResetList(s.check.List);
    pelmac::suggest::SimilarWordSearch(s, "ete", 3);
    sp.block().SuggestionCount = s.check.List.Count;
    EXPECT_TRUE(Contains(sp.Suggestions(), "\xE9t\xE9"));
}

TEST(PelmacSuggest, SearchFoldAndCapitalAccents)
{
    using pelmac::suggest::SearchFold;
    // The accent goes but the case stays here, while 0xC7 below gives a small "c". Callers can
    // therefore not count on the case being kept for every letter.
    EXPECT_EQ(SearchFold(0xC9), 'E');
    EXPECT_EQ(SearchFold(0xE9), 'e');
    EXPECT_EQ(SearchFold(0xC7), 'c');
    // The cast matters where char is signed: the function then returns a negative value, which
    // would not equal the plain integer 0xE0.
    EXPECT_EQ(SearchFold(0xE0), static_cast<char>(0xE0));  // never folded
    EXPECT_EQ(SearchFold(0xE3), static_cast<char>(0xE3));
    EXPECT_EQ(SearchFold('x'), 'x');
    Speller sp;
    ASSERT_EQ(sp.Open(English(SuggestOptions(8)), 8), ResultOk);
    pelmac::Session& s = *pelmac::SessionOf(sp.block());
    // A writable array, because the accents are stripped in place. The length passed below is
    // five, one byte per letter and without the final zero.
    char word[] = "\xC9T\xC9\xCB\xE9";  // ÉTÉËé: language 8 keeps the diaeresis and small letters
    pelmac::suggest::StripCapitalAccents(word, 5, s);
    EXPECT_STREQ(word, "ETE\xCB\xE9");
}

// These five kinds of damage must already stop the open. It has to return an error, set the bad
// header bits and leave no session, so no later command can meet such a table.
TEST(PelmacSuggest, UnsoundSuggestionTablesAreRefusedAtOpen)
{
    using C = lexbuild::Corruption;
    for (C c : {C::PrefixStart, C::GroupStartZero, C::GroupStartBeyond, C::PairCodeBeyond, C::PairsUnsorted}) {
        lexbuild::Options o = SuggestOptions();
        o.corruption = c;
        Speller sp;
        EXPECT_EQ(sp.Open(English(o), 16), ResultError) << static_cast<int>(c);
        // Masked, so that other status bits may be set without failing the test.
        EXPECT_EQ(sp.block().Status & StatusBadHeader, StatusBadHeader) << static_cast<int>(c);
        EXPECT_EQ(sp.block().Session, nullptr);
    }
}

// In contrast to the tables refused at open, these two kinds of damage let the open succeed, so
// the code that reads the tables during a run has to cope with them.
TEST(PelmacSuggest, TablesReadAsTheyComeGiveNoCrash)
{
    using C = lexbuild::Corruption;
    for (C c : {C::StrategyGarbage, C::SuggestListUnterminated}) {
        lexbuild::Options o = SuggestOptions();
        // The order is reversed from the default so that "alot" is the last entry. Its text is
        // then the one that runs up to the end of the section when the terminator is missing.
        o.suggestList = {{"thier", "their"}, {"alot", "a lot"}};
        o.corruption = c;
        Speller sp;
        ASSERT_EQ(sp.Open(English(o), 16), ResultOk) << static_cast<int>(c);
        for (const char* w : {"thier", "alot", "teh", "recieve"}) {
            const Outcome run = SuggestAll(sp, w, 2);
            EXPECT_TRUE(run.results.back() == ResultExhausted || run.results.back() == ResultListFull);
        }
        if (c == C::SuggestListUnterminated) {
            EXPECT_EQ(SuggestAll(sp, "alot", 0).list.front(), "a lot");  // the last text ends at the section end
        }
    }
}

TEST(PelmacSuggest, HashMemoryDoesNotChangeSuggestions)
{
    const std::string file = English();
    std::vector<std::vector<std::string>> lists;
    for (uint32_t memory : {0u, 4096u, 32768u, 131072u}) {
        Speller sp;
        ASSERT_EQ(sp.Open(file, 16, memory), ResultOk);
        std::vector<std::string> all;
        for (const char* w : {"recieve", "teh", "helo", "fonetic", "acommodate", "thier", "wrold", "Teh", "hosue", "xyzzy"}) {
            // The word is checked before the suggestions, so the runs begin with a lookup already
            // made in the session, whatever memory it was given.
            sp.Check(w);
            for (int mode = 0; mode < 4; ++mode) {
                const Outcome run = SuggestAll(sp, w, mode);
                all.insert(all.end(), run.list.begin(), run.list.end());
                // Closes each run with its final result. Without this mark a suggestion that moved
                // from the end of one run to the start of the next would leave the combined list
                // unchanged.
                all.push_back("|" + std::to_string(run.results.back()));
            }
        }
        lists.push_back(all);
    }
    // The lists from memory size 0 serve as the reference for the other three sizes.
    for (size_t i = 1; i < lists.size(); ++i) EXPECT_EQ(lists[i], lists[0]);
}

}  // namespace

namespace {

// Sends one command with both mode fields cleared, so a mode set by an earlier Suggest cannot
// change the outcome. No continuation follows; the tests expect the whole answer from this single
// call.
int Command(Speller& sp, int command, const std::string& word)
{
    auto& b = sp.block();
    b.Command = command;
    b.SplitSwitch = 1;
    b.SuggestAll = b.SuggestStep = 0;
    return Lxspl(word.c_str(), &b);
}

TEST(PelmacMultiWord, OnePartWrongIsCorrectedInsideTheToken)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    EXPECT_EQ(Command(sp, CmdMultiWord, "well-knwon"), ResultExhausted);
    ASSERT_FALSE(sp.Suggestions().empty());
    EXPECT_EQ(sp.Suggestions().front(), "well-known");
    // The block must still hold the caller's command afterwards, although a part was given
    // suggestions on the way.
    EXPECT_EQ(sp.block().Command, CmdMultiWord);
    // Three parts, the middle one wrong: head + suggestion + tail, separators kept.
    EXPECT_EQ(Command(sp, CmdMultiWord, "well/teh-world"), ResultExhausted);
    ASSERT_FALSE(sp.Suggestions().empty());
    EXPECT_EQ(sp.Suggestions().front(), "well/the-world");
    for (const auto& s : sp.Suggestions()) EXPECT_EQ(s.substr(0, 5), "well/") << s;
}

TEST(PelmacMultiWord, TheWholeTokenMayNotOutgrowTheLongestWord)
{
    // "well-known" has ten letters including the dash. It fits the first limit and not the second,
    // although the corrected part "known" has only five, so the limit has to be applied to the
    // joined token.
    for (int longest : {10, 9}) {
        lexbuild::Options o = SuggestOptions();
        o.maxWordLength = longest;
        Speller sp;
        ASSERT_EQ(sp.Open(English(o), 16), ResultOk);
        EXPECT_EQ(Command(sp, CmdMultiWord, "well-knwon"), ResultExhausted);
        const auto list = sp.Suggestions();
        EXPECT_EQ(Contains(list, "well-known"), longest == 10) << longest << ::testing::PrintToString(list);
        for (const auto& w : list) EXPECT_LE(static_cast<int>(w.size()), longest) << w;
    }
}

// The result is ResultExhausted for every row, whether something was offered or not. Callers can
// tell the cases apart only by the list.
TEST(PelmacMultiWord, WhatTheChecksOfThePartsDecide)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    struct Case {
        const char* token;
        std::vector<std::string> list;
    } cases[] = {
        {"well-known", {"well-known"}},      // all right: the token itself
        {"London-paris", {"London-Paris"}},  // with corrected capitals
        {"1990-apple", {"1990-apple"}},      // a number is right without a lookup
        {"J-apple", {"J-apple"}},            // so is a capital initial
        {"tehx-knwon", {}},                  // two wrong parts
        {"a-b-c-d-e-f-g-h", {}},             // more than seven parts
        {"well--known", {}},                 // a dash joins no parts
        {"well-//known", {}},                // an empty part after an empty one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command(sp, CmdMultiWord, c.token), ResultExhausted) << c.token;
        EXPECT_EQ(sp.Suggestions(), c.list) << c.token;
    }
}

TEST(PelmacMultiWord, RunTogetherWordsAreSplit)
{
    Speller sp;
    ASSERT_EQ(sp.Open(English(), 16), ResultOk);
    // Both halves have to be words, and the suggestion joins them with a space. The capital of
    // "Everytime" further down stays on the first half.
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "everytime"), ResultExhausted);
    EXPECT_EQ(sp.Suggestions(), std::vector<std::string>{"every time"});
    EXPECT_EQ(sp.block().Command, CmdSplitSuggestions);
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "Everytime"), ResultExhausted);
    EXPECT_EQ(sp.Suggestions(), std::vector<std::string>{"Every time"});
    // A proper noun needs its capital.
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "theparis"), ResultExhausted);
    EXPECT_TRUE(sp.Suggestions().empty());
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "theParis"), ResultExhausted);
    EXPECT_EQ(sp.Suggestions(), std::vector<std::string>{"the Paris"});
    // Five letters starting with a letter: no split is tried.
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "theen"), ResultExhausted);
    EXPECT_TRUE(sp.Suggestions().empty());
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "xqzvwk"), ResultExhausted);
    EXPECT_TRUE(sp.Suggestions().empty());
}

TEST(PelmacMultiWord, NumbersSplitAfterTheFirstThreeCharacters)
{
    lexbuild::Options o = SuggestOptions();
    Speller sp;
    // The lexicon is tiny so that hardly any split gives a valid rest, which keeps the expected
    // lists exact.
    ASSERT_EQ(sp.Open(lexbuild::Build({{"th"}, {"st"}, {"ever"}, {"the"}, {"ten"}, {"en"}}, o), 16), ResultOk);
    // "4ever": 4 ever; "42th": 4 2th, 42 th; a split after the fourth character would leave one letter.
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "4ever"), ResultExhausted);
    EXPECT_EQ(sp.Suggestions(), std::vector<std::string>{"4 ever"});
    // The rests after one, two and three characters are "23en", "3en" and "en". Only the last is
    // in the lexicon, so the third split gives the sole suggestion.
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "123en"), ResultExhausted);
    EXPECT_EQ(sp.Suggestions(), std::vector<std::string>{"123 en"});
    // After three characters the rest is "4n", which is no word, and a later split is not offered,
    // so the list stays empty.
    EXPECT_EQ(Command(sp, CmdSplitSuggestions, "1234n"), ResultExhausted);
    EXPECT_TRUE(sp.Suggestions().empty());
}

TEST(PelmacMultiWord, PartHelpers)
{
    // The same table serves every call below. The different answers for "1990." therefore come
    // from the language number passed as the first argument and not from the character classes.
    const CharClassTable t = CharClassTableFor(16);
    using pelmac::suggest::IsInitialPart;
    using pelmac::suggest::IsNumberPart;
    EXPECT_TRUE(IsNumberPart(16, "1990", t));
    EXPECT_FALSE(IsNumberPart(16, "1990.", t));
    EXPECT_TRUE(IsNumberPart(6, "1990.", t));  // a trailing full stop for the languages that write ordinals so
    EXPECT_FALSE(IsNumberPart(16, "19a", t));
    EXPECT_TRUE(IsInitialPart("J", t));
    EXPECT_TRUE(IsInitialPart("J.", t));
    EXPECT_FALSE(IsInitialPart("j", t));
    EXPECT_FALSE(IsInitialPart("JR", t));
    EXPECT_FALSE(IsInitialPart("", t));
}

// Wildcards.
std::vector<std::string> Wild(Speller& sp, const std::string& pattern, int* result = nullptr)
{
    // A pattern travels in the place of the word, and one call gives the complete answer. The
    // result pointer may be null for callers who want only the list.
    auto& b = sp.block();
    b.Command = CmdWildcard;
    b.SplitSwitch = 0;
    const int r = Lxspl(pattern.c_str(), &b);
    if (result) *result = r;
    return sp.Suggestions();
}

TEST(PelmacWildcard, MatchesInBlockOrder)
{
    lexbuild::Options o = SuggestOptions();
    o.blockSize = 256;
    o.keyLength = 4;
    Speller sp;
    ASSERT_EQ(sp.Open(English(o), 16), ResultOk);
    int r = 0;
    // The parentheses round the expected vector are needed: the commas inside its braces would
    // otherwise split the arguments of the macro.
    EXPECT_EQ(Wild(sp, "re*ve", &r), (std::vector<std::string>{"receive", "relieve", "retrieve"}));
    EXPECT_EQ(r, ResultFound);
    EXPECT_EQ(Wild(sp, "*eive", &r), (std::vector<std::string>{"deceive", "receive"}));
    EXPECT_EQ(Wild(sp, "th?", &r), (std::vector<std::string>{"the"}));
    // A question mark stands for exactly one letter, so this pattern finds the four-letter words
    // and leaves out "the", which the pattern before it found.
    EXPECT_EQ(Wild(sp, "th??", &r), (std::vector<std::string>{"thee", "then", "they"}));
    EXPECT_EQ(Wild(sp, "Par?s", &r), (std::vector<std::string>{"Paris"}));
    EXPECT_TRUE(Wild(sp, "zz*", &r).empty());
    EXPECT_EQ(r, ResultNotFound);
    // A pattern starting with a star reaches the first and the last block.
    const auto all = Wild(sp, "*", &r);
    EXPECT_EQ(r, ResultFound);
    EXPECT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front(), "accommodate");
    const auto ends = Wild(sp, "*d", &r);
    EXPECT_EQ(ends, (std::vector<std::string>{"friend", "received", "weird", "world"}));
}

TEST(PelmacWildcard, BlockKeysOfPatterns)
{
    // The keys are the lowest and highest block keys a match can have. Letters are copied up to
    // the first wildcard; a question mark fills one position and a star all that remain, with 0x01
    // in the low key and 0xFF in the high one, or 0xFE in the last key position. So "a*" with key
    // length 3 gives "a", 0x01, 0x01 and "a", 0xFF, 0xFE, each followed by a space.
    struct Case {
        const char* pattern;
        int keyLength;
        std::string low, high;
    } cases[] = {
        {"ab?", 4, "ab\x01 ", "ab\xFF "},
        {"abc?", 4, "abc\x01", "abc\xFE"},
        {"*x", 4, "\x01\x01\x01\x01", "\xFF\xFF\xFF\xFE"},
        {"a*", 3, "a\x01\x01 ", "a\xFF\xFE "},
        {"re*ve", 3, "re\x01 ", "re\xFE "},
        {"x", 3, "x  ", "x  "},
    };
    for (const Case& c : cases) {
        // Four bytes are compared whatever the key length is, so shorter keys must be padded with
        // spaces. The buffers have no final zero, which is why the strings are made with an
        // explicit length.
        char low[4], high[4];
        pelmac::suggest::WildcardKeys(c.pattern, static_cast<int>(std::strlen(c.pattern)), c.keyLength, low, high);
        EXPECT_EQ(std::string(low, 4), c.low + std::string(4 - c.low.size(), ' ')) << c.pattern;
        EXPECT_EQ(std::string(high, 4), c.high + std::string(4 - c.high.size(), ' ')) << c.pattern;
    }
}

TEST(PelmacWildcard, KeysLimitsAndLanguages)
{
    std::vector<lexbuild::Form> forms;
    // The first 26 forms are "aba" to "abz". The last four start the alphabet again with an "x"
    // added, "abax" to "abdx", and are the only ones that "ab?x" can match.
    for (int i = 0; i < 30; ++i) forms.push_back({std::string("ab") + static_cast<char>('a' + i % 26) + (i >= 26 ? "x" : "")});
    lexbuild::Options o = SuggestOptions();
    o.keyLength = 4;
    o.blockSize = 256;
    o.maxWordLength = 10;
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(forms, o), 16), ResultOk);
    int r = 0;
    const auto three = Wild(sp, "ab?", &r);  // keys "ab\x01 " to "ab\xFF "
    EXPECT_EQ(r, ResultFound);
    EXPECT_EQ(three.size(), 20u);  // 26 matches, the list stops at 20
    EXPECT_EQ(three.front(), "aba");
    EXPECT_EQ(Wild(sp, "abz", &r), std::vector<std::string>{"abz"});
    EXPECT_EQ(Wild(sp, "ab?x", &r), (std::vector<std::string>{"abax", "abbx", "abcx", "abdx"}));
    Wild(sp, "abcdefghijk", &r);  // longer than the lexicon's longest word
    EXPECT_EQ(r, ResultError);
    EXPECT_EQ(Wild(sp, "a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*", &r).size(), 0u);
}

TEST(PelmacWildcard, RepeatedStarsOverLongWordsFinish)
{
    std::vector<lexbuild::Form> forms;
    for (int n = 30; n <= 64; ++n) forms.push_back({std::string(static_cast<size_t>(n), 'a')});
    for (int n = 30; n <= 64; ++n) forms.push_back({std::string(static_cast<size_t>(n - 1), 'a') + "b"});
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(forms, SuggestOptions()), 16), ResultOk);
    int r = 0;
    std::string pattern;
    // The finished pattern has 64 characters, 31 times "*a" and then "*c". No form contains a "c",
    // so every match must fail at the very end, the worst case for a matcher that goes back and
    // tries each star again.
    for (int i = 0; i < 31; ++i) pattern += "*a";
    pattern += "*c";
    EXPECT_TRUE(Wild(sp, pattern, &r).empty());
    EXPECT_EQ(r, ResultNotFound);
    pattern.back() = 'b';
    // The longest matches come first in block order; three of them fill the 240 bytes.
    const auto found = Wild(sp, pattern, &r);
    // The three finds have 64, 63 and 62 letters, 189 together. The next one has 61 and would
    // bring the text to 250 bytes, more than the 240 available.
    EXPECT_EQ(r, ResultFound);
    EXPECT_EQ(found, (std::vector<std::string>{std::string(63, 'a') + "b", std::string(62, 'a') + "b", std::string(61, 'a') + "b"}));
}

}  // namespace

namespace {

// Suggestion lists over dictionary words do not depend on the block layout
// (restart bounds move the candidate head through the scan) or on the hash
// table.
TEST(PelmacSuggestLayouts, EveryLayoutGivesTheSameLists)
{
    const auto all = spelltest::DictionaryWords();
    ASSERT_GT(all.size(), 10000u) << "wamerican is installed by scripts/install.sh";
    const auto words = spelltest::DictionaryWords(9);
    std::vector<std::string> sources;
    // Takes every 37th word from the same set the lexicons are built from, so the right spelling
    // of each source is there to be found.
    for (size_t i = 0; i < words.size(); i += 37) sources.push_back(words[i]);
    auto wrong = spelltest::Misspellings(sources, all, 11);
    // The minimum keeps resize from lengthening a short result, which would add empty words to the
    // test.
    wrong.resize(std::min<size_t>(wrong.size(), 300));
    // The first layout is the reference for the others. The memory goes to the open and not into
    // the file, so layouts differ in how the lexicon is built and in how it is read.
    struct Layout {
        int version, blockSize, keyLength, bound;
        uint32_t memory;
    } layouts[] = {
        {5, 512, 3, 4, 0}, {6, 256, 3, 4, 131072}, {6, 1024, 4, 3, 4096}, {6, 512, 4, 5, 32768}, {6, 512, 2, 2, 0},
    };
    std::vector<std::vector<std::string>> results;
    for (const Layout& l : layouts) {
        lexbuild::Options o = SuggestOptions();
        o.version = l.version;
        o.blockSize = l.blockSize;
        o.keyLength = l.keyLength;
        o.restartBound = l.bound;
        Speller sp;
        ASSERT_EQ(sp.Open(lexbuild::Build(spelltest::FormsOf(words), o), 16, l.memory), ResultOk);
        std::vector<std::string> out;
        size_t offered = 0;
        for (const auto& w : wrong) {
            const Outcome run = SuggestAll(sp, w, 2);
            offered += !run.list.empty();
            // Puts the misspelling and its result ahead of its suggestions, so a suggestion that
            // moves to another word shows up as a difference.
            out.push_back(w + ":" + std::to_string(run.results.back()));
            out.insert(out.end(), run.list.begin(), run.list.end());
        }
        // Guards against lists that agree only because they are empty. With 300 misspellings the
        // bound is 270, so at least 271 of them need a suggestion.
        EXPECT_GT(offered, wrong.size() * 9 / 10);
        results.push_back(std::move(out));
    }
    for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i], results[0]) << "layout " << i;
}

}  // namespace

namespace {

TEST(PelmacSuggestLanguages, LanguageOneRunsWordsWithNeTwice)
{
    lexbuild::Options o = SuggestOptions(1);
    // "nedelat" has exactly seven letters and just fits, while "neudelat" has eight and does not,
    // even though "udelat" alone would.
    o.maxWordLength = 7;
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build({{"delat"}, {"udelat"}, {"nevim"}, {"dobre"}}, o), 1), ResultOk);
    // Without its "ne" the word is "dealt", one swap from "delat"; the suggestion gets its "ne" back.
    EXPECT_TRUE(Contains(SuggestAll(sp, "nedealt", 2).list, "nedelat"));
    // Both runs: "nevmi" is near "nevim" itself.
    EXPECT_TRUE(Contains(SuggestAll(sp, "nevmi", 2).list, "nevim"));
    // "ne" + "udelat" would outgrow the longest word of the lexicon.
    const auto grown = SuggestAll(sp, "neudleat", 2).list;
    EXPECT_FALSE(Contains(grown, "neudelat")) << ::testing::PrintToString(grown);
    // Only the limit changes, while forms and input stay the same, so the new suggestion is due to
    // the one extra letter allowed.
    o.maxWordLength = 8;
    Speller longer;
    ASSERT_EQ(longer.Open(lexbuild::Build({{"delat"}, {"udelat"}, {"nevim"}, {"dobre"}}, o), 1), ResultOk);
    EXPECT_TRUE(Contains(SuggestAll(longer, "neudleat", 2).list, "neudelat"));
}

TEST(PelmacSuggestLanguages, CorruptBlocksGiveNoSuggestionAndNoCrash)
{
    using C = lexbuild::Corruption;
    for (C c : {C::Garbage, C::FormZero, C::FormBeyond}) {
        lexbuild::Options o = SuggestOptions();
        o.corruption = c;
        Speller sp;
        ASSERT_EQ(sp.Open(English(o), 16), ResultOk) << static_cast<int>(c);
        // None of these words is in the suggest list. Their suggestions have to come from the
        // damaged blocks, so an empty list is the right outcome.
        for (const char* w : {"teh", "recieve", "wrold"}) {
            const Outcome run = SuggestAll(sp, w, 2);
            EXPECT_EQ(run.results.back(), ResultExhausted) << w;
            EXPECT_TRUE(run.list.empty()) << w << ::testing::PrintToString(run.list);
        }
        int r = 0;
        Wild(sp, "re*", &r);
        EXPECT_EQ(r, ResultNotFound);
        EXPECT_EQ(Command(sp, CmdMultiWord, "well-knwon"), ResultExhausted);
    }
}

}  // namespace

namespace {

// Where a section starts in a built file, and its size.
std::pair<size_t, size_t> SectionOf(const std::string& f, int section)
{
    // Reads two bytes, high byte first. The casts to uint8_t stop bytes above 127 from being
    // extended as negative numbers where char is signed.
    auto be16 = [&](size_t at) { return static_cast<size_t>(uint8_t(f[at]) << 8 | uint8_t(f[at + 1])); };
    // Header positions of the section sizes, in the order in which the sections lie in the file;
    // the positions themselves do not ascend. An index outside 0 to 13 would read past the array.
    static constexpr int sizeField[14] = {518, 520, 522, 490, 512, 492, 494, 496, 498, 508, 506, 510, 514, 516};
    const size_t records = static_cast<size_t>(uint8_t(f[526])) << 24 | static_cast<size_t>(uint8_t(f[527])) << 16 |
                           static_cast<size_t>(uint8_t(f[528])) << 8 | uint8_t(f[529]);
    size_t at = 1024 + be16(502) * be16(392) + records;
    // Adds the sizes of all sections before the wanted one. For section 2 these are the values at
    // 518 and 520, and the value at 522 is returned as its own size. The sum only holds while the
    // sections follow each other in this order without gaps.
    for (int s = 0; s < section; ++s) at += be16(static_cast<size_t>(sizeField[s]));
    return {at, be16(static_cast<size_t>(sizeField[section]))};
}

// Random bytes of the suggestion sections changed: the open refuses the file
// or every command finishes (the sanitizer builds check the reads).
TEST(PelmacSuggestLanguages, MutatedSuggestionTablesNeverCrash)
{
    const std::string clean = English();
    // A fixed seed gives the same damage on every run, so a failing round can be repeated. Any
    // added or removed draw changes all the rounds after it.
    std::mt19937 rng(7);
    int refused = 0, opened = 0;
    for (int round = 0; round < 120; ++round) {
        std::string f = clean;
        // The 120 rounds give each of the four sections 30 turns. The same remainder picks the
        // suggestion mode further down, so a section is tested with one mode only, the strategy
        // table for instance with mode 2.
        const int section = std::array{SecPrefixTable, SecSubstitutionPairs, SecStrategyTable, SecSuggestList}[round % 4];
        const auto [at, size] = SectionOf(f, section);
        // Must stop the test, because the next line takes a remainder by this size and zero would
        // be undefined.
        ASSERT_GT(size, 0u);
        // The limit is drawn anew on every pass. The first byte is always written, since the limit
        // is at least 1, and there can be at most six, with small numbers more likely.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 6); ++k) f[at + rng() % size] = static_cast<char>(rng());
        Speller sp;
        if (sp.Open(f, 16) != ResultOk) {
            EXPECT_EQ(sp.block().Status & StatusBadHeader, StatusBadHeader);
            ++refused;
            continue;
        }
        ++opened;
        for (const char* w : {"teh", "recieve", "alot", "fonetic"}) {
            // A damaged table must not keep the run going either: if SuggestAll gave up after its
            // 41 results, the last one would be ResultMore and the check below would fail.
            const int last = SuggestAll(sp, w, round % 4).results.back();
            EXPECT_TRUE(last == ResultExhausted || last == ResultListFull) << last;
        }
        int r = 0;
        Wild(sp, "re*", &r);
        EXPECT_EQ(Command(sp, CmdMultiWord, "well-knwon"), ResultExhausted);
        EXPECT_EQ(Command(sp, CmdSplitSuggestions, "everytime"), ResultExhausted);
    }
    // Both outcomes have to occur among the rounds; otherwise either the checks at open or the
    // reading of damaged tables would have gone untested.
    EXPECT_GT(refused, 0);
    EXPECT_GT(opened, 0);
}

}  // namespace

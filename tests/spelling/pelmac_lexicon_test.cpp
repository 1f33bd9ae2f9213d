/*
 * Checks the lexicon layer: that the answers do not depend on how a lexicon is laid out, and that
 * damaged files are refused or lose a limited set of words. The larger tests build one word list
 * into several layouts, run the same tokens through each with CheckAll, and compare the verdicts
 * position by position with a reference session. The damage tests ask the builder for one
 * corruption at a time and state where it has to show, at open or at lookup. The last two call the
 * block search and the elision table lookup directly on hand-made data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

#include "lexicon.h"
#include "spellfixture.h"
#include "speller.h"
#include "wordlist.h"

using namespace spell;
using spelltest::Speller;

namespace {

// What is kept of a check for comparison. The defaulted comparison takes in each member, so two
// sessions agree only if result, detail, flags and the whole suggestion list in its order are the
// same; a member added here is compared as well.
struct Verdict {
    int result;
    uint32_t detail;
    uint16_t flags;
    std::vector<std::string> list;
    bool operator==(const Verdict&) const = default;
};

// Gives one verdict for each token in the same order, so an index into the tokens also serves for
// the result. Detail, flags and suggestions are taken before the next check writes over the block.
std::vector<Verdict> CheckAll(Speller& sp, const std::vector<std::string>& tokens)
{
    std::vector<Verdict> out;
    out.reserve(tokens.size());
    for (const auto& t : tokens) {
        const int r = sp.Check(t);
        out.push_back({r, sp.block().Detail, sp.block().Flags, sp.Suggestions()});
    }
    return out;
}

// The dictionary words and misspellings every layout is checked with, built once.
struct Fixture {
    // The tokens are the words followed by the misspellings. An index below words.size() is thus a
    // correct word, and the tests rely on that border. The forms come from the full list, not just
    // from the words that are checked.
    std::vector<std::string> words, tokens;
    std::vector<lexbuild::Form> forms;
    Fixture()
    {
        const auto all = spelltest::DictionaryWords();
        words = spelltest::DictionaryWords(7);
        forms = spelltest::FormsOf(all);
        tokens = words;
        const auto wrong = spelltest::Misspellings(words, all, 5);
        tokens.insert(tokens.end(), wrong.begin(), wrong.end());
    }
};

const Fixture& Dictionary()
{
    // Built at the first call and then shared by the tests, which therefore must not change it.
    static const Fixture f;
    return f;
}

// Takes the verdicts of a plain version 5 lexicon as the reference. That reference is itself
// checked first, since layouts that agree on wrong answers would prove nothing.
TEST(PelmacLexicon, EveryLayoutAndHashSizeGivesTheSameVerdicts)
{
    const Fixture& d = Dictionary();
    ASSERT_GT(d.words.size(), 10000u) << "wamerican is installed by scripts/install.sh";
    lexbuild::Options v5;
    Speller reference;
    ASSERT_EQ(reference.Open(lexbuild::Build(d.forms, v5), 16), ResultOk);
    const auto expected = CheckAll(reference, d.tokens);
    // Every word of the list is found as it is written.
    for (size_t i = 0; i < d.words.size(); ++i) ASSERT_EQ(expected[i].result, ResultFound) << d.words[i];
    size_t wrong = 0;
    for (size_t i = d.words.size(); i < d.tokens.size(); ++i) wrong += expected[i].result == ResultNotFound;
    // Some misspellings may get another answer, such as a correction, so nine in ten is enough: of
    // 1000, more than 900 have to be not found. Multiplying before dividing keeps the integer
    // result from losing the fraction.
    EXPECT_GT(wrong, (d.tokens.size() - d.words.size()) * 9 / 10);

    struct Layout {
        int version, blockSize, level, bound;
        uint32_t memory;
    } layouts[] = {
        {5, 512, 306, 4, 4096}, {5, 512, 306, 4, 32768}, {5, 512, 306, 4, 131072},
        {6, 512, 306, 4, 0},    {6, 256, 307, 5, 131072}, {6, 1024, 308, 4, 32768}, {5, 1024, 308, 4, 0},
    };
    for (const Layout& l : layouts) {
        lexbuild::Options o;
        o.version = l.version;
        o.blockSize = l.blockSize;
        o.formatLevel = l.level;
        o.restartBound = l.bound;
        Speller sp;
        ASSERT_EQ(sp.Open(lexbuild::Build(d.forms, o), 16, l.memory), ResultOk);
        const auto got = CheckAll(sp, d.tokens);
        // Compared one by one, so that a failure names the token and the layout; the repeated run
        // below only says that something differs.
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << d.tokens[i] << " version " << l.version << " block " << l.blockSize
                                           << " memory " << l.memory;
        // And again, answered from the warm table.
        if (l.memory) {
            ASSERT_TRUE(CheckAll(sp, d.tokens) == expected) << l.memory;
        }
    }
}

// The decoded blocks and the word index stand in for the block scan; with
// sound and damaged blocks alike they must answer as it does. The scan alone
// answers when the index is refused and every block is marked to be scanned.
TEST(PelmacLexicon, DecodedBlocksAndTheWordIndexAnswerAsTheBlockScan)
{
    using C = lexbuild::Corruption;
    const Fixture& d = Dictionary();
    // Two sound layouts and two damaged ones. The damaged ones stay at the default block size, so
    // only version and corruption set them apart from the plain one.
    lexbuild::Options plain, small, tooFar, inside;  // plain: version 5
    small.version = tooFar.version = inside.version = 6;
    small.blockSize = 256;
    small.restartBound = 5;
    tooFar.corruption = C::RestartTooFar;
    inside.corruption = C::LongWordInside;
    for (const lexbuild::Options& l : {plain, small, tooFar, inside}) {
        const std::string file = lexbuild::Build(d.forms, l);
        Speller fast, scan;
        ASSERT_EQ(fast.Open(file, 16), ResultOk);
        ASSERT_EQ(scan.Open(file, 16), ResultOk);
        // Reaches behind the block into the session of the scanning speller. Its state has to be
        // set after the open and before the first check, or some answers could come from the
        // structures that this test wants to keep out.
        pelmac::Session* s = pelmac::SessionOf(scan.block());
        ASSERT_NE(s, nullptr);
        s->index.state = pelmac::WordIndex::Refused;
        // One entry for each block of the lexicon, so that no block is left without the mark set
        // in the next step.
        s->decoded.assign(static_cast<size_t>(s->lexicon.BlockCount), pelmac::DecodedBlock{});
        for (auto& b : s->decoded) b.state = pelmac::DecodedBlock::AsItStands;
        const auto expected = CheckAll(scan, d.tokens);
        const auto got = CheckAll(fast, d.tokens);
        size_t found = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << d.tokens[i] << " version " << l.version << " corruption " << int(l.corruption);
            // Counts only correct words, which come first in the tokens. The count guards against
            // a comparison that passes because both sessions find nothing.
            found += i < d.words.size() && expected[i].result == ResultFound;
        }
        // The damage loses words, but not all of them.
        if (l.corruption != C::None) {
            EXPECT_LT(found, d.words.size()) << int(l.corruption);
        }
        EXPECT_GT(found, d.words.size() / 2) << int(l.corruption);
    }
}

// Each corruption has to be noticed at open, with a status in the block and no session left. An
// old format level gets its own status, apart from the general bad header, and also sets Detail.
// The check at the end fails because there is no session to run it.
TEST(PelmacLexicon, RefusesUnsoundFilesAtOpen)
{
    using C = lexbuild::Corruption;
    struct Case {
        C corruption;
        uint16_t status;
    } cases[] = {
        {C::Magic, StatusBadHeader},      {C::Kind, StatusBadHeader},        {C::Version, StatusBadHeader},
        {C::FormatLevel, StatusOldFormat}, {C::BlockSize, StatusBadHeader},   {C::BlockCount, StatusBadHeader},
        {C::KeyLength, StatusBadHeader},  {C::CodeWidth, StatusBadHeader},   {C::BlockKeys, StatusBadHeader},
        {C::CodeTable, StatusBadHeader},  {C::CodeLengths, StatusBadHeader}, {C::Pairs, StatusBadHeader},
        {C::ElisionSize, StatusBadHeader}, {C::PlainOutsidePool, StatusBadHeader}, {C::PairChild, StatusBadHeader},
    };
    const auto forms = lexbuild::ParseList(spelltest::ReadList("english.txt"), 16);
    for (const Case& c : cases) {
        lexbuild::Options o;
        o.corruption = c.corruption;
        Speller sp;
        EXPECT_EQ(sp.Open(lexbuild::Build(forms, o), 16, 4096), ResultError) << int(c.corruption);
        EXPECT_EQ(sp.block().Status, c.status) << int(c.corruption);
        EXPECT_EQ(sp.block().Session, nullptr);
        if (c.corruption == C::FormatLevel) {
            EXPECT_EQ(sp.block().Detail, DetailNotOpen);
        }
        EXPECT_EQ(sp.Check("hello"), ResultError);
    }
}

TEST(PelmacLexicon, CorruptBlocksGiveNotFound)
{
    using C = lexbuild::Corruption;
    const auto forms = lexbuild::ParseList(spelltest::ReadList("english.txt"), 16);
    for (C c : {C::FormZero, C::FormBeyond, C::Garbage, C::LongWord}) {
        for (int version : {5, 6}) {
            lexbuild::Options o;
            o.corruption = c;
            o.version = version;
            // Without hash records in the file the words have to be looked up in the damaged
            // blocks themselves.
            o.hashRecords = false;
            Speller sp;
            // The header is sound, so the open succeeds and the damage can only show when a block
            // is read.
            ASSERT_EQ(sp.Open(lexbuild::Build(forms, o), 16, 4096), ResultOk) << int(c);
            for (const auto& f : forms)
                EXPECT_EQ(sp.Check(f.text), ResultNotFound) << int(c) << " " << f.text;
        }
    }
}

// A first record without letters opens cleanly; the words after it are still
// found through the decoded block and the word index, which compare against
// the empty text.
TEST(PelmacLexicon, AnEmptyFirstRecordLosesOnlyItsOwnWord)
{
    const auto forms = lexbuild::ParseList(spelltest::ReadList("english.txt"), 16);
    std::vector<std::string> tokens;
    for (const auto& f : forms) tokens.push_back(f.text);
    // The builder's first record: the least lower-cased text.
    std::string first;
    for (const auto& t : tokens) {
        std::string lower = t;
        // The cast matters for accented letters: tolower is undefined for a negative value, which
        // a plain char may hold.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (first.empty() || lower < first) first = lower;
    }
    for (int version : {5, 6}) {
        lexbuild::Options o;
        o.version = version;
        o.hashRecords = false;
        // Both lexicons come from the same options, and the corruption is set only after the first
        // is open, so the empty record is their sole difference.
        Speller sound, damaged;
        ASSERT_EQ(sound.Open(lexbuild::Build(forms, o), 16, 4096), ResultOk);
        o.corruption = lexbuild::Corruption::EmptyFirstWord;
        ASSERT_EQ(damaged.Open(lexbuild::Build(forms, o), 16, 4096), ResultOk);
        const auto expected = CheckAll(sound, tokens), got = CheckAll(damaged, tokens);
        int found = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            std::string lower = tokens[i];
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Compared in lower case, since several tokens may share the text of the lost record,
            // and each of them has to be missing.
            if (lower == first) {
                EXPECT_EQ(got[i].result, ResultNotFound) << version << " " << tokens[i];
                continue;
            }
            EXPECT_EQ(got[i], expected[i]) << version << " " << tokens[i];
            found += expected[i].result == ResultFound;
        }
        // Equal verdicts would also come from two sessions that find nothing, so a minimum of
        // words found is required.
        EXPECT_GT(found, 10) << version;
    }
}

// A block damaged after its first words still answers for the words before
// the damage: the search stops at the first word beyond, and only words whose
// search reads the damaged record are lost.
TEST(PelmacLexicon, DamageInsideABlockLosesOnlyTheWordsReadPastIt)
{
    const auto forms = lexbuild::ParseList(spelltest::ReadList("english.txt"), 16);
    std::vector<std::string> sorted;  // the records in block order, as the builder sorts them
    for (const auto& f : forms) {
        std::string lower = f.text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        sorted.push_back(lower);
    }
    std::stable_sort(sorted.begin(), sorted.end());
    // The index of the damaged record. With 11 records it is 5: records 0 to 3 are still found, 4
    // is lost because its search reads on into 5, and 5 is lost itself.
    const size_t damaged = sorted.size() / 2;
    ASSERT_GT(damaged, 2u);
    for (int version : {5, 6}) {
        for (uint32_t memory : {0u, 4096u}) {
            lexbuild::Options o;
            o.corruption = lexbuild::Corruption::LongWordInside;
            o.version = version;
            o.blockSize = 1024;
            const std::string file = lexbuild::Build(forms, o);
            // Reads the block count as a big-endian number from the file header. The expectations
            // below hold only if all words share one block, since damage in one block would not
            // touch words in another.
            ASSERT_EQ(pelmac::lexicon::Be16(reinterpret_cast<const uint8_t*>(file.data()) + 502), 1) << "one block";
            Speller sp;
            ASSERT_EQ(sp.Open(file, 16, memory), ResultOk);
            // The second pass asks again with whatever the first left behind in the session, which
            // must not change an answer.
            for (int pass = 0; pass < 2; ++pass) {
                for (const auto& f : forms) {
                    std::string lower = f.text;
                    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    const std::string where = f.text + " version " + std::to_string(version) + " memory " +
                                              std::to_string(memory);
                    // For version 6 nothing is claimed about words after the damage, because a
                    // restart jump may or may not carry the search past it.
                    if (lower < sorted[damaged - 1]) {
                        EXPECT_EQ(sp.Check(f.text), ResultFound) << where;
                    } else if (lower == sorted[damaged] || lower == sorted[damaged - 1]) {
                        // The word before the damage is read past too: the search looks for its further forms.
                        EXPECT_EQ(sp.Check(f.text), ResultNotFound) << where;
                    } else if (lower > sorted[damaged] && version == 5) {
                        // Version 5 has no restart jumps: every later word reads past the damage.
                        EXPECT_EQ(sp.Check(f.text), ResultNotFound) << where;
                    }
                }
            }
        }
    }
}

// First shows that the file opens when whole, so that the failures afterwards come from the cut
// alone. Each cut keeps the bytes before a section boundary, the place where a reader that does
// not check its lengths would notice least.
TEST(PelmacLexicon, TruncatedFilesFailToOpen)
{
    const auto forms = lexbuild::ParseList(spelltest::ReadList("english.txt"), 16);
    for (int level : {306, 307, 308}) {
        lexbuild::Options o;
        o.formatLevel = level;
        o.tailSkip = 5;
        const std::string file = lexbuild::Build(forms, o);
        {
            Speller whole;
            ASSERT_EQ(whole.Open(file, 16, 4096), ResultOk) << level;
            EXPECT_EQ(whole.Check("Paris"), ResultFound);
        }
        for (size_t cut : lexbuild::SectionBoundaries(file)) {
            for (uint32_t memory : {0u, 4096u}) {
                Speller sp;
                EXPECT_EQ(sp.Open(file.substr(0, cut), 16, memory), ResultError) << level << " " << cut;
                // The failure may come from the read or from the move to the section, so either
                // bit will do.
                EXPECT_NE(sp.block().Status & (StatusReadFailed | StatusSeekFailed), 0) << level << " " << cut;
                EXPECT_EQ(sp.block().Session, nullptr);
            }
        }
    }
}

// Fills in only the parts of a session that the search needs: the key length, the number of blocks
// and the keys. Just the first three letters of a word count, so "dog", "doggy" and "dogma" get
// the same range.
TEST(PelmacLexicon, BlockRangesStartBeforeTheFirstEqualKey)
{
    pelmac::Session s;
    s.lexicon.KeyLength = 3;
    const char* keys[] = {"aaa ", "abc ", "abd ", "b   ", "cat ", "dog ", "dog ", "dog ", "eel ", "fox "};
    s.lexicon.BlockCount = 10;
    // Each key takes four bytes, three letters and a space, and the terminator of the literal is
    // left out.
    for (const char* k : keys) s.sections[SecBlockKeys].insert(s.sections[SecBlockKeys].end(), k, k + 4);
    // The first number is the block before the first equal key, the second the number of equal
    // keys. "dog" stands at 5, 6 and 7, which gives 4 and 3. Without an equal key it is the last
    // smaller one, so "cow" gives 4 and 0. Nothing comes before block 0, so "aaa" gives 0 and 0.
    struct Case {
        const char* word;
        int first, count;
    } cases[] = {
        {"dog", 4, 3}, {"doggy", 4, 3}, {"dogma", 4, 3}, {"abcd", 0, 1}, {"abz", 2, 0},
        {"cow", 4, 0}, {"a", 0, 0},     {"zebra", 9, 0}, {"aaa", 0, 0}, {"eel", 7, 1},
    };
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so a count that is not written shows up.
        int count = -1;
        EXPECT_EQ(pelmac::FindBlockRange(s, c.word, 0, static_cast<int>(std::strlen(c.word)) - 1, count), c.first)
            << c.word;
        EXPECT_EQ(count, c.count) << c.word;
    }
}

TEST(PelmacLexicon, ElisionTableProbesWrapAround)
{
    // Entries are placed by the lookup's own probe rule, so a text whose probe
    // passes the last slot must be found at the start.
    std::vector<uint8_t> table(1024, 0);
    // An entry is four bytes with the highest first, and 1024 bytes make 256 slots. The low half
    // holds the check value by which the lookup knows its text.
    auto put = [&](int slot, uint32_t v) {
        for (int b = 0; b < 4; ++b) table[4 * slot + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
    };
    int wrapped = 0;
    for (const char* text : {"l'", "d'", "qu'", "-t-il", "-moi", "-les", "s'", "j'", "n'", "-y"}) {
        uint16_t check = 0, hash = 0;
        const int last = static_cast<int>(std::strlen(text)) - 1;
        HashWord(text, 0, static_cast<int16_t>(last), check, hash);
        const int k = check & 7;
        // The distance grows by 2k before each move, so the first move is 3 + k and the second 3 +
        // 3k. From slot 250 with k = 5 the first goes to 258, which wraps to 2, and the second
        // adds 18 and ends at 20.
        int slot = hash & 255, step = 3 - k;
        // Occupy the first two probes with other texts so the third one is used.
        for (int p = 0; p < 2; ++p) {
            // The filler carries a check value one higher than that of the text, so the lookup has
            // to pass over it. A slot already taken by an earlier text is left as it is, since all
            // ten share the table.
            if (!table[4 * slot] && !table[4 * slot + 3]) put(slot, 0x00010000u | ((check + 1) & 0x7FFF));
            step += 2 * k;
            const int next = slot + step;
            wrapped += next >= 256;
            slot = ((next % 256) + 256) % 256;
        }
        put(slot, 0x12340000u | check);
        uint16_t c = 0;
        int found = -1;
        EXPECT_EQ(pelmac::ElisionTableLookup(text, 0, last, c, found, 1024, table.data()), ResultFound) << text;
        EXPECT_EQ(found, slot) << text;
        EXPECT_EQ(c, check);
    }
    // Makes sure that at least one text really went past the last slot; otherwise the loop would
    // not have tested the wrapping at all.
    EXPECT_GT(wrapped, 0);
    uint16_t c = 0;
    int slot = 0;
    // An empty table has to end the search with not found, and so does a size of 0, where there is
    // no table to read.
    EXPECT_EQ(pelmac::ElisionTableLookup("zz'", 0, 2, c, slot, 1024, std::vector<uint8_t>(1024, 0).data()),
              ResultNotFound);
    EXPECT_EQ(pelmac::ElisionTableLookup("l'", 0, 1, c, slot, 0, nullptr), ResultNotFound);
}

}  // namespace

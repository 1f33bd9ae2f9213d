// The container reader against the builder: prefix lookups against a plain
// search, with and without inherited rows; pair tables, the buffered file,
// the cache configuration, Roman numerals, the alphabet and the separators.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "alphabet.h"
#include "analyse.h"
#include "container.h"
#include "engine.h"
#include "spellutil.h"
#include "testdir.h"
#include "tovbuild.h"

using namespace tovrin;

namespace {

std::unique_ptr<LexiconContainer> OpenBuilt(const tovbuild::Spec& spec, const std::string& path, uint32_t memory)
{
    tovbuild::WriteFile(path, tovbuild::Build(spec));
    std::unique_ptr<LexiconContainer> c;
    // EXPECT does not stop the test, so the pointer may come back empty; callers assert it before
    // use.
    EXPECT_EQ(OpenLexiconContainer(c, path, CacheConfigFor(memory), LangPolish), 0);
    return c;
}

// Every stored word that is a prefix of text, shortest first, as (length, P row).
std::vector<std::pair<int, int>> Found(ContainerTable& t, const std::string& text)
{
    std::vector<uint8_t> rows;
    const int n = LookupPrefixes(t, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()), rows);
    std::vector<std::pair<int, int>> out;
    // A row is 3 bytes, the word length and then the P row with its low byte first: 3, 2C, 01
    // reads as (3, 300).
    for (int i = 0; i < n; ++i) out.push_back({rows[i * 3], rows[i * 3 + 1] | (rows[i * 3 + 2] << 8)});
    // An error code comes back as the sole pair, so a test can tell it from an empty result.
    if (n < 0) out.push_back({n, 0});
    return out;
}

TEST(TovrinContainer, PrefixLookupsMatchAPlainSearchWithAndWithoutLinks)
{
    // A fixed seed gives the same words and texts on each run.
    std::mt19937 rng(4);
    std::set<std::string> words;
    // The set drops repeats, so the loop runs until there are 2500 different words. Four letters
    // make many words prefixes of others, which is what the index entries have to handle.
    while (words.size() < 2500) {
        std::string w;
        const int len = 1 + static_cast<int>(rng() % 9);
        for (int i = 0; i < len; ++i) w.push_back(static_cast<char>('a' + rng() % 4));
        words.insert(w);
    }
    tovbuild::Spec spec;
    spec.P = {{'n', 1}};
    spec.Q = {{'b', 0, 0}};
    spec.endings = {{"a", 0, 0}};
    // Some words carry several rows (a stem in several classes): a lookup
    // reads one block, so the rows of a key must all be found there.
    std::map<std::string, std::vector<int>> rowOf;
    int row = 0;
    for (const std::string& w : words) {
        // The first word gets rows 0 to 3, the next row 4, the next rows 5 and 6, the next rows 7
        // to 10, so words with one, two and four rows are mixed.
        const int rows = row % 7 == 0 ? 4 : row % 5 == 0 ? 2 : 1;
        for (int k = 0; k < rows; ++k) {
            // These numbers go far beyond the single row in P; the test compares the numbers and
            // does not look them up there.
            spec.stems.push_back({w, row % 200});
            rowOf[w].push_back(row++ % 200);
        }
    }

    testsupport::TempDir dir;
    // The smallest block still holds the longest run: four rows of a 9-letter word take 13 + 3 * 4
    // = 25 bytes.
    for (int blockSize : {32, 64, 256}) {
        spec.blockSize = blockSize;
        spec.links = false;
        auto plain = OpenBuilt(spec, dir.file("plain.tov").toStdString(), 131072);
        spec.links = true;
        // Memory 0 gives each table one cache slot, while the plain container gets 126 for table
        // A, so both ends of the cache are exercised too.
        auto linked = OpenBuilt(spec, dir.file("linked.tov").toStdString(), 0);
        ASSERT_TRUE(plain && linked);
        for (int k = 0; k < 3000; ++k) {
            std::string text;
            const int len = 1 + static_cast<int>(rng() % 12);
            // The letter e is in no stored word, so many texts stop matching partway; they can
            // also be longer than the longest word.
            for (int i = 0; i < len; ++i) text.push_back(static_cast<char>('a' + rng() % 5));
            std::vector<std::pair<int, int>> expected;
            // The plain search: try each beginning of the text in the map and take its rows.
            for (int l = 1; l <= len; ++l)
                if (auto it = rowOf.find(text.substr(0, l)); it != rowOf.end())
                    for (int r : it->second) expected.push_back({l, r});
            std::sort(expected.begin(), expected.end());
            // The order in which a lookup returns rows is left open; both sides are sorted before
            // the comparison.
            auto sorted = [](std::vector<std::pair<int, int>> v) {
                std::sort(v.begin(), v.end());
                return v;
            };
            SCOPED_TRACE(text + " block " + std::to_string(blockSize));
            ASSERT_EQ(sorted(Found(plain->A, text)), expected);
            ASSERT_EQ(sorted(Found(linked->A, text)), expected);
        }
    }
    // More prefix words than MaxResults.
    spec.maxResults = 2;
    spec.links = false;
    spec.stems = {{"a", 0}, {"ab", 0}, {"abc", 0}, {"abcd", 0}};
    auto small = OpenBuilt(spec, dir.file("small.tov").toStdString(), 131072);
    ASSERT_TRUE(small);
    // "ab" has two prefix words, exactly the limit, and still succeeds; "abcd" has four and gives
    // the error code.
    EXPECT_EQ(Found(small->A, "ab").size(), 2u);
    EXPECT_EQ(Found(small->A, "abcd").back().first, ErrTooManyRows);
    EXPECT_TRUE(Found(small->A, "").empty());
}

TEST(TovrinContainer, PairTablesAndCacheSizes)
{
    PairTable t;
    t.XMin = 0, t.XMax = 3, t.YMin = 0, t.YMax = 1;
    t.bits = {0x20};  // pair (1, 1) is bit 5
    EXPECT_EQ(TestPair(t, 1, 1), 1);
    EXPECT_EQ(TestPair(t, 0, 1), 0);
    // One past XMax and, below, one past YMax. Without the range checks they would be bits 8 and
    // 9, outside the single byte.
    EXPECT_EQ(TestPair(t, 4, 1), 0);
    EXPECT_EQ(TestPair(t, 1, 2), 0);

    struct Case {
        uint32_t memory;
        CacheConfig expected;
    } cases[] = {
        {0, {{1, 1, 1}, {0, 0, 0}}},         {1023, {{1, 1, 1}, {0, 0, 0}}},
        {1024, {{1, 0, 0}, {0, 1, 1}}},      {10240, {{8, 0, 0}, {1, 1, 1}}},
        {131072, {{126, 0, 0}, {1, 1, 1}}},  {4u << 20, {{0, 0, 0}, {1, 1, 1}}},
    };
    // 1023 and 1024 sit on either side of a step: below it each table has one slot and nothing is
    // preloaded, from it on B and C are preloaded and A keeps the slot. At 4 MB A needs no slots
    // either.
    for (const Case& c : cases) {
        const CacheConfig got = CacheConfigFor(c.memory);
        SCOPED_TRACE(c.memory);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(got.Slots[i], c.expected.Slots[i]);
            EXPECT_EQ(got.Preload[i], c.expected.Preload[i]);
        }
    }
}

TEST(TovrinContainer, BufferedFileReadsAcrossBuffersAndSeeks)
{
    testsupport::TempDir dir;
    std::string bytes;
    // Multiplying by 7 runs through all 256 byte values before repeating, so a read from a
    // slightly wrong place shows.
    for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(i * 7));
    const std::string path = dir.file("f.bin").toStdString();
    std::ofstream(path, std::ios::binary) << bytes;
    auto f = BufferedFile::Open(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Seek(2046, 0), 2046);
    int32_t v = 0;
    ASSERT_EQ(f->ReadInt32(v), 0);  // straddles the buffer's end
    // The cast through uint8_t stops bytes from 0x80 up from being sign-extended before they are
    // shifted together.
    const auto b = [&](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    EXPECT_EQ(static_cast<uint32_t>(v), b(2046) | b(2047) << 8 | b(2048) << 16 | b(2049) << 24);
    // Origin 2 counts from the end: 5000 - 1 = 4999, the last byte. The read after it reports the
    // end as -1.
    EXPECT_EQ(f->Seek(-1, 2), 4999);
    EXPECT_EQ(f->GetByte(), static_cast<int>(b(4999)));
    EXPECT_EQ(f->GetByte(), -1);
    EXPECT_EQ(f->Seek(5, 3), 0);  // an unknown origin goes to the start
    EXPECT_EQ(f->GetByte(), static_cast<int>(b(0)));
    uint8_t items[12];
    f->Seek(4990, 0);
    EXPECT_EQ(f->ReadItems(items, 4, 3), 2);  // 10 bytes left: two whole items
    EXPECT_FALSE(BufferedFile::Open(dir.file("none").toStdString()));
}

TEST(TovrinAnalysis, RomanNumerals)
{
    const std::pair<const char*, int> cases[] = {
        {"XIV.", 14}, {"XIV", 14}, {"IIII", -1}, {"XX", 20}, {"XXXIX", 39}, {"XL", 40}, {"MCMXCIX", 1999},
        {"IC", -1},   {"VV", -1},  {"", -1},     {"X1", -1}, {"MMMMMMMMMMM", -1}, {"CDXLIV", 444}, {"IX", 9},
    };
    // One final dot is allowed. Malformed numerals such as IIII, VV and IC give -1, as do the
    // empty text and a foreign character.
    for (auto [text, value] : cases) EXPECT_EQ(RomanValue(text), value) << text;
}

TEST(TovrinAlphabet, AgreesWithTheSharedClassTable)
{
    const spell::CharClassTable shared = spell::CharClassTableFor(18);
    ASSERT_TRUE(shared);
    for (int language : {LangHungarian, LangPolish}) {
        SeparatorSettings s;
        s.EngineLanguage = language;
        AlphabetRecord a{};
        ASSERT_EQ(BuildAlphabet(a, s), 0);
        for (int d = 0x80; d <= 0xFF; ++d) {
            SCOPED_TRACE(d);
            const bool upper = a.cls[d] & AlUpper, lower = a.cls[d] & AlLower;
            EXPECT_EQ(upper, (shared[d] & spell::ClsUpper) != 0);
            // DF (sharp s) has no capital; the shared table does not count it as a letter.
            EXPECT_EQ(lower, (shared[d] & spell::ClsLower) != 0 || d == 0xDF);
            // Lower-case letters without a capital in the table map to themselves and are skipped.
            // The others lie 32 above their capital, as E1 does above C1, and the way back must
            // lead to the same letter.
            if (lower && a.upper[d] != d) {
                EXPECT_EQ(a.upper[d], d - 32);
                EXPECT_EQ(a.lower[a.upper[d]], d);
            }
            // Zero means that the language's code page lacks the letter; what it does have must
            // survive the round trip.
            if (a.toLanguage[d]) {
                EXPECT_EQ(a.toEngine[a.toLanguage[d]], d);
            }
        }
    }
    SeparatorSettings s;
    s.EngineLanguage = LangPolish;
    AlphabetRecord pl{};
    ASSERT_EQ(BuildAlphabet(pl, s), 0);
    // The cast matters: a plain char from 0x80 up could be negative and index before the table.
    EXPECT_EQ(pl.toLanguage[static_cast<uint8_t>(EngineText("ł")[0])], 0x88);
    EXPECT_EQ(pl.toLanguage[static_cast<uint8_t>(EngineText("ż")[0])], 0xBE);
    EXPECT_EQ(pl.toLanguage[static_cast<uint8_t>(EngineText("ř")[0])], 0);  // not a Polish letter
    EXPECT_TRUE(pl.cls['%'] & AlSymbolWord);
    s.EngineLanguage = LangHungarian;
    AlphabetRecord hu{};
    ASSERT_EQ(BuildAlphabet(hu, s), 0);
    // The same positions that the builder's CodePage gives these two letters.
    EXPECT_EQ(hu.toLanguage[static_cast<uint8_t>(EngineText("ő")[0])], 0x93);
    EXPECT_EQ(hu.toLanguage[static_cast<uint8_t>(EngineText("Ű")[0])], 0x98);
    EXPECT_TRUE(hu.cls['y'] & AlConsonant);
    EXPECT_TRUE(pl.cls['y'] & AlVowel);
    s.AlphabetId = 1250;
    EXPECT_EQ(BuildAlphabet(hu, s), -1915);
    // Puts the valid alphabet back, so that the next error comes from the language alone.
    s.AlphabetId = EngineAlphabetId;
    s.EngineLanguage = 3;
    EXPECT_EQ(BuildAlphabet(hu, s), -1914);
}

TEST(TovrinSeparators, WinIniValues)
{
    testsupport::TempDir dir;
    const std::string ini = dir.file("win.ini").toStdString();
    struct Case {
        const char* text;
        char thousands, decimal;
    } cases[] = {
        {"[intl]\r\nsThousand=.\r\nsDecimal=,\r\n", '.', ','},
        {"[INTL]\nSTHOUSAND=,\nsdecimal=.\n", ',', '.'},
        {"[intl]\nsThousand= \nsDecimal=x\n", 0, 0},
        {"[other]\nsThousand=.\n", 0, ','},
        {"[intl]\nsThousand=' '\n", 0, ','},
    };
    // Section and key names match in either case. A blank, quoted or not, or a letter gives 0,
    // meaning no separator; a missing decimal key falls back to the comma, a missing thousands key
    // to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(ini, std::ios::binary | std::ios::trunc) << c.text;
        // The variable has to be set before ReadSeparators, which finds the file through it.
        setenv("TOVRIN_WIN_INI", ini.c_str(), 1);
        SeparatorSettings s;
        ReadSeparators(s, LangPolish);
        EXPECT_EQ(s.Thousands, c.thousands);
        EXPECT_EQ(s.Decimal, c.decimal);
    }
    setenv("TOVRIN_WIN_INI", dir.file("missing.ini").toStdString().c_str(), 1);
    SeparatorSettings s;
    ReadSeparators(s, LangHungarian);
    EXPECT_EQ(s.Thousands, 0);
    EXPECT_EQ(s.Decimal, ',');
    // Clears the variable so that later tests in this process do not read this directory's file;
    // the defaults must hold without it as well.
    unsetenv("TOVRIN_WIN_INI");
    ReadSeparators(s, LangHungarian);
    EXPECT_EQ(s.Thousands, 0);
    EXPECT_EQ(s.Decimal, ',');
    EXPECT_EQ(s.AlphabetId, EngineAlphabetId);
}

}  // namespace

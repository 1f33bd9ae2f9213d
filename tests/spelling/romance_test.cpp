// Elided prefixes, clitic suffixes and Greek word forms through command 3,
// on small lexicons with elision tables built from the committed lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "romance/romance.h"
#include "spellfixture.h"

using namespace spell;
using spelltest::Speller;

namespace {

struct Case {
    const char* token;  // UTF-8
    int result;
    uint32_t detail;
    const char* word = "";        // the word proper after the check ("" = not compared)
    const char* suggestion = "";  // the first suggestion
    const char* prefix = "";
    const char* suffix = "";
    int options = 0;
};

lexbuild::Options FixtureOptions(const std::string& list, int language)
{
    lexbuild::Options o;
    o.language = language;
    o.affixes = lexbuild::ParseAffixes(list, language);
    o.elisionTableSize = o.affixes.empty() ? 0 : 1024;
    return o;
}

std::string Fixture(const char* name, int language, lexbuild::Options* options = nullptr)
{
    const std::string list = spelltest::ReadList(name);
    const lexbuild::Options o = options ? *options : FixtureOptions(list, language);
    return lexbuild::Build(lexbuild::ParseList(list, language), o);
}

// Every case, once per hash table size: the table is a cache and may not
// change a verdict.
void RunCases(const char* name, int language, const std::vector<Case>& cases)
{
    const std::string file = Fixture(name, language);
    for (uint32_t hash : {0u, 4096u, 32768u, 131072u}) {
        Speller sp;
        ASSERT_EQ(sp.Open(file, language, hash), ResultOk) << name;
        auto& b = sp.block();
        // Twice: the second round answers from what the first stored.
        for (int round = 0; round < 2; ++round)
            for (const Case& c : cases) {
                const auto in = [&](const char* t) { return lexbuild::ToAlphabet(t, language); };
                const std::string where = std::string(name) + " " + c.token + " hash " + std::to_string(hash);
                b.Options = c.options;
                EXPECT_EQ(sp.Check(in(c.token)), c.result) << where;
                EXPECT_EQ(b.Detail, c.detail) << where << std::hex << " detail " << b.Detail;
                if (c.word[0]) {
                    EXPECT_EQ(std::string(b.Word), in(c.word)) << where;
                }
                const auto got = sp.Suggestions();
                EXPECT_EQ(got.empty() ? std::string() : got[0], in(c.suggestion)) << where;
                EXPECT_EQ(std::string(b.SplitPrefix), in(c.prefix)) << where;
                EXPECT_EQ(std::string(b.SplitSuffix), in(c.suffix)) << where;
            }
    }
}

TEST(RomanceElision, FrenchInversionAndElision)
{
    RunCases("french_clitics.txt", 5,
        {
            {"parle-t-il", 10, 0, "parle", "", "", "-t-il"},
            {"parle-il", 3, DetailSuffixRefused, "", "", "", "-il"},
            {"parlent-ils", 10, 0, "parlent", "", "", "-ils"},
            {"parlait-ils", 3, DetailSuffixRefused, "", "", "", "-ils"},
            {"parlait-il", 10, 0, "parlait", "", "", "-il"},
            {"va-t-il", 10, 0, "va", "", "", "-t-il"},
            {"va-il", 3, DetailSuffixRefused, "", "", "", "-il"},
            {"donne-moi", 10, 0, "donne", "", "", "-moi"},
            {"donne-il", 3, DetailSuffixRefused, "", "", "", "-il"},  // not a verb that inverts
            {"l'amour", 10, 0, "amour", "", "l'"},
            {"j'aime", 10, 0, "aime", "", "j'"},
            {"l'maison", 3, DetailElisionRefused, "", "", "l'"},
            {"l'", 3, DetailAffixApart},
            {"lamour", 2, DetailApostrophe, "amour", "", "l'"},
            {"l'ampe", 2, DetailApostrophe, "lampe"},  // an apostrophe too many
            {"L'ampe", 2, DetailApostrophe, "Lampe"},  // its capital stays with its letter
            {"dyeux", 2, DetailApostrophe, "yeux", "", "d'"},
            {"dtable", 11, 0},  // "d'" only before a vowel, an h or "yeux"
            {"la", 11, 0},      // too short to lack an apostrophe
            // Capitals of the parts.
            {"L'amour", 10, 0, "amour", "", "L'"},
            {"PARLE-T-IL", 10, 0, "PARLE", "", "", "-T-IL"},
            {"Parle-T-IL", 2, DetailCorrectionOffered, "", "Parle", "", "-t-il"},
            {"maison", 10, 0, "maison"},
            {"parle-t-elles", 11, 0},
            // A small suffix after capitals is raised; under 0x40 without its accent.
            {"CELUI-là", 2, DetailCorrectionOffered, "", "CELUI", "", "-LÀ"},
            {"CELUI-là", 2, DetailCorrectionOffered, "", "CELUI", "", "-LA", 0x40},
        });
}

TEST(RomanceElision, FrenchLigaturesAfterAnElidedArticle)
{
    RunCases("french_clitics.txt", 5,
        {
            {"l'œil", 10, 0, "œil", "", "l'", "", 0x10},
            {"l'oeil", 2, DetailVariant, "", "œil", "l'", "", 0x10},
            {"l'œil", 2, DetailVariant, "", "oeil", "l'", "", 0x20},
            {"l'oeil", 10, 0, "oeil", "", "l'", "", 0x20},
            {"l'oeil", 10, 0, "oeil", "", "l'", "", 0},
        });
}

// Under option 0x40 capitals are typed without their accents; the lexicon's
// accented words stand in for them (the prefix table serves the search).
TEST(RomanceElision, FrenchCapitalsTypedWithoutAccents)
{
    const std::string list = spelltest::ReadList("french_clitics.txt");
    lexbuild::Options o = FixtureOptions(list, 5);
    o.suggestions = true;
    const std::string file = lexbuild::Build(lexbuild::ParseList(list, 5), o);
    const auto in = [](const char* t) { return lexbuild::ToAlphabet(t, 5); };
    struct Typed { const char* token; int result; const char* word; const char* offered; };
    const Typed cases[] = {
        {"ETE", 10, "ETE", "ETE"},        // été in capitals
        {"Elise", 10, "Elise", "Elise"},  // Élise with its capital unaccented
        {"ELISE", 10, "ELISE", "ELISE"},
        {"ete", 11, "", ""},              // small letters keep their accents
        {"EtE", 2, "", "été"},            // the accents fit, the capitals do not
        {"eTE", 11, "", ""},              // a small letter keeps its accent
        {"ETA", 11, "", ""},
        {"été", 10, "été", ""},
        {"ÉTÉ", 11, "", ""},              // accented capitals are refused under 0x40
        {"L'ETE", 10, "ETE", "ETE"},      // after an elided article
        {"L'Ete", 11, "", ""},            // a small letter keeps its accent
        {"PARLE-T-IL", 10, "PARLE", ""},
        {"l'ELISE", 10, "ELISE", "ELISE"},  // a proper noun in capitals after an article
    };
    for (uint32_t hash : {0u, 4096u, 32768u, 131072u}) {
        Speller sp;
        ASSERT_EQ(sp.Open(file, 5, hash), ResultOk);
        auto& b = sp.block();
        b.Options = 0x40;
        for (int round = 0; round < 2; ++round)
            for (const Typed& c : cases) {
                const std::string where = std::string(c.token) + " hash " + std::to_string(hash);
                EXPECT_EQ(sp.Check(in(c.token)), c.result) << where;
                if (c.word[0]) {
                    EXPECT_EQ(std::string(b.Word), in(c.word)) << where;
                }
                const auto got = sp.Suggestions();
                EXPECT_EQ(got.empty() ? std::string() : got[0], in(c.offered)) << where;
            }
        // Without the option the accents must be there.
        b.Options = 0;
        EXPECT_EQ(sp.Check("ETE"), ResultNotFound);
    }
}

TEST(RomanceElision, ItalianElisionAndPronouns)
{
    RunCases("italian.txt", 9,
        {
            {"l'amico", 10, 0, "amico", "", "l'"},
            {"l'iato", 3, DetailElisionRefused, "", "", "l'"},
            {"c'era", 10, 0, "era", "", "c'"},
            {"c'ho", 3, DetailElisionRefused, "", "", "c'"},
            {"lamico", 2, DetailApostrophe, "amico", "", "l'"},
            {"l'ampada", 2, DetailApostrophe, "", "lampada"},  // an apostrophe too many
            {"l'", 3, DetailAffixApart},
            {"portarlo", 10, 0, "portar", "", "", "lo"},
            {"portarelo", 2, DetailAccentAdded, "", "portarlo", "", "lo"},
            {"PORTARELO", 2, DetailAccentAdded, "", "PORTARLO", "", "LO"},
            {"mangialo", 10, 0, "mangia", "", "", "lo"},
            {"amicolo", 11, 0},
            {"po'", 10, 0, "po'"},  // a word that ends in its apostrophe
            {"lo", 3, DetailAffixApart, "lo", "", "", "lo"},  // a pronoun on its own
            // Neither te nor teme takes a pronoun: melo, kept aside while lo is tried, is split off again.
            {"temelo", 11, 0, "", "", "", ""},
        });
}

TEST(RomanceElision, SpanishStressPlacedAndMoved)
{
    RunCases("spanish.txt", 8,
        {
            {"compralo", 2, DetailChangedOffered, "", "cómpralo", "", "lo"},  // placed
            {"cómpralo", 10, 0, "cómpra", "", "", "lo"},
            {"comprálo", 2, DetailChangedOffered, "", "cómpralo", "", "lo"},  // moved
            {"comprarlo", 10, 0, "comprar", "", "", "lo"},
            {"vamonos", 2, DetailChangedOffered, "", "vámonos", "", "nos"},  // the s the lookup added drops
            {"vamosnos", 2, DetailChangedOffered | DetailAccentAdded, "", "vámonos", "", "nos"},
            {"cómprálo", 11, 0},  // two acute accents
            {"COMPRALO", 10, 0, "", "", "", "LO", 0x40},  // capitals may go without their accent
            {"COMPRALO", 2, DetailChangedOffered, "", "CÓMPRALO", "", "LO"},  // the correction keeps the capitals
            {"Compralo", 2, DetailChangedOffered, "", "Cómpralo", "", "lo"},
        });
}

TEST(RomanceElision, CatalanMiddleDotAndPronouns)
{
    RunCases("catalan_clitics.txt", 3,
        {
            {"l'home", 10, 0, "home", "", "l'"},
            {"l'casa", 3, DetailElisionRefused, "", "", "l'"},
            {"col·lecció", 10, 0},
            {"col.lecció", 10, 0},           // found through the middle dot
            {"col.lecció", 10, 0, "", "", "", "", 0x40},
            {"col.lecció", 11, DetailVariant, "", "", "", "", 0x80},
            {"portar-lo", 10, 0, "portar", "", "", "-lo"},
            {"porta'l", 10, 0, "porta", "", "", "'l"},
            {"casa-lo", 3, DetailSuffixRefused, "", "", "", "-lo"},
        });
}

// A middle dot taken out as an ignore character comes back between two l.
TEST(RomanceElision, CatalanMiddleDotAsIgnoreCharacter)
{
    const std::string file = Fixture("catalan_clitics.txt", 3);
    const auto in = [](const char* t) { return lexbuild::ToAlphabet(t, 3); };
    struct Marked { const char* token; int result; uint32_t marks; };  // marks: position 0 is the top bit
    for (const Marked& c : {Marked{"col·lecció", 10, 0x80000000u >> 3}, Marked{"l'col·lecció", 3, 0x80000000u >> 5},
                            Marked{"collecció", 11, 0}, Marked{"col·leccio", 11, 0}}) {
        Speller sp;
        ASSERT_EQ(sp.Open(file, 3), ResultOk);
        sp.block().IgnoreChar = in("·")[0];
        EXPECT_EQ(sp.Check(in(c.token)), c.result) << c.token;
        EXPECT_EQ(sp.block().SessionValues[0], c.marks) << c.token;
    }
}

TEST(RomanceElision, PortugueseCliticsAndFutureStems)
{
    RunCases("portuguese.txt", 12,
        {
            {"comprá-lo", 10, 0, "comprá", "", "", "-lo"},
            {"comprar-lo", 2, DetailAccentAdded | DetailStemEndingChanged, "", "comprá-lo", "", "-lo"},
            {"Comprar-lo", 2, DetailAccentAdded | DetailStemEndingChanged, "", "Comprá-lo", "", "-lo"},
            {"comprar-me", 10, 0, "comprar", "", "", "-me"},
            {"fazer-lhe", 2, DetailInfinitiveRestored, "", "far-lhe", "", "-lhe"},
            {"fazer-lo", 2, DetailInfinitiveRestored, "", "fá-lo", "", "-lo"},
            {"casa-lo", 3, DetailSuffixRefused, "", "", "", "-lo"},  // no pronoun after a noun
            {"comprar-xx", 11, 0, "", "", "", "-xx"},                // a pronoun class without rules
            {"-lo", 3, DetailAffixApart, "-lo"},  // a pronoun written apart
        });
}

TEST(GreekForms, SigmaDigitsCapitalsAccentsAndElision)
{
    RunCases("greek_forms.txt", 15,
        {
            {"λόγοσ", 10, 0},     // a sigma at the end is the final sigma
            {"λόγοσ'", 11, 0},    // not before an apostrophe
            {"ΛΟΓΟΣ", 10, 0},     // capitals without their accent
            {"σπίτί", 10, 0},     // an enclitic second accent
            {"άνθρώπός", 10, 0},  // of three accents only the second goes
            {"άνθρώπος", 11, 0},
            {"μετ'", 10, 0},      // an elided ending
            {"'ναι", 10, 0},      // a dropped beginning
            {"2ος", 10, 0},       // digits before a form that allows them
            {"2λόγος", 11, 0},
            {"Λογος", 11, 0},     // a missing accent after an initial capital ...
            {"Λογος", 10, 0, "", "", "", "", 64},  // ... is looked for only under option 64
        });
}

// Command 100 makes suggestions for the word proper and puts the elided
// prefix and the clitic back around them; a candidate must take both.
TEST(RomanceElision, SuggestionsKeepTheSplitParts)
{
    struct Offer {
        const char* list;
        int language;
        const char* token;
        const char* offered;  // in the list
        const char* refused;  // not in the list ("" = none)
    };
    const Offer cases[] = {
        {"french_clitics.txt", 5, "l'amuor", "l'amour", ""},
        {"french_clitics.txt", 5, "L'amuor", "L'amour", "L'Amour"},
        {"french_clitics.txt", 5, "l'tabel", "", "l'table"},  // "d'"-like elision needs a vowel
        {"french_clitics.txt", 5, "parel-t-il", "parle-t-il", "parlent-t-il"},
        {"french_clitics.txt", 5, "PAREL-T-IL", "PARLE-T-IL", ""},
        {"french_clitics.txt", 5, "L'AMUOR", "L'AMOUR", ""},
        {"french_clitics.txt", 5, "Parel-t-il", "Parle-t-il", ""},
        {"italian.txt", 9, "l'amicco", "l'amico", ""},
        {"catalan_clitics.txt", 3, "portra-lo", "portar-lo", "casa-lo"},
        {"portuguese.txt", 12, "compar-me", "comprar-me", "casa-me"},  // a noun takes no pronoun
    };
    for (const Offer& c : cases) {
        const std::string list = spelltest::ReadList(c.list);
        lexbuild::Options o = FixtureOptions(list, c.language);
        o.suggestions = true;
        Speller sp;
        ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList(list, c.language), o), c.language), ResultOk) << c.token;
        const auto in = [&](const char* w) { return lexbuild::ToAlphabet(w, c.language); };
        auto& b = sp.block();
        b.SuggestAll = 1;
        b.SuggestStep = 0;
        b.SplitSwitch = 1;
        b.Command = CmdSuggest;
        const int r = Lxspl(in(c.token).c_str(), &b);
        EXPECT_TRUE(r == ResultExhausted || r == ResultListFull || r == ResultMore) << c.token << " " << r;
        const auto got = sp.Suggestions();
        std::string all;
        for (const auto& g : got) all += g + "|";
        if (c.offered[0]) {
            EXPECT_NE(std::find(got.begin(), got.end(), in(c.offered)), got.end()) << c.token << ": " << all;
        }
        if (c.refused[0]) {
            EXPECT_EQ(std::find(got.begin(), got.end(), in(c.refused)), got.end()) << c.token << ": " << all;
        }
    }
}

// The rules build their forms in growing strings: a form longer than the
// lexicon's longest word is no word, whatever the rule appends.
TEST(RomanceElision, GrowingFormsStopAtTheLongestWord)
{
    const std::string list = spelltest::ReadList("portuguese.txt");
    lexbuild::Options o = FixtureOptions(list, 12);
    o.maxWordLength = 10;
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList(list, 12), o), 12), ResultOk);
    EXPECT_EQ(sp.Check(lexbuild::ToAlphabet("comprá-lo", 12)), ResultFound);  // "comprar" fits
    EXPECT_EQ(sp.Check(std::string(60, 'a') + "\xE1-lo"), ResultNotFound);
    EXPECT_EQ(sp.Check(std::string(56, 'a') + "quer-lo"), ResultNotFound);

    const std::string greek = spelltest::ReadList("greek_forms.txt");
    lexbuild::Options g;
    g.language = 15;
    g.maxWordLength = 3;
    Speller el;
    ASSERT_EQ(el.Open(lexbuild::Build(lexbuild::ParseList(greek, 15), g), 15), ResultOk);
    EXPECT_EQ(el.Check(lexbuild::ToAlphabet("μετ'", 15)), ResultNotFound);  // "μετά" is longer than 3
    EXPECT_EQ(el.Check(lexbuild::ToAlphabet("'ναι", 15)), ResultNotFound);
}

TEST(RomanceElision, CorruptElisionTables)
{
    const std::string list = spelltest::ReadList("french_clitics.txt");
    lexbuild::Options o = FixtureOptions(list, 5);
    o.corruption = lexbuild::Corruption::ElisionSize;
    Speller refused;
    EXPECT_EQ(refused.Open(lexbuild::Build(lexbuild::ParseList(list, 5), o), 5), ResultError);
    EXPECT_EQ(refused.block().Status & StatusBadHeader, StatusBadHeader);

    // Every entry taken and none matching: every probe ends, nothing splits.
    o.corruption = lexbuild::Corruption::ElisionFull;
    Speller full;
    ASSERT_EQ(full.Open(lexbuild::Build(lexbuild::ParseList(list, 5), o), 5), ResultOk);
    for (const char* w : {"l'amour", "parle-t-il", "lamour", "l'", "maison"}) {
        const int r = full.Check(w);
        EXPECT_TRUE(r == ResultNotFound || r == ResultFound || r == ResultWrongForm || r == ResultNoWord) << w;
    }
    EXPECT_EQ(full.Check("l'amour"), ResultNotFound);
    EXPECT_EQ(full.Check("maison"), ResultFound);

    // Cut short at every section boundary: refused at open, or checks that end.
    const std::string file = Fixture("french_clitics.txt", 5);
    for (size_t cut : lexbuild::SectionBoundaries(file)) {
        Speller sp;
        if (sp.Open(file.substr(0, cut), 5) != ResultOk) continue;
        for (const char* w : {"l'amour", "parle-t-il", "lamour"}) sp.Check(w);
    }
}

TEST(RomanceElision, AttributeMasksAndPairRules)
{
    pelmac::Session s;
    s.lexicon.LanguageCode = 5;
    s.lexicon.ClassTable = CharClassTableFor(5);
    pelmac::SpreadElisionAttribute(s, 0x23, 0);
    EXPECT_EQ(s.affix.PrefixMask, 0x04);
    EXPECT_EQ(s.affix.SuffixMask, 0x0100);
    pelmac::SpreadElisionAttribute(s, 0x11, 1);  // a second form adds its masks
    EXPECT_EQ(s.affix.PrefixMask, 0x05);
    EXPECT_EQ(s.affix.SuffixMask, 0x0180);

    struct Spread { int language, attribute, prefix, suffix; };
    for (const Spread& c : {Spread{3, 0x23, 0x200, 0x002}, Spread{9, 0x1B, 0x400, 0x100}, Spread{12, 3, 0, 0x400},
                            Spread{12, 0, 0, 0x080}, Spread{8, 0x25, 0, 0x400}}) {
        pelmac::Session t;
        t.lexicon.LanguageCode = static_cast<uint8_t>(c.language);
        pelmac::SpreadElisionAttribute(t, c.attribute, 0);
        EXPECT_EQ(t.affix.PrefixMask, c.prefix) << c.language << " " << c.attribute;
        EXPECT_EQ(t.affix.SuffixMask, c.suffix) << c.language << " " << c.attribute;
    }

    SpellRequestBlock b{};
    b.Language = 5;
    std::strcpy(s.affix.Prefix, "d'");
    EXPECT_EQ(pelmac::CheckElisionPair("yeux", 4, b, s), ResultFound);
    EXPECT_EQ(pelmac::CheckElisionPair("table", 5, b, s), ResultNotFound);
    EXPECT_EQ(pelmac::CheckElisionPair("homme", 5, b, s), ResultFound);
    s.affix.Prefix[0] = '\0';
    std::strcpy(s.affix.Suffix, "-il");
    s.affix.SuffixClass = static_cast<int16_t>(0x8080);
    EXPECT_EQ(pelmac::CheckElisionPair("parla", 5, b, s), ResultNotFound);
    std::strcpy(s.affix.Suffix, "-t-il");
    EXPECT_EQ(pelmac::CheckElisionPair("parla", 5, b, s), ResultFound);
}

}  // namespace

namespace {

// A session of language 8 with a suggestion list of its own.
struct SpanishSession {
    SpanishSession()
    {
        s.lexicon.LanguageCode = 8;
        s.lexicon.ClassTable = CharClassTableFor(8);
        s.lexicon.MaxWordLength = 64;
        s.check.List.Buffer = buffer;
        s.check.List.Offsets = offsets;
        s.check.List.Capacity = SuggestionCapacity;
        s.check.List.MaxCount = MaxSuggestions;
        std::strcpy(s.affix.Suffix, "lo");
        s.affix.SuffixMask = 0x200;
        s.affix.StressOffset = 5;
    }
    std::string first() const { return s.check.List.Count ? std::string(buffer + offsets[0]) : std::string(); }
    pelmac::Session s;
    SpellRequestBlock b{};
    char buffer[SuggestionCapacity] = {};
    int16_t offsets[MaxSuggestions] = {};
};

TEST(RomanceElision, StressAccentForClitics)
{
    {
        SpanishSession t;
        std::string w = "compra";
        EXPECT_EQ(pelmac::AccentForClitics(w, 0, false, false, false, t.b, t.s), ResultChanged);
        EXPECT_EQ(t.first(), lexbuild::ToAlphabet("cómpralo", 8));
        EXPECT_EQ(t.b.Detail, DetailChangedOffered);
    }
    {
        SpanishSession t;  // the accent is there already
        std::string w = lexbuild::ToAlphabet("cómpra", 8);
        EXPECT_EQ(pelmac::AccentForClitics(w, 0, false, false, false, t.b, t.s), ResultFound);
        EXPECT_EQ(t.s.check.List.Count, 0);
    }
    {
        SpanishSession t;  // the last letter drops before the clitic
        std::string w = lexbuild::ToAlphabet("cómpras", 8);
        t.s.affix.StressOffset = 6;
        EXPECT_EQ(pelmac::AccentForClitics(w, 0, true, false, false, t.b, t.s), ResultChanged);
        EXPECT_EQ(t.first(), lexbuild::ToAlphabet("cómpralo", 8));
        EXPECT_EQ(t.b.Detail, DetailAccentAdded);
    }
    {
        SpanishSession t;  // an acute on another vowel moves to the stressed one
        std::string w = lexbuild::ToAlphabet("comprá", 8);
        EXPECT_EQ(pelmac::AccentForClitics(w, 0, false, false, false, t.b, t.s), ResultChanged);
        EXPECT_EQ(t.first(), lexbuild::ToAlphabet("cómpralo", 8));
    }
    {
        SpanishSession t;  // no stressed vowel to mark: the form stands, nothing is offered
        std::string w = "comprar";
        t.s.affix.StressOffset = 0;
        EXPECT_EQ(pelmac::AccentForClitics(w, 0, false, false, false, t.b, t.s), ResultFound);
        EXPECT_EQ(t.s.check.List.Count, 0);
    }
    {
        SpanishSession t;  // capitals typed under option 0x40 keep the word as it is
        std::string w = "compra";
        t.b.Options = 0x40;
        t.s.check.CaseCode = CaseAllUpper;
        EXPECT_EQ(pelmac::AccentForClitics(w, 0, false, false, false, t.b, t.s), ResultFound);
    }
    {
        SpanishSession t;  // a form that takes no clitic
        std::string w = "compra";
        t.s.affix.SuffixMask = 0;
        EXPECT_EQ(pelmac::AccentForClitics(w, 0, false, false, false, t.b, t.s), ResultNotFound);
        EXPECT_STREQ(t.s.affix.Suffix, "");
    }
}

TEST(RomanceElision, LeadingCapitals)
{
    struct Lead { uint32_t mask; int length, stem; bool expected; };
    const Lead cases[] = {
        {0x80000000u, 5, 0, true},    // one initial capital, no stem
        {0xF8000000u, 5, 3, true},    // all capitals
        {0xC0000000u, 5, 3, false},   // two capitals
        {0xE0000000u, 5, 3, true},    // three capitals, then small letters
        {0xE8000000u, 6, 3, false},   // a capital after the small letters
        {0xF0000000u, 6, 3, false},   // more capitals than the stem
    };
    for (const Lead& c : cases) {
        pelmac::Session s;
        s.check.CaseMask[0] = c.mask;
        EXPECT_EQ(pelmac::LeadingCapitals(s, c.length, c.stem), c.expected) << std::hex << c.mask;
    }
}

}  // namespace

namespace {

// Tokens made of the fixtures' letters, apostrophes and hyphens, up to the
// longest word: every rule ends with a verdict (and stays inside its buffers
// under the sanitizers).
TEST(RomanceElision, AnyTokenEndsWithAVerdict)
{
    const char* const fixtures[][2] = {{"french_clitics.txt", "5"}, {"italian.txt", "9"}, {"spanish.txt", "8"},
                                       {"catalan_clitics.txt", "3"}, {"portuguese.txt", "12"}, {"greek_forms.txt", "15"}};
    const std::string latin = "aeioulrtsnzqc'-\xE1\xE9\xED\xF3\xFA\xEA\xF4\xB7.";
    const std::string greek = "\xB9\xBA\xBE\xBF\xC4\xC5\xCB\xCC\xCF\xFD\xC7\xD1'-2";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (const auto& f : fixtures) {
        const int language = std::stoi(f[1]);
        const std::string& letters = language == 15 ? greek : latin;
        Speller sp;
        ASSERT_EQ(sp.Open(Fixture(f[0], language), language, 4096), ResultOk) << f[0];
        for (int i = 0; i < 1500; ++i) {
            std::string token;
            const size_t n = 1 + next() % 64;
            for (size_t k = 0; k < n; ++k) token += letters[next() % letters.size()];
            sp.block().Options = (i % 3 == 0 && (language == 5 || language == 8)) ? 0x40 : 0;
            const int r = sp.Check(token);
            EXPECT_TRUE(r == 2 || r == 3 || r == 4 || r == 10 || r == 11) << f[0] << " " << token << " " << r;
        }
    }
}

}  // namespace

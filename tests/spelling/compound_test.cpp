// German and Dutch compounds: the split into head, element and tail, the
// corrections of whole compounds and the compound tables at open.
#include <gtest/gtest.h>

#include <random>

#include "speller.h"
#include "spellutil.h"
// After the checker: the fixture brings in Qt and its "slots".
#include "spellfixture.h"

using namespace spell;
using spelltest::Speller;

namespace {

lexbuild::Options GermanOptions()
{
    lexbuild::Options o;
    o.language = 6;
    o.compounds.enabled = true;
    o.compounds.elements = {"s"};
    o.compounds.groups = {{"s"}};
    return o;
}

lexbuild::Options DutchOptions()
{
    lexbuild::Options o;
    o.language = 11;
    o.compounds.enabled = true;
    o.compounds.elements = {"s"};
    return o;
}

std::string Built(const char* list, const lexbuild::Options& o)
{
    return lexbuild::Build(lexbuild::ParseList(spelltest::ReadList(list), o.language), o);
}

struct Case {
    const char* token;  // UTF-8
    int result;
    uint32_t detail;
    const char* suggestion;
};

// The verdict of every case, as one text, so that two runs compare at once.
std::string Verdicts(const std::string& file, int language, uint32_t hashMemory, const std::vector<Case>& cases,
                     bool expect)
{
    Speller sp;
    const int opened = sp.Open(file, language, hashMemory);
    EXPECT_EQ(opened, ResultOk) << std::hex << sp.block().Status;
    std::string all;
    if (opened != ResultOk) return all;
    for (const Case& c : cases) {
        const std::string token = lexbuild::ToAlphabet(c.token, language);
        const int r = sp.Check(token);
        const auto got = sp.Suggestions();
        const std::string first = got.empty() ? std::string() : got[0];
        if (expect) {
            EXPECT_EQ(r, c.result) << c.token << " memory " << hashMemory;
            EXPECT_EQ(sp.block().Detail, c.detail) << c.token << " memory " << hashMemory;
            EXPECT_EQ(first, lexbuild::ToAlphabet(c.suggestion, language)) << c.token << " memory " << hashMemory;
        }
        all += c.token + std::string(" ") + std::to_string(r) + " " + std::to_string(sp.block().Detail) + " " +
               std::to_string(sp.block().Flags) + " " + first + "|" + std::to_string(got.size()) + "\n";
    }
    return all;
}

void RunCases(const std::string& file, int language, const std::vector<Case>& cases)
{
    const std::string plain = Verdicts(file, language, 0, cases, true);
    for (uint32_t memory : {4096u, 32768u, 131072u}) {
        // The hash table is a cache: it never changes a verdict, warm or cold.
        EXPECT_EQ(Verdicts(file, language, memory, cases, true), plain) << memory;
    }
}

const std::vector<Case> GermanCases = {
    // Head with an empty element and a tail.
    {"Haustür", ResultFound, 0, ""},
    {"haustür", ResultChanged, DetailCorrectionOffered, "Haustür"},
    {"HAUSTÜR", ResultFound, 0, ""},
    {"Türhaus", ResultFound, 0, ""},
    {"Hausflasche", ResultFound, 0, ""},
    {"(Haustür).", ResultFound, 0, ""},
    {"haustür.", ResultChanged, DetailCorrectionOffered, "Haustür"},
    // A hyphen between a plain head and its tail: offered joined.
    {"Haus-Tür", ResultChanged, DetailWordRule, "Haustür"},
    {"HAUS-TÜR", ResultChanged, DetailWordRule, "HAUSTÜR"},
    // A head in capitals stands before a hyphen, and only there.
    {"UKW-Sender", ResultFound, 0, ""},
    {"UKWSender", ResultNotFound, 0, ""},
    // SS for the sharp s, in a word and in a compound.
    {"STRASSE", ResultFound, 0, ""},
    {"HAUSSTRASSE", ResultFound, 0, ""},
    {"Fußsohle", ResultFound, 0, ""},
    {"FUSSSOHLE", ResultChanged, DetailWordRule, "FUSS-SOHLE"},
    // A tail that stands only after a hyphen gets one, the sharp s staying "SS".
    {"FUSSABC", ResultChanged, DetailWordRule, "FUSS-ABC"},
    {"Fuß-ABC", ResultFound, 0, ""},
    {"Hausstrasse", ResultNotFound, 0, ""},
    // Digits before a suffix that may follow a numeral.
    {"3fach", ResultFound, 0, ""},
    {"3-fach", ResultChanged, DetailWordRule | 0x400000, "3fach"},
    {"fach", ResultFound, 0, ""},
    {"3haus", ResultNotFound, 0, ""},
    // The alternative joining element of a head.
    {"Arbeitszimmer", ResultFound, 0, ""},
    {"Arbeitzimmer", ResultChanged, DetailWordRule, "Arbeitszimmer"},
    // Shared seam letters: kept as two before a vowel, tripled before l or r.
    {"Schiffahrt", ResultFound, 0, ""},
    {"Sauerstofflasche", ResultChanged, DetailWordRule, "Sauerstoffflasche"},
    // Full stops: a form that needs one, and a short abbreviation written with it.
    {"bzw.", ResultFound, 0, ""},
    {"bzw", ResultWrongForm, DetailNeedsFullStop, ""},
    {"usw.", ResultFound, 0, ""},
    {"usw", ResultNotFound, 0, ""},
    // Two words written as one (form flag 0x20).
    {"zumbeispiel", ResultChanged, 0, "zum Beispiel"},
    {"Soweit", ResultFound, 0, ""},
    {"soweit", ResultChanged, 0, "so weit"},
    {"und", ResultFound, 0, ""},
    {"undhaus", ResultNotFound, 0, ""},
};

TEST(Compounds, GermanCompoundsAndCorrections)
{
    RunCases(Built("german_compounds.txt", GermanOptions()), 6, GermanCases);
}

TEST(Compounds, DutchCompoundsAndCorrections)
{
    RunCases(Built("dutch_compounds.txt", DutchOptions()), 11,
             {
                 {"stadsbus", ResultFound, 0, ""},
                 {"zeebus", ResultFound, 0, ""},
                 // The tail asks for a diaeresis on the letter after the seam.
                 {"zeeegel", ResultChanged, DetailIgnoreMarks, "zeeëgel"},
                 {"egel", ResultFound, 0, ""},
                 // A hyphen at the seam stands between clashing vowels only.
                 {"zee-egel", ResultFound, 0, ""},
                 {"zee-bus", ResultChanged, DetailWordRule, "zeebus"},
                 // A seam repair with the only head found and no element is no compound.
                 {"zeeëgel", ResultNotFound, 0, ""},
                 // Outside German digits and suffix take a hyphen.
                 {"3-jarig", ResultFound, 0, ""},
                 {"3jarig", ResultChanged, DetailWordRule, "3-jarig"},
                 {"busstad", ResultNotFound, 0, ""},
                 // A tail that ends a compound only after a hyphen.
                 {"stads-ABC", ResultFound, 0, ""},
                 {"stadsABC", ResultChanged, DetailWordRule, "stads-ABC"},
                 // Accents of emphasis folded in a compound.
                 {"zeebús", ResultChanged, 0, "zeebus"},
                 // Before a hyphen: the head with its element stands; a whole compound does not.
                 {"stads-", ResultFound, 0, ""},
                 {"stadsbus-", ResultWrongForm, DetailHyphenAfter, ""},
             });
}

TEST(Compounds, HyphensNextToTheWord)
{
    RunCases(Built("german_compounds.txt", GermanOptions()), 6,
             {
                 {"-tür", ResultFound, 0, ""},
                 {"-Tür", ResultChanged, DetailCorrectionOffered, "tür"},
                 {"UKW-", ResultFound, 0, ""},
                 {"Haus-", ResultChanged, DetailWordRule, "Haus"},
                 {"Haustür-", ResultChanged, DetailWordRule, "Haustür"},
             });
}

TEST(Compounds, AHyphenAtTheSeamStandsOnlyBetweenVowels)
{
    lexbuild::Options o;
    o.language = 13;
    o.compounds.enabled = true;
    const std::string words = "auto head=1 tail=2\nijs tail=2\nhuis head=1 tail=2\nbus tail=2\n";
    RunCases(lexbuild::Build(lexbuild::ParseList(words, 13), o), 13,
             {
                 {"autoijs", ResultFound, 0, ""},
                 {"auto-ijs", ResultFound, 0, ""},
                 {"huisbus", ResultFound, 0, ""},
                 {"huis-bus", ResultChanged, DetailWordRule, "huisbus"},
             });
}

TEST(Compounds, LanguageSeventeenElements)
{
    // Language 17 writes its joining elements five bytes wide.
    lexbuild::Options o;
    o.language = 17;
    o.compounds.enabled = true;
    o.compounds.elements = {"s"};
    o.compounds.groups = {{"s", "e"}};
    const std::string words =
        "state head=1 el=1\nman tail=2\ntown head=1 grp=1\ntownsman tail=2\nregering head=1 el=1\nsake tail=2\n";
    RunCases(lexbuild::Build(lexbuild::ParseList(words, 17), o), 17,
             {
                 {"statesman", ResultFound, 0, ""},
                 {"townman", ResultChanged, DetailWordRule, "townsman"},
                 {"townsman", ResultFound, 0, ""},
                 // The "s" element and a tail's first "s" are written as one "s".
                 {"regeringsake", ResultFound, 0, ""},
                 {"regeringssake", ResultChanged, DetailWordRule, "regeringsake"},
             });
}

TEST(Compounds, TheSecondReadingOfTwoWordsNeedsAnInitialCapital)
{
    // Sorted by case class, the second reading is the one written as two words.
    const std::string words = "wohl head=1\nSowohl run=1\nsowohl\n";
    lexbuild::Options o = GermanOptions();
    RunCases(lexbuild::Build(lexbuild::ParseList(words, 6), o), 6,
             {
                 {"Sowohl", ResultFound, 0, ""},
                 {"SOWOHL", ResultFound, 0, ""},
                 {"sowohl", ResultNotFound, 0, ""},
                 {"SoWohl", ResultChanged, DetailCorrectionOffered, "Sowohl"},
             });
}

TEST(Compounds, CapitalsWithSSAtAHyphenedSeam)
{
    Speller sp;
    ASSERT_EQ(sp.Open(Built("german_compounds.txt", GermanOptions()), 6), ResultOk);
    const std::string token = "FUSS-SOHLE";
    EXPECT_NE(sp.Check(token), ResultFound);
    sp.block().Options = 0x80;  // the hyphen may stand after a sharp s written "SS"
    EXPECT_EQ(sp.Check(token), ResultFound);
}

TEST(Compounds, AnElementIndexBeyondTheTableIsNoElement)
{
    lexbuild::Options o = GermanOptions();
    o.compounds.elements = {"s"};
    RunCases(lexbuild::Build(lexbuild::ParseList("haus head=1 el=40 req=1\ntür tail=2\n", 6), o), 6,
             {
                 {"haustür", ResultFound, 0, ""},
                 {"haustürtür", ResultNotFound, 0, ""},
             });
}

// A session opened and set up for the word rules by one check, for direct calls.
pelmac::Session* ReadySession(Speller& sp, const std::string& file, int language)
{
    if (sp.Open(file, language) != ResultOk) return nullptr;
    sp.Check("und");
    return pelmac::SessionOf(sp.block());
}

TEST(Compounds, LetterVariantsRestoreASeamLetter)
{
    Speller sp;
    pelmac::Session* s = ReadySession(sp, lexbuild::Build(lexbuild::ParseList("schifffahrt\nzukker\n", 6), GermanOptions()), 6);
    ASSERT_NE(s, nullptr);
    const uint32_t none[2] = {0, 0};
    struct Variant {
        const char* part;
        bool restore;
        int result;
        const char* after;
    };
    for (const Variant& v : std::vector<Variant>{
             {"schiffahrt", true, ResultChanged, "schifffahrt"},
             {"zucker", true, ResultChanged, "zukker"},
             {"zucher", true, ResultNotFound, "zucher"},
             {"schifffahrt", false, ResultFound, "schiffahrt"},
             {"zukker", false, ResultFound, "zucker"},
             {"haus", false, ResultNotFound, "haus"},
         }) {
        std::string part = v.part;
        EXPECT_EQ(pelmac::TryLetterVariants(part, none, v.restore, sp.block(), *s), v.result) << v.part;
        EXPECT_EQ(part, v.after) << v.part;
    }
}

TEST(Compounds, WithTheCompoundMarkOnlyTheFirstPositionIsRestored)
{
    Speller sp;
    pelmac::Session* s = ReadySession(sp, lexbuild::Build(lexbuild::ParseList("zee var=1\nnaief var=1\n", 11), DutchOptions()), 11);
    ASSERT_NE(s, nullptr);
    const uint32_t none[2] = {0, 0};
    struct Row {
        const char* part;
        bool compoundMark;
        int result;
        const char* after;
    };
    for (const Row& r : std::vector<Row>{
             {"zëe", false, ResultChanged, "zee"},
             {"zëe", true, ResultChanged, "zee"},
             {"naïef", false, ResultChanged, "naief"},
             {"naïef", true, ResultNotFound, "naïef"},
         }) {
        const int16_t flags = s->Flags;
        if (r.compoundMark) s->Flags |= 0x0008;
        std::string part = lexbuild::ToAlphabet(r.part, 11);
        EXPECT_EQ(pelmac::TryLetterVariants(part, none, true, sp.block(), *s), r.result) << r.part << " " << r.compoundMark;
        EXPECT_EQ(part, lexbuild::ToAlphabet(r.after, 11)) << r.part << " " << r.compoundMark;
        s->Flags = flags;
    }
}

TEST(Compounds, AtMostFifteenHeadsAreTaken)
{
    // Every prefix of the alphabet is a head; "yy" ends a word only after the
    // sixteenth, "pzz" after the fifteenth.
    const std::string alphabet = "abcdefghijklmnop";
    std::string words;
    for (size_t n = 1; n <= alphabet.size(); ++n) words += alphabet.substr(0, n) + " head=1\n";
    words += "pzz tail=2\nyy tail=2\n";
    const lexbuild::Options o = GermanOptions();
    Speller sp;
    ASSERT_EQ(sp.Open(lexbuild::Build(lexbuild::ParseList(words, 6), o), 6), ResultOk);
    EXPECT_EQ(sp.Check("abcdefghijklmnopzz"), ResultFound);
    EXPECT_EQ(sp.Check("abcdefghijklmnopyy"), ResultNotFound);
    // The same word with only the long heads is a compound.
    Speller few;
    ASSERT_EQ(few.Open(lexbuild::Build(lexbuild::ParseList("abcdefghijklmnop head=1\nyy tail=2\n", 6), o), 6), ResultOk);
    EXPECT_EQ(few.Check("abcdefghijklmnopyy"), ResultFound) << few.block().Detail << " " << (few.Suggestions().empty() ? "" : few.Suggestions()[0]);
}

TEST(Compounds, AHeadWhoseSlotEqualsTheTableSizeIsFound)
{
    uint16_t primary = 0, secondary = 0;
    HashWord("haus", 0, 3, primary, secondary);
    ASSERT_GT(secondary, 4);
    lexbuild::Options o = GermanOptions();
    o.compounds.headSlots = secondary;
    Speller sp;
    ASSERT_EQ(sp.Open(Built("german_compounds.txt", o), 6), ResultOk);
    EXPECT_EQ(sp.Check(lexbuild::ToAlphabet("Haustür", 6)), ResultFound);
}

TEST(Compounds, UnsoundCompoundTablesAreRefusedAtOpen)
{
    using C = lexbuild::Corruption;
    for (C c : {C::HeadLengths, C::ElementTable, C::AlternativeTable}) {
        lexbuild::Options o = GermanOptions();
        o.compounds.elements = {"s"};
        o.corruption = c;
        Speller sp;
        EXPECT_EQ(sp.Open(Built("german_compounds.txt", o), 6), ResultError) << static_cast<int>(c);
        EXPECT_EQ(sp.block().Status & StatusBadHeader, StatusBadHeader) << static_cast<int>(c);
        EXPECT_EQ(sp.block().Session, nullptr);
    }
    // A head table full of noise opens; every word still gets a verdict.
    lexbuild::Options o = GermanOptions();
    o.corruption = C::HeadTableNoise;
    const std::string file = Built("german_compounds.txt", o);
    Speller sp;
    ASSERT_EQ(sp.Open(file, 6), ResultOk);
    for (const Case& c : GermanCases) {
        const int r = sp.Check(lexbuild::ToAlphabet(c.token, 6));
        EXPECT_TRUE(r == ResultFound || r == ResultNotFound || r == ResultChanged || r == ResultWrongForm) << c.token;
    }
    EXPECT_EQ(sp.Check(lexbuild::ToAlphabet("Haus", 6)), ResultFound);
}

// Every pair and many triples of the fixture's words, joined plainly, with a
// hyphen or with "s", in three capitalisations.
// Every pair and many triples of a fixture's words, joined plainly, with a
// hyphen or with "s", and seeded runs of the letters the seam rules look at
// (up to the longest word), each in three capitalisations.
std::vector<std::string> JoinedTokens(const std::vector<std::string>& parts, const std::vector<std::string>& letters)
{
    std::vector<std::string> out;
    auto cased = [&](const std::string& t) {
        std::string initial = t, upper = t;
        if (!initial.empty() && initial[0] >= 'a' && initial[0] <= 'z') initial[0] = static_cast<char>(initial[0] - 32);
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        out.push_back(t);
        out.push_back(initial);
        out.push_back(upper);
    };
    for (const auto& a : parts)
        for (const auto& b : parts)
            for (const char* joint : {"", "-", "s"}) {
                cased(a + joint + b);
                if (a.size() + b.size() < 10) cased(a + joint + b + parts[(a.size() + b.size()) % parts.size()]);
            }
    std::mt19937 random(22);
    for (int i = 0; i < 1500; ++i) {
        std::string t;
        const int length = 1 + static_cast<int>(random() % 40) + (i % 50 == 0 ? 24 : 0);
        for (int k = 0; k < length; ++k) t += letters[random() % letters.size()];
        cased(t);
    }
    out.push_back(std::string(64, 's'));
    out.push_back(std::string(30, 'a') + "-" + std::string(33, 'b'));
    return out;
}

void ExpectEqualVerdicts(const std::string& file, int language, const std::vector<std::string>& tokens,
                         const char* sample)
{
    for (int aux : {0, 1}) {
        auto run = [&](uint32_t memory) {
            Speller sp;
            EXPECT_EQ(sp.Open(file, language, memory), ResultOk);
            sp.block().AuxSwitch = aux;
            std::string all;
            for (const auto& t : tokens) {
                const int r = sp.Check(lexbuild::ToAlphabet(t, language));
                const auto got = sp.Suggestions();
                all += t + " " + std::to_string(r) + " " + std::to_string(sp.block().Detail) + " " +
                       std::to_string(sp.block().Flags) + " " + (got.empty() ? "" : got[0]) + "\n";
            }
            return all;
        };
        const std::string plain = run(0);
        if (aux == 0) {
            EXPECT_NE(plain.find(sample), std::string::npos);
        }
        for (uint32_t memory : {4096u, 32768u, 131072u}) EXPECT_EQ(run(memory), plain) << memory << " aux " << aux;
    }
}

TEST(Compounds, HashMemoryNeverChangesAVerdict)
{
    ExpectEqualVerdicts(Built("german_compounds.txt", GermanOptions()), 6,
                        JoinedTokens({"haus", "tür", "straße", "arbeit", "zimmer", "schiff", "fahrt", "sauerstoff",
                                      "flasche", "ukw", "sender", "fach", "und", "3", "ss", "bzw", "fuß", "abc"},
                                     {"a", "e", "i", "o", "u", "s", "n", "r", "t", "f", "h", "k", "c", "-", "3", "ü", "ß"}),
                        "haustür 2");
    ExpectEqualVerdicts(Built("dutch_compounds.txt", DutchOptions()), 11,
                        JoinedTokens({"zee", "egel", "stad", "bus", "jarig", "abc", "3", "ëgel", "s"},
                                     {"a", "e", "i", "o", "u", "s", "d", "b", "g", "l", "j", "-", "3", "ë", "ï", "é"}),
                        "zeeegel 2");
}

TEST(Compounds, ATruncatedCompoundLexiconIsRefused)
{
    lexbuild::Options o = GermanOptions();
    o.compounds.elements = {"s", "es"};
    const std::string file = Built("german_compounds.txt", o);
    for (size_t cut : lexbuild::SectionBoundaries(file)) {
        Speller sp;
        EXPECT_EQ(sp.Open(file.substr(0, cut), 6, 4096), ResultError) << cut;
        EXPECT_NE(sp.block().Status & (StatusReadFailed | StatusSeekFailed), 0) << cut;
        EXPECT_EQ(sp.block().Session, nullptr);
    }
}

TEST(Compounds, LongCompoundsStayWithinTheLongestWord)
{
    // A correction that would grow past the longest word is not offered.
    lexbuild::Options o = GermanOptions();
    o.maxWordLength = 16;
    Speller sp;
    ASSERT_EQ(sp.Open(Built("german_compounds.txt", o), 6), ResultOk);
    EXPECT_EQ(sp.Check("Sauerstofflasche"), ResultNotFound);
    EXPECT_EQ(sp.Suggestions().size(), 0u);
    EXPECT_EQ(sp.Check(std::string(64, 'a')), ResultNotFound);
}

}  // namespace

namespace {

// What a check gives with AuxSwitch set or not: result, Detail, Flags and the first suggestion.
struct AuxCase {
    const char* token;
    int aux;
    int result;
    uint32_t detail;
    uint16_t flags;
    const char* suggestion;
};

void RunAuxCases(const std::string& file, int language, const std::vector<AuxCase>& cases)
{
    for (uint32_t memory : {0u, 4096u, 32768u, 131072u}) {
        Speller sp;
        ASSERT_EQ(sp.Open(file, language, memory), ResultOk);
        for (const AuxCase& c : cases) {
            sp.block().AuxSwitch = c.aux;
            const int r = sp.Check(lexbuild::ToAlphabet(c.token, language));
            const auto got = sp.Suggestions();
            EXPECT_EQ(r, c.result) << c.token << " aux " << c.aux << " memory " << memory;
            EXPECT_EQ(sp.block().Detail, c.detail) << c.token << " aux " << c.aux << " memory " << memory;
            EXPECT_EQ(sp.block().Flags, c.flags) << c.token << " aux " << c.aux << " memory " << memory;
            EXPECT_EQ(got.empty() ? std::string() : got[0], lexbuild::ToAlphabet(c.suggestion, language))
                << c.token << " aux " << c.aux << " memory " << memory;
        }
    }
}

TEST(Compounds, AHeadStoredWithKIsWrittenWithCkUnderAuxSwitch)
{
    // Heads that ask for their letter variants before a tail in small letters.
    const std::string words = "Zuk head=1 var=1\nDruk head=1 var=1 el=1\nDruck\nBlik head=1 var=1 el=1\ner tail=2\n";
    RunAuxCases(lexbuild::Build(lexbuild::ParseList(words, 6), GermanOptions()), 6,
                {
                    {"Zuker", 1, ResultChanged, 0, 0x10, "Zucker"},
                    // Without it the head is left as stored; no mark stood where the reading has one.
                    {"Zuker", 0, ResultFound, DetailIgnoreMarks, 0x10, ""},
                    // With a joining element the written head must itself be a word.
                    {"Drukser", 1, ResultChanged, 0, 0x10, "Druckser"},
                    {"Blikser", 1, ResultFound, 0, 0, ""},
                });
}

TEST(Compounds, AWordWrittenAsItsStoredLetterVariantIsAccepted)
{
    // Readings that ask for the variants accept the written form; others offer their own.
    const std::string words = "Zukker var=1\nSchifffahrt var=1\nRükken\n";
    RunAuxCases(lexbuild::Build(lexbuild::ParseList(words, 6), GermanOptions()), 6,
                {
                    {"Zucker", 0, ResultFound, 0, 0, ""},
                    {"Schiffahrt", 0, ResultFound, 0, 0, ""},
                    {"Rücken", 0, ResultChanged, DetailWordRule, 0, "Rükken"},
                    {"Rücken", 1, ResultChanged, DetailWordRule, 0, "Rükken"},
                    {"Zacker", 0, ResultNotFound, 0, 0, ""},
                });
}

TEST(Compounds, AnElementOfTheGroupWrittenInsteadOfTheHeadsIsOneTooMany)
{
    lexbuild::Options o = GermanOptions();
    o.compounds.elements = {"s", "e"};
    o.compounds.groups = {{"s"}, {"s"}};
    const std::string words = "Hund head=1 tail=1 el=2 grp=2\nHundhütte\nKatz head=1 el=2 grp=2\nkatzhütte\n";
    RunAuxCases(lexbuild::Build(lexbuild::ParseList(words, 6), o), 6,
                {
                    {"Hundshütte", 0, ResultChanged, DetailWordRule, 0, "Hundhütte"},
                    {"Hundhütte", 0, ResultFound, 0, 0, ""},
                    // In German the word without the element must be a noun.
                    {"Katzshütte", 0, ResultNotFound, 0, 0, ""},
                });
}

TEST(Compounds, TheWordAsWrittenEndsTheSearchForAnAlternative)
{
    // "s" is the element written; "es" would also give a listed word.
    lexbuild::Options o = GermanOptions();
    o.compounds.groups = {{"s", "es"}};
    const std::string words = "arbeit head=1 el=1 req=1 grp=1\narbeitszimmer tail=2\narbeiteszimmer tail=2\nzimmer tail=2\n";
    for (int language : {6, 7}) {
        o.language = language;
        RunAuxCases(lexbuild::Build(lexbuild::ParseList(words, language), o), language,
                    {
                        {"arbeitszimmer", 0, ResultFound, 0, 0, ""},
                        {"arbeitzimmer", 0, ResultChanged, DetailWordRule, 0, "arbeitszimmer"},
                        // Before a hyphen a whole compound is the wrong form, never "arbeiteszimmer".
                        {"arbeitszimmer-", 0, ResultWrongForm, DetailHyphenAfter, 0, ""},
                    });
    }
    // A head that asks for its letter variants: language 7 refuses the word
    // before the compound is finished, German after it.
    const std::string variants = "werk head=1 el=1 req=1 grp=1 var=1\nwerkszimmer tail=2\nzimmer tail=2\n";
    o.language = 7;
    RunAuxCases(lexbuild::Build(lexbuild::ParseList(variants, 7), o), 7,
                {{"werkszimmer-", 0, ResultWrongForm, DetailHyphenAfter, 0, ""}});
    o.language = 6;
    RunAuxCases(lexbuild::Build(lexbuild::ParseList(variants, 6), o), 6,
                {{"werkszimmer-", 0, ResultWrongForm, DetailHyphenAfter | DetailIgnoreMarks, 0x10, ""}});
}

TEST(Compounds, TheSecondWordFormFollowsTheSharpSAndTheStoredTail)
{
    Speller sp;
    ASSERT_EQ(sp.Open(Built("german_compounds.txt", GermanOptions()), 6), ResultOk);
    ASSERT_EQ(sp.Check("STRASSE"), ResultFound);
    pelmac::Session* s = pelmac::SessionOf(sp.block());
    ASSERT_NE(s, nullptr);
    SpellRequestBlock& block = sp.block();

    // The sharp s found for "SS": the second form keeps the "SS" as typed.
    for (uint16_t flags : {0x40, 0x00}) {
        std::memset(block.AltWord, 0, sizeof block.AltWord);
        block.Flags = flags;
        EXPECT_EQ(pelmac::CheckSharpS("strasse", block, *s), ResultFound);
        EXPECT_EQ(std::string(block.AltWord + 1), flags ? "STRASSE" : "") << flags;
    }

    // A compound built at the seam takes the rest from the second form only
    // when both parts ask for their variants.
    struct Build {
        int16_t headFlags, tailFlags;
        uint16_t flags;
        const char* corrected;
    };
    for (const Build& b : std::vector<Build>{
             {0x40, 0x40, 0x40, "haus-tuer"},
             {0x40, 0x00, 0x40, "haus-tur"},
             {0x40, 0x40, 0x00, "haus-tur"},
         }) {
        s->compound.Word = "haustur";
        s->compound.HeadFlags = b.headFlags;
        s->compound.TailFlags = b.tailFlags;
        block.Flags = b.flags;
        std::memset(block.AltWord, 0, sizeof block.AltWord);
        std::strcpy(block.AltWord + 1, "haustuer");
        EXPECT_EQ(pelmac::BuildCompoundForm(4, "-", 1, true, block, *s), ResultChanged);
        EXPECT_EQ(s->compound.Corrected, b.corrected) << b.headFlags << " " << b.tailFlags << " " << b.flags;
    }
}

TEST(Compounds, ATailChangedAtTheFinishIsWrittenIntoTheSecondForm)
{
    Speller sp;
    ASSERT_EQ(sp.Open(Built("dutch_compounds.txt", DutchOptions()), 11), ResultOk);
    SpellRequestBlock& block = sp.block();
    pelmac::Session* s = nullptr;
    for (uint16_t flags : {0x40, 0x00}) {
        ASSERT_EQ(sp.Check("zeeegel"), ResultChanged);  // leaves the split of zee + egel behind
        s = pelmac::SessionOf(block);
        ASSERT_NE(s, nullptr);
        s->compound.CorrectionMark = false;  // finish the word as typed
        block.Flags = flags;
        std::memset(block.AltWord, 0, sizeof block.AltWord);
        std::strcpy(block.AltWord + 1, "zeeegel");
        EXPECT_EQ(pelmac::FinishCompound(block, *s), ResultChanged);
        EXPECT_EQ(std::string(block.AltWord + 1), lexbuild::ToAlphabet(flags ? "zeeëgel" : "zeeegel", 11)) << flags;
        EXPECT_EQ(s->compound.Corrected, lexbuild::ToAlphabet("zeeëgel", 11));
    }
}

TEST(Compounds, AFailedSplitLeavesNoMarkForTheNextHead)
{
    // "arkt" after the longer head is a word marked as two words run together, but no tail: its mark must not
    // reach the verdict of the split that follows ("Bau" + "markt").
    const std::string words = "Bau head=1 tail=1\nBaum head=1 tail=1\nMarkt tail=1\narkt run=1 var=1 m=2\n";
    const std::string file = lexbuild::Build(lexbuild::ParseList(words, 6), GermanOptions());
    for (uint32_t memory : {0u, 4096u, 32768u, 131072u}) {
        Speller sp;
        ASSERT_EQ(sp.Open(file, 6, memory), ResultOk);
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(sp.Check("Baumarkt"), ResultFound) << memory;
            EXPECT_EQ(sp.block().SessionValues[0], 0u) << memory << " round " << round;
            EXPECT_EQ(sp.block().SessionValues[1], 0u) << memory << " round " << round;
            EXPECT_TRUE(sp.Suggestions().empty()) << memory;
        }
    }
}

}  // namespace

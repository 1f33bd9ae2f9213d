// Hungarian and Polish through Pelmac and Tovrin: the module bridge, the
// verdicts of the toy grammars, suggestions, and unsound containers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "spellutil.h"
#include "tovfixture.h"
#include "tovrin.h"

using namespace spell;
using tovtest::E;
using tovtest::Speller;

namespace {

bool Has(const std::vector<std::string>& list, const std::string& s)
{
    return std::find(list.begin(), list.end(), s) != list.end();
}

void ResetSuggestions(Speller& sp)
{
    // Works through the open session, so it may be called only after a successful Open. Emptying
    // the list makes sure that what Has finds next comes from the next call.
    ResetList(sp.block().Session->Check->List);
}

TEST(TovrinBridge, OpensThroughFolderAndFileFileAloneAndLongPaths)
{
    const auto container = tovbuild::Build(tovtest::PolishSpec());
    {
        Speller sp;
        ASSERT_EQ(sp.Open(container, 18), ResultOk);
        EXPECT_TRUE(sp.block().Status & StatusSessionOpen);
        EXPECT_EQ(sp.block().SubsetMask, 128u);
        EXPECT_EQ(sp.Check("kotami"), ResultFound);
    }
    {
        Speller sp;  // the file name alone: found beside the executable
        sp.paths().Folder[0] = 0;
        ASSERT_EQ(sp.Open(container, 18), ResultOk);
        EXPECT_EQ(sp.Check("kotami"), ResultFound);
    }
    {
        // Module folder and container folder both longer than 127 characters.
        testsupport::TempDir dir;
        std::string deep = dir.path().toStdString() + "/" + std::string(100, 'm') + "/" + std::string(60, 'n');
        // Each folder name stays below the usual limit of 255 characters; only the whole path is
        // long.
        std::filesystem::create_directories(deep);
        std::filesystem::copy_file(tovtest::TovrinPath(), deep + "/libtovrin.so");
        tovbuild::WriteFile(deep + "/lexicon.tov", container);
        Speller sp;
        std::strcpy(sp.paths().Folder, (deep + "/").c_str());
        // The block is filled in by hand because the container lies in the deep folder and not in
        // the Speller's own.
        auto& b = sp.block();
        // Guards the case itself: with a shorter path the rest would pass without testing anything
        // new.
        ASSERT_GT(deep.size(), 127u);
        std::strcpy(b.LexiconDir, (deep + "/").c_str());
        std::strcpy(b.LexiconFile, "lexicon.tov");
        b.Language = 18;
        b.Subsets = 16;
        b.Command = CmdOpen;
        ASSERT_EQ(Lxspl("", &b), ResultOk);
        EXPECT_EQ(sp.Check("kotami"), ResultFound);
    }
}

TEST(TovrinBridge, MissingModuleOrEntryGivesErrorWithStatus4)
{
    const auto container = tovbuild::Build(tovtest::PolishSpec());
    const std::string bin = testsupport::binDir().toStdString() + "/";
    // Both names must end alike: the open fails, its failed bit is set, no session is left behind,
    // and later checks and suggestions return an error instead of using a session that is not
    // there.
    for (const char* file : {"libnothere.so", "libquorvel.so"}) {
        SCOPED_TRACE(file);
        Speller sp;
        std::strcpy(sp.paths().File, file);
        EXPECT_EQ(sp.Open(container, 18), ResultError);
        EXPECT_TRUE(sp.block().Status & StatusOpenFailed);
        EXPECT_FALSE(sp.block().Status & StatusSessionOpen);
        EXPECT_EQ(sp.block().Session, nullptr);
        EXPECT_EQ(sp.Check("kotami"), ResultError);
        EXPECT_EQ(sp.Suggest("kotamy"), ResultError);
    }
    // Unsound path texts: none, or one without its NUL.
    Speller none;
    none.block().ModulePaths = nullptr;
    EXPECT_EQ(none.Open(container, 4), ResultError);
    EXPECT_TRUE(none.block().Status & StatusOpenFailed);
    Speller unterminated;
    // Fills the whole field, so there is no NUL within its bounds.
    std::memset(unterminated.paths().File, 'x', PathTextSize);
    EXPECT_EQ(unterminated.Open(container, 18), ResultError);
    EXPECT_TRUE(unterminated.block().Status & StatusOpenFailed);
}

TEST(TovrinBridge, FailedEngineOpenThenCloseFreesEverything)
{
    Speller sp;
    auto& b = sp.block();
    std::strcpy(b.LexiconDir, sp.folder().c_str());
    std::strcpy(b.LexiconFile, "missing.tov");
    b.Language = 18;
    b.Command = CmdOpen;
    EXPECT_EQ(Lxspl("", &b), ResultError);
    EXPECT_TRUE(b.Status & StatusOpenFailed);
    EXPECT_EQ(b.Session, nullptr);
    // Closing after a failed open, when there is no session, still succeeds.
    EXPECT_EQ(sp.Close(), ResultOk);
    // A Hungarian open of a container without table B fails the same way.
    auto spec = tovtest::HungarianSpec();
    spec.corruption = tovbuild::Corruption::NoTableB;
    EXPECT_EQ(sp.Open(tovbuild::Build(spec), 4), ResultError);
    spec.corruption = tovbuild::Corruption::NoTableB;
    auto polish = tovtest::PolishSpec();
    // The builder writes table B for Hungarian alone, so this container has none either. It also
    // shows that the same Speller can open again after two failures.
    EXPECT_EQ(sp.Open(tovbuild::Build(polish), 18), ResultOk);  // Polish never reads table B
}

struct Verdict {
    const char* word;
    int result;
    uint32_t detail;
};

TEST(TovrinPolish, VerdictsOfTheToyGrammar)
{
    Speller sp;
    auto spec = tovtest::PolishSpec();
    // The builder stores the number unchecked. The container still opens, and the word must come
    // out as not found rather than have row 500 read from a table that ends before it.
    spec.stems.push_back({"zzz", 500});  // a class row beyond table P
    ASSERT_EQ(sp.Open(tovbuild::Build(spec), 18), ResultOk);
    const Verdict cases[] = {
        {"kotami", ResultFound, 0},        {"kot", ResultFound, 0},          {"domach", ResultFound, 0},
        {"czytał", ResultFound, 0},        {"czytasz", ResultFound, 0},      {"przeczytał", ResultFound, 0},
        {"albo", ResultFound, 0},          {"kotamy", ResultNotFound, 0},    {"czytaami", ResultNotFound, 0},
        {"albom", ResultNotFound, 0},      {"czyta", ResultNotFound, 0},     {"przekot", ResultNotFound, 0},
        {"wziąść", ResultWrongForm, DetailMorphForm},
        {"się", ResultFound, 0},           {"może", ResultFound, 0},         {"jest", ResultFound, 0},
        {"znaszli", ResultFound, 0},       {"kotli", ResultNotFound, 0},     {"czytaliśmy", ResultFound, 0},
        {"czytałem", ResultFound, 0},      {"kotyśmy", ResultNotFound, 0},   {"XX-lecie", ResultFound, 0},
        {"XL-lecie", ResultNotFound, 0},   {"zzz", ResultNotFound, 0},
        {"přy", ResultNotFound, DetailMorphForeign},
    };
    // Several refused words join pieces that are fine elsewhere: "czytaami" puts the "ami" of
    // "kotami" on the "czyta" of "czytasz". What is tested is whether stem and ending may meet,
    // not whether both exist.
    for (const Verdict& v : cases) {
        SCOPED_TRACE(v.word);
        // Cleared for each word, so the bits compared below come from this check and not from the
        // word before.
        sp.block().Detail = 0;
        EXPECT_EQ(sp.Engine(CmdCheck, v.word), v.result);
        // Other detail bits may be set; the comparison covers only the three morphological ones.
        EXPECT_EQ(sp.block().Detail & (DetailMorphForm | DetailMorphForeign | DetailMorphCategory), v.detail);
    }
    // The same verdicts through Pelmac's own check.
    EXPECT_EQ(sp.Check("kotami"), ResultFound);
    EXPECT_EQ(sp.Check("kotamy"), ResultNotFound);
    // The capitalised forms go through Pelmac's check; the engine cases above are in lower case
    // except for the Roman numerals.
    EXPECT_EQ(sp.Check("Kotami"), ResultFound);
    EXPECT_EQ(sp.Check("KOTAMI"), ResultFound);
    EXPECT_EQ(sp.Check("Czytałem"), ResultFound);
    EXPECT_EQ(sp.Check("wziąść"), ResultWrongForm);
    EXPECT_TRUE(sp.block().Detail & DetailMorphForm);
}

TEST(TovrinHungarian, VerdictsOfTheToyGrammar)
{
    Speller sp;
    ASSERT_EQ(sp.Open(tovbuild::Build(tovtest::HungarianSpec()), 4), ResultOk);
    const Verdict cases[] = {
        {"házban", ResultFound, 0},       {"ház", ResultFound, 0},          {"házbun", ResultNotFound, 0},
        {"almafa", ResultFound, 0},       {"almafában", ResultNotFound, 0}, {"fafa", ResultNotFound, 0},
        {"televízióantenna", ResultWrongForm, DetailMorphCategory},
        {"televízió-antenna", ResultFound, 0},
        {"4-gyel", ResultFound, 0},       {"4-vel", ResultNotFound, 0},     {"5-ben", ResultFound, 0},
        {"legnagyobb", ResultFound, 0},   {"legnagy", ResultNotFound, 0},   {"nagyobb", ResultFound, 0},
        {"ház-e", ResultFound, 0},        {"házz-e", ResultNotFound, 0},    {"ház-", ResultFound, 0},
        {"egy-kettő-három", ResultFound, 0}, {"egy-ház-három", ResultNotFound, 0},
        {"egy--három", ResultNotFound, 0},
        {"hogy", ResultFound, 0},         {"és", ResultFound, 0},
    };
    // The ending after a digit must fit the number as it is spoken: 4 is "négy", so "4-gyel" is
    // right and "4-vel" is not. The joined "televízióantenna" is a wrong form rather than an
    // unknown word, since the same parts are accepted with a hyphen.
    for (const Verdict& v : cases) {
        SCOPED_TRACE(v.word);
        sp.block().Detail = 0;
        EXPECT_EQ(sp.Engine(CmdCheck, v.word), v.result);
        EXPECT_EQ(sp.block().Detail & (DetailMorphForm | DetailMorphForeign | DetailMorphCategory), v.detail);
    }
}

TEST(TovrinCommands, OtherCommandsAndForgedSessions)
{
    Speller sp;
    ASSERT_EQ(sp.Open(tovbuild::Build(tovtest::PolishSpec()), 18), ResultOk);
    // Commands without an answer here report not found, which a caller can tell from a failure.
    EXPECT_EQ(sp.Engine(CmdWildcard, "kot"), ResultNotFound);
    EXPECT_EQ(sp.Engine(CmdSplitSuggestions, "kot"), ResultNotFound);
    SpellRequestBlock forged{};
    forged.Command = CmdCheck;
    SpellContext fake{};
    // The context is a zeroed local that no open call produced. The entry must answer it with an
    // error, just as it does a null block.
    forged.Session = &fake;
    EXPECT_EQ(Lxhu(&forged, "kot"), ResultError);
    EXPECT_EQ(Lxhu(nullptr, "kot"), ResultError);
}

TEST(TovrinSuggestions, ConfusionTablesEditsAndLongWords)
{
    Speller sp;
    ASSERT_EQ(sp.Open(tovbuild::Build(tovtest::PolishSpec()), 18), ResultOk);
    const int r = sp.Suggest("morze");
    // Either code will do, as the number of suggestions is not the point here; the content of the
    // list is.
    EXPECT_TRUE(r == ResultMore || r == ResultListFull) << r;
    // In Polish "rz" and "ż" sound the same, so this needs the confusion tables: no single-letter
    // edit turns "morze" into "może".
    EXPECT_TRUE(Has(sp.Suggestions(), "może"));
    // Two neighbouring letters swapped; the next two words each have one letter doubled.
    sp.Suggest("ktoami");
    EXPECT_TRUE(Has(sp.Suggestions(), "kotami"));
    sp.Suggest("kotammi");
    EXPECT_TRUE(Has(sp.Suggestions(), "kotami"));
    sp.Suggest("kottami");
    EXPECT_TRUE(Has(sp.Suggestions(), "kotami"));
    // A 64-letter word gets suggestions, not an error.
    const std::string longWord = std::string(60, 'a') + "kota";
    EXPECT_NE(sp.Suggest(longWord), ResultError);
    // Once through Pelmac and once straight to the module, since either could have its own limit
    // on length.
    EXPECT_NE(sp.Engine(CmdSuggest, longWord), ResultError);

    // Step mode: a new start runs the first strategy again, whatever the word.
    sp.block().SuggestStep = 1;
    // The list is emptied before each step-mode call so that the suggestion found must be new.
    ResetSuggestions(sp);
    EXPECT_NE(sp.Engine(CmdSuggest, "albo.tutaj"), ResultError);
    EXPECT_TRUE(Has(sp.Suggestions(), "albo. tutaj"));
    ResetSuggestions(sp);
    // A second start with a different word must again begin with the strategy that puts a space
    // after the punctuation mark, instead of going on from where the first one stopped.
    sp.Engine(CmdSuggest, "kot,dom");
    EXPECT_TRUE(Has(sp.Suggestions(), "kot, dom"));
}

TEST(TovrinSuggestions, MultiPartTokensThroughTheModule)
{
    Speller sp;
    ASSERT_EQ(sp.Open(tovbuild::Build(tovtest::PolishSpec()), 18), ResultOk);
    auto multi = [&](const std::string& utf8) {
        // Set on each call, because the block is shared by all requests of this Speller.
        sp.block().Command = CmdMultiWord;
        sp.block().SplitSwitch = 1;
        return Lxspl(E(utf8).c_str(), &sp.block());
    };
    // One wrong part: the module's suggestions inside the token.
    EXPECT_EQ(multi("dom-ktoami"), ResultExhausted);
    EXPECT_TRUE(Has(sp.Suggestions(), "dom-kotami")) << ::testing::PrintToString(sp.Suggestions());
    // Finding the inner suggestions sends other requests to the module; the caller's command must
    // still be in the block afterwards.
    EXPECT_EQ(sp.block().Command, CmdMultiWord);
    // Every part right: the token itself.
    EXPECT_EQ(multi("dom-kotami"), ResultExhausted);
    // Compares the whole list, so an extra or repeated suggestion would fail too.
    EXPECT_EQ(sp.Suggestions(), std::vector<std::string>{"dom-kotami"});
}

TEST(TovrinFailures, TruncatedContainerWithSmallCacheGivesErrors)
{
    Speller sp;
    const auto container = tovbuild::Build(tovtest::PolishSpec());
    // 512 is below 1024, so each table gets one cache slot and nothing is preloaded: blocks are
    // read from the file when a word needs them.
    ASSERT_EQ(sp.Open(container, 18, 512), ResultOk);
    EXPECT_EQ(sp.Engine(CmdCheck, "kotami"), ResultFound);
    // Shortens the file while the session has it open. The header and directory alone take 96
    // bytes, so at 40 no section is left and a block that is not in a slot can no longer be read.
    std::filesystem::resize_file(sp.folder() + "lexicon.tov", 40);
    EXPECT_EQ(sp.Engine(CmdCheck, "wczoraj"), ResultError);
    EXPECT_EQ(sp.Suggest("wczorj"), ResultError);
}

TEST(TovrinFailures, UnsoundContainersAreRefusedAtOpen)
{
    using tovbuild::Corruption;
    for (Corruption c : {Corruption::NoPairs, Corruption::KeyTooLong, Corruption::RowsOverLevels,
                         Corruption::LevelsOverMax, Corruption::DataLengthA, Corruption::PairsInverted,
                         Corruption::HugeMaxResults}) {
        SCOPED_TRACE(static_cast<int>(c));
        // A fresh spec each round, so that exactly one thing is wrong with the container.
        auto spec = tovtest::PolishSpec();
        spec.corruption = c;
        Speller sp;
        EXPECT_EQ(sp.Open(tovbuild::Build(spec), 18), ResultError);
        EXPECT_TRUE(sp.block().Status & StatusOpenFailed);
    }
    // A record that runs past its block is never read past it.
    auto spec = tovtest::PolishSpec();
    spec.corruption = Corruption::RecordPastBlock;
    Speller sp;
    // No verdict is expected, since refusing the container is as good as opening it; the lookup
    // just has to come back.
    if (sp.Open(tovbuild::Build(spec), 18) == ResultOk) sp.Engine(CmdCheck, "albo");
}

TEST(TovrinFailures, MutatedContainersNeverCrash)
{
    const auto sound = tovbuild::Build(tovtest::HungarianSpec());
    // The fixed seed repeats the same damage on each run, so a crash can be reproduced.
    std::mt19937 rng(27);
    int opened = 0;
    for (int round = 0; round < 150; ++round) {
        auto bytes = sound;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        // Every tenth file is also cut to a random length, which may be zero.
        if (round % 10 == 0) bytes.resize(rng() % bytes.size());
        Speller sp;
        // Odd rounds use the small cache and read damaged blocks during lookups; even rounds,
        // among them the shortened files, use the large one. A refused container is a valid
        // outcome, so the round simply ends.
        if (sp.Open(bytes, 4, round % 2 ? 512 : 131072) != ResultOk) continue;
        ++opened;
        // The results are ignored, as damaged data may give any verdict. The words cover plain,
        // compound, number, prefixed and hyphenated forms to reach different paths.
        for (const char* w : {"házban", "almafa", "4-gyel", "legnagyobb", "egy-kettő-három"}) sp.Engine(CmdCheck, w);
        sp.Suggest("hazban");
    }
    EXPECT_GT(opened, 0);  // some mutations leave the container readable, so lookups ran on them
}

}  // namespace

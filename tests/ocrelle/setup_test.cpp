// Set-up and tear-down over layer doubles: each failing step, what is given
// back and in which order, repeated and concurrent set-ups.
#include "ocrtest.h"
#include "province.h"
#include "setup.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <atomic>
#include <algorithm>

using namespace ocrtest;

namespace {

// Each test runs the library over doubles that record their calls in log and fail at the step
// named in log.failAt. The doubles work on this fixture's log, so TearDown puts the production
// layers back before the log goes away.
class SetUpFixture : public ::testing::Test {
protected:
    void install(const std::string& folder = "") { ocrelle::InstallLayers(DoubleLayers(log, folder)); }
    void TearDown() override { ocrelle::InstallLayers(ocrelle::ProductionLayers()); }
    LayerLog log;
};

using Calls = std::vector<std::string>;

// The order of the undo calls is pinned exactly, and it is not simply the reverse of the set-up: a
// failure in converter.acquire closes the scanner before stopping the engine, while later failures
// stop the engine first. Only a failing scanner gives 2; the other steps give 1.
TEST_F(SetUpFixture, EachFailingStepGivesBackWhatWasTakenInOrder)
{
    const Calls all = {"scanner.open", "engine.start", "converter.acquire", "recogniser.acquire",
                       "recogniser.start", "recogniser.bindCharset"};
    struct Case {
        std::string failAt;
        int result;
        Calls undo; // after the failing call
    };
    const Case cases[] = {
        {"scanner.open", 2, {}},
        {"engine.start", 1, {"scanner.close"}},
        {"converter.acquire", 1, {"scanner.close", "engine.stop"}},
        {"recogniser.acquire", 1, {"engine.stop", "scanner.close", "converter.release"}},
        {"recogniser.start", 1, {"engine.stop", "recogniser.release", "scanner.close", "converter.release"}},
        // Started but without its alphabet entry: ended before it is given back.
        {"recogniser.bindCharset", 1,
         {"engine.stop", "recogniser.end", "recogniser.release", "scanner.close", "converter.release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        log = {};
        log.failAt = c.failAt;
        install();
        EXPECT_EQ(LoadIdcardLibrary(), c.result);
        // The failing call is logged too, hence the + 1. For converter.acquire the list is the
        // first three set-up calls, then scanner.close and engine.stop. Each failAt must be
        // spelled as in all, or the range would run past its end.
        Calls expected(all.begin(), std::find(all.begin(), all.end(), c.failAt) + 1);
        expected.insert(expected.end(), c.undo.begin(), c.undo.end());
        EXPECT_EQ(log.calls, expected);
        EXPECT_EQ(log.held, 0);
        EXPECT_FALSE(ocrelle::IsSetUp());
        // Nothing is left for the tear-down to give back.
        log.calls.clear();
        FreeIdcardLibrary();
        EXPECT_TRUE(log.calls.empty());
    }
}

TEST_F(SetUpFixture, TearDownGivesBackEverythingOnceAndKeepsTheProvinces)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("ProvName.txt"), QByteArray::fromStdString(G(u"北京市\n河北省\n石家庄市\n")));
    install(dir.path().toStdString());
    FreeIdcardLibrary(); // before any set-up: nothing to do
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(LoadIdcardLibrary(), 0);
    EXPECT_TRUE(ocrelle::IsSetUp());
    // Matches the five calls the tear-down makes below; recogniser.bindCharset takes nothing that
    // has to be given back.
    EXPECT_EQ(log.held, 5); // the recogniser is held and started
    EXPECT_EQ(ocrelle::Provinces().ProvinceCount(), 2);
    log.calls.clear();
    FreeIdcardLibrary();
    EXPECT_EQ(log.calls, (Calls{"engine.stop", "recogniser.end", "recogniser.release", "converter.release", "scanner.close"}));
    EXPECT_EQ(log.held, 0);
    FreeIdcardLibrary();
    // The log was not cleared, so a size still at 5 shows that the second tear-down made no calls.
    EXPECT_EQ(log.calls.size(), 5u);
    EXPECT_EQ(ocrelle::Provinces().ProvinceCount(), 2);
}

TEST_F(SetUpFixture, MissingProvinceFileOrFolderStillSetsUp)
{
    testsupport::TempDir empty;
    for (const std::string& folder : {empty.path().toStdString(), std::string()}) {
        // The province list outlives a tear-down, so entries loaded by an earlier test would
        // otherwise spoil the count of 0.
        ocrelle::Provinces().ClearProvinceList();
        install(folder);
        EXPECT_EQ(LoadIdcardLibrary(), 0);
        EXPECT_EQ(ocrelle::Provinces().ProvinceCount(), 0);
        FreeIdcardLibrary();
    }
}

// A repeated set-up must neither take a second set of layers nor append to the province list.
// Three loads that appended would leave six cities under the second province instead of two.
TEST_F(SetUpFixture, RepeatedSetUpHoldsOneOfEachAndOneList)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("ProvName.txt"), QByteArray::fromStdString(G(u"北京市\n河北省\n石家庄市\n唐山市\n")));
    install(dir.path().toStdString());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LoadIdcardLibrary(), 0);
        EXPECT_EQ(log.held, 5); // the recogniser is held and started
    }
    ASSERT_EQ(ocrelle::Provinces().ProvinceCount(), 2);
    const auto* hebei = ocrelle::Provinces().FindProvince(G(u"河北省"));
    ASSERT_NE(hebei, nullptr);
    EXPECT_EQ(hebei->cities.size(), 2u);
    // A failing repeat leaves nothing of the first behind either.
    log.failAt = "recogniser.start";
    // The result 1 shows that a repeat runs the steps again instead of returning early. The count
    // of 0 then covers both what this attempt took and what the earlier set-up held.
    EXPECT_EQ(LoadIdcardLibrary(), 1);
    EXPECT_EQ(log.held, 0);
}

// Four threads set up while four tear down, and all of them read the result in between. Whatever
// the interleaving, every set-up must return 0 and every name must be empty, since no card is
// recognised here. The threads only count mismatches; the check follows the joins.
TEST_F(SetUpFixture, ConcurrentCallsGiveTheResultsOfSerialOnes)
{
    install();
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (t % 2 == 0) {
                    if (LoadIdcardLibrary() != 0)
                        ++wrong;
                } else {
                    FreeIdcardLibrary();
                }
                RecogTextBlock out;
                std::vector<char> rec(55460, 0);
                GetIDInfo(&out, reinterpret_cast<RecogDetailRecord*>(rec.data()));
                if (out.Name[0] != 0)
                    ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // The last call among the threads may have been a set-up or a tear-down, so one more tear-down
    // brings both endings to the same state before the count is checked.
    FreeIdcardLibrary();
    EXPECT_EQ(log.held, 0);
}

} // namespace

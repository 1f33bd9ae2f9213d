// The ranking of a cell's feature against the templates: the same ten
// classes and distances as the plain passes (every coarse distance, the
// shortlist, every full distance), whatever shortcut it takes.
#include "engine/engine.h"
#include "engine/ranking.h"
#include "engine/templates.h"
#include "glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <unistd.h>

using namespace ocrelle;
using ocrelle::glyphs::Font;

namespace {

bool Before(const RankedClass& a, const RankedClass& b)
{
    return a.distance != b.distance ? a.distance < b.distance : a.cls < b.cls;
}

int32_t Nearest(const TemplateSet& set, int c, const uint8_t* q, bool coarse)
{
    int32_t best = INT32_MAX;
    for (uint32_t t = set.classStart[std::size_t(c)]; t < set.classStart[std::size_t(c) + 1]; ++t)
        best = std::min(best, coarse ? SquaredDistance<CoarseDim>(q, set.charCoarse(t))
                                     : SquaredDistance<FeatureDim>(q, set.charFeature(t)));
    return best;
}

std::vector<RankedClass> PlainRank(const TemplateSet& set, const Feature& f, std::vector<int> classes)
{
    if (classes.size() > std::size_t(Shortlist)) {
        std::array<uint8_t, CoarseDim> coarse{};
        CoarseFeature(f.data(), coarse.data());
        std::vector<RankedClass> rough;
        for (int c : classes)
            rough.push_back({Nearest(set, c, coarse.data(), true), c});
        std::sort(rough.begin(), rough.end(), Before);
        classes.clear();
        for (int i = 0; i < Shortlist; ++i)
            classes.push_back(rough[std::size_t(i)].cls);
    }
    std::vector<RankedClass> all;
    for (int c : classes)
        all.push_back({ScaledDistance(Nearest(set, c, f.data(), false)), c});
    std::sort(all.begin(), all.end(), Before);
    all.resize(std::min<std::size_t>(all.size(), RankedCount));
    return all;
}

std::vector<int> Span(int first, int last)
{
    std::vector<int> v(std::size_t(last - first + 1));
    std::iota(v.begin(), v.end(), first);
    return v;
}

class RankingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(StartGrayEngine(DefaultTemplatePath()), EngineStatus::Ready); }
    static void TearDownTestSuite() { FreeGrayChineseLibrary(nullptr); }
};

TEST_F(RankingTest, EqualsThePlainPasses)
{
    const TemplateSet& set = *LoadedTemplates();
    ASSERT_FALSE(set.coarseWide.empty()); // the plainly measured templates exist

    // Queries: rendered glyphs of several faces, templates' own features
    // (some with coarse bytes above 127, and those cut down to 127), a blend
    // of two classes, and a spike no template resembles.
    std::vector<Feature> queries;
    const glyphs::Renderer renderer;
    uint32_t seed = 3;
    for (Font font : {Font::Sans, Font::Hei, Font::Ming})
        for (char32_t ch : {U'国', U'张', U'7', U'一', U'衢'}) {
            const glyphs::GlyphImage g = renderer.render(font, ch, {32, 0.8, 6, seed++});
            Feature f{};
            ASSERT_TRUE(CellFeature(g.rows.data(), g.left, g.top, g.right, g.bottom, f));
            queries.push_back(f);
        }
    auto templateFeature = [&](std::size_t t) {
        Feature f{};
        std::copy(set.charFeature(t), set.charFeature(t) + FeatureDim, f.begin());
        return f;
    };
    for (std::size_t w : {std::size_t(0), set.coarseWide.size() / 2}) {
        Feature f = templateFeature(set.coarseWide[w]);
        queries.push_back(f);
        // Near that template, with no coarse byte above 127.
        for (uint8_t& v : f)
            v = std::min<uint8_t>(v, 127);
        queries.push_back(f);
    }
    queries.push_back(templateFeature(set.charCount() / 2));
    {
        Feature two[2] = {templateFeature(100), templateFeature(set.charCount() - 40)};
        queries.push_back(MeanFeature(two, 2));
        Feature spike{};
        spike[17] = spike[300] = 255;
        spike[301] = 200;
        queries.push_back(spike);
    }

    std::vector<int> scattered;
    for (int c = 0; c < TemplateClassCount; c += 13)
        scattered.push_back(c);
    scattered.push_back(NumberXClass - 1);
    const std::vector<std::vector<int>> lists = {
        Span(0, EngineClassCount - 1),
        Span(0, LastChineseClass),
        std::vector<int>(set.surnames.begin(), set.surnames.end()),
        scattered,
        Span(FirstDigitClass, NumberXClass),
        Span(500, 500 + Shortlist),       // one past the shortlist
        Span(500, 500 + Shortlist - 1),   // exactly the shortlist
        Span(1200, 1206),
        {777},
    };
    for (std::size_t q = 0; q < queries.size(); ++q)
        for (std::size_t l = 0; l < lists.size(); ++l) {
            const auto want = PlainRank(set, queries[q], lists[l]);
            const auto got = RankClasses(set, queries[q], lists[l]);
            ASSERT_EQ(got.size(), want.size()) << "query " << q << " list " << l;
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(got[i].cls, want[i].cls) << "query " << q << " list " << l << " rank " << i;
                EXPECT_EQ(got[i].distance, want[i].distance) << "query " << q << " list " << l << " rank " << i;
            }
        }
}

// Templates with coarse bytes above 127 beside a query at 127 there: a
// ranking that multiplied such bytes in sixteen bits would saturate and
// lose the nearest class from the shortlist.
TEST_F(RankingTest, TemplatesWithLargeBytesRankByTheirTrueDistance)
{
    TemplateSet set;
    set.codes.assign(TemplateClassCount, 0);
    std::mt19937 random(5);
    for (int c = 0; c < TemplateClassCount; ++c) {
        set.charClass.push_back(uint16_t(c));
        for (int i = 0; i < FeatureDim; ++i)
            set.charFeatures.push_back(uint8_t(random() % 60));
    }
    // Class 1000: bytes of 200 over four coarse values; the query has 127
    // there and that class's own bytes elsewhere.
    const int near = 1000;
    Feature query{};
    std::copy_n(set.charFeatures.begin() + near * FeatureDim, FeatureDim, query.begin());
    for (int cell = 0; cell < 4; ++cell)
        for (int k = 0; k < 4; ++k) {
            // Fine bytes of coarse value `cell`: rows 0-1, columns 0-1 of its 2 x 2 block.
            const int fine = ((k / 2) * 8 + (k % 2)) * 8 + cell;
            set.charFeatures[std::size_t(near * FeatureDim + fine)] = 200;
            query[std::size_t(fine)] = 127;
        }
    const auto path = std::filesystem::temp_directory_path() / ("ocrelle-ranking-" + std::to_string(::getpid()) + ".bin");
    ASSERT_TRUE(WriteTemplateFile(path.string(), set));
    TemplateSet loaded;
    ASSERT_EQ(ReadTemplateFile(path.string(), loaded), EngineStatus::Ready);
    std::filesystem::remove(path);
    ASSERT_EQ(loaded.coarseWide, std::vector<uint32_t>{uint32_t(near)});
    const std::vector<int> all = Span(0, EngineClassCount - 1);
    const auto want = PlainRank(loaded, query, all);
    ASSERT_EQ(want.front().cls, near);
    const auto got = RankClasses(loaded, query, all);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].cls, want[i].cls) << i;
        EXPECT_EQ(got[i].distance, want[i].distance) << i;
    }
}

// The engine keeps the features of recent cells by their pixels: a cell
// changed in place is measured again.
TEST_F(RankingTest, ACellChangedInPlaceIsMeasuredAgain)
{
    const glyphs::Renderer renderer;
    const glyphs::GlyphImage guo = renderer.render(Font::Sans, U'国', {34, 0.5, 3, 1});
    const glyphs::GlyphImage tian = renderer.render(Font::Hei, U'田', {30, 0.5, 3, 2});
    // A page of the larger size; each glyph's box copied to its top left.
    const int w = std::max(guo.right - guo.left, tian.right - tian.left) + 1;
    const int h = std::max(guo.bottom - guo.top, tian.bottom - tian.top) + 1;
    struct Page {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t*> rows;
    };
    auto page = [&](const std::vector<uint8_t>& pixels) {
        Page p{pixels, {}};
        for (int y = 0; y < h; ++y)
            p.rows.push_back(p.pixels.data() + y * w);
        return p;
    };
    auto show = [&](Page& p, const glyphs::GlyphImage& g) {
        std::fill(p.pixels.begin(), p.pixels.end(), uint8_t(255));
        for (int y = g.top; y <= g.bottom; ++y)
            std::copy(g.rows[std::size_t(y)] + g.left, g.rows[std::size_t(y)] + g.right + 1, p.rows[std::size_t(y - g.top)]);
    };
    auto rank = [&](const Page& p) {
        const CharCellImage cell{{0, 0}, p.rows.data(), 0, h - 1, 0, w - 1, w - 1, h - 1};
        RecogCharResult r{};
        RecogGrayChineseCharEx(&cell, &r);
        return r;
    };
    auto same = [](const RecogCharResult& x, const RecogCharResult& y) {
        return std::equal(x.Codes, x.Codes + 10, y.Codes) && std::equal(x.Distances, x.Distances + 10, y.Distances);
    };
    Page shown = page(std::vector<uint8_t>(std::size_t(w * h)));
    show(shown, guo);
    const RecogCharResult first = rank(shown);
    show(shown, tian);
    const RecogCharResult second = rank(shown);
    EXPECT_FALSE(same(first, second));
    EXPECT_TRUE(same(second, rank(page(shown.pixels))));
}

} // namespace

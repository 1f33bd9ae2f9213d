#include "engine.h"

#include "features.h"
#include "templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace ocrelle {
namespace {

// Distance = round(S * d^2), d the Euclidean distance of unit-length
// features; S puts a correct best near 100-250 and runner-ups above 350.
constexpr double DistanceScale = 1600.0;
// Classes kept by the coarse first choice of a large range.
constexpr int Shortlist = 200;

bool& started()
{
    static bool s = false;
    return s;
}

int32_t ScaledDistance(int32_t ssd)
{
    const double d2 = double(ssd) / (double(FeatureScale) * FeatureScale);
    return int32_t(std::min<double>(MaxCharDistance, std::lround(DistanceScale * d2)));
}

struct Candidate {
    int32_t distance;
    int cls;
};

// The best template of each class of the list, ten best classes in order.
void Rank(const CharCellImage* cell, RecogCharResult* result, const std::vector<int>& classes)
{
    *result = RecogCharResult{};
    const TemplateSet* set = started() ? LoadedTemplates() : nullptr;
    auto code = [&](int c) { return set ? set->codes[std::size_t(c)] : uint16_t(0); };
    Feature f{};
    const bool ink = set && cell && !classes.empty()
                     && CellFeature(cell->Rows, cell->Left, cell->Top, cell->Right, cell->Bottom, f);
    std::vector<Candidate> cand;
    cand.reserve(classes.size());
    if (ink) {
        auto exact = [&](int c) {
            int32_t best = INT32_MAX;
            for (uint32_t t = set->classStart[std::size_t(c)]; t < set->classStart[std::size_t(c) + 1]; ++t)
                best = std::min(best, FeatureDistance(f.data(), set->charFeature(t)));
            return Candidate{ScaledDistance(best), c};
        };
        if (classes.size() <= std::size_t(Shortlist)) {
            for (int c : classes)
                cand.push_back(exact(c));
        } else {
            // Many classes: a shortlist by the coarse features, then the
            // exact distance of those. Every distance given is exact.
            std::array<uint8_t, CoarseDim> coarse{};
            CoarseFeature(f.data(), coarse.data());
            std::vector<Candidate> rough;
            rough.reserve(classes.size());
            for (int c : classes) {
                int32_t best = INT32_MAX;
                for (uint32_t t = set->classStart[std::size_t(c)]; t < set->classStart[std::size_t(c) + 1]; ++t)
                    best = std::min(best, CoarseDistance(coarse.data(), set->charCoarse(t)));
                rough.push_back({best, c});
            }
            std::nth_element(rough.begin(), rough.begin() + Shortlist, rough.end(), [](const Candidate& a, const Candidate& b) {
                return a.distance != b.distance ? a.distance < b.distance : a.cls < b.cls;
            });
            for (int i = 0; i < Shortlist; ++i)
                cand.push_back(exact(rough[std::size_t(i)].cls));
        }
        const std::size_t n = std::min<std::size_t>(10, cand.size());
        std::partial_sort(cand.begin(), cand.begin() + std::ptrdiff_t(n), cand.end(), [](const Candidate& a, const Candidate& b) {
            return a.distance != b.distance ? a.distance < b.distance : a.cls < b.cls;
        });
        cand.resize(n);
    } else {
        for (std::size_t i = 0; i < classes.size() && i < 10; ++i)
            cand.push_back({MaxCharDistance, classes[i]});
    }
    const int first = classes.empty() ? 0 : classes.front();
    for (int i = 0; i < 10; ++i) {
        const Candidate c = std::size_t(i) < cand.size() ? cand[std::size_t(i)] : Candidate{MaxCharDistance, first};
        result->Codes[i] = code(c.cls);
        result->Distances[i] = c.distance;
    }
}

std::vector<int> Range(int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, EngineClassCount - 1);
    std::vector<int> v;
    if (first <= last) {
        v.resize(std::size_t(last - first + 1));
        std::iota(v.begin(), v.end(), first);
    }
    return v;
}

} // namespace

EngineStatus StartGrayEngine(const std::string& templatePath)
{
    if (started()) {
        ReleaseTemplates();
        started() = false;
    }
    const EngineStatus s = AcquireTemplates(templatePath);
    started() = s == EngineStatus::Ready;
    return s;
}

bool GrayEngineStarted() { return started(); }

int LoadGrayChineseLibrary(void*) { return int(StartGrayEngine(DefaultTemplatePath())); }

void FreeGrayChineseLibrary(void*)
{
    if (started())
        ReleaseTemplates();
    started() = false;
}

void RecogGrayChineseChar(const CharCellImage* cell, RecogCharResult* result, int first, int last)
{
    if (result)
        Rank(cell, result, Range(first, last));
}

void RecogGrayChineseCharEx(const CharCellImage* cell, RecogCharResult* result)
{
    RecogGrayChineseChar(cell, result, 0, EngineClassCount - 1);
}

void RecogGrayChineseFamilyName(const CharCellImage* cell, RecogCharResult* result)
{
    if (!result)
        return;
    std::vector<int> classes;
    if (const TemplateSet* set = started() ? LoadedTemplates() : nullptr)
        classes.assign(set->surnames.begin(), set->surnames.end());
    Rank(cell, result, classes);
}

void RecogGrayNumberCharEx(const CharCellImage* cell, RecogCharResult* result)
{
    if (!result)
        return;
    std::vector<int> classes = Range(FirstDigitClass, LastDigitClass);
    classes.push_back(NumberXClass);
    Rank(cell, result, classes);
}

uint16_t EngineClassCode(int index)
{
    const TemplateSet* set = started() ? LoadedTemplates() : nullptr;
    return set && index >= 0 && index < EngineClassCount ? set->codes[std::size_t(index)] : 0;
}

int EngineClassOfCode(uint16_t code)
{
    const TemplateSet* set = started() ? LoadedTemplates() : nullptr;
    if (!set || !code)
        return -1;
    for (int i = 0; i < EngineClassCount; ++i)
        if (set->codes[std::size_t(i)] == code)
            return i;
    return -1;
}

} // namespace ocrelle

/*
 * Turns a cell image into ten class codes with distances, best first, by ranking its features
 * against the loaded templates. The entry points differ only in the class list they build (an
 * index range, the surnames, or digits plus X); each hands it to Rank, which gets features through
 * a small per-thread cache. Templates must be started first: until then codes come out as 0 and
 * distances as MaxCharDistance.
 */
#include "engine.h"

#include "features.h"
#include "ranking.h"
#include "templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace ocrelle {
namespace {

bool& started()
{
    static bool s = false;
    return s;
}

// The readers often ask about the same cell again (another range, a
// second pass): the features of the last cells, by their pixels.
class RecentFeatures {
public:
    // False when the cell holds no ink.
    bool get(const CharCellImage& cell, Feature& f)
    {
        // Right and Bottom are inclusive here, unlike those of ComponentBox: Left 3 and Right 7
        // make 5 columns.
        const int32_t size[2] = {cell.Right - cell.Left + 1, cell.Bottom - cell.Top + 1};
        // A box far above a character's size is not kept.
        if (int64_t(size[0]) * size[1] > MaxKeptPixels)
            return CellFeature(cell.Rows, cell.Left, cell.Top, cell.Right, cell.Bottom, f);
        const auto* sizeBytes = reinterpret_cast<const uint8_t*>(size);
        // The size leads the key because the pixels alone are ambiguous: 2 x 8 and 4 x 4 cells can
        // hold the same 16 bytes. It also keeps a key from ever equal to an unused entry's empty
        // one.
        key_.assign(sizeBytes, sizeBytes + sizeof size);
        for (int y = cell.Top; y <= cell.Bottom; ++y)
            key_.insert(key_.end(), cell.Rows[y] + cell.Left, cell.Rows[y] + cell.Right + 1);
        for (const Entry& e : entries_)
            if (e.pixels == key_) {
                f = e.feature;
                return e.ink;
            }
        // Entries are replaced in turn, hits not counting as use: the 17th new cell overwrites the
        // first. Cells without ink are kept too, with ink false.
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        e.ink = CellFeature(cell.Rows, cell.Left, cell.Top, cell.Right, cell.Bottom, e.feature);
        e.pixels = key_;
        f = e.feature;
        return e.ink;
    }

private:
    static constexpr int64_t MaxKeptPixels = 256 * 256;
    struct Entry {
        std::vector<uint8_t> pixels;
        Feature feature{};
        bool ink = false;
    };
    std::array<Entry, 16> entries_;
    std::size_t next_ = 0;
    std::vector<uint8_t> key_;
};

// The ten best classes of the list, each by its best template.
void Rank(const CharCellImage* cell, RecogCharResult* result, const std::vector<int>& classes)
{
    *result = RecogCharResult{};
    const TemplateSet* set = started() ? LoadedTemplates() : nullptr;
    auto code = [&](int c) { return set ? set->codes[std::size_t(c)] : uint16_t(0); };
    thread_local RecentFeatures recent;
    Feature f{};
    const bool ink = set && cell && !classes.empty() && cell->Rows && cell->Right >= cell->Left
                     && cell->Bottom >= cell->Top && recent.get(*cell, f);
    // Without usable ink the first ten classes stand in list order, all at MaxCharDistance, so a
    // caller must judge by distance, not by code.
    std::vector<RankedClass> cand;
    if (ink)
        cand = RankClasses(*set, f, classes);
    else
        for (std::size_t i = 0; i < classes.size() && i < 10; ++i)
            cand.push_back({MaxCharDistance, classes[i]});
    // Short lists are padded to ten with the first class: classes 5, 6, 7 and no ink give 5, 6, 7
    // and then 5 seven times.
    const int first = classes.empty() ? 0 : classes.front();
    for (int i = 0; i < 10; ++i) {
        const RankedClass c = std::size_t(i) < cand.size() ? cand[std::size_t(i)] : RankedClass{MaxCharDistance, first};
        result->Codes[i] = code(c.cls);
        result->Distances[i] = c.distance;
    }
}

// Both ends are inclusive and clamped to the engine's classes: -3 to 2 gives 0, 1, 2. Reversed or
// wholly outside ranges give an empty list.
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
    // The earlier acquisition is released first, so one is held at most; if the new one then
    // fails, the engine is left stopped.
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
    // Releases only what a successful start acquired, so a repeated call does nothing.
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
    // Code 0 is refused because EngineClassCode returns it for "no class". If classes share a
    // code, the lowest index wins.
    if (!set || !code)
        return -1;
    for (int i = 0; i < EngineClassCount; ++i)
        if (set->codes[std::size_t(i)] == code)
            return i;
    return -1;
}

} // namespace ocrelle

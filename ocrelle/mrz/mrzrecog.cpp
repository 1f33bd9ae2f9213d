#include "mrzrecog.h"

#include "components.h"
#include "engine/features.h"
#include "engine/templates.h"
#include "linebitmap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace ocrelle {
namespace {

// OCR-B at 10 characters per inch on a 300 dpi scan.
constexpr double NominalPitch = 30.0;
// Distance byte = round(S * d^2), at most 255.
constexpr double MrzDistanceScale = 400.0;

struct State {
    bool started = false;
    MrzPitch last;
};

State& state()
{
    static State s;
    return s;
}

struct Slot {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // inclusive, bitmap pixels
    bool empty() const { return right < 0; }
    void add(int l, int t, int r, int b)
    {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Pitch from the gaps between neighbouring centres: the median of the gaps
// near the nominal pitch, then a least-squares line of centre over slot.
MrzPitch FitPitch(const std::vector<double>& centres)
{
    MrzPitch p;
    if (centres.empty())
        return p;
    p.first = centres.front();
    p.pitch = NominalPitch;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < centres.size(); ++i) {
        const double g = centres[i] - centres[i - 1];
        if (g > NominalPitch * 0.6 && g < NominalPitch * 1.5)
            gaps.push_back(g);
    }
    if (!gaps.empty())
        p.pitch = Median(gaps);
    for (int round = 0; round < 2 && centres.size() >= 2; ++round) {
        double sn = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (double c : centres) {
            const double k = std::round((c - p.first) / p.pitch);
            sn += 1;
            sx += k;
            sy += c;
            sxx += k * k;
            sxy += k * c;
        }
        const double den = sn * sxx - sx * sx;
        if (den <= 0)
            break;
        const double pitch = (sn * sxy - sx * sy) / den;
        if (pitch < NominalPitch * 0.6 || pitch > NominalPitch * 1.5)
            break;
        p.pitch = pitch;
        p.first = (sy - pitch * sx) / sn;
    }
    return p;
}

} // namespace

EngineStatus StartMrzRecogniser(const std::string& templatePath)
{
    StopMrzRecogniser();
    const EngineStatus s = AcquireTemplates(templatePath);
    state().started = s == EngineStatus::Ready;
    return s;
}

int StartMrzRecogniser() { return int(StartMrzRecogniser(DefaultTemplatePath())); }

void StopMrzRecogniser()
{
    if (state().started)
        ReleaseTemplates();
    state().started = false;
}

bool MrzRecogniserStarted() { return state().started; }

MrzPitch LastMrzPitch() { return state().last; }

int RecogniseMrzLine(const MrzLineRequest& q)
{
    const TemplateSet* set = state().started ? LoadedTemplates() : nullptr;
    if (!set)
        return -1;
    state().last = {};
    if (!q.gray.rows || q.gray.width <= 0 || q.gray.height <= 0)
        return 0;
    // The rectangle grown by one pixel, within the image.
    const SegRect area{std::max(q.line.Left - 1, 0), std::max(q.line.Top - 1, 0),
                       std::min(q.line.Right + 1, q.gray.width - 1) + 1, std::min(q.line.Bottom + 1, q.gray.height - 1) + 1};
    if (area.width() <= 0 || area.height() <= 0)
        return 0;
    LineBitmap bm;
    HistogramThreshold(q.gray, area, bm);
    CharBoxes boxes = FindComponents(bm, {0, 0, bm.width, bm.height});
    if (boxes.empty())
        return 0;
    // Specks far smaller than the line's characters are dirt.
    std::vector<double> heights;
    for (const auto& b : boxes)
        heights.push_back(b.height());
    const double tall = Median(heights);
    std::erase_if(boxes, [&](const ComponentBox& b) { return b.height() < tall * 0.2 && b.width() < tall * 0.2; });
    // A generous rectangle may reach into a neighbouring line: the boxes
    // fall into bands, each box joining, left to right, the band whose last
    // box's middle row is nearest and close to its own, so that a band
    // follows its line across the whole width even on a page left a little
    // askew. The line is the fullest band, among nearly as full ones the one
    // nearest the rectangle's middle.
    std::sort(boxes.begin(), boxes.end(), [](const ComponentBox& a, const ComponentBox& b) {
        return a.Left != b.Left ? a.Left < b.Left : a.Top < b.Top;
    });
    struct Band {
        std::vector<std::size_t> members;
        double last, sum; // middle row of its last box, sum of its boxes' middles
        std::size_t size() const { return members.size(); }
        double middle() const { return sum / double(members.size()); }
    };
    std::vector<Band> bands;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const double m = (boxes[i].Top + boxes[i].Bottom) / 2.0;
        Band* near = nullptr;
        for (Band& b : bands)
            if (std::abs(m - b.last) <= tall * 0.6 && (!near || std::abs(m - b.last) < std::abs(m - near->last)))
                near = &b;
        if (!near) {
            bands.push_back({{}, m, 0});
            near = &bands.back();
        }
        near->members.push_back(i);
        near->last = m;
        near->sum += m;
    }
    std::size_t fullest = 0;
    for (const Band& b : bands)
        fullest = std::max(fullest, b.size());
    const double centre = bm.height / 2.0;
    const Band* chosen = nullptr;
    for (const Band& b : bands)
        if (b.size() * 5 >= fullest * 4
            && (!chosen || std::abs(b.middle() - centre) < std::abs(chosen->middle() - centre)))
            chosen = &b;
    CharBoxes line;
    for (std::size_t i : chosen->members)
        line.push_back(std::move(boxes[i]));
    boxes = std::move(line);
    if (boxes.empty())
        return 0;

    // Parts of one character (a broken stroke) share a centre: group boxes
    // whose centres lie within a third of the pitch before fitting.
    std::vector<double> raw;
    for (const auto& b : boxes)
        raw.push_back((b.Left + b.Right - 1) / 2.0);
    std::sort(raw.begin(), raw.end());
    std::vector<double> centres;
    for (double c : raw)
        if (centres.empty() || c - centres.back() > NominalPitch / 3)
            centres.push_back(c);
    const MrzPitch pitch = FitPitch(centres);

    std::map<int, Slot> slots;
    for (const auto& b : boxes) {
        // A box over several positions (touching characters) is cut at its
        // thinnest column near each expected boundary. Thin columns beside a
        // cut, or at the ends of a part wider than a character, are the stub
        // of what joined it and are left out.
        const int span = std::max(1, int(std::lround(b.width() / pitch.pitch)));
        const bool wide = b.width() > pitch.pitch * 0.8;
        const std::vector<ColumnInk> ink = wide ? ColumnInkProfile(b) : std::vector<ColumnInk>{};
        std::vector<int> cuts{-1};
        for (int j = 1; j < span; ++j) {
            const int expected = b.width() * j / span, reach = int(pitch.pitch / 3);
            int best = expected;
            for (int x = std::max(cuts.back() + 2, expected - reach); x <= std::min(b.width() - 2, expected + reach); ++x)
                if (ink[std::size_t(x)].count < ink[std::size_t(best)].count
                    || (ink[std::size_t(x)].count == ink[std::size_t(best)].count && std::abs(x - expected) < std::abs(best - expected)))
                    best = x;
            cuts.push_back(best);
        }
        cuts.push_back(b.width());
        for (int k = 0; k < span; ++k) {
            int l = cuts[std::size_t(k)] + 1, r = cuts[std::size_t(k) + 1] - 1;
            const bool widePart = r - l + 1 > pitch.pitch * 0.8;
            if (wide) {
                int most = 0;
                for (int x = l; x <= r; ++x)
                    most = std::max(most, ink[std::size_t(x)].count);
                const int thin = std::max(2, most / 4);
                while ((k > 0 || widePart) && l < r && ink[std::size_t(l)].count <= thin)
                    ++l;
                while ((k < span - 1 || widePart) && r > l && ink[std::size_t(r)].count <= thin)
                    --r;
            }
            l += b.Left;
            r += b.Left;
            const double c = (l + r) / 2.0;
            const int s = int(std::lround((c - pitch.first) / pitch.pitch));
            slots[s].add(l, b.Top, r, b.Bottom - 1);
        }
    }
    const int firstSlot = slots.begin()->first, lastSlot = slots.rbegin()->first;
    state().last = {pitch.first + area.left, pitch.pitch, lastSlot - firstSlot + 1};

    std::vector<std::size_t> usable;
    for (std::size_t i = 0; i < set->mrzCount(); ++i)
        if (q.alphabet.find(char(set->mrzChars[i])) != std::string_view::npos)
            usable.push_back(i);

    int emitted = 0;
    for (int s = firstSlot; s <= lastSlot; ++s) {
        if (q.keepGoing && !q.keepGoing(q.context))
            break;
        const auto it = slots.find(s);
        // A position without ink inside the line: a lost filler.
        char best = '<';
        int32_t bestSsd = INT32_MAX;
        MrzCharBox box;
        const int cx = int(std::lround(pitch.first + s * pitch.pitch)) + area.left;
        box = {cx - int(pitch.pitch / 3), area.top, cx + int(pitch.pitch / 3), area.bottom - 1};
        if (it != slots.end()) {
            const Slot& sl = it->second;
            box = {sl.left + area.left, sl.top + area.top, sl.right + area.left, sl.bottom + area.top};
            Feature f{};
            if (CellFeature(q.gray.rows, box.Left, box.Top, box.Right, box.Bottom, f))
                for (std::size_t i : usable) {
                    const int32_t d = FeatureDistance(f.data(), set->mrzFeature(i));
                    if (d < bestSsd) {
                        bestSsd = d;
                        best = char(set->mrzChars[i]);
                    }
                }
        }
        const double d2 = bestSsd == INT32_MAX ? 1e9 : double(bestSsd) / (double(FeatureScale) * FeatureScale);
        const auto distance = uint8_t(std::min<double>(255, std::lround(MrzDistanceScale * d2)));
        ++emitted;
        if (q.onChar && !q.onChar(q.context, best, distance, box))
            break;
    }
    return emitted;
}

} // namespace ocrelle

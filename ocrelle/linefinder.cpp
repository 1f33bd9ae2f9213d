#include "linefinder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ocrelle {
namespace {

constexpr float NineSevenths = 9.0f / 7.0f;
constexpr float EightSevenths = 8.0f / 7.0f;

enum class Variant { NewId, Permit, Mrz, OldId };
constexpr std::size_t MaxCandidates = 200;

// First-generation card: every box at the text's left edge (but the fourth),
// a box guessed one pitch below the last when the card leaves room for it,
// and the last box widened by its height.
int repairOldId(int W, int H, int x0, LayoutRect (&lines)[MaxTextLines], int n)
{
    for (int i = 0; i < n; ++i)
        if (i != 3)
            lines[i].Left = x0;
    if (n >= 2 && H - lines[n - 1].Bottom >= H / 7) {
        const int pitch = (lines[1].Top + lines[1].Bottom) / 2 - (lines[0].Top + lines[0].Bottom) / 2;
        const int centre = (lines[n - 1].Top + lines[n - 1].Bottom) / 2 + pitch;
        if (centre + 25 < H - 1 && n < MaxTextLines)
            lines[n++] = {x0, centre - 25, W - 15, centre + 25};
    }
    if (n > 0)
        lines[n - 1].Right = std::min(lines[n - 1].Right + (lines[n - 1].Bottom - lines[n - 1].Top), W - 5);
    return n;
}

// After each candidate of the first-generation variant, while 0 < n < 5:
// the last box trimmed, joined to the box above when they nearly touch,
// dropped when too narrow, and given room to the right.
void settleOldIdBox(RowsView g, int x0, LayoutRect (&lines)[MaxTextLines], int& n)
{
    if (n <= 0 || n >= 5)
        return;
    const int W = g.width;
    LayoutRect& b = lines[n - 1];
    TrimLineEnds(g, b);
    const int w = b.Right - b.Left, t = b.Top, bt = b.Bottom;
    if (n > 1 && t - lines[n - 2].Bottom < 7 && bt - lines[n - 2].Top < 51) {
        LayoutRect& a = lines[n - 2];
        a.Bottom = bt;
        a.Left = std::min(a.Left, b.Left);
        a.Right = std::max(a.Right, b.Right);
        --n;
    } else {
        const int usable = W - x0 - 1;
        // The name line holds at least its label and two characters, however
        // close the value stands to the label: four characters of its height.
        const bool narrow = (w < std::min(usable / 4, 4 * (bt - t)) && n == 1) || (w < usable / 3 - 10 && n > 1) || (w < 165 && n == 2 && bt - t < 13);
        if (narrow && bt - t < 41) {
            b.Left = b.Right = 0;
            --n;
        }
    }
    if (n > 0)
        lines[n - 1].Right = std::min(lines[n - 1].Right + 20, W - 5);
}

} // namespace

void TrimLineEnds(RowsView g, LayoutRect& box)
{
    const int w = std::abs(box.Right - box.Left), h = std::abs(box.Bottom - box.Top);
    const Stat ref = RectStats(g, box.Top, box.Left, w / 3, h);
    const int s = std::max(w / 40, 1);
    const int entryLeft = box.Left;
    for (int x = box.Right; x > box.Left + w / 7; --x) {
        const Stat st = RectStats(g, box.Top, x - s, s, h);
        box.Right = std::min(box.Right, x + 10);
        if ((st.m < (8.0f / 7.0f) * ref.m && st.v > std::max(0.2f * ref.v, 100.0f)) || st.v > std::max(0.5f * ref.v, 1500.0f))
            break;
    }
    const int leftEnd = entryLeft + std::abs(box.Right - entryLeft) / 3;
    for (int x = entryLeft; x < leftEnd; ++x) {
        const Stat st = RectStats(g, box.Top, x, s, h);
        box.Left = std::max(x - 5, entryLeft);
        if (st.m < std::max(1.1f * ref.m, 100.0f) && st.v > std::max(0.2f * ref.v, 100.0f))
            break;
    }
}

namespace {

// Inserts boxes into the largest gaps while fewer than four lines were found.
int repairGaps(LayoutRect area, LayoutRect (&lines)[MaxTextLines], int n)
{
    if (n == 0)
        return 0; // no box, nothing to measure gaps against
    const int q = (area.Bottom - area.Top) / 4;
    if (n > 3 && lines[1].Top - lines[0].Bottom > 6 * q / 5)
        --n;
    const int aw = area.Right - area.Left;
    while (n < 4) {
        int best = lines[0].Top - area.Top, at = 0;
        for (int i = 1; i <= n; ++i) {
            const int gap = i < n ? lines[i].Top - lines[i - 1].Bottom : area.Bottom - lines[n - 1].Bottom;
            if (gap > best)
                best = gap, at = i;
        }
        if (!(best > 5 * q / 6))
            break;
        for (int i = n; i > at; --i)
            lines[i] = lines[i - 1];
        LayoutRect& b = lines[at];
        switch (at) {
        case 0: b = {area.Left + int(0.07 * aw), area.Top + 10, area.Right - int(0.07 * aw), lines[1].Top - 5}; break;
        case 1: b = {area.Left + int(0.1 * aw), lines[0].Bottom + 5, area.Right - int(0.1 * aw), lines[0].Bottom + 5 + 5 * q / 6}; break;
        case 2: b = {area.Left + 10, lines[1].Bottom + 5, area.Right - 20, lines[1].Bottom + 5 + 5 * q / 6}; break;
        default: b = {area.Left + 10, lines[2].Bottom + 5, area.Right - 20, area.Bottom - 3}; break;
        }
        ++n;
    }
    return n;
}

// Column sums of the gray levels and their squares over one band of rows,
// carried from one candidate's band to the next: in a flat band every row
// is a candidate and each band differs from the one before by a row or two,
// so a band costs its changed rows instead of all of them.
class BandColumns {
public:
    explicit BandColumns(RowsView g) : g_(g), sum_(std::size_t(g.width), 0), squares_(std::size_t(g.width), 0) {}

    // Rows top..bottom, inclusive, clamped to the page.
    void set(int top, int bottom)
    {
        top = std::max(top, 0);
        bottom = std::min(bottom, g_.height - 1);
        if (bottom < top) {
            clear();
            return;
        }
        // Disjoint or far moved: start again from zero.
        if (top_ > bottom_ || top > bottom_ || bottom < top_ || std::abs(top - top_) + std::abs(bottom - bottom_) > bottom - top + 1) {
            clear();
            for (int y = top; y <= bottom; ++y)
                add(y, 1);
        } else {
            for (int y = top_; y < top; ++y)
                add(y, -1);
            for (int y = top; y < top_; ++y)
                add(y, 1);
            for (int y = bottom + 1; y <= bottom_; ++y)
                add(y, -1);
            for (int y = bottom_ + 1; y <= bottom; ++y)
                add(y, 1);
        }
        top_ = top;
        bottom_ = bottom;
    }

    // As RectStats over the band's rows and columns left..left+width-1.
    Stat stats(int left, int width) const
    {
        const int x0 = std::max(left, 0), x1 = std::min(left + width, g_.width);
        Stat s;
        if (x1 <= x0 || bottom_ < top_)
            return s;
        uint64_t sum = 0, squares = 0;
        for (int x = x0; x < x1; ++x) {
            sum += sum_[std::size_t(x)];
            squares += squares_[std::size_t(x)];
        }
        MeanVarianceOfSums(sum, squares, uint64_t(x1 - x0) * uint64_t(bottom_ - top_ + 1), &s.m, &s.v);
        return s;
    }

private:
    void clear()
    {
        std::fill(sum_.begin(), sum_.end(), 0);
        std::fill(squares_.begin(), squares_.end(), 0);
        top_ = 0;
        bottom_ = -1;
    }
    // Sums stay within 32 bits: at most 30,000 rows of 255 squared.
    void add(int y, int sign)
    {
        const uint8_t* r = g_.rows[y];
        const uint32_t m = uint32_t(sign);
        for (std::size_t x = 0; x < sum_.size(); ++x) {
            sum_[x] += m * r[x];
            squares_[x] += m * (uint32_t(r[x]) * r[x]);
        }
    }

    RowsView g_;
    std::vector<uint32_t> sum_, squares_;
    int top_ = 0, bottom_ = -1;
};

int findLines(Variant variant, RowsView g, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight)
{
    const bool newId = variant == Variant::NewId, permit = variant == Variant::Permit, oldId = variant == Variant::OldId;
    const int W = g.width, H = g.height;
    area.Top = std::clamp(area.Top, 0, H);
    area.Bottom = std::clamp(area.Bottom, area.Top, H);
    area.Left = std::clamp(area.Left, 0, W - 1);
    area.Right = std::clamp(area.Right, area.Left, W - 1);
    const int x0 = area.Left;

    // Row profile over the variant's rows and columns; other rows keep 0.
    const int rowFrom = newId || permit || oldId ? 0 : area.Top;
    const int rowTo = permit ? std::min(area.Bottom + 40, H) : oldId ? H : area.Bottom; // exclusive
    const int colFrom = newId ? W / 20 : area.Left;
    const int colTo = newId ? area.Right - 5 : permit ? x0 + (2 * (W - x0) - 2) / 3 : oldId ? W - 1 : area.Right;
    std::vector<float> mean(std::size_t(H), 0), var(std::size_t(H), 0);
    double sumM = 0, sumV = 0;
    for (int y = rowFrom; y < rowTo; ++y) {
        // The first-generation card's top rows stop short of its corner box.
        const int last = oldId && y < H / 6 ? x0 + (2 * (W - x0) - 2) / 3 : colTo;
        RowSegmentMeanVariance(g, y, colFrom, last, &mean[std::size_t(y)], &var[std::size_t(y)]);
        sumM += mean[std::size_t(y)];
        sumV += var[std::size_t(y)];
    }
    const int divisor = std::max(oldId ? H : newId || permit ? area.Bottom : area.Bottom - area.Top, 1);
    const float Mbar = float(sumM / divisor), Vbar = float(sumV / divisor);

    // Candidates: rows no row of their window is darker than.
    const int k = oldId ? H / 120 : H / 60;
    std::vector<int> candidates;
    const int firstCandidate = oldId ? 10 : rowFrom;
    const int lastCandidate = permit ? std::min(area.Bottom - H / 60 + 34, H - 1)
                              : oldId ? H - H / 120 - 6
                                      : area.Bottom - H / 60 - 1;
    for (int y = firstCandidate; y <= lastCandidate; ++y) {
        bool darkest = true;
        for (int t = std::max(y - k, 5); t <= std::min(y + k, H - 1) && darkest; ++t)
            darkest = !(mean[std::size_t(t)] < mean[std::size_t(y)]);
        if (!darkest)
            continue;
        // Every row of a flat band is a candidate. The first-generation
        // variant gives up on such a card; the others examine them all.
        if (oldId && candidates.size() == MaxCandidates)
            return 0;
        candidates.push_back(y);
    }

    int n = 0;
    BandColumns band(g);
    // The box a new line is weighed against, measured once per box.
    LayoutRect prevBox{0, 0, -1, -1};
    Stat prevStat;
    const int width7 = newId ? area.Right - area.Left : W - x0, width9 = W - x0;
    // What a candidate came to: the first-generation variant settles its
    // last box after every candidate but one dropped at once.
    enum class Outcome { Examined, DroppedAtOnce };
    auto examine = [&](int c) -> Outcome {
        if (n > 0 && c <= lines[n - 1].Bottom - 10)
            return Outcome::Examined;
        if (newId && n == 0 && c < H / 13)
            return Outcome::Examined;
        double avg = 0;
        const int a0 = std::max(c - H / 20 - 5, 0), a1 = std::min(c + H / 20 + 5, H - 1);
        for (int y = a0; y <= a1; ++y)
            avg += var[std::size_t(y)];
        const float avgVar = float(avg / (a1 - a0 + 1));

        // Vertical walk.
        float T;
        float bright = -1; // none
        int upLimit = H / 20, downLimit = H / 20 + 5;
        // From the fifth first-generation box on, rows are also measured
        // over the columns of the box above, and that mean is the row's.
        const bool restricted = oldId && n >= 4;
        auto rowVar = [&](int y) {
            if (!restricted)
                return var[std::size_t(y)];
            float m, v;
            RowSegmentMeanVariance(g, y, lines[n - 1].Left, lines[n - 1].Right, &m, &v);
            mean[std::size_t(y)] = m;
            return std::max(var[std::size_t(y)], v);
        };
        if (oldId) {
            T = (restricted ? 0.8f : 0.7f) * avgVar;
            bright = restricted ? EightSevenths * Mbar : 1.25f * Mbar;
            upLimit = downLimit = H / 15;
        } else if (n == 0) {
            T = 0.875f * avgVar;
            bright = NineSevenths * Mbar;
        } else if (n <= 5) {
            T = 0.8f * avgVar;
            bright = EightSevenths * Mbar;
        } else {
            T = 0.875f * Vbar;
            downLimit = H / 20;
        }
        // The second-generation card and the permit bridge gaps of up to five
        // rows inside a line (a thin face leaves such gaps between a label's
        // top strokes and its body, and the line would come out too low). A
        // row is text for the bridge only when the walk would go on over it:
        // a row that stops the walk is a gap to bridge.
        auto textRow = [&](int y) {
            return y > 0 && y < H - 1 && !(var[std::size_t(y)] < std::max(0.8f * avgVar, T)) && !(mean[std::size_t(y)] > EightSevenths * Mbar);
        };
        auto bridge = [&](int y, int step) {
            if (!(newId || permit) || n >= 6 || textRow(y))
                return y;
            for (int d = 1; d <= 5; ++d) {
                const int t = y + d * step;
                if (t < 0 || t > H - 1)
                    break;
                if (textRow(t))
                    return t;
            }
            return y;
        };
        int top = c, bottom = c;
        if (rowVar(c) >= T) {
            do {
                if ((bright >= 0 && mean[std::size_t(top)] > bright) || top < 1 || c - top > upLimit)
                    break;
                top = bridge(top - 1, -1);
            } while (rowVar(top) >= T);
            // The walk down starts from the candidate's own statistics again.
            rowVar(c);
            do {
                if ((bright >= 0 && mean[std::size_t(bottom)] > bright) || bottom >= H - 1 || bottom - c > downLimit)
                    break;
                bottom = bridge(bottom + 1, 1);
            } while (rowVar(bottom) >= T);
        }
        const int h = bottom - top;
        if (oldId ? h < minHeight : h <= minHeight)
            return Outcome::Examined;

        // Horizontal extent from a column profile of the band.
        const int rightLimit = newId && top < 5 * H / 6 ? area.Right : W - 1;
        std::vector<Stat> col(static_cast<std::size_t>(W));
        double cm = 0, cv = 0;
        band.set(top, bottom);
        for (int x = rightLimit; x >= x0; --x) {
            col[std::size_t(x)] = band.stats(x - 2, 3);
            cm += col[std::size_t(x)].m;
            cv += col[std::size_t(x)].v;
        }
        const int colDivisor = std::max(newId ? area.Right : W - x0, 1);
        const float avgColMean = float(cm / colDivisor), avgColVar = float(cv / colDivisor);
        auto starts = [&](int x) {
            const Stat& s = col[std::size_t(x)];
            if (oldId)
                return s.v >= (2.0f / 3.0f) * avgColVar && s.m <= (10.0f / 9.0f) * avgColMean
                       && (n != 0 || W - 1 - x > (W - x0) / 10);
            return s.v >= avgColVar && s.m <= avgColMean && (!permit || n != 0 || W - 1 - x > (W - x0) / 10);
        };
        auto continues = [&](int x) {
            const Stat& s = col[std::size_t(x)];
            if (oldId)
                return s.v >= (2.0f / 3.0f) * avgColVar && s.m <= avgColMean;
            return newId ? s.v >= 0.4f * avgColVar && s.m <= (7.0f / 6.0f) * avgColMean
                         : s.v >= avgColVar && s.m <= avgColMean;
        };
        int right = rightLimit, left = x0, counted = 0;
        bool started = false;
        const int scanFrom = newId ? rightLimit - 5 : oldId ? W - 5 : W - 10, scanTo = newId ? W / 20 : x0;
        for (int x = scanFrom; x >= scanTo; --x) {
            if (!started && starts(x)) {
                started = true;
                right = x;
                counted = 1;
                left = x;
                continue;
            }
            if (started && continues(x)) {
                ++counted;
                left = x;
            }
        }
        const Stat line = band.stats(left, right - left + 1);
        if (n <= 3 && (left - area.Left >= width7 / 2 || right - left < W / 10))
            return Outcome::Examined;
        // Below a blank band the walk's threshold sinks to the noise, and a
        // walk from a flat row can take in the last rows of a line and the
        // card's edge. No first-generation line is that narrow.
        if (oldId && right - left < W / 10)
            return Outcome::Examined;
        const LayoutRect box = newId ? LayoutRect{left - 20, top, right + 5, bottom} : LayoutRect{left, top, right, bottom};
        bool good = line.v >= (oldId ? 0.5f : 0.75f) * Vbar;
        if (top < 5)
            good = good && line.m > std::min((2.0f / 3.0f) * Mbar, 100.0f) && h > 19;
        if (!good || !(n < 7 || counted > 99))
            return Outcome::Examined;
        if (n == 0) {
            lines[n++] = box;
        } else if (top < lines[n - 1].Bottom - (oldId ? 1 : 0)) {
            if (n < 4 && left - area.Left > width9 / 4)
                return Outcome::DroppedAtOnce;
            const LayoutRect& p = lines[n - 1];
            if (p.Left != prevBox.Left || p.Top != prevBox.Top || p.Right != prevBox.Right || p.Bottom != prevBox.Bottom) {
                prevBox = p;
                prevStat = RectStats(g, p.Top, p.Left, p.Right - p.Left + 1, p.Bottom - p.Top + 1);
            }
            const Stat prev = prevStat;
            const float ratio = line.m > 0 ? prev.m / line.m : 0;
            if (ratio >= 1.1f || (ratio >= 0.9f && prev.v < line.v))
                lines[n - 1] = box;
        } else if (n < MaxTextLines) {
            lines[n++] = box;
        }
        return Outcome::Examined;
    };
    for (const int c : candidates) {
        if (variant == Variant::Mrz && n > 3)
            break;
        if (permit && n > 4)
            break;
        const Outcome outcome = examine(c);
        if (oldId && outcome == Outcome::Examined)
            settleOldIdBox(g, x0, lines, n);
        // Two permit lines less than 5 rows apart are one.
        if (permit && n > 1 && lines[n - 1].Top - lines[n - 2].Bottom < 5) {
            lines[n - 2].Bottom = lines[n - 1].Bottom;
            lines[n - 1].Left = lines[n - 1].Right = 0;
            --n;
        }
    }
    if (newId || permit)
        n = repairGaps(area, lines, n);
    if (oldId)
        n = repairOldId(W, H, x0, lines, n);
    for (int i = 0; i < n; ++i)
        if (lines[i].Bottom <= lines[i].Top || lines[i].Right <= lines[i].Left)
            return -1;
    return n;
}

} // namespace

int FindMrzTextLines(RowsView g, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight)
{
    return findLines(Variant::Mrz, g, area, lines, minHeight);
}

int FindNewIdTextLines(RowsView g, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight)
{
    return findLines(Variant::NewId, g, area, lines, minHeight);
}

int FindDrivePermitTextLines(RowsView g, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight)
{
    return findLines(Variant::Permit, g, area, lines, minHeight);
}

int FindOldIdTextLines(RowsView g, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight)
{
    return findLines(Variant::OldId, g, area, lines, minHeight);
}

} // namespace ocrelle

#include "linefinder.h"

#include <algorithm>
#include <vector>

namespace ocrelle {
namespace {

constexpr float NineSevenths = 9.0f / 7.0f;
constexpr float EightSevenths = 8.0f / 7.0f;


} // namespace

namespace {

enum class Variant { NewId, Permit, Mrz };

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

int findLines(Variant variant, RowsView g, LayoutRect area, LayoutRect (&lines)[MaxTextLines], int minHeight)
{
    const bool newId = variant == Variant::NewId, permit = variant == Variant::Permit;
    const int W = g.width, H = g.height;
    area.Top = std::clamp(area.Top, 0, H);
    area.Bottom = std::clamp(area.Bottom, area.Top, H);
    area.Left = std::clamp(area.Left, 0, W - 1);
    area.Right = std::clamp(area.Right, area.Left, W - 1);
    const int x0 = area.Left;

    // Row profile over the variant's rows and columns; other rows keep 0.
    const int rowFrom = newId || permit ? 0 : area.Top;
    const int rowTo = permit ? std::min(area.Bottom + 40, H) : area.Bottom; // exclusive
    const int colFrom = newId ? W / 20 : area.Left;
    const int colTo = newId ? area.Right - 5 : permit ? x0 + (2 * (W - x0) - 2) / 3 : area.Right;
    std::vector<float> mean(std::size_t(H), 0), var(std::size_t(H), 0);
    double sumM = 0, sumV = 0;
    for (int y = rowFrom; y < rowTo; ++y) {
        RowSegmentMeanVariance(g, y, colFrom, colTo, &mean[std::size_t(y)], &var[std::size_t(y)]);
        sumM += mean[std::size_t(y)];
        sumV += var[std::size_t(y)];
    }
    const int divisor = std::max(newId || permit ? area.Bottom : area.Bottom - area.Top, 1);
    const float Mbar = float(sumM / divisor), Vbar = float(sumV / divisor);

    // Candidates: rows no row of their window is darker than.
    const int k = H / 60;
    std::vector<int> candidates;
    const int lastCandidate = permit ? std::min(area.Bottom - H / 60 + 34, H - 1) : area.Bottom - H / 60 - 1;
    for (int y = rowFrom; y <= lastCandidate; ++y) {
        bool darkest = true;
        for (int t = std::max(y - k, 5); t <= std::min(y + k, H - 1) && darkest; ++t)
            darkest = !(mean[std::size_t(t)] < mean[std::size_t(y)]);
        if (!darkest)
            continue;
        // Every row of a flat band is a candidate: on a clean page these
        // variants examine them all rather than stop at a fixed count.
        candidates.push_back(y);
    }

    int n = 0;
    const int width7 = newId ? area.Right - area.Left : W - x0, width9 = W - x0;
    for (const int c : candidates) {
        if (variant == Variant::Mrz && n > 3)
            break;
        if (permit && n > 4)
            break;
        if (n > 0 && c <= lines[n - 1].Bottom - 10)
            continue;
        if (newId && n == 0 && c < H / 13)
            continue;
        double avg = 0;
        const int a0 = std::max(c - H / 20 - 5, 0), a1 = std::min(c + H / 20 + 5, H - 1);
        for (int y = a0; y <= a1; ++y)
            avg += var[std::size_t(y)];
        const float avgVar = float(avg / (a1 - a0 + 1));

        // Vertical walk.
        float T;
        float bright = -1; // none
        int upLimit = H / 20, downLimit = H / 20 + 5;
        if (n == 0) {
            T = 0.875f * avgVar;
            bright = NineSevenths * Mbar;
        } else if (n <= 5) {
            T = 0.8f * avgVar;
            bright = EightSevenths * Mbar;
        } else {
            T = 0.875f * Vbar;
            downLimit = H / 20;
        }
        // The second-generation card bridges gaps of up to five rows inside a line.
        auto textRow = [&](int y) {
            return y > 0 && y < H - 1 && !(var[std::size_t(y)] < 0.8f * avgVar) && !(mean[std::size_t(y)] > EightSevenths * Mbar);
        };
        auto bridge = [&](int y, int step) {
            if (!newId || n >= 6 || textRow(y))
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
        if (var[std::size_t(c)] >= T) {
            do {
                if ((bright >= 0 && mean[std::size_t(top)] > bright) || top < 1 || c - top > upLimit)
                    break;
                top = bridge(top - 1, -1);
            } while (var[std::size_t(top)] >= T);
            do {
                if ((bright >= 0 && mean[std::size_t(bottom)] > bright) || bottom >= H - 1 || bottom - c > downLimit)
                    break;
                bottom = bridge(bottom + 1, 1);
            } while (var[std::size_t(bottom)] >= T);
        }
        const int h = bottom - top;
        if (h <= minHeight)
            continue;

        // Horizontal extent from a column profile of the band.
        const int rightLimit = newId && top < 5 * H / 6 ? area.Right : W - 1;
        std::vector<Stat> col(static_cast<std::size_t>(W));
        double cm = 0, cv = 0;
        for (int x = rightLimit; x >= x0; --x) {
            col[std::size_t(x)] = RectStats(g, top, x - 2, 3, h + 1);
            cm += col[std::size_t(x)].m;
            cv += col[std::size_t(x)].v;
        }
        const int colDivisor = std::max(newId ? area.Right : W - x0, 1);
        const float avgColMean = float(cm / colDivisor), avgColVar = float(cv / colDivisor);
        auto starts = [&](int x) {
            return col[std::size_t(x)].v >= avgColVar && col[std::size_t(x)].m <= avgColMean
                   && (!permit || n != 0 || W - 1 - x > (W - x0) / 10);
        };
        auto continues = [&](int x) {
            return newId ? col[std::size_t(x)].v >= 0.4f * avgColVar && col[std::size_t(x)].m <= (7.0f / 6.0f) * avgColMean
                         : col[std::size_t(x)].v >= avgColVar && col[std::size_t(x)].m <= avgColMean;
        };
        int right = rightLimit, left = x0, counted = 0;
        bool started = false;
        const int scanFrom = newId ? rightLimit - 5 : W - 10, scanTo = newId ? W / 20 : x0;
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
        const Stat line = RectStats(g, top, left, right - left + 1, h + 1);
        if (n <= 3 && (left - area.Left >= width7 / 2 || right - left < W / 10))
            continue;
        const LayoutRect box = newId ? LayoutRect{left - 20, top, right + 5, bottom} : LayoutRect{left, top, right, bottom};
        bool good = line.v >= 0.75f * Vbar;
        if (top < 5)
            good = good && line.m > std::min((2.0f / 3.0f) * Mbar, 100.0f) && h > 19;
        if (!good || !(n < 7 || counted > 99))
            continue;
        if (n == 0) {
            lines[n++] = box;
        } else if (top < lines[n - 1].Bottom) {
            if (n < 4 && left - area.Left > width9 / 4)
                continue;
            const LayoutRect& p = lines[n - 1];
            const Stat prev = RectStats(g, p.Top, p.Left, p.Right - p.Left + 1, p.Bottom - p.Top + 1);
            const float ratio = line.m > 0 ? prev.m / line.m : 0;
            if (ratio >= 1.1f || (ratio >= 0.9f && prev.v < line.v))
                lines[n - 1] = box;
        } else if (n < MaxTextLines) {
            lines[n++] = box;
        }
        // Two permit lines less than 5 rows apart are one.
        if (permit && n > 1 && lines[n - 1].Top - lines[n - 2].Bottom < 5) {
            lines[n - 2].Bottom = lines[n - 1].Bottom;
            lines[n - 1].Left = lines[n - 1].Right = 0;
            --n;
        }
    }
    if (newId || permit)
        n = repairGaps(area, lines, n);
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

} // namespace ocrelle

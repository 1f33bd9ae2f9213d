// Repairs of the box lists of short lines: the birth date (digits and the
// date characters) and the readers' short probes.
#include "boxterms.h"
#include "segment.h"

#include <algorithm>

namespace ocrelle {

namespace {

int N(const CharBoxes& b) { return BoxCount(b); }

void Means(const CharBoxes& b, int* w, int* h) { AverageCharBoxSize(b, N(b), w, h); }

// The limit is worked out anew from the list passed in: mean height 20 and factor 1.5 allow a
// width of 30.
void SplitWidest(CharBoxes& b, float factor)
{
    SplitWidestWhile(b, [factor](const CharBoxes& list, int) {
        int w = 0, h = 0;
        Means(list, &w, &h);
        return int(factor * float(h));
    });
}

void Cap(CharBoxes& b)
{
    if (N(b) > 50)
        DeleteCharBoxes(b, 50, N(b) - 1);
}

} // namespace

int RefineBirthBoxes(CharBoxes& b, bool sexCharFound)
{
    if (b.empty())
        return 0;
    int w = 0, h = 0;
    Means(b, &w, &h);

    // Leading label.
    std::vector<int> d(b.size());
    // d holds the blank before each box, for the first one its distance from the line's left edge;
    // m is the mean of the positive ones.
    int sum = 0, positive = 0;
    for (int i = 0; i < N(b); ++i) {
        d[std::size_t(i)] = i == 0 ? b[0].Left : -Overlap(b, i - 1, i);
        if (d[std::size_t(i)] > 0)
            sum += d[std::size_t(i)], ++positive;
    }
    const int m = positive ? sum / positive : 0;
    // The widest blank before one of the first four boxes ends the label if it is over twice the
    // mean. Blanks 2, 4, 30, 4, 5, 3 give m = 8 and k = 2, so boxes 0 and 1 go. With sexCharFound
    // set, the first box must also touch the left edge.
    int k = 0;
    for (int i = 1; i < std::min(N(b), 4); ++i)
        if (d[std::size_t(i)] > d[std::size_t(k)])
            k = i;
    if (k > 0 && d[std::size_t(k)] > 2 * m && (!sexCharFound || b[0].Left == 0))
        DeleteCharBoxes(b, 0, k - 1);

    // Broken strokes: contained, overlapping or nearly touching parts.
    for (bool merged = true; merged;) {
        // A join widens box i, so pairs passed over before may now meet the test; passes go on
        // until one joins nothing.
        merged = false;
        for (int i = 0; i < N(b); ++i)
            for (int j = i + 1; j < N(b);) {
                const ComponentBox &x = b[std::size_t(i)], &y = b[std::size_t(j)];
                const bool contained = (x.Left <= y.Left && x.Right >= y.Right) || (y.Left <= x.Left && y.Right >= x.Right);
                const int ov = Overlap(b, i, j), mw = Narrower(b, i, j);
                // With a narrower width of 12 and w = 20, a blank of up to 4 is bridged if both
                // span under 34.
                if (contained || ov > 4 * mw / 5 || (ov >= -(mw / 3) && Span(b, i, j) < int(1.7 * w))) {
                    MergeCharBoxes(b, i, j);
                    merged = true;
                } else {
                    ++j;
                }
            }
    }

    SplitWidest(b, 1.5f);

    // Low fragments.
    Means(b, &w, &h);
    for (int i = 0; i < N(b); ++i) {
        // A box under a quarter of the mean height joins the neighbour across the smaller blank,
        // the right one on a tie; a last box is left alone.
        if (b[std::size_t(i)].height() >= h / 4 || i == N(b) - 1)
            continue;
        if (i == 0)
            MergeCharBoxes(b, 0, 1);
        else if (b[std::size_t(i)].Gap < b[std::size_t(i + 1)].Gap)
            MergeCharBoxes(b, i - 1, i);
        else
            MergeCharBoxes(b, i, i + 1);
    }

    // Close narrow pairs.
    for (bool merged = true; merged;) {
        merged = false;
        // With w = 20: one box under 10 wide, both together under 28, and at most one blank
        // column.
        for (int i = 1; i < N(b);)
            if (Narrower(b, i - 1, i) < int(0.5 * w) && Span(b, i - 1, i) < int(1.42 * w) && b[std::size_t(i)].Gap < 2) {
                MergeCharBoxes(b, i - 1, i);
                merged = true;
            } else {
                ++i;
            }
    }

    // Tiny pairs against the mean blank.
    while (N(b) >= 2) {
        int gaps = 0, best = 1;
        for (int i = 1; i < N(b); ++i) {
            gaps += b[std::size_t(i)].Gap;
            if (Span(b, i - 1, i) < Span(b, best - 1, best))
                best = i;
        }
        // A mean blank of 12 makes the limit 8: a pair spanning 7 is joined and everything is
        // measured again.
        if (Span(b, best - 1, best) >= 2 * (gaps / (N(b) - 1)) / 3)
            break;
        MergeCharBoxes(b, best - 1, best);
    }

    // Specks.
    Means(b, &w, &h);
    // Both sizes must be small, so a thin but tall 1 stays.
    for (int i = 0; i < N(b);)
        if (b[std::size_t(i)].width() < w / 2 && b[std::size_t(i)].height() < h / 2)
            DeleteCharBoxes(b, i, i);
        else
            ++i;
    Cap(b);
    return 1;
}

int RefineShortBoxes(CharBoxes& b, int mode)
{
    // An overlap of 0 counts, so touching boxes are joined as well.
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 0; i < N(b); ++i)
            for (int j = i + 1; j < N(b);)
                if (Overlap(b, i, j) >= 0) {
                    MergeCharBoxes(b, i, j);
                    merged = true;
                } else {
                    ++j;
                }
    }
    for (int i = 0; i < N(b); ++i) {
        const ComponentBox& x = b[std::size_t(i)];
        if (x.height() > 0 && double(x.width()) / x.height() > 2.1 && N(b) <= 10)
            SplitWideBox(b, i);
    }
    int w = 0, h = 0;
    Means(b, &w, &h);
    int blanks = 0;
    for (int i = 1; i < N(b); ++i)
        blanks -= Overlap(b, i - 1, i);
    const int blank = N(b) > 1 ? blanks / (N(b) - 1) : 0;
    // blank is the mean before these joins. At 18 the limit is 4, closing gaps of 0 to 3; under 5
    // it is 0 and nothing joins. The count is tested between passes only.
    if (mode == 5)
        for (bool merged = true; merged && N(b) >= 5;) {
            merged = false;
            for (int i = 0; i + 1 < N(b);) {
                const int gap = -Overlap(b, i, i + 1);
                if (gap >= 0 && gap < 2 * blank / 9 && Span(b, i, i + 1) < 2.5 * w) {
                    MergeCharBoxes(b, i, i + 1);
                    merged = true;
                } else {
                    ++i;
                }
            }
        }
    Means(b, &w, &h);
    // One small side is enough here, unlike on the birth line.
    for (int i = 0; i < N(b);)
        if (b[std::size_t(i)].width() < w / 3 || b[std::size_t(i)].height() < h / 4)
            DeleteCharBoxes(b, i, i);
        else
            ++i;
    Cap(b);
    return 1;
}

} // namespace ocrelle

// Repairs of free-text lines (addresses, the issue-and-validity line):
// side-by-side parts joined, joined characters split, narrow marks given to
// the neighbour they belong to.
#include "boxterms.h"
#include "segment.h"

#include <cstdlib>

namespace ocrelle {

namespace {

struct Text {
    CharBoxes& b;
    int n() const { return BoxCount(b); }
    ComponentBox& at(int i) { return b[std::size_t(i)]; }
    int width(int i) { return at(i).width(); }
    int height(int i) { return at(i).height(); }
    // Blank before box i (0 for the first).
    int blank(int i) { return i > 0 && i < n() ? at(i).Left - at(i - 1).Right : 0; }
    int widthAt(int i) { return i >= 0 && i < n() ? width(i) : 0; }
    void means(int* w, int* h) { AverageCharBoxSize(b, n(), w, h); }
    // Mean height of the boxes at least `floor` high; -1 when there is none.
    int meanHeightFrom(int floor, int* count = nullptr)
    {
        int s = 0, k = 0;
        for (int i = 0; i < n(); ++i)
            if (height(i) >= floor)
                s += height(i), ++k;
        if (count)
            *count = k;
        return k ? s / k : -1;
    }
    int meanBlank()
    {
        int s = 0;
        for (int i = 1; i < n(); ++i)
            s += blank(i);
        return n() > 1 ? s / (n() - 1) : 0;
    }
    // Among the pairs narrower together than `span`, the one with the
    // smallest Gap (the first of equals); 0 when none qualifies.
    int tightestPair(double span)
    {
        int best = 0;
        for (int i = 1; i < n(); ++i)
            if (Span(b, i - 1, i) < span && (best == 0 || at(i).Gap < at(best).Gap))
                best = i;
        return best;
    }
};

// Blank distance before each box: from the line's start for the first.
std::vector<int> Blanks(const CharBoxes& b)
{
    std::vector<int> d(b.size());
    for (int i = 0; i < BoxCount(b); ++i)
        d[std::size_t(i)] = i == 0 ? b[0].Left : -Overlap(b, i - 1, i);
    return d;
}

int MeanPositive(const std::vector<int>& d)
{
    int s = 0, k = 0;
    for (const int v : d)
        if (v > 0)
            s += v, ++k;
    return k ? s / k : -1;
}

// The neighbour a narrow box with small blanks on both sides belongs to:
// the narrower side, the left one at the end of the line.
int Partner(Text& L, int i)
{
    const bool last = i == L.n() - 1;
    return i > 0 && (L.widthAt(i - 1) <= L.widthAt(i + 1) || last) ? i - 1 : i + 1;
}

// Parts of one character that the gap rule left apart (川, 州, 北, 期 in the
// fonts the cards use): two neighbours, each at most 4/5 em, whose union is
// at most 1.05 em wide and stands full height. The em is the mean height of
// the boxes at least as high as the mean (whole characters and full-height
// parts); digits and marks are lower than nine tenths of it and stay apart.
void JoinPartsWithinEm(Text& L)
{
    for (;;) {
        int w = 0, h = 0;
        L.means(&w, &h);
        const int em = L.meanHeightFrom(h);
        if (em <= 0)
            return;
        int best = 0, bestSpan = 0;
        for (int i = 1; i < L.n(); ++i) {
            const ComponentBox &a = L.at(i - 1), &c = L.at(i);
            const int span = Span(L.b, i - 1, i);
            const int high = std::max(a.Bottom, c.Bottom) - std::min(a.Top, c.Top);
            if (20 * span > 21 * em || 10 * high < 9 * em)
                continue;
            if (5 * a.width() > 4 * em || 5 * c.width() > 4 * em)
                continue;
            if (best == 0 || span < bestSpan)
                best = i, bestSpan = span;
        }
        if (best == 0)
            return;
        MergeCharBoxes(L.b, best - 1, best);
    }
}

void Cap(CharBoxes& b)
{
    if (BoxCount(b) > 50)
        DeleteCharBoxes(b, 50, BoxCount(b) - 1);
}

} // namespace

int RefineTextBoxes(CharBoxes& b, bool sexCharFound)
{
    Text L{b};
    if (b.empty())
        return 0;
    std::vector<int> d = Blanks(b);
    const int m = MeanPositive(d);
    if (m < 0)
        return 0;

    // A label ahead of the text, behind the largest of the first blanks.
    int k = 0;
    for (int i = 1; i < std::min(L.n(), 3); ++i)
        if (d[std::size_t(i)] > d[std::size_t(k)])
            k = i;
    if (k > 0 && d[std::size_t(k)] > 2 * m && (!sexCharFound || b[0].Left == 0))
        DeleteCharBoxes(b, 0, k - 1);

    // Parts whose columns touch are one character.
    for (int i = 1; i < L.n();)
        if (Overlap(b, i - 1, i) >= 0) {
            MergeCharBoxes(b, i - 1, i);
            i = 1;
        } else {
            ++i;
        }

    // Joined characters: wider than 1.8 full heights.
    SplitWidestWhile(b, [&](const CharBoxes&, int) {
        int w = 0, h = 0;
        L.means(&w, &h);
        const int hr = L.meanHeightFrom(9 * h / 10);
        return hr < 0 ? -1 : int(1.8f * float(hr));
    });

    // Small gaps against a mean that rises with every merge.
    int floor = -1, g = 0;
    for (;;) {
        int w = 0, h = 0;
        L.means(&w, &h);
        const int R = std::max(w, h);
        int s = 0, cnt = 0;
        for (int i = 1; i < L.n(); ++i) {
            const int gap = L.at(i).Gap;
            if (gap >= floor && 2 * gap < L.width(i))
                s += gap, ++cnt;
        }
        g = cnt ? s / cnt : 0;
        const int i = L.tightestPair(1.6 * R);
        if (i == 0 || !(L.at(i).Gap > 0 && L.at(i).Gap < g / 3))
            break;
        MergeCharBoxes(b, i - 1, i);
        floor = g;
    }
    JoinPartsWithinEm(L);
    if (L.n() == 1)
        return 1;

    // Narrow boxes: marks stay, parts join the neighbour they complete.
    const int t = 4 * g / 5;
    for (int i = 0; i < L.n() && L.n() > 1;) {
        int w = 0, h = 0;
        L.means(&w, &h);
        const int wi = L.width(i);
        if (!(wi < 4 * w / 5 && L.height(i) < 3 * h / 5)) {
            ++i;
            continue;
        }
        const int others = (L.n() * w - wi) / (L.n() - 1);
        const int b1 = L.blank(i), b2 = L.blank(i + 1);
        const int wPrev = L.widthAt(i - 1), wNext = L.widthAt(i + 1);
        bool merged = false;
        if (b1 < t && b2 < t) {
            const int p = Partner(L, i);
            if (std::abs(wi - L.width(p)) > 5) {
                MergeCharBoxes(b, std::min(i, p), std::max(i, p));
                merged = true;
            }
        } else if (b1 < t && i > 0 && std::abs(wPrev + b1 + wi) < 6 * others / 5) {
            MergeCharBoxes(b, i - 1, i);
            merged = true;
        } else if (b2 < t && i < L.n() - 1 && std::abs(b2 + wNext + wi) < 6 * others / 5) {
            MergeCharBoxes(b, i, i + 1);
            merged = true;
        }
        if (!merged)
            ++i;
    }
    Cap(b);
    return 1;
}

int RefinePermitAddressBoxes(CharBoxes& b)
{
    Text L{b};
    if (b.empty())
        return 0;

    // Parts sharing more than a tenth of the wider part's columns.
    for (int i = 1; i < L.n();) {
        const int wider = std::max(L.width(i - 1), L.width(i));
        if (wider > 0 && double(Overlap(b, i - 1, i)) / wider > 0.1) {
            MergeCharBoxes(b, i - 1, i);
            i = 1;
        } else {
            ++i;
        }
    }

    bool noneHigh = false;
    SplitWidestWhile(b, [&](const CharBoxes&, int) {
        int w = 0, h = 0;
        L.means(&w, &h);
        const int hr = L.meanHeightFrom(h);
        noneHigh = hr < 0;
        return noneHigh ? -1 : int(1.9f * float(hr));
    });
    if (noneHigh)
        return 0;

    // Small gaps merge; a tail behind an unusually wide blank goes.
    int g = 0;
    for (;;) {
        int w = 0, h = 0;
        L.means(&w, &h);
        const int R = std::max(w, h), n = L.n();
        int gaps = 0;
        for (int i = 1; i < n; ++i)
            gaps += L.at(i).Gap;
        g = n > 1 ? gaps / (n - 1) : 0;
        const int mb = L.meanBlank();
        int G = 0, kG = 0;
        for (int i = 1; i < n; ++i)
            if (L.blank(i) > 0 && L.blank(i) > G)
                G = L.blank(i), kG = i;
        // Only a blank in the second half sets a tail apart: the blank after
        // the label must not take the whole address with it.
        if (kG > 0 && 2 * kG >= n && G > 3 * mb && G > 3 * w && n > 2) {
            g = ((n - 1) * g - G) / (n - 2);
            DeleteCharBoxes(b, kG, n - 1);
        }
        const int i = L.tightestPair(1.6 * R);
        if (i == 0 || !(L.at(i).Gap < g / 5))
            break;
        MergeCharBoxes(b, i - 1, i);
    }
    JoinPartsWithinEm(L);
    if (L.n() == 1)
        return 1;

    int w = 0, h = 0;
    L.means(&w, &h);
    int high = 0;
    const int hHigh = L.meanHeightFrom(h, &high);
    const int hf = high >= 2 ? hHigh : h;
    const int mb = L.meanBlank();
    // A first box at the very start, set apart or off the line, is a stray mark.
    if (b[0].Left == 0 && (L.blank(1) > 3 * mb || std::abs(b[1].Top - b[0].Top) >= 3))
        DeleteCharBoxes(b, 0, 0);

    const int t = 4 * g / 5;
    for (int i = 0; i < L.n();) {
        const int wi = L.width(i);
        if (!(wi < 4 * w / 5 && L.height(i) < 3 * hf / 5)) {
            ++i;
            continue;
        }
        const int b1 = L.blank(i), b2 = L.blank(i + 1);
        const int wPrev = L.widthAt(i - 1), wNext = L.widthAt(i + 1);
        bool changed = true;
        if (b1 < t && b2 < t && L.n() > 1) {
            const int p = Partner(L, i);
            if (std::abs(wi - L.width(p)) > 5)
                MergeCharBoxes(b, std::min(i, p), std::max(i, p));
            else
                changed = false;
        } else if (b1 < t && i > 0 && std::abs(wi - wPrev) > 5) {
            MergeCharBoxes(b, i - 1, i);
        } else if (b2 < t && i < L.n() - 1 && std::abs(wi - wNext) > 5) {
            MergeCharBoxes(b, i, i + 1);
        } else if (wi < w / 2 && L.height(i) < hf / 2) {
            DeleteCharBoxes(b, i, i);
        } else {
            changed = false;
        }
        if (!changed)
            ++i;
    }
    return 1;
}

void SplitWideIssueBoxes(CharBoxes& b)
{
    if (b.empty())
        return;
    int w = 0, h = 0;
    AverageCharBoxSize(b, BoxCount(b), &w, &h);
    int s = 0, k = 0;
    for (const ComponentBox& x : b)
        if (x.width() > 0.8 * w && x.width() < 1.3 * w)
            s += x.width(), ++k;
    const int regular = k ? s / k : w;
    for (int i = 0; i < BoxCount(b) - 2;) {
        if (b[std::size_t(i)].width() > 1.5 * regular && BoxCount(b) < 20) {
            const int before = BoxCount(b);
            SplitWideBox(b, i);
            if (BoxCount(b) != before)
                continue;
        }
        ++i;
    }
}

} // namespace ocrelle

// Repairs of a number line's box list: one box per character of a 15- or
// 18-character number, label before it and marks after it cut away.
#include "boxterms.h"
#include "segment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ocrelle {

namespace {

// Picks the label cut, the merge rules and the split limit; trailing marks are looked for on an
// IdCard line alone.
enum class Kind { IdCard, Permit };

// Works on the caller's list through a reference, so each step changes it in place and box indices
// go stale after a merge, split or deletion. The means are truncated integers, and 0 on an empty
// list.
struct Line {
    CharBoxes& b;
    int n() const { return int(b.size()); }
    ComponentBox& at(int i) { return b[std::size_t(i)]; }
    int width(int i) { return at(i).width(); }
    int height(int i) { return at(i).height(); }
    int centre(int i) { return (at(i).Left + at(i).Right) / 2; }
    int middle(int i) { return (at(i).Top + at(i).Bottom) / 2; }
    // Negative when the boxes stand apart: for 10..20 and 26..40 it is 20 - 26 = -6, which
    // blanks() turns into a blank of 6.
    int overlap(int i, int j) { return std::min(at(i).Right, at(j).Right) - std::max(at(i).Left, at(j).Left); }
    int span(int i, int j) { return std::max(at(i).Right, at(j).Right) - std::min(at(i).Left, at(j).Left); }
    int narrower(int i, int j) { return std::min(width(i), width(j)); }
    // True for 16, 17 or more than 18 boxes. The divisions by n - 1 and n - 3 further down rely on
    // this lower bound of 16.
    bool irregular() const { return n() > 15 && n() != 18; }
    int meanWidth()
    {
        int s = 0;
        for (int i = 0; i < n(); ++i)
            s += width(i);
        return n() ? s / n() : 0;
    }
    int meanHeight()
    {
        int s = 0;
        for (int i = 0; i < n(); ++i)
            s += height(i);
        return n() ? s / n() : 0;
    }
    int meanGap()
    {
        int s = 0;
        for (int i = 0; i < n(); ++i)
            s += at(i).Gap;
        return n() ? s / n() : 0;
    }
    // Blank before each box: from the line's start for the first.
    std::vector<int> blanks()
    {
        std::vector<int> d(static_cast<std::size_t>(n()));
        for (int i = 0; i < n(); ++i)
            d[std::size_t(i)] = i == 0 ? at(0).Left : -overlap(i - 1, i);
        return d;
    }
};

// Mean of the positive blanks among the first 18; 0 when there is none.
int MeanPositiveBlank(const std::vector<int>& d)
{
    // Zero and negative blanks are left out so that touching or overlapping boxes do not pull the
    // mean down: 4, -2, 0, 8 gives 12 / 2 = 6.
    int s = 0, c = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(d.size(), 18); ++i)
        if (d[i] > 0)
            s += d[i], ++c;
    return c ? s / c : 0;
}

// Contained boxes, and heavily overlapping ones on a long list.
void MergeOverlaps(Line& L, Kind kind)
{
    const int w = L.meanWidth();
    bool merged = true;
    // The first pass runs at any length; another follows only after a merge and while more than 15
    // boxes remain, because a grown box may now cover one already passed.
    for (bool first = true; merged && (first || L.n() > 15); first = false) {
        merged = false;
        for (int i = 0; i < L.n(); ++i)
            for (int j = i + 1; j < L.n();) {
                const ComponentBox &a = L.at(i), &c = L.at(j);
                const bool contained = (a.Left <= c.Left && a.Right >= c.Right) || (c.Left <= a.Left && c.Right >= a.Right);
                const bool many = L.n() > 15;
                const int ov = L.overlap(i, j), mw = L.narrower(i, j);
                // With a mean width of 20 and a narrower box of 15, an overlap above 12 joins the
                // pair outright, and one above 5 does so if the joined box stays under 34 wide.
                const bool join = (contained && (kind == Kind::IdCard || many))
                    || (many && (ov > 4 * mw / 5 || (ov > mw / 3 && L.span(i, j) < int(1.7 * w))));
                if (join) {
                    // The following box moves up to index j, so j stays; a and c refer into the
                    // list and must not be used after this call.
                    MergeCharBoxes(L.b, i, j);
                    merged = true;
                } else {
                    ++j;
                }
            }
    }
}

void SplitWideBoxes(Line& L, Kind kind)
{
    SplitWidestWhile(L.b, [&](const CharBoxes&, int widest) {
        // The limit follows the current mean height: a mean of 35 gives 38, or 45 for the last box
        // of a permit list of 18 or more.
        const float factor = kind == Kind::Permit && widest == L.n() - 1 && L.n() >= 18 ? 1.3f : 1.1f;
        return int(factor * float(L.meanHeight()));
    });
}

void TrimOverlaps(Line& L)
{
    for (int i = 1; i < L.n(); ++i)
        if (L.at(i).Gap < 0) {
            ComponentBox& a = L.at(i - 1);
            ComponentBox& b = L.at(i);
            // The narrower box keeps its extent and the wider one gives up the shared strip; at
            // equal widths the right one is trimmed. Boxes 10..30 and 26..40 become 10..26 and
            // 26..40.
            if (L.width(i) < L.width(i - 1))
                ReshapeBox(a, a.Left, a.Top, b.Left, a.Bottom);
            else
                ReshapeBox(b, a.Right, b.Top, b.Right, b.Bottom);
        }
}

// At 18 boxes an IdCard list may still merge while a Permit list stops; neither merges at 15 or
// fewer.
bool MergeGate(const Line& L, Kind kind) { return kind == Kind::IdCard ? L.n() > 15 : L.irregular(); }

// Low fragments join the neighbour with the smaller blank.
void MergeFragments(Line& L, Kind kind, int h, int g)
{
    for (int i = 0; i < L.n() && MergeGate(L, kind); ++i) {
        // h and g were measured before this step, so the limits hold still while boxes merge: with
        // h 32 a fragment is under 8 high, and with g 10 a blank must be under 5 to be bridged.
        // Only the first box joins its neighbour whatever the blank.
        if (L.height(i) >= h / 4)
            continue;
        const int last = L.n() - 1;
        if (i == 0 && last > 0)
            MergeCharBoxes(L.b, 0, 1);
        else if (i == last && i > 0) {
            if (L.at(i).Gap < g / 2)
                MergeCharBoxes(L.b, i - 1, i);
        } else if (i > 0 && (L.at(i).Gap < g / 2 || L.at(i + 1).Gap < g / 2)) {
            if (L.at(i).Gap < L.at(i + 1).Gap)
                MergeCharBoxes(L.b, i - 1, i);
            else
                MergeCharBoxes(L.b, i, i + 1);
        }
    }
}

void MergeClosePairs(Line& L, Kind kind, int w)
{
    bool merged = true;
    while (merged && MergeGate(L, kind)) {
        merged = false;
        for (int i = 1; i < L.n();) {
            const int mw = L.narrower(i - 1, i), span = L.span(i - 1, i), gap = L.at(i).Gap;
            // For w 20: a box under 10 wide joins if the pair spans less than 28 with a blank
            // below 2, one under 16 if it spans less than 30 with a blank below 3.
            if ((mw < int(0.5 * w) && span < int(1.42 * w) && gap < 2) || (mw < int(0.8 * w) && span < int(1.53 * w) && gap < 3)) {
                MergeCharBoxes(L.b, i - 1, i);
                merged = true;
            } else {
                ++i;
            }
        }
    }
}

// Boxes wholly above or below the line's middle row.
void DropOffMiddle(Line& L)
{
    if (L.n() == 0)
        return;
    int s = 0;
    for (int i = 0; i < L.n(); ++i)
        s += L.middle(i);
    const int y = s / L.n();
    // The count is tested again for each box, so deleting ends once 15 or 18 boxes are left, even
    // if more lie off the row.
    for (int i = 0; i < L.n(); ++i)
        if (L.irregular() && (L.at(i).Bottom < y || L.at(i).Top > y))
            DeleteCharBoxes(L.b, i, i);
}

// Merges the narrowest neighbouring pair while the count is irregular;
// gives the reference height of the height step.
int MergeNarrowestPairs(Line& L, int reference)
{
    while (L.irregular()) {
        const int w = L.meanWidth(), h = L.meanHeight();
        int blanks = 0;
        for (int i = 1; i < L.n(); ++i)
            blanks += L.at(i).Left - L.at(i - 1).Right;
        const int g = blanks / (L.n() - 1);
        reference = std::max(w, h);
        int best = 1;
        for (int i = 2; i < L.n(); ++i)
            if (L.span(i - 1, i) < L.span(best - 1, best))
                best = i;
        // Only the narrowest pair is considered, so refusing it ends the loop. With w 20 and g 6,
        // a blank of 5 or a span of 40 is enough to refuse.
        if (L.at(best).Left - L.at(best - 1).Right >= g - 1 || L.span(best - 1, best) >= 2 * w)
            break;
        MergeCharBoxes(L.b, best - 1, best);
    }
    return reference;
}

void EvenHeights(Line& L, int reference)
{
    const int n = L.n();
    if (n < 2)
        return;
    float sum = 0, squares = 0;
    for (int i = 0; i < n; ++i)
        sum += float(L.height(i)), squares += float(L.height(i)) * float(L.height(i));
    const float mean = sum / float(n);
    const float sigma = std::sqrt(std::max(0.0f, squares / float(n) - mean * mean));
    for (int i = 0; i < n; ++i) {
        // The distance is taken from the reference height, whereas sigma is the spread about the
        // mean height.
        if (std::fabs(float(L.height(i) - reference)) <= 2 * sigma)
            continue;
        ComponentBox& b = L.at(i);
        int top = 0, bottom = 0;
        // An end box keeps a third of its own edge: Top 10 beside a neighbour at 40 gives (10 +
        // 80) / 3 = 30. An inner box takes the mean of its neighbours, the left one possibly
        // reshaped already.
        if (i == 0)
            top = (b.Top + 2 * L.at(1).Top) / 3, bottom = (b.Bottom + 2 * L.at(1).Bottom) / 3;
        else if (i == n - 1)
            top = (b.Top + 2 * L.at(n - 2).Top) / 3, bottom = (b.Bottom + 2 * L.at(n - 2).Bottom) / 3;
        else
            top = (L.at(i - 1).Top + L.at(i + 1).Top) / 2, bottom = (L.at(i - 1).Bottom + L.at(i + 1).Bottom) / 2;
        ReshapeBox(b, b.Left, top, b.Right, bottom);
    }
}

// A box crowded by both neighbours at the line's pitch joins one of them.
void MergeByPitch(Line& L, Kind kind)
{
    if (!L.irregular())
        return;
    const int n = L.n();
    // The first and last boxes are left out of this first pitch estimate; n - 2 and 1 are n - 3
    // steps apart.
    const int p0 = (L.centre(n - 2) - L.centre(1)) / (n - 3);
    int s = 0, c = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const int d = L.centre(i + 1) - L.centre(i);
        if (d > 9 * p0 / 10)
            s += d, ++c;
    }
    if (c == 0)
        return;
    // Steps above nine tenths of p0 are averaged, so those shortened by a surplus box do not
    // count; the limit is 95% of that, 38 for a mean step of 40.
    const int t = 19 * (s / c) / 20;
    for (int i = 1; i < L.n() - 1;) {
        const int prev = L.centre(i) - L.centre(i - 1), next = L.centre(i + 1) - L.centre(i);
        const bool crowded = kind == Kind::IdCard ? prev < t && next < t : prev <= t && next <= t;
        if (!crowded) {
            ++i;
            continue;
        }
        // A permit box joins its right neighbour, except that box 1 joins box 0; an IdCard box
        // joins the nearer one, the left on a tie. i stays, so the joined box is tested again.
        if (kind == Kind::Permit)
            i == 1 ? MergeCharBoxes(L.b, 0, 1) : MergeCharBoxes(L.b, i, i + 1);
        else if (prev > next)
            MergeCharBoxes(L.b, i, i + 1);
        else
            MergeCharBoxes(L.b, i - 1, i);
        if (L.n() <= 15)
            return;
    }
}

// The surplus goes where the top edges show the break.
void CutToStandardLength(Line& L)
{
    if (!L.irregular())
        return;
    const int n = L.n(), len = n > 18 ? 18 : 15;
    // Compares the step in top edge at the line's start with the one across the cut at its end.
    // With 17 boxes, len is 15: a clearly larger step at the end drops boxes 15 and 16, otherwise
    // boxes 0 and 1 go.
    const int a = std::abs(L.at(0).Top - L.at(1).Top), b = std::abs(L.at(len).Top - L.at(len - 1).Top);
    if (b - a >= 2)
        DeleteCharBoxes(L.b, len, n - 1);
    else
        DeleteCharBoxes(L.b, 0, n - len - 1);
}

int Refine(CharBoxes& boxes, Kind kind, bool sexCharFound)
{
    Line L{boxes};
    if (L.n() < 5)
        return 0;
    const std::vector<int> incoming = L.blanks();
    MergeOverlaps(L, kind);

    // Leading label.
    const std::vector<int> d = kind == Kind::Permit ? incoming : L.blanks();
    const int m = MeanPositiveBlank(d);
    // The overlap merges have already been made by now, so a result of 0 does not mean the list is
    // unchanged.
    if (m == 0)
        return 0;
    int k = kind == Kind::Permit ? 0 : 1;
    // Finds the widest blank among the first boxes, the earliest on a tie; the boxes before it are
    // the label.
    for (int i = k + 1; i <= 4 && i < int(d.size()); ++i)
        if (d[std::size_t(i)] > d[std::size_t(k)])
            k = i;
    if (k < int(d.size()) && k < L.n()) {
        const int dk = d[std::size_t(k)];
        bool cut;
        if (kind == Kind::Permit)
            cut = float(dk) > 1.8f * float(m) && L.at(0).Left == 0;
        else if (sexCharFound)
            cut = dk > 2 * m && L.at(0).Left == 0;
        else
            cut = dk > int(2.5 * m) && L.irregular();
        if (cut && k > 0)
            DeleteCharBoxes(L.b, 0, k - 1);
    }

    // Trailing marks.
    if (kind == Kind::IdCard) {
        // Measured afresh, since cutting the label has shifted the indices.
        const std::vector<int> e = L.blanks();
        const int m2 = MeanPositiveBlank(e);
        if (m2 == 0)
            return 0;
        const int w = L.meanWidth(), n = L.n();
        for (int c = std::max(n / 2, 13); c < n; ++c) {
            // With a mean blank of 10, a blank of 30 or more cuts the rest of the line, while 25
            // to 29 only ends the search.
            if (e[std::size_t(c)] >= 2.5 * m2) {
                if (e[std::size_t(c)] >= 3 * m2)
                    DeleteCharBoxes(L.b, c, n - 1);
                break;
            }
            if (L.irregular() && c > n / 2 && (c == 15 || c == 16 || c >= 18) && L.width(c) > 2.3 * w) {
                DeleteCharBoxes(L.b, c, n - 1);
                break;
            }
        }
    }

    SplitWideBoxes(L, kind);
    TrimOverlaps(L);
    const int w = L.meanWidth(), h = L.meanHeight(), g = L.meanGap();
    MergeFragments(L, kind, h, g);
    MergeClosePairs(L, kind, w);
    DropOffMiddle(L);
    // The pairs are merged before EvenHeights starts, so it sees the shortened list; h serves as
    // reference if no merging round ran.
    EvenHeights(L, MergeNarrowestPairs(L, h));
    MergeByPitch(L, kind);
    CutToStandardLength(L);
    if (kind == Kind::IdCard && L.n() > 50)
        DeleteCharBoxes(L.b, 50, L.n() - 1);
    return 1;
}

} // namespace

int RefineNumberBoxes(CharBoxes& boxes, bool sexCharFound) { return Refine(boxes, Kind::IdCard, sexCharFound); }

int RefinePermitNumberBoxes(CharBoxes& boxes) { return Refine(boxes, Kind::Permit, false); }

} // namespace ocrelle

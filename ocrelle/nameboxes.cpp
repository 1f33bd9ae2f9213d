// Repairs of a name line's box list: the parts of each Chinese character
// joined into one box, the printed label and stray marks cut.
#include "segment.h"

#include <algorithm>
#include <cstdlib>

namespace ocrelle {

namespace {

struct Names {
    CharBoxes& b;
    int n() const { return int(b.size()); }
    ComponentBox& at(int i) { return b[std::size_t(i)]; }
    int width(int i) { return at(i).width(); }
    int overlap(int i, int j) { return std::min(at(i).Right, at(j).Right) - std::max(at(i).Left, at(j).Left); }
    int span(int i, int j) { return std::max(at(i).Right, at(j).Right) - std::min(at(i).Left, at(j).Left); }
    int blank(int i) { return at(i).Left - at(i - 1).Right; }
    int meanBlank()
    {
        int s = 0;
        for (int i = 1; i < n(); ++i)
            s += blank(i);
        return n() > 1 ? s / (n() - 1) : 0;
    }
    int meanGap()
    {
        int s = 0;
        for (int i = 1; i < n(); ++i)
            s += at(i).Gap;
        return n() > 1 ? s / (n() - 1) : 0;
    }
    void means(int* w, int* h) { AverageCharBoxSize(b, n(), w, h); }
    void dropFront(int k)
    {
        if (k > 0 && k <= n())
            DeleteCharBoxes(b, 0, k - 1);
    }
};

bool PartsOfOne(Names& L, int a, int c)
{
    const ComponentBox &x = L.at(a), &y = L.at(c);
    const int mw = std::min(x.width(), y.width());
    if (mw <= 0)
        return true;
    const double r = double(L.overlap(a, c)) / mw;
    const int vblank = std::max(x.Top, y.Top) - std::min(x.Bottom, y.Bottom);
    const int uh = std::max(x.Bottom, y.Bottom) - std::min(x.Top, y.Top);
    const int uw = L.span(a, c);
    return (r > 0.01 && vblank < uh / 5) || r > 0.8 || (r >= 0 && uh > 0 && float(uw) / float(uh) < 1.2f);
}

// The neighbour a narrow box completes into one character no wider than
// the full width and a fifth, the closer fit first; -1 when neither.
int PartOf(Names& L, int i, int wf)
{
    int best = -1, bestSpan = 0;
    for (int j : {i - 1, i + 1})
        if (j >= 0 && j < L.n() && 5 * L.span(i, j) <= 6 * wf && (best < 0 || L.span(i, j) < bestSpan))
            best = j, bestSpan = L.span(i, j);
    return best;
}

} // namespace

int RefineNameBoxes(CharBoxes& boxes, bool sexCharFound)
{
    Names L{boxes};
    if (L.n() == 0)
        return 0;
    std::vector<int> d(boxes.size());
    int sum = 0, positive = 0;
    for (int i = 0; i < L.n(); ++i) {
        d[std::size_t(i)] = i == 0 ? L.at(0).Left : -L.overlap(i - 1, i);
        if (d[std::size_t(i)] > 0)
            sum += d[std::size_t(i)], ++positive;
    }
    if (positive == 0)
        return 0;
    const int m = sum / positive;

    // Label before the name.
    const int k = L.n() >= 2 && d[1] > d[0] ? 1 : 0;
    if (sexCharFound) {
        if (d[std::size_t(k)] > 1.7 * m && L.at(0).Left == 0 && L.n() - k >= 2)
            L.dropFront(k);
        if (L.n() > 0 && L.at(0).Left == 0 && L.n() > 3)
            L.dropFront(k);
    } else if (d[std::size_t(k)] > 2 * m && L.n() - k >= 2) {
        L.dropFront(k);
    }

    // Parts of one character.
    for (int i = 1; i < L.n();)
        if (PartsOfOne(L, i - 1, i)) {
            MergeCharBoxes(boxes, i - 1, i);
            i = 1;
        } else {
            ++i;
        }

    // One or two blobs for a name of two or more characters.
    if (L.n() == 2) {
        const float q = float(L.width(0)) / float(std::max(L.width(1), 1));
        if (q > 1.7f)
            SplitWideBox(boxes, 0);
        else if (q < 0.6f)
            SplitWideBox(boxes, 1);
    } else if (L.n() == 1) {
        SplitWideBox(boxes, 0);
        if (L.n() == 2) {
            const int w0 = L.width(0), w1 = L.width(1);
            if (w0 > 4 * w1 / 3)
                SplitWideBox(boxes, 0);
            else if (w1 > 4 * w0 / 3)
                SplitWideBox(boxes, 1);
        }
    }

    // Label and tail set apart by a wide blank, or a label stepping down.
    if (L.n() >= 4) {
        int kg = 1;
        for (int i = 2; i < L.n(); ++i)
            if (L.blank(i) > L.blank(kg))
                kg = i;
        const int G = L.blank(kg), a = L.meanBlank();
        int kl = -1;
        for (int i = 1; i < L.n(); ++i) {
            if (L.at(i).Bottom - L.at(i - 1).Bottom > L.at(i).height() / 2)
                kl = i;
            else
                break;
        }
        const int n0 = L.n();
        if (G > 3 * a && n0 - kg >= 2 && kg < n0 / 2 && G > 8)
            L.dropFront(kg);
        else if (kl > 0)
            L.dropFront(kl);
        if (G > 4 * a && L.n() - kg >= 2 && kg >= L.n() / 2 && G > 8 && kg < L.n())
            DeleteCharBoxes(boxes, kg, L.n() - 1);
    }

    // Close parts by their gaps.
    int w = 0, h = 0, x = 0, g = 0;
    for (;;) {
        L.means(&w, &h);
        const int R = std::max(w, h);
        g = L.meanGap();
        x = R;
        if (L.n() <= 2)
            break;
        int i = 1;
        for (int j = 2; j < L.n(); ++j)
            if (L.at(j).Gap < L.at(i).Gap)
                i = j;
        if (L.at(i).Gap < g / 3 || (L.at(i).Gap < g && L.span(i - 1, i) < int(1.5 * R)))
            MergeCharBoxes(boxes, i - 1, i);
        else
            break;
    }
    if (sexCharFound) {
        while (L.n() >= 3) {
            L.means(&w, &h);
            const int R = std::max(w, h);
            g = L.meanGap();
            x = w;
            int i = 1;
            for (int j = 2; j < L.n(); ++j)
                if (L.span(j - 1, j) < L.span(i - 1, i))
                    i = j;
            const int s = L.span(i - 1, i);
            if ((s > int(2 * R) && L.n() >= 4) || (s > int(1.6 * w) && L.n() == 3))
                break;
            // Two boxes each as wide as a character is high are two
            // characters, however tightly the name is printed.
            if (5 * L.width(i - 1) >= 4 * h && 5 * L.width(i) >= 4 * h)
                break;
            MergeCharBoxes(boxes, i - 1, i);
        }
        if (L.n() == 3) {
            const int g1 = L.at(1).Gap, g2 = L.at(2).Gap, s01 = L.span(0, 1), s12 = L.span(1, 2);
            const int w0 = L.width(0), w2 = L.width(2);
            if (g2 >= 3 * g1 && s01 >= 10 * g1 && s01 <= 1.7 * w2)
                MergeCharBoxes(boxes, 0, 1);
            if (L.n() == 3 && g1 >= 3 * g2 && s12 >= 10 * g2 && s12 <= 1.7 * w0)
                MergeCharBoxes(boxes, 1, 2);
        }
    }

    // Full character width: narrow boxes join a neighbour or go, very wide
    // ones go.
    int full = 0, fullCount = 0;
    for (int i = 0; i < L.n(); ++i)
        if (L.width(i) >= 3 * x / 4)
            full += L.width(i), ++fullCount;
    const int wf = fullCount ? full / fullCount : x;
    for (int i = 0; i < L.n();) {
        if (L.width(i) >= wf / 2) {
            if (L.width(i) > 7 * wf / 4 && L.n() > 3)
                DeleteCharBoxes(boxes, i, i);
            else
                ++i;
        } else if (i <= 2 && i < L.n() - 1 && L.blank(i + 1) < g / 3 && L.span(i, i + 1) < 3 * wf / 2) {
            MergeCharBoxes(boxes, i, i + 1);
            ++i;
        } else if (i >= 1 && i <= 2 && L.blank(i) < g / 3 && L.span(i - 1, i) < 3 * wf / 2) {
            MergeCharBoxes(boxes, i - 1, i);
        } else if (const int with = PartOf(L, i, wf); with >= 0) {
            // A face that prints a character's parts apart (刂 of 刘) at
            // the same blank as the characters themselves.
            MergeCharBoxes(boxes, std::min(i, with), std::max(i, with));
            i = std::max(i, with);
        } else {
            DeleteCharBoxes(boxes, i, i);
        }
    }

    // Pairs much closer than the mean blank.
    if (L.n() > 3)
        for (bool merged = true; merged && L.n() >= 2;) {
            merged = false;
            const int a = L.meanBlank();
            for (int i = 1; i < L.n();)
                if (L.blank(i) < a / 2) {
                    MergeCharBoxes(boxes, i - 1, i);
                    merged = true;
                } else {
                    ++i;
                }
        }
    if (L.n() > 50)
        DeleteCharBoxes(boxes, 50, L.n() - 1);
    return 1;
}

void CheckNameBoxes(CharBoxes& boxes)
{
    Names L{boxes};
    // A label left at the front: its blank stands out or it sits above.
    int a = L.meanBlank();
    for (int p = 0; p < std::min(L.n() / 2, 3); ++p)
        if (std::abs(L.blank(p + 1) - a) > 15 || L.at(p).Bottom < L.at(p + 1).Top) {
            if (L.n() < 6)
                DeleteCharBoxes(boxes, 0, p);
            break;
        }
    a = L.meanBlank();
    if (L.n() >= 4 && std::abs(L.blank(L.n() - 1) - a) > 25)
        DeleteCharBoxes(boxes, L.n() - 1, L.n() - 1);
    if (L.n() > 2 && L.at(1).Bottom - L.at(0).Bottom > L.at(1).height() / 2)
        DeleteCharBoxes(boxes, 0, 0);
}

} // namespace ocrelle

/*
 * Turns the ink in part of a line bitmap into character boxes ordered from left to right, and
 * holds the operations that merge, split, reshape, copy and measure them. FindComponents floods a
 * label grid, builds a box from each pixel list, sorts the boxes and only then sets the gaps,
 * since a gap refers to the box before. Each box carries its own bits, counted from its Left and
 * Top, so an operation that moves an edge builds a new box and copies the ink across. Right and
 * Bottom are exclusive.
 */
#include "components.h"

#include <algorithm>
#include <cassert>
#include <span>

namespace ocrelle {

int GapBetween(const ComponentBox& p, const ComponentBox& b)
{
    // Columns 10 to 20 and 25 to 30 give 25 - 20 = 5; overlapping boxes give a negative value, as
    // 10 to 20 and 15 to 30 give -5.
    return std::max(p.Left, b.Left) - std::min(p.Right, b.Right);
}

int CompareComponentBoxes(const ComponentBox& a, const ComponentBox& b)
{
    if (a.Left != b.Left)
        return a.Left < b.Left ? -1 : 1;
    if (a.Right != b.Right)
        return a.Right < b.Right ? -1 : 1;
    // Top and Bottom take no part, so boxes one above the other with the same columns count as
    // equal.
    return 0;
}

namespace {

void setGaps(CharBoxes& boxes, std::size_t from)
{
    for (std::size_t k = std::max<std::size_t>(from, 1); k < boxes.size(); ++k)
        boxes[k].Gap = GapBetween(boxes[k - 1], boxes[k]);
    if (from == 0 && !boxes.empty())
        boxes[0].Gap = 0;
}

void regap(CharBoxes& boxes, int k)
{
    // An index past the end is ignored, which lets MergeCharBoxes pass the place of an erased last
    // box.
    if (k < 0 || k >= int(boxes.size()))
        return;
    boxes[std::size_t(k)].Gap = k == 0 ? 0 : GapBetween(boxes[std::size_t(k - 1)], boxes[std::size_t(k)]);
}

// A box over columns c0..c1-1 and rows r0..r1-1 of another box's pixels.
ComponentBox part(const ComponentBox& from, int c0, int c1, int r0, int r1)
{
    ComponentBox b;
    b.Left = from.Left + c0;
    b.Right = from.Left + c1;
    b.Top = from.Top + r0;
    b.Bottom = from.Top + r1;
    b.Bits.assign(b.stride() * std::size_t(b.height()), 0);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            if (from.ink(c, r))
                b.set(c - c0, r - r0);
    return b;
}

} // namespace

namespace {

// The box of pixels given as label-grid offsets (a 1-pixel border, rows of lw).
ComponentBox boxOfPixels(const int* pixels, std::size_t count, int lw, SegRect area)
{
    int minC = 1 << 30, minR = 1 << 30, maxC = -1, maxR = -1;
    for (const int p : std::span(pixels, count)) {
        // Undoes the border: with lw 10, offset 23 is row 23 / 10 - 1 = 1 and column 3 - 1 = 2 of
        // the area. The list must not be empty, or the starting extremes would become the edges.
        const int pr = p / lw - 1, pc = p % lw - 1;
        minC = std::min(minC, pc), maxC = std::max(maxC, pc);
        minR = std::min(minR, pr), maxR = std::max(maxR, pr);
    }
    ComponentBox b;
    b.Left = area.left + minC;
    b.Top = area.top + minR;
    b.Right = area.left + maxC + 1;
    b.Bottom = area.top + maxR + 1;
    b.Bits.assign(b.stride() * std::size_t(b.height()), 0);
    for (const int p : std::span(pixels, count))
        b.set(p % lw - 1 - minC, p / lw - 1 - minR);
    return b;
}

// The small pieces (4-connected components of 10 pixels or fewer) grouped
// with the small pieces they touch at a corner; a group touching a larger
// component at a corner goes to the first such component, a group of more
// than 10 pixels alone stays a component. Only small pieces are regrouped,
// so two larger components never become one.
void joinCornerPieces(std::vector<std::vector<int>>& pieces, const std::vector<int>& owner, int lw)
{
    const int count = int(pieces.size());
    std::vector<int> parent(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        parent[std::size_t(i)] = i;
    auto root = [&](int i) {
        // Shortens the parent chain while walking it; a piece that is its own parent stands for
        // its group.
        while (parent[std::size_t(i)] != i)
            i = parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        return i;
    };
    auto small = [&](int i) { return pieces[std::size_t(i)].size() <= 10; };
    const int corners[] = {-lw - 1, -lw + 1, lw - 1, lw + 1};
    for (int i = 0; i < count; ++i)
        if (small(i))
            for (const int p : pieces[std::size_t(i)])
                for (const int d : corners) {
                    // The border keeps p + d inside the grid for every pixel, and a blank pixel
                    // has owner -1.
                    const int o = owner[std::size_t(p + d)];
                    if (o >= 0 && o != i && small(o))
                        parent[std::size_t(root(o))] = root(i);
                }
    // Each group's larger neighbour: the first met, in piece order.
    std::vector<int> target(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i)
        if (small(i))
            for (const int p : pieces[std::size_t(i)])
                for (const int d : corners) {
                    const int o = owner[std::size_t(p + d)];
                    int& t = target[std::size_t(root(i))];
                    // Keeps the lowest piece number, so a group touching pieces 7 and 4 goes to 4,
                    // whatever order its pixels are visited in.
                    if (o >= 0 && !small(o) && (t < 0 || o < t))
                        t = o;
                }
    // Piece sizes change during this pass without upsetting the later tests. Pixels go to a larger
    // piece, which is skipped anyway, or to the group's root, which stays in place whether or not
    // it still counts as small. Emptied pieces lie behind i.
    for (int i = 0; i < count; ++i) {
        if (!small(i))
            continue;
        const int r = root(i), t = target[std::size_t(r)];
        const int into = t >= 0 ? t : r;
        if (into == i)
            continue;
        std::vector<int>& from = pieces[std::size_t(i)];
        pieces[std::size_t(into)].insert(pieces[std::size_t(into)].end(), from.begin(), from.end());
        from.clear();
    }
}

} // namespace

CharBoxes FindComponents(const LineBitmap& bm, SegRect area, SmallPieces smallPieces)
{
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, bm.width);
    area.bottom = std::min(area.bottom, bm.height);
    CharBoxes boxes;
    const int W = area.width(), H = area.height();
    if (W <= 0 || H <= 0)
        return boxes;
    // The blank border of one cell lets the flood read all four neighbours of any pixel without
    // bounds tests.
    const int lw = W + 2;
    std::vector<uint8_t> label(std::size_t(lw) * std::size_t(H + 2), 0);
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c)
            if (bm.ink(area.left + c, area.top + r))
                label[std::size_t(r + 1) * lw + std::size_t(c + 1)] = 1;
    const bool join = smallPieces == SmallPieces::JoinedAtCorners;
    // With corner joins: every piece's pixels, and the piece owning each pixel.
    std::vector<std::vector<int>> pieces;
    std::vector<int> owner(join ? label.size() : 0, -1);
    // A label is cleared as its pixel enters the queue, so no pixel enters twice and W * H entries
    // are enough.
    std::vector<int> queue(std::size_t(W) * std::size_t(H));
    for (int r = 1; r <= H; ++r)
        for (int c = 1; c <= W; ++c) {
            const std::size_t start = std::size_t(r) * lw + std::size_t(c);
            if (!label[start])
                continue;
            label[start] = 0;
            std::size_t head = 0, tail = 0;
            queue[tail++] = int(start);
            while (head < tail) {
                const int p = queue[head++];
                for (const int n : {p + lw, p - lw, p - 1, p + 1}) // below, above, left, right
                    if (label[std::size_t(n)]) {
                        label[std::size_t(n)] = 0;
                        queue[tail++] = n;
                    }
            }
            if (join) {
                // After the flood the queue's first tail entries are the whole piece. The owner
                // number is taken before the piece is appended, so it equals the piece's index.
                for (std::size_t q = 0; q < tail; ++q)
                    owner[std::size_t(queue[q])] = int(pieces.size());
                pieces.emplace_back(queue.begin(), queue.begin() + std::ptrdiff_t(tail));
                continue;
            }
            if (tail <= 10)
                continue;
            boxes.push_back(boxOfPixels(queue.data(), tail, lw, area));
        }
    if (join) {
        joinCornerPieces(pieces, owner, lw);
        // The size limit is applied after joining: touching pieces of 6 and 7 pixels survive as
        // 13, while 6 and 4 make 10 and are dropped. Emptied pieces fall out here too.
        for (const std::vector<int>& p : pieces)
            if (p.size() > 10)
                boxes.push_back(boxOfPixels(p.data(), p.size(), lw, area));
    }
    // Stable, so equal boxes keep their scan order and results repeat.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const ComponentBox& a, const ComponentBox& b) { return CompareComponentBoxes(a, b) < 0; });
    setGaps(boxes, 0);
    return boxes;
}

std::vector<int> RowInkProfile(const LineBitmap& bm, SegRect band)
{
    // There is one entry for each band row, and rows outside the bitmap stay 0, so entry r belongs
    // to band.top + r even when the band starts above the bitmap.
    std::vector<int> counts(std::size_t(std::max(band.height(), 0)), 0);
    for (int r = 0; r < band.height(); ++r) {
        const int y = band.top + r;
        if (y < 0 || y >= bm.height)
            continue;
        for (int c = std::max(band.left, 0); c < std::min(band.right, bm.width); ++c)
            counts[std::size_t(r)] += bm.ink(c, y) ? 1 : 0;
    }
    return counts;
}

std::vector<ColumnInk> ColumnInkProfile(const ComponentBox& box)
{
    std::vector<ColumnInk> cols(std::size_t(std::max(box.width(), 0)));
    for (int c = 0; c < box.width(); ++c) {
        ColumnInk& k = cols[std::size_t(c)];
        for (int r = 0; r < box.height(); ++r)
            if (box.ink(c, r)) {
                // Rows run downward, so the first inked row sets first and the latest sets last.
                // Both have meaning only where count is not zero.
                if (k.count == 0)
                    k.first = r;
                k.last = r;
                ++k.count;
            }
    }
    return cols;
}

void TrimLineBand(const LineBitmap& bm, SegRect& band)
{
    const int H = band.height();
    if (H <= 0)
        return;
    const int w6 = band.width() / 6;
    const std::vector<int> c = RowInkProfile(bm, {band.left + w6, band.top, band.left + 4 * w6, band.bottom});
    long sum = 0;
    for (int v : c)
        sum += v;
    // An eighth of the average ink per row, rounded down twice: 2000 pixels in 40 rows give 50,
    // then 6, so a row needs 7 pixels to count.
    const long limit = (sum / H) / 8;
    int bestStart = 0, bestEnd = 0, start = -1;
    // The extra turn at r = H closes a run that reaches the last row. Of equally long runs the
    // first is kept.
    for (int r = 0; r <= H; ++r) {
        const bool inked = r < H && c[std::size_t(r)] > limit;
        if (inked && start < 0)
            start = r;
        if (!inked && start >= 0) {
            if (r - start > bestEnd - bestStart)
                bestStart = start, bestEnd = r;
            start = -1;
        }
    }
    const int top = band.top;
    // Leaves up to ten rows above the run and three below, never outside the old band: band 100 to
    // 160 with run 15 to 40 becomes 105 to 143. Without any inked row, top stays and at most three
    // rows remain.
    band.top = std::max(top + bestStart - 10, top);
    if (top + bestEnd + 3 < band.bottom)
        band.bottom = top + bestEnd + 3;
}

void ReshapeCharBox(ComponentBox& box, int left, int top, int right, int bottom)
{
    ComponentBox b;
    b.Gap = box.Gap;
    b.Left = left;
    b.Top = top;
    b.Right = std::max(right, left);
    b.Bottom = std::max(bottom, top);
    b.Bits.assign(b.stride() * std::size_t(b.height()), 0);
    // Ink keeps its place in the line, so only the area common to the old and new box is copied.
    // Newly covered pixels stay blank, and reversed edges give an empty box.
    const int c0 = std::max(left, box.Left), c1 = std::min(b.Right, box.Right);
    const int r0 = std::max(top, box.Top), r1 = std::min(b.Bottom, box.Bottom);
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            if (box.ink(c - box.Left, r - box.Top))
                b.set(c - b.Left, r - b.Top);
    box = std::move(b);
}

void MergeCharBoxes(CharBoxes& boxes, int i, int j)
{
    assert(i != j && i >= 0 && j >= 0 && i < int(boxes.size()) && j < int(boxes.size()));
    const ComponentBox& a = boxes[std::size_t(i)];
    const ComponentBox& b = boxes[std::size_t(j)];
    ComponentBox u;
    u.Left = std::min(a.Left, b.Left);
    u.Top = std::min(a.Top, b.Top);
    u.Right = std::max(a.Right, b.Right);
    u.Bottom = std::max(a.Bottom, b.Bottom);
    u.Bits.assign(u.stride() * std::size_t(u.height()), 0);
    for (const ComponentBox* s : {&a, &b})
        for (int r = 0; r < s->height(); ++r)
            for (int c = 0; c < s->width(); ++c)
                if (s->ink(c, r))
                    u.set(s->Left - u.Left + c, s->Top - u.Top + r);
    const int k = std::min(i, j), m = std::max(i, j);
    // The union goes to the lower index, which erasing the higher one does not shift. It is stored
    // only after both sources have been read, since a and b refer into the list. After the erase,
    // index m is the box that followed the removed one, and its gap is renewed.
    boxes[std::size_t(k)] = std::move(u);
    regap(boxes, k);
    boxes.erase(boxes.begin() + m);
    regap(boxes, m);
}

void SplitWideBox(CharBoxes& boxes, int i)
{
    assert(i >= 0 && i < int(boxes.size()));
    const ComponentBox old = boxes[std::size_t(i)];
    const int w = old.width();
    const std::vector<ColumnInk> cols = ColumnInkProfile(old);
    int cut = -1, best = 0;
    // The cut is sought in the middle three sevenths, columns 4 to 9 of 14. A box one column wide
    // has no candidate and stays whole.
    for (int c = 2 * w / 7; c < 5 * w / 7; ++c) {
        const int extent = cols[std::size_t(c)].count ? cols[std::size_t(c)].last - cols[std::size_t(c)].first : 0;
        // Chooses the column whose ink spans the fewest rows, the rightmost of equals. A blank
        // column and one with a single inked pixel both count as 0.
        if (cut < 0 || extent <= best)
            cut = c, best = extent;
    }
    if (cut < 0)
        return;
    auto rows = [&](int c0, int c1) {
        int first = -1, last = -1;
        for (int c = c0; c < c1; ++c)
            if (cols[std::size_t(c)].count) {
                first = first < 0 ? cols[std::size_t(c)].first : std::min(first, cols[std::size_t(c)].first);
                last = std::max(last, cols[std::size_t(c)].last);
            }
        // A part without ink still gets one row, so its height is not zero.
        return first < 0 ? std::pair{0, 1} : std::pair{first, last + 1};
    };
    // The cut column goes into both parts: width 14 cut at 6 gives columns 0 to 6 and 6 to 13,
    // widths 7 and 8. Each part is also trimmed to its own inked rows.
    const auto [l0, l1] = rows(0, cut + 1);
    const auto [r0, r1] = rows(cut, w);
    ComponentBox left = part(old, 0, cut + 1, l0, l1);
    ComponentBox right = part(old, cut, w, r0, r1);
    left.Gap = old.Gap;
    right.Gap = 0;
    boxes[std::size_t(i)] = std::move(left);
    boxes.insert(boxes.begin() + i + 1, std::move(right));
}

void DeleteCharBoxes(CharBoxes& boxes, int first, int last)
{
    assert(first >= 0 && last >= first && last < int(boxes.size()));
    // The box at last goes too. The boxes that remain keep the Gap they had, even where their
    // neighbour is gone.
    boxes.erase(boxes.begin() + first, boxes.begin() + last + 1);
}

CharBoxes CopyCharBoxes(const CharBoxes& source, int first, int n)
{
    first = std::clamp(first, 0, int(source.size()));
    // The count is limited after first is settled, so the range cannot run past the end: first 3
    // and n 4 of five boxes copy two. Gaps are copied unchanged.
    n = std::clamp(n, 0, int(source.size()) - first);
    return CharBoxes(source.begin() + first, source.begin() + first + n);
}

void AverageCharBoxSize(const CharBoxes& boxes, int n, int* width, int* height)
{
    // Uses at most the boxes present and drops fractions: widths 10 and 15 average 12. With no
    // boxes both results are 0.
    n = std::clamp(n, 0, int(boxes.size()));
    long w = 0, h = 0;
    for (int k = 0; k < n; ++k) {
        w += boxes[std::size_t(k)].width();
        h += boxes[std::size_t(k)].height();
    }
    *width = n ? int(w / n) : 0;
    *height = n ? int(h / n) : 0;
}

} // namespace ocrelle

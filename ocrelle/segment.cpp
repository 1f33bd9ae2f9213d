#include "segment.h"

#include "state.h"

#include <algorithm>
#include <vector>

namespace ocrelle {

namespace {

enum class Band { Whole, Trimmed };

// Binarise, label over the band, and leave the boxes in line coordinates.
CharBoxes LabelLine(RowsView gray, SegRect& line, int strips, float k, Band band, SmallPieces small = SmallPieces::Dropped)
{
    line = ClampToImage(line, gray);
    if (line.width() <= 0 || line.height() <= 0)
        return {};
    LineBitmap bits;
    BinarizeLine(gray, line, bits, strips, k);
    SegRect area{0, 0, bits.width, bits.height};
    if (band == Band::Trimmed)
        TrimLineBand(bits, area);
    return FindComponents(bits, area, small);
}

// A thin face (a Ming face's hairlines, one pixel wide and joined only at
// corners) falls apart into pieces of one digit: a 5 or a 2 into a top and
// a bottom part, a 0 into its two sides. Pieces above one another are
// joined; pieces side by side when both are narrow, they make no more than
// a digit's width together, and the gray page still shows ink across the
// blank the binarisation left between them (separate digits have paper
// there). Boxes in line coordinates.
void JoinDigitPieces(RowsView gray, const SegRect& line, CharBoxes& boxes)
{
    const int n = int(boxes.size());
    if (n < 2)
        return;
    std::vector<int> heights;
    for (const ComponentBox& b : boxes)
        heights.push_back(b.height());
    std::nth_element(heights.begin(), heights.begin() + 3 * n / 4, heights.end());
    const int h = heights[std::size_t(3 * n / 4)];
    std::vector<uint8_t> values;
    for (int y = line.top; y < line.bottom; y += 2)
        for (int x = line.left; x < line.right; x += 2)
            values.push_back(gray.rows[y][x]);
    std::nth_element(values.begin(), values.begin() + values.size() * 3 / 4, values.end());
    const int paper = values[values.size() * 3 / 4];
    auto darkest = [&](int left, int right, int top, int bottom) {
        int d = 255;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                d = std::min<int>(d, gray.rows[line.top + y][line.left + x]);
        return d;
    };
    for (int i = 1; i < int(boxes.size());) {
        const ComponentBox &a = boxes[std::size_t(i - 1)], &b = boxes[std::size_t(i)];
        const int overlap = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
        const int span = std::max(a.Right, b.Right) - std::min(a.Left, b.Left);
        // A 0's arcs may rise above its sides: a few rows over and under.
        const int top = std::max(std::min(a.Top, b.Top) - h / 6, 0);
        const int bottom = std::min(std::max(a.Bottom, b.Bottom) + h / 6, line.height());
        bool join = overlap >= std::min(a.width(), b.width()) / 2 && overlap > 0;
        if (!join && 2 * a.width() < h && 2 * b.width() < h && 5 * span <= 4 * h && b.Left > a.Right
            && b.Left - a.Right <= h / 4) {
            // Every column of the blank crossed by ink darker than halfway
            // from the paper: blur between close digits never reaches that.
            const int ink = std::min(darkest(a.Left, a.Right, a.Top, a.Bottom), darkest(b.Left, b.Right, b.Top, b.Bottom));
            join = true;
            for (int x = a.Right; x < b.Left && join; ++x)
                join = darkest(x, x + 1, top, bottom) < paper - (paper - ink) / 2;
        }
        if (join)
            MergeCharBoxes(boxes, i - 1, i);
        else
            ++i;
    }
}

// Hands the boxes over in working-image coordinates.
int Deliver(CharBoxes& boxes, const SegRect& line, CharBoxes& out)
{
    for (ComponentBox& b : boxes) {
        b.Left += line.left, b.Right += line.left;
        b.Top += line.top, b.Bottom += line.top;
    }
    out = std::move(boxes);
    return 1;
}

} // namespace

int SegmentNumberLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 4, -0.15f, Band::Trimmed);
    JoinDigitPieces(gray, line, boxes);
    RefineNumberBoxes(boxes, State().SexCharFound);
    RegulariseNumberWidths(boxes);
    return Deliver(boxes, line, out);
}

int SegmentPermitNumberLine(RowsView gray, SegRect line, CharBoxes& out)
{
    // A thin face's 6 and 9 keep their hooks, which meet the digit only at
    // pixel corners: without them a 6 reads as 0.
    CharBoxes boxes = LabelLine(gray, line, 4, -0.15f, Band::Trimmed, SmallPieces::JoinedAtCorners);
    JoinDigitPieces(gray, line, boxes);
    RefinePermitNumberBoxes(boxes);
    return Deliver(boxes, line, out);
}

int SegmentBirthLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 4, -0.15f, Band::Whole);
    RefineBirthBoxes(boxes, State().SexCharFound);
    // After the repairs: their counts and widths are those of this face's
    // pieces, which they were made to take apart or together.
    JoinDigitPieces(gray, line, boxes);
    for (int i = 0; i < int(boxes.size());)
        if (boxes[std::size_t(i)].height() < 10)
            DeleteCharBoxes(boxes, i, i);
        else
            ++i;
    return Deliver(boxes, line, out);
}

int SegmentNameLine(RowsView gray, SegRect line, CharBoxes& out)
{
    // A thin face's 洋 keeps the dots over its 羊 (without them it reads 沣).
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole, SmallPieces::JoinedAtCorners);
    RefineNameBoxes(boxes, State().SexCharFound);
    CheckNameBoxes(boxes);
    return Deliver(boxes, line, out);
}

int SegmentShortLine(RowsView gray, SegRect line, CharBoxes& out, int mode)
{
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole);
    if (line.width() <= 0 || line.height() <= 0) {
        out.clear();
        return 0;
    }
    RefineShortBoxes(boxes, mode);
    return Deliver(boxes, line, out);
}

int SegmentTextLine(RowsView gray, SegRect line, CharBoxes& out)
{
    // A thin face's 6 in a house number keeps its hook, as on the permit.
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole, SmallPieces::JoinedAtCorners);
    JoinDigitPieces(gray, line, boxes);
    RefineTextBoxes(boxes, State().SexCharFound);
    return Deliver(boxes, line, out);
}

int SegmentIssueLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole);
    JoinDigitPieces(gray, line, boxes);
    RefineTextBoxes(boxes, State().SexCharFound);
    Deliver(boxes, line, out);
    SplitWideIssueBoxes(out);
    return 1;
}

int SegmentPermitAddressLine(RowsView gray, SegRect line, CharBoxes& out)
{
    // Its house numbers' 6 and 9 as on the number line; a thin face's dots
    // (the two over 羊) join their character the same way.
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole, SmallPieces::JoinedAtCorners);
    JoinDigitPieces(gray, line, boxes);
    RefinePermitAddressBoxes(boxes);
    return Deliver(boxes, line, out);
}

void RegulariseNumberWidths(CharBoxes& b)
{
    const int n = int(b.size());
    if (n == 0)
        return;
    int widths = 0, blanks = 0;
    for (int i = 0; i < n; ++i) {
        widths += b[std::size_t(i)].width();
        if (i > 0)
            blanks += b[std::size_t(i)].Left - b[std::size_t(i - 1)].Right;
    }
    const int w = (n + widths - 1) / n;
    const int g = (n + blanks - 2) / n - 1;
    if (g <= -2 || g >= 2)
        return;
    auto centre = [&](int i) { return (b[std::size_t(i)].Left + b[std::size_t(i)].Right) / 2; };
    for (int i = 0; i < n; ++i) {
        const int d = i == 0 ? b[0].width() - w : centre(i) - centre(i - 1) + 1 - g - w;
        if (d >= -2 && d <= 2)
            continue;
        b[std::size_t(i)].Right = b[std::size_t(i)].Left + w;
        if (i < n - 1) {
            const int next = centre(i + 1) - centre(i) - g - w + 1;
            if (next < -2 || next > 2)
                b[std::size_t(i + 1)].Left = b[std::size_t(i)].Right + g;
        }
    }
}

} // namespace ocrelle

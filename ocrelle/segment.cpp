#include "segment.h"

#include "state.h"

namespace ocrelle {

namespace {

enum class Band { Whole, Trimmed };

// Binarise, label over the band, and leave the boxes in line coordinates.
CharBoxes LabelLine(RowsView gray, SegRect& line, int strips, float k, Band band)
{
    line = ClampToImage(line, gray);
    if (line.width() <= 0 || line.height() <= 0)
        return {};
    LineBitmap bits;
    BinarizeLine(gray, line, bits, strips, k);
    SegRect area{0, 0, bits.width, bits.height};
    if (band == Band::Trimmed)
        TrimLineBand(bits, area);
    return FindComponents(bits, area);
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
    RefineNumberBoxes(boxes, State().SexCharFound);
    RegulariseNumberWidths(boxes);
    return Deliver(boxes, line, out);
}

int SegmentPermitNumberLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 4, -0.15f, Band::Trimmed);
    RefinePermitNumberBoxes(boxes);
    return Deliver(boxes, line, out);
}

int SegmentBirthLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 4, -0.15f, Band::Whole);
    RefineBirthBoxes(boxes, State().SexCharFound);
    for (int i = 0; i < int(boxes.size());)
        if (boxes[std::size_t(i)].height() < 10)
            DeleteCharBoxes(boxes, i, i);
        else
            ++i;
    return Deliver(boxes, line, out);
}

int SegmentNameLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole);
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
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole);
    RefineTextBoxes(boxes, State().SexCharFound);
    return Deliver(boxes, line, out);
}

int SegmentIssueLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole);
    RefineTextBoxes(boxes, State().SexCharFound);
    Deliver(boxes, line, out);
    SplitWideIssueBoxes(out);
    return 1;
}

int SegmentPermitAddressLine(RowsView gray, SegRect line, CharBoxes& out)
{
    CharBoxes boxes = LabelLine(gray, line, 1, -0.1f, Band::Whole);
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

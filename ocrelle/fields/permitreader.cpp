/*
 * Reads a driving permit's number, name, sex, address and birth date, as far as the active field
 * mask asks for them. The number, name and address readers run in that order and share the layout
 * in RecognitionState, each narrowing or moving rectangles that later steps use. Each reader cuts
 * boxes, hands cells to the engine and stores the results by position. The number's text then
 * supplies the birth date, and the sex when its own candidates fail. The corrected date is finally
 * written back into the number line.
 */
#include "permitreader.h"

#include "cardlines.h"
#include "codes.h"
#include "gbk.h"

#include <algorithm>

namespace ocrelle {

const std::string& PermitAddressUnits()
{
    // The list is converted to GBK on the first call and kept, so the returned reference stays
    // valid and can be matched directly against recognised codes.
    static const std::string units = gbk::fromUtf16(u"号幢室户栋单房排楼弄委组门段口院部");
    return units;
}

namespace {

CharCellImage nameCell(const WorkImage& im, const ComponentBox& b)
{
    return MakeCell(im, b.Top - 1, b.Bottom + 1, b.Left - 1, b.Right + 1);
}

// No label read and no gap among the first boxes: the digits where the
// page has them, over the rows of the boxes (the line found may reach far
// above them, or start past the label).
bool numberFromInk(RecognitionState& s, const CharBoxes& boxes, int& left)
{
    // With no boxes there are no rows to measure, and left stays unset, so the caller must supply
    // its own value.
    if (boxes.empty())
        return false;
    LayoutRect rows = s.Layout.NumberRect;
    // Top starts at the largest value and Bottom at the smallest, so that the loop shrinks the
    // rows to exactly those the boxes cover.
    rows.Top = rows.Bottom;
    rows.Bottom = 0;
    for (const ComponentBox& b : boxes) {
        rows.Top = std::min(rows.Top, b.Top);
        rows.Bottom = std::max(rows.Bottom, b.Bottom);
    }
    int start, gapLeft;
    if (!NumberRunStart(grayView(s.Image), rows, start, gapLeft))
        return false;
    // Three columns of margin are taken before the first digit, but never into the ink on its
    // left. With start 200 and gapLeft 198 the edge is 199, not 197. With no ink to the left
    // gapLeft is -1 and the edge cannot fall below 0.
    left = std::max(start - 3, gapLeft + 1);
    return true;
}

// Cuts the line twice. The first cut only serves to find where the label ends; the second starts
// from that edge and gives the boxes that are read as digits and stored.
void readNumber(ReaderTools& tools, RecognitionState& s)
{
    CardLayout& lay = s.Layout;
    CharBoxes boxes;
    tools.cut.Short(grayView(s.Image), lay.NumberRect, boxes, 4);
    const int n = int(boxes.size());
    const char16_t labels[] = u"身份证号";
    int at[4] = {-1, -1, -1, -1};
    long sum = 0;
    int widest = 0, g = -1;
    for (int i = 0; i < n; ++i) {
        RecogCharResult r{};
        tools.engine.All(PlainCell(s.Image, boxes[std::size_t(i)]), r);
        if (i > 0) {
            const int gap = boxes[std::size_t(i)].Left - boxes[std::size_t(i - 1)].Right;
            sum += gap;
            // The gap after the label is sought only among the first six boxes. g is the box to
            // the right of the widest gap, so g - 1 is the last box before it.
            if (i <= 5 && (g < 0 || gap > widest))
                widest = gap, g = i;
        }
        // Only the first box that reads as a given label character counts; a later repeat does not
        // move the position.
        for (int l = 0; l < 4; ++l)
            if (at[l] < 0 && r.Codes[0] == Gb(labels[l]))
                at[l] = i;
    }
    // The mean is what the widest gap is judged against. Gaps of 4, 4, 20 and 4 sum to 32 and give
    // a mean of 8, so 20 exceeds twice the mean and marks the end of the label.
    const int meanGap = n >= 2 ? int(sum / (n - 1)) : 0;
    auto right = [&](int i) { return boxes[std::size_t(i)].Right; };
    auto exists = [&](int i) { return i >= 0 && i < n; };
    int left;
    // The label character nearest the digits decides, and the others count forward to where 号
    // should stand: one box after 证, two after 份, three after 身. When 号 itself is among the first
    // two boxes, its own width is added as the gap: a box from 100 to 120 gives 140.
    if (at[3] >= 0)
        left = at[3] < 2 ? 2 * right(at[3]) - boxes[std::size_t(at[3])].Left : right(at[3]) + 3;
    else if (at[2] >= 0 && exists(at[2] + 1))
        left = right(at[2] + 1) + 3;
    else if (at[1] >= 0 && exists(at[1] + 2))
        left = right(at[1] + 2) + 3;
    else if (at[0] >= 0 && exists(at[0] + 3))
        left = right(at[0] + 3) + 3;
    else if (g > 0 && widest > 2 * meanGap)
        left = right(g - 1) + 3;
    else if (!numberFromInk(s, boxes, left))
        left = int(0.4f * float(lay.CardWidth));
    // The label rules assume the printed gap after 号; a number printed
    // closer starts at the first box of label height after it.
    if (at[3] >= 0 && exists(at[3] + 1)) {
        const ComponentBox& hao = boxes[std::size_t(at[3])];
        const ComponentBox& first = boxes[std::size_t(at[3] + 1)];
        // A first box under half the height of 号 is taken for a speck and changes nothing.
        // Otherwise, with 号 from 100 to 120 and the first digit at 126, the edge moves from 140
        // back to 123.
        if (first.Left > hao.Right && 2 * first.height() >= hao.height())
            left = std::min(left, std::max(first.Left - 3, hao.Right + 1));
    }
    lay.NumberRect.Left = left;

    boxes.clear();
    tools.cut.PermitNumber(grayView(s.Image), lay.NumberRect, boxes);
    ClearLines(s.NumberChars, s.NumberCells);
    const int m = std::min(int(boxes.size()), MaxLineChars);
    for (int i = 0; i < m; ++i) {
        const CharCellImage cell = PlainCell(s.Image, boxes[std::size_t(i)]);
        RecogCharResult r{};
        // The final place has its own recogniser. The test uses the full box count, not m, so when
        // the line is cut off at MaxLineChars the last stored character is still read as a plain
        // digit.
        if (i == int(boxes.size()) - 1)
            tools.engine.NumberLast(cell, r);
        else
            tools.engine.Digits(cell, r);
        // A 4 read as 1 at the head of the number, and a 0 close behind.
        if (i < 4 && r.Codes[0] == '1') {
            // Smaller distances are better matches. A second-place 4 must lie within 40 of the 1,
            // while one further down may lie within 50: distances 100 and 130 turn the 1 into a 4.
            bool four = r.Codes[1] == '4' && r.Distances[1] - r.Distances[0] < 40;
            for (int k = 2; k <= 4 && !four; ++k)
                four = r.Codes[k] == '4' && r.Distances[k] - r.Distances[0] < 50;
            if (four)
                r.Codes[0] = '4';
        }
        for (int k = 1; k <= 3; ++k)
            if (r.Codes[k] == '0' && r.Distances[k] - r.Distances[0] < 50) {
                // This test comes after the rule for 4 and applies at every place, so a 0 within
                // 50 of the best match also overrides a 4 just chosen.
                r.Codes[0] = '0';
                break;
            }
        Put(s.NumberChars, s.NumberCells, i, cell, r);
    }
    s.NumberChars.Count = s.NumberCells.Count = m;
}

// The boxes of the first cut only settle the layout and the sex character. The name is read from a
// second cut, made once the rectangle has its final left, right, top and bottom.
void readNameAndSex(ReaderTools& tools, RecognitionState& s)
{
    CardLayout& lay = s.Layout;
    CharBoxes boxes;
    tools.cut.Short(grayView(s.Image), lay.NameRect, boxes, 4);
    int n = int(boxes.size());
    bool found = false;
    for (int i = 0; i < std::min(n, 3); ++i) {
        RecogCharResult r{};
        tools.engine.AnyChar(nameCell(s.Image, boxes[std::size_t(i)]), r);
        bool stop = false;
        for (int k = 0; k < 3; ++k) {
            if (r.Codes[k] == Gb(u'姓')) {
                // A rule that names a box past the line does not apply.
                if (i + 1 < n) {
                    // After 姓 the next box is taken as the other half of the label, so the name
                    // starts beyond that one. The search goes on, because a 名 found later gives a
                    // firmer edge and ends it.
                    lay.NameRect.Left = lay.AddressLines[0].Left = boxes[std::size_t(i + 1)].Right + 5;
                    found = true;
                }
                break;
            }
            if (r.Codes[k] == Gb(u'名')) {
                lay.NameRect.Left = lay.AddressLines[0].Left = boxes[std::size_t(i)].Right + 5;
                found = stop = true;
                break;
            }
        }
        if (stop)
            break;
    }
    if (!found && n > 1) {
        // The address edge must be computed first, since the next statement overwrites the
        // NameRect.Left it depends on. With that edge at 100 and the second box at 150, the
        // address starts at 145 and the name at 160.
        lay.AddressLines[0].Left = std::min(lay.NameRect.Left + 70, boxes[1].Left - 5);
        lay.NameRect.Left = std::max(lay.NameRect.Left + 60, boxes[1].Left - 5);
    }
    long sum = 0;
    int g = 0, widest = -1;
    for (int i = 0; i + 1 < n; ++i) {
        const int gap = boxes[std::size_t(i + 1)].Left - boxes[std::size_t(i)].Right;
        sum += gap;
        // Overlapping boxes give negative gaps, which enter the mean but can never be the widest.
        // g is the box to the left of the gap, so the sex character is looked for at g + 1.
        if (gap >= 0 && gap > widest)
            widest = gap, g = i;
    }
    const float meanGap = n >= 2 ? float(sum / (n - 1)) : 0.0f;
    ClearLines(s.LineChars, s.LineCells);
    if (g + 1 < n) {
        const CharCellImage cell = nameCell(s.Image, boxes[std::size_t(g + 1)]);
        RecogCharResult r{};
        tools.engine.AnyChar(cell, r);
        Put(s.LineChars, s.LineCells, 0, cell, r);
        s.LineCells.Count = 1;
    }
    // The count is 1 even if no box was read. The entry is then blank, and ReadDrivePermitFields
    // can fill it from the number.
    s.LineChars.Count = 1;
    // Boxes beyond the gap are dropped so that the sex does not end up in the name, but only if
    // something to the left can be the name. Gaps of 6, 8 and 40 have a mean of 18; 40 exceeds 27,
    // so three boxes remain.
    if (float(widest) > 1.5f * meanGap && (g >= 1 || (n > 0 && boxes[0].Left > lay.NameRect.Left)) && g + 1 < n) {
        DeleteCharBoxes(boxes, g + 1, n - 1);
        n = g + 1;
    }
    // The right edge is kept within the left half of the card. With no boxes left the old edge
    // stands.
    if (n > 0)
        lay.NameRect.Right = std::min(boxes[std::size_t(n - 1)].Right + 10, lay.CardWidth / 2);
    // The growth compares mean brightness over the rectangle's width, so both side edges must be
    // settled before it.
    ExpandPermitNameRect(grayView(s.Image), lay);

    CharBoxes name;
    tools.cut.Name(grayView(s.Image), lay.NameRect, name);
    ReadNameLine(tools, s, name, false);
}

// Walks one address line, splitting and merging the boxes of B in place. The index of a box is
// also the position of its character, so all boxes before the current one are already written, and
// a merge to the left must step back. wbar and h are the usual character width and height,
// measured on the first line.
struct PermitWalk {
    ReaderTools& tools;
    RecognitionState& s;
    int wbar, h, k;
    CharBoxes& B;
    RecogCharLine& line;
    CharCellLine& cells;

    bool isUnit(uint16_t c) const { return CodeInList(c, PermitAddressUnits()); }
    const ComponentBox& box(int i) const { return B[std::size_t(i)]; }
    int n() const { return int(B.size()); }
    CharCellImage plain(int i) const { return PlainCell(s.Image, box(i)); }
    CharCellImage reread(int i) const { return MakeCell(s.Image, box(i).Top - 1, box(i).Bottom + 2, box(i).Left, box(i).Right); }
    int width(int i) const { return plain(i).Width; }
    int unionWidth(int a, int b) const
    {
        // Only the width matters here. Going through MakeCell clamps the edges to the image, as
        // width() does, so the two can be compared.
        return MakeCell(s.Image, 0, 0, std::min(box(a).Left, box(b).Left), std::max(box(a).Right, box(b).Right)).Width;
    }
    void write(int p, const CharCellImage& c, const RecogCharResult& r) { Put(line, cells, p, c, r); }
    CharCellImage widened(int i, int w) const
    {
        CharCellImage c = plain(i);
        // The cell grows by more than the width it lacks, mostly to the right. With wbar 24 and w
        // 18, six columns are lacking: the left edge moves out by 4 and the right by 10, unless a
        // neighbour is nearer.
        int left = c.Left - 2 * (wbar - w) / 3, right = c.Right + 5 * (wbar - w) / 3;
        if (i > 0)
            left = std::max(left, box(i - 1).Right + 1);
        if (i < n() - 1)
            right = std::min(right, box(i + 1).Left - 2);
        return MakeCell(s.Image, c.Top, c.Bottom, left, right);
    }
    // The first of the top five that is a unit; a later one only when close.
    bool takeUnit(RecogCharResult& r, bool anyDistance) const
    {
        for (int q = 0; q < 5; ++q)
            if (isUnit(r.Codes[q]) && (q == 0 || anyDistance || r.Distances[q] < 250)) {
                // The unit moves to first place so that callers need only look at Codes[0]; its
                // distance is not moved with it.
                r.Codes[0] = r.Codes[q];
                return true;
            }
        return false;
    }
    void run();
};

// A box of at least T is read as a full character. A narrower one is tried as the start of a run
// of digits, then as digits before a unit cut in two, then as a piece to be joined to a neighbour;
// failing all that it stands alone.
void PermitWalk::run()
{
    // With wbar 24, T is 17 and L is 31: narrower than T suggests a digit or part of a character,
    // and two pieces whose union stays under L may form one character.
    const int T = 17 * wbar / 24, L = 13 * wbar / 10;
    const bool last = k == s.Layout.AddressLineCount - 1;
    int splits = 0;
    for (int i = 0; i < n();) {
        const int w = width(i);
        if (w >= T) {
            // A box that was split is looked at again from its left part. The limit on splits
            // matters because later merges can rejoin the parts, and the walk could otherwise go
            // round for ever.
            if (w > 17 * wbar / 12 && splits < MaxLineChars) {
                const int before = n();
                SplitWideBox(B, i);
                ++splits;
                if (n() > before)
                    continue;
            }
            const CharCellImage c = (w < wbar && (k > 0 || i > 3)) ? widened(i, w) : plain(i);
            RecogCharResult R{};
            tools.engine.All(c, R);
            const RecogCharResult& before = line.Chars[std::max(i - 1, 0)];
            // A unit after a badly matched character suggests digits that touch and were cut as
            // one box, so that box is split and read again.
            if (isUnit(R.Codes[0]) && i > 0 && !isUnit(before.Codes[0]) && before.Distances[0] > 250 &&
                splits < MaxLineChars) {
                const int was = n();
                SplitWideBox(B, i - 1);
                ++splits;
                if (n() > was) {
                    // The run is taken back over the narrow boxes before it. If box 6 was split
                    // and the unit stood at 7, the unit is now at 8: boxes 6 and 7 are read as
                    // digits, 8 as Chinese, and the walk goes on at 9.
                    int r = i - 1;
                    while (r - 1 >= 0 && width(r - 1) < T)
                        --r;
                    ++i;
                    for (int c2 = r; c2 <= i; ++c2) {
                        const CharCellImage rc = reread(c2);
                        RecogCharResult rr{};
                        if (c2 < i)
                            tools.engine.Digits(rc, rr);
                        else
                            tools.engine.Chinese(rc, rr);
                        write(c2, rc, rr);
                    }
                    ++i;
                    continue;
                }
            }
            write(i, c, R);
            ++i;
            continue;
        }
        RecogCharResult R{};
        const CharCellImage Rc = plain(i);
        tools.engine.All(Rc, R);
        int r = -1;
        bool twoBox = false, commit = false, hasFollower = false, lookAgain = false;
        CharCellImage fc{};
        RecogCharResult fr{};
        // The first five boxes of the first line are never tried as a run of digits; they can only
        // be joined or kept as read.
        if (!(k == 0 && i < 5)) {
            // Looks at most four boxes ahead. r becomes the offset of the last box in the narrow
            // run, and j the place where the search stopped: a wide box, a low one, or the end of
            // the line.
            const int slots = std::min(n() - i - 1, 4);
            int j = 0;
            bool stopped = false;
            for (; j <= slots; ++j) {
                const int wj = width(i + j), hj = plain(i + j).Height;
                if (wj > T || (j > 0 && hj < h / 2)) {
                    r = j - 1;
                    stopped = true;
                    break;
                }
                if (j == n() - i - 1) {
                    r = j;
                    stopped = true;
                    if (wj >= 2 * wbar / 3)
                        twoBox = true;
                    break;
                }
            }
            if (!stopped) {
                // Five narrow boxes in a row with no end in sight may hide a unit cut in two, so
                // the run is not yet taken as digits.
                r = 4;
                twoBox = true;
            } else if (!twoBox) {
                const int wj = width(i + j), hj = plain(i + j).Height;
                if (hj < h / 2) {
                    fc = plain(i + j);
                    tools.engine.All(fc, fr);
                    // A box under half the usual height is taken as a dash whatever the engine
                    // read; the reading only supplies the other candidates and distances.
                    fr.Codes[0] = '-';
                    hasFollower = j > r;
                    commit = true;
                } else if (wj <= T) {
                    if (last) {
                        // On the last line no following line can confirm a number. Two pieces at
                        // most two columns apart are merged and the same position is tried again;
                        // otherwise the run counts as digits.
                        if (r >= 1 && box(i + 1).Left - box(i).Right <= 2) {
                            MergeCharBoxes(B, i, i + 1);
                            lookAgain = true;
                        } else {
                            commit = true;
                        }
                    } else {
                        CharBoxes next;
                        // A number may end this line with its unit at the start of the next, so
                        // the next line's first box is read here just to decide. Nothing from it
                        // is stored.
                        if (k + 1 < MaxAddressLines)
                            tools.cut.Text(grayView(s.Image), s.Layout.AddressLines[k + 1], next, k + 1);
                        RecogCharResult u{};
                        if (!next.empty()) {
                            tools.engine.Chinese(PlainCell(s.Image, next[0]), u);
                            commit = takeUnit(u, false);
                        }
                        twoBox = !commit;
                    }
                } else {
                    fc = (wj < wbar && (k > 0 || i > 3)) ? widened(i + j, wj) : plain(i + j);
                    tools.engine.All(fc, fr);
                    // A full-width box after the run confirms the digits only if it reads as a
                    // unit. In 12号 the run has r = 1 and the unit is stored at i + 2.
                    commit = takeUnit(fr, false);
                    hasFollower = commit;
                    twoBox = !commit;
                }
            }
        }
        if (lookAgain)
            continue;
        if (commit) {
            for (int c = 0; c <= r; ++c) {
                const CharCellImage dc = plain(i + c);
                RecogCharResult d{};
                tools.engine.Digits(dc, d);
                write(i + c, dc, d);
            }
            if (hasFollower)
                write(i + r + 1, fc, fr);
            // Skips the r + 1 boxes of the run and the one after it. Without a follower the run
            // reaches the end of the line, so the extra step only passes the end.
            i += r + 2;
            continue;
        }
        if (twoBox && r > 1) {
            bool done = false;
            // Tries the pair farthest to the right first, and leaves at least one box before it as
            // a digit. ReadTwoBoxUnit works on a copy, so a failed try leaves B as it was.
            for (int rr = r; rr >= 2 && !done; --rr) {
                if (!(width(i + rr) < T && width(i + rr - 1) < T))
                    continue;
                CharCellImage c{};
                RecogCharResult u{};
                if (!ReadTwoBoxUnit(tools.engine, s.Image, B, i, std::min(n() - i, 5), rr, PermitAddressUnits(), 5, -1, c, u))
                    continue;
                done = true;
                // With rr = 3, boxes i + 2 and i + 3 become the unit at i + 2, the two before it
                // are read as digits, and the walk goes on at i + 3.
                MergeCharBoxes(B, i + rr - 1, i + rr);
                for (int c2 = 0; c2 <= rr - 2; ++c2) {
                    const CharCellImage dc = plain(i + c2);
                    RecogCharResult d{};
                    tools.engine.Digits(dc, d);
                    write(i + c2, dc, d);
                }
                write(i + rr - 1, c, u);
                i += rr;
            }
            if (done)
                continue;
        }
        const int lastBox = n() - 1;
        if (i == 0) {
            if (lastBox >= 1 && unionWidth(0, 1) < L) {
                MergeCharBoxes(B, 0, 1);
                continue;
            }
        } else if (i == lastBox) {
            if (unionWidth(i - 1, i) < L) {
                // The merged box takes the place of the one before, so the walk steps back to read
                // it anew and overwrite the earlier result.
                MergeCharBoxes(B, i - 1, i);
                --i;
                continue;
            }
        } else {
            const int wP = unionWidth(i - 1, i), wN = unionWidth(i, i + 1);
            const int gapP = box(i).Left - box(i - 1).Right, gapN = box(i + 1).Left - box(i).Right;
            if (wP < L) {
                // The left neighbour is preferred unless the right one makes a character no wider
                // and lies at most two columns farther off. Unions of 28 on the left and 26 on the
                // right with gaps of 3 and 5 join to the right.
                if (wN < L && wN <= wP && gapN - 2 <= gapP) {
                    MergeCharBoxes(B, i, i + 1);
                } else {
                    MergeCharBoxes(B, i - 1, i);
                    --i;
                }
                continue;
            }
            if (wN < L) {
                MergeCharBoxes(B, i, i + 1);
                continue;
            }
        }
        write(i, Rc, R);
        ++i;
    }
}

} // namespace

void ReadPermitAddressLines(ReaderTools& tools, RecognitionState& s)
{
    CardLayout& lay = s.Layout;
    // Both sizes are measured on the first line kept and serve all later lines, so the lines must
    // be read in order.
    int wbar = 0, h = 0;
    for (int k = 0; k < lay.AddressLineCount && k < MaxAddressLines;) {
        CharBoxes B;
        tools.cut.PermitAddress(grayView(s.Image), lay.AddressLines[k], B, k);
        // When the first line is dropped the rest move up, so k stays at 0 and the new first line
        // is cut afresh. The loop ends because the line count falls each time.
        if (DropShortFirstAddressLine(lay, k, B))
            continue;
        // Boxes reaching into the photo: clipped above it, or dropped. With no
        // photo found there is nothing to clip against.
        const LayoutRect& photo = lay.PhotoRect;
        const bool hasPhoto = photo.Right > photo.Left && photo.Bottom > photo.Top;
        for (int i = 0; hasPhoto && i < int(B.size());) {
            ComponentBox& b = B[std::size_t(i)];
            if (b.Right > photo.Left && b.Bottom > photo.Top) {
                if (b.Top < photo.Top - 2) {
                    b.Bottom = photo.Top - 2;
                    // The bitmap must shrink together with Bottom, or its size would no longer
                    // match the height of the box.
                    b.Bits.resize(b.stride() * std::size_t(std::max(b.height(), 0)));
                    // A clipped box must keep more than two rows. With the photo's top at 200, a
                    // box from 180 to 210 is cut to 198 and stays, while one starting at 196 is
                    // deleted.
                    if (b.Bottom > b.Top + 2) {
                        ++i;
                        continue;
                    }
                }
                DeleteCharBoxes(B, i, i);
                continue;
            }
            ++i;
        }
        const int n = int(B.size());
        if (k == 0) {
            int w0 = 0;
            AverageCharBoxSize(B, n, &w0, &h);
            long widths = 0, centres = 0;
            int count = 0;
            for (int t = 2; t < n; ++t)
                if (B[std::size_t(t)].width() >= w0) {
                    widths += B[std::size_t(t)].width();
                    centres += (B[std::size_t(t)].Top + B[std::size_t(t)].Bottom) / 2;
                    ++count;
                }
            wbar = count ? int(widths / count) : w0;
            const int centreY = count ? int(centres / count) : 0;
            for (int t = 2; t < n; ++t)
                if (B[std::size_t(t)].Top > centreY) {
                    // A box that starts below the mean centre belongs to a lower row, so it and
                    // everything after it is removed.
                    DeleteCharBoxes(B, t, n - 1);
                    break;
                }
        }
        RecogCharLine& line = s.AddressChars[k];
        CharCellLine& cells = s.AddressCells[k];
        ClearLines(line, cells);
        PermitWalk walk{tools, s, wbar, h, k, B, line, cells};
        walk.run();
        // Taken after the walk, because splits and merges change the number of boxes and hence of
        // characters.
        line.Count = cells.Count = std::min(int(B.size()), MaxLineChars);
        ++k;
    }
    ClearUnusedAddressLines(s);
    if (lay.AddressLineCount > 0)
        FixHebeiAuthority(s.AddressChars[0]);
}

void ExpandPermitNameRect(RowsView gray, CardLayout& layout)
{
    LayoutRect& r = layout.NameRect;
    const int left = std::min(r.Left, r.Right);
    const int w = std::abs(r.Right - r.Left), h = std::abs(r.Bottom - r.Top);
    const float m = RectStats(gray, std::min(r.Top, r.Bottom), left, w, h).m;
    auto rowMean = [&](int y) { return RectStats(gray, y, left, w, 1).m; };
    // The scan starts a fifth of the height inside the rectangle and moves outwards to the first
    // row clearly brighter than the mean, which is taken as paper. For rows 100 to 140 it starts
    // at 108; a bright row at 95 puts the top at 85. An edge can move outwards but never inwards.
    int y = r.Top + h / 5;
    const int upTo = std::max(layout.NumberRect.Bottom + 10, r.Top - h);
    while (y > upTo && !(rowMean(y) > 1.05f * m))
        --y;
    const int top = std::min(r.Top, y - 10);
    y = r.Bottom - h / 5;
    const int downTo = std::min(r.Bottom + h / 3, layout.AddressLines[0].Top - 5);
    while (y < downTo && !(rowMean(y) > 1.05f * m))
        ++y;
    r.Bottom = std::max(r.Bottom, y + 10);
    r.Top = top;
}

void FixHebeiAuthority(RecogCharLine& line)
{
    // Takes these characters from any of the top five places, whatever their distance. 河 and then
    // 北 count only in the first three positions, and 北, 市 or 县 ends the scan, leaving the rest of
    // the line as read.
    const uint16_t he = Gb(u'河'), bei = Gb(u'北'), sheng = Gb(u'省'), shi = Gb(u'市'), xian = Gb(u'县');
    bool heSeen = false;
    for (int i = 0; i < std::clamp(int(line.Count), 0, MaxLineChars); ++i)
        for (int k = 0; k < 5; ++k) {
            const uint16_t c = line.Chars[i].Codes[k];
            if (i < 3 && c == he) {
                line.Chars[i].Codes[0] = he;
                heSeen = true;
                break;
            }
            if (i < 3 && heSeen && c == bei) {
                line.Chars[i].Codes[0] = bei;
                return;
            }
            if (c == sheng) {
                line.Chars[i].Codes[0] = sheng;
                // Goes on with the lower candidates of the same character, so a 市 or 县 among them
                // still replaces 省.
                continue;
            }
            if (c == shi || c == xian) {
                line.Chars[i].Codes[0] = c;
                return;
            }
        }
}

void ReadDrivePermitFields(ReaderTools& tools, RecognitionState& s)
{
    CardLayout& lay = s.Layout;
    const int mask = s.ActiveFieldMask;
    s.SexCharFound = false;
    if (mask & OCRELLE_FIELD_NUMBER)
        readNumber(tools, s);
    if (mask & OCRELLE_FIELD_NAME)
        readNameAndSex(tools, s);
    if (mask & OCRELLE_FIELD_ADDRESS)
        ReadPermitAddressLines(tools, s);

    // A copy taken before RewriteNumberLine changes the line. If the number was not asked for, the
    // text comes from whatever NumberChars already holds.
    const std::string number = NumberText(s.NumberChars);
    const int len = int(number.size());
    if (mask & OCRELLE_FIELD_SEX_NATION) {
        RecogCharResult& c = s.LineChars.Chars[0];
        const uint16_t male = Gb(u'男'), female = Gb(u'女');
        // The engine's first three candidates are preferred. Only when none is 男 or 女 does the
        // number decide, odd meaning male: place 16 of an 18-character number, place 14 of a
        // 15-character one.
        if (c.Codes[0] != male && c.Codes[0] != female) {
            if (c.Codes[1] == male || c.Codes[1] == female)
                c.Codes[0] = c.Codes[1];
            else if (c.Codes[2] == male || c.Codes[2] == female)
                c.Codes[0] = c.Codes[2];
            else
                c.Codes[0] = NumberAt(number, len < 17 ? len - 1 : len - 2, 1) % 2 ? male : female;
        }
        s.LineChars.Count = 1;
        lay.SexNationRect = lay.NameRect;
        lay.SexNationRect.Left = (lay.NameRect.Left + lay.NameRect.Right) / 2;
    }
    if (mask & OCRELLE_FIELD_BIRTH) {
        // Places are counted from the end, so characters lost at the front do not shift the date;
        // the clamp keeps short texts at place 0. For 18 characters year, month and day start at
        // 6, 10 and 12, and for 15 at 6, 8 and 10 with 1900 added.
        auto at = [](int p) { return std::max(p, 0); };
        BirthDate d;
        if (len <= 16)
            d = {1900 + NumberAt(number, at(len - 9), 2), NumberAt(number, at(len - 7), 2), NumberAt(number, at(len - 5), 2)};
        else
            d = {NumberAt(number, at(len - 12), 4), NumberAt(number, at(len - 8), 2), NumberAt(number, at(len - 6), 2)};
        d = NormaliseBirth(d, true);
        s.BirthCells = CharCellLine{};
        WriteBirthLine(s.BirthChars, d, false);
        lay.BirthRect = lay.SexNationRect;
        if (mask & OCRELLE_FIELD_NUMBER)
            RewriteNumberLine(s.NumberChars, d, len <= 16);
    }
}

} // namespace ocrelle

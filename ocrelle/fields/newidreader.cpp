/*
 * Reads the fields of a second-generation card and then lets them correct each other. The number
 * line is cut twice: the first cut serves to find the printed label and move NumberRect past it,
 * the second yields the digits. The sex and nation line is read in between, because both the
 * second cut and the birth line use its position. Afterwards the number overrules the sex and the
 * birth date. Address lines are walked box by box, with boxes merged and split until each stands
 * for one character.
 */
#include "newidreader.h"

#include "addresscorrection.h"
#include "cardlines.h"
#include "codes.h"
#include "corrections.h"
#include "gbk.h"
#include "issueline.h"

#include <algorithm>

namespace ocrelle {

const std::string& NewIdAddressUnits()
{
    static const std::string units = gbk::fromUtf16(u"号幢室户栋单房排楼弄组门段口层委级");
    return units;
}

namespace {

// The second-last text line in place of a number line that did not cut:
// from its own Left moved in, or from the value column.
bool fallbackNumberRect(RecognitionState& s, int valueLeft)
{
    if (!UseSecondLastLineAsNumber(s, s.Layout.CardWidth / 12 + 5))
        return false;
    // A negative valueLeft means the value column is not known yet. The minimum keeps the
    // rectangle at least one pixel wide.
    if (valueLeft >= 0)
        s.Layout.NumberRect.Left = std::min(s.Layout.NumberRect.Right - 1, valueLeft);
    return true;
}

int cutNumber(ReaderTools& tools, RecognitionState& s, CharBoxes& boxes, int fallbackLeft)
{
    boxes.clear();
    int r = tools.cut.Number(grayView(s.Image), s.Layout.NumberRect, boxes);
    // Under ten boxes also counts as a failed cut when the page has at least six text lines. If
    // the fallback is refused, the first cut's boxes stay.
    if (FailedCut(r, boxes) || (boxes.size() < 10 && s.Layout.TextLineCount >= 6)) {
        if (fallbackNumberRect(s, fallbackLeft)) {
            boxes.clear();
            r = tools.cut.Number(grayView(s.Image), s.Layout.NumberRect, boxes);
        }
    }
    return r;
}

// The label 公民身份号码 before the number: the number starts after it.
void placeNumberLeft(ReaderTools& tools, RecognitionState& s, const CharBoxes& boxes)
{
    const char16_t labels[] = u"公民身份号码";
    int at[6] = {-1, -1, -1, -1, -1, -1};
    const int scanned = std::min(int(boxes.size()), 10);
    // NumberChars and NumberCells serve as scratch here; the caller clears them before the digits
    // are read.
    ClearLines(s.NumberChars, s.NumberCells);
    for (int i = 0; i < scanned; ++i) {
        const CharCellImage cell = PlainCell(s.Image, boxes[std::size_t(i)]);
        RecogCharResult r{};
        tools.engine.All(cell, r);
        Put(s.NumberChars, s.NumberCells, i, cell, r);
        s.NumberCells.Count = i + 1;
        int hit = -1;
        for (int k = 0; k < 2 && hit < 0; ++k)
            for (int l = 0; l < 6; ++l)
                if (r.Codes[k] == Gb(labels[l])) {
                    hit = l;
                    break;
                }
        if (hit >= 0)
            at[hit] = i;
        if (hit == 5)
            break;
    }
    // 码, 号, 份, 身, 民, 公: the cell that many places on ends the label.
    const int order[] = {5, 4, 3, 2, 1, 0};
    const int Wc = s.Layout.CardWidth;
    LayoutRect& r = s.Layout.NumberRect;
    const LayoutRect lineBefore = r;
    bool placed = false;
    for (int l : order) {
        if (at[l] < 0)
            continue;
        // Counts on from a recognised character to where 码 should stand: 份 has index 3, so found
        // in box 3 it points to box 5. If that box was not scanned, an earlier label character is
        // tried.
        const int cell = at[l] + (5 - l);
        if (cell >= s.NumberCells.Count)
            continue;
        r.Left = s.NumberCells.Cells[cell].Right + 5;
        placed = true;
        break;
    }
    if (!placed)
        r.Left = std::max(Wc / 3, r.Left + 20 + 2 * Wc / 10);
    // The label and the gap are where the card printed them, not where a
    // rule expects them: the left edge goes into the gap before the digits,
    // close to them (a wide blank before the digits misleads the cut).
    int start, gapLeft;
    // Measured on the rectangle as it was before the label step moved it. With start at 300, a
    // gapLeft of 290 gives 295 and a gapLeft of 298 gives 299.
    if (NumberRunStart(grayView(s.Image), lineBefore, start, gapLeft))
        r.Left = std::max(start - 5, gapLeft + 1);
}

} // namespace

void ReadNewIdFields(ReaderTools& tools, RecognitionState& s, const ProvinceList& provinces)
{
    CardLayout& lay = s.Layout;
    const int mask = s.ActiveFieldMask;
    s.SexCharFound = false;

    TrimLineBox(grayView(s.Image), lay.NumberRect);
    CharBoxes boxes;
    cutNumber(tools, s, boxes, -1);
    placeNumberLeft(tools, s, boxes);

    // Read whatever the mask says: v is the fallback left edge for the second number cut, and
    // SexNationRect.Left, taken after the call, goes to the birth line.
    const int v = ReadSexNationLine(tools, s, CardKind::New);
    const int x = lay.SexNationRect.Left;

    if (mask & OCRELLE_FIELD_NAME) {
        CharBoxes name;
        tools.cut.Name(grayView(s.Image), lay.NameRect, name);
        ReadNameLine(tools, s, name, false);
    }

    cutNumber(tools, s, boxes, v);
    ClearLines(s.NumberChars, s.NumberCells);
    const int n = std::min(int(boxes.size()), MaxLineChars);
    for (int i = 0; i < n; ++i) {
        const CharCellImage cell = PlainCell(s.Image, boxes[std::size_t(i)]);
        RecogCharResult r{};
        // The last character may be the check character X, so it has its own recogniser. The test
        // uses the full box count, so a line cut off at MaxLineChars gets digits throughout.
        if (i == int(boxes.size()) - 1)
            tools.engine.NumberLast(cell, r);
        else
            tools.engine.Digits(cell, r);
        Put(s.NumberChars, s.NumberCells, i, cell, r);
    }
    s.NumberChars.Count = s.NumberCells.Count = n;

    if (mask & OCRELLE_FIELD_BIRTH)
        ReadBirthLine(tools, s, x);
    if (mask & OCRELLE_FIELD_ADDRESS)
        ReadNewAddressLines(tools, s);

    const std::string number = NumberText(s.NumberChars);
    const int len = int(number.size());
    if (mask & OCRELLE_FIELD_SEX_NATION) {
        // The number decides the sex, whatever was read.
        s.LineChars.Chars[0].Codes[0] = SexFromNumber(number, len - 2);
        if (s.LineChars.Count < 1)
            s.LineChars.Count = 1;
        WriteNation(s.LineChars);
    }
    if (mask & OCRELLE_FIELD_BIRTH) {
        BirthDate d;
        AssembleDate(s.BirthChars, s.BirthCells, d.year, d.month, d.day);
        // From 17 characters on, the date digits at 6 to 13 are there. A full 18 replaces the date
        // that was read; 17 may have lost a digit and fills in just the parts that are 0. 19900307
        // gives 1990, 3 and 7.
        if (len >= 17) {
            const BirthDate fromNumber{NumberAt(number, 6, 4), NumberAt(number, 10, 2), NumberAt(number, 12, 2)};
            if (len == 18)
                d = fromNumber;
            if (d.year == 0)
                d.year = fromNumber.year;
            if (d.month == 0)
                d.month = fromNumber.month;
            if (d.day == 0)
                d.day = fromNumber.day;
        }
        // Normalised before both writes, so the birth line and the number line get the same date.
        d = NormaliseBirth(d);
        WriteBirthLine(s.BirthChars, d, true);
        if (mask & OCRELLE_FIELD_NUMBER)
            RewriteNumberLine(s.NumberChars, d, false);
    }
    if ((mask & OCRELLE_FIELD_ADDRESS) && lay.AddressLineCount > 0)
        CorrectAddress(provinces, s.AddressChars[0]);
}

namespace {

// Measured on the first address line and carried over to the later ones, so the width and gap
// limits stay the same for the whole address.
struct AddressStats {
    int wbar = 0, hbar = 0, meanGap = 0;
};

// Walks one line. Result i belongs to box i, so boxes are merged or split in B before their result
// is written, and n() is asked afresh because B changes length.
struct AddressWalk {
    ReaderTools& tools;
    RecognitionState& s;
    const std::string& units;
    AddressStats& st;
    int k;
    CharBoxes& B;
    RecogCharLine& line;
    CharCellLine& cells;

    bool isUnit(uint16_t c) const { return CodeInList(c, units); }
    const ComponentBox& box(int i) const { return B[std::size_t(i)]; }
    int n() const { return int(B.size()); }
    CharCellImage addressCell(int i) const
    {
        return MakeCell(s.Image, box(i).Top - 1, box(i).Bottom + 2, box(i).Left, box(i).Right);
    }
    CharCellImage plain(int i) const { return PlainCell(s.Image, box(i)); }
    int width(int i) const { return plain(i).Width; }
    void write(int p, const CharCellImage& c, const RecogCharResult& r) { Put(line, cells, p, c, r); }
    int unionWidth(int a, int b) const
    {
        const CharCellImage u = MakeCell(s.Image, 0, 0, std::min(box(a).Left, box(b).Left), std::max(box(a).Right, box(b).Right));
        return u.Width;
    }
    bool lastLine() const { return k == s.Layout.AddressLineCount - 1; }

    // The first box of the next address line read as a unit.
    bool nextLineStartsWithUnit()
    {
        if (k + 1 >= MaxAddressLines)
            return false;
        CharBoxes next;
        tools.cut.Text(grayView(s.Image), s.Layout.AddressLines[k + 1], next, k + 1);
        if (next.empty())
            return false;
        const ComponentBox& b = next[0];
        RecogCharResult r{};
        tools.engine.Chinese(MakeCell(s.Image, b.Top - 1, b.Bottom + 2, b.Left, b.Right), r);
        return isUnit(r.Codes[0]) || (isUnit(r.Codes[1]) && r.Distances[1] < 250);
    }

    void run();
};

// Takes the box at i through a chain of tests: a full character, half of one close to its
// neighbour, a digit of a house number, half of a unit, a piece to join to a neighbour. The first
// that applies settles it; a merge or split leads back to the top.
void AddressWalk::run()
{
    const int wbar = st.wbar, hbar = st.hbar;
    const int narrow = 17 * wbar / 23;
    int splits = 0;
    for (int i = 0; i < n();) {
        const int w = width(i);
        if (w >= narrow) {
            // With wbar 44 a box wider than 68 is split and looked at again. The cap on splits and
            // the check that the box count grew keep the loop from running on.
            if (w > 17 * wbar / 11 && splits < MaxLineChars) {
                const int before = n();
                SplitWideBox(B, i);
                ++splits;
                if (n() > before)
                    continue;
            }
            RecogCharResult r{};
            const CharCellImage c = addressCell(i);
            tools.engine.Chinese(c, r);
            write(i, c, r);
            ++i;
            continue;
        }
        // Two halves of one character: with wbar 46 the pair must stay under 52 pixels together,
        // with a gap of at most two thirds of the mean.
        if (i < n() - 1 && box(i + 1).Left - box(i).Right <= 2 * st.meanGap / 3 &&
            box(i + 1).Right - box(i).Left < 8 * wbar / 7) {
            MergeCharBoxes(B, i, i + 1);
            continue;
        }
        RecogCharResult R{};
        const CharCellImage Rc = addressCell(i);
        tools.engine.All(Rc, R);
        // The first eight positions of the first line skip the house-number search; narrow boxes
        // there go straight to the neighbour merge.
        const bool head = k == 0 && i < 8;

        int r = -1;
        bool twoBox = false, committed = false;
        struct Slot {
            CharCellImage cell{};
            RecogCharResult result{};
        } follower;
        bool hasFollower = false;
        if (!head) {
            const int slots = std::min(n() - i - 1, 9);
            int j = 0;
            bool stopped = false;
            // Finds how far the narrow boxes reach. r is the offset of the last one; j is the box
            // that ended the run, one further on, or the same box when the line ends.
            for (; j <= slots; ++j) {
                const int wj = width(i + j), hj = plain(i + j).Height;
                if (wj > narrow || (j > 0 && hj < hbar / 3 && wj <= 5 * wbar / 6)) {
                    r = j - 1;
                    stopped = true;
                    break;
                }
                if (j == n() - i - 1) {
                    r = j;
                    stopped = true;
                    if (wj == narrow)
                        twoBox = true;
                    break;
                }
            }
            if (!stopped) {
                r = 9;
                twoBox = true;
            } else if (!twoBox) {
                const int wj = width(i + j), hj = plain(i + j).Height;
                // A low, narrow box after the digits is written as a hyphen. When it is itself the
                // run's last box, j equals r and there is no follower, so it goes through the
                // digit pass.
                if (hj < hbar / 3 && wj <= 6 * wbar / 7) {
                    follower.cell = plain(i + j);
                    tools.engine.All(follower.cell, follower.result);
                    follower.result.Codes[0] = '-';
                    follower.result.Distances[0] = std::min(follower.result.Distances[0], 150);
                    hasFollower = j > r;
                    committed = true;
                } else if (wj > narrow) {
                    CharCellImage c = plain(i + j);
                    if (wj < wbar && (k > 0 || i > 3)) {
                        const int grow = (wbar - wj) / 4;
                        c = MakeCell(s.Image, c.Top, c.Bottom, c.Left - grow, c.Right + grow);
                    }
                    RecogCharResult u{};
                    tools.engine.Chinese(c, u);
                    // Digits are accepted when a unit follows. A unit in second place needs a
                    // distance under 300 and is moved to first.
                    for (int q = 0; q < 2 && !committed; ++q)
                        if (isUnit(u.Codes[q]) && (q == 0 || u.Distances[1] < 300)) {
                            u.Codes[0] = u.Codes[q];
                            u.Distances[0] = std::min(u.Distances[0], 150);
                            committed = true;
                        }
                    follower = {c, u};
                    hasFollower = committed;
                    twoBox = !committed;
                } else if (lastLine() ? unionWidth(i, i + r) > 13 * wbar / 10 : nextLineStartsWithUnit()) {
                    // Digits stand where a house number can: before a unit
                    // on the next line, or at the address's end only as a
                    // group wider than one character. Narrower, the group
                    // is the split halves of the place name's last
                    // character.
                    committed = true;
                } else {
                    twoBox = true;
                }
            }
        }
        if (committed) {
            std::vector<Slot> slot(std::size_t(r + 1));
            for (int c = 0; c <= r; ++c)
                slot[std::size_t(c)].cell = plain(i + c);
            // Two neighbours in the run may be the halves of a unit. Then r shrinks to the digits
            // before them and the merged cell becomes the follower; for the first pair r is -1 and
            // no digits are written.
            for (int c = 0; c < r; ++c) {
                const CharCellImage u = MakeCell(s.Image, std::min(box(i + c).Top, box(i + c + 1).Top),
                                                 std::max(box(i + c).Bottom, box(i + c + 1).Bottom), box(i + c).Left,
                                                 box(i + c + 1).Right);
                RecogCharResult ur{};
                tools.engine.All(u, ur);
                if (isUnit(ur.Codes[0]) || (isUnit(ur.Codes[1]) && ur.Distances[1] < 250)) {
                    MergeCharBoxes(B, i + c, i + c + 1);
                    follower = {u, ur};
                    hasFollower = true;
                    r = c - 1;
                    break;
                }
            }
            for (int c = 0; c <= r; ++c) {
                RecogCharResult d{};
                tools.engine.Digits(slot[std::size_t(c)].cell, d);
                write(i + c, slot[std::size_t(c)].cell, d);
            }
            if (hasFollower)
                write(i + r + 1, follower.cell, follower.result);
            // Steps over the digits and the follower. Without a follower the run reached the
            // line's end, so the extra step just ends the walk.
            i += r + 2;
            continue;
        }
        if (twoBox && r > 1) {
            bool done = false;
            // Looks from the far end for two narrow boxes that together read as a unit, with at
            // least one digit before them. With rr = 3, i and i + 1 become digits, i + 2 the unit,
            // and the walk goes on at i + 3.
            for (int rr = r; rr >= 2 && !done; --rr) {
                if (width(i + rr) > 17 * wbar / 24 || width(i + rr - 1) > 17 * wbar / 24)
                    continue;
                CharCellImage c{};
                RecogCharResult u{};
                done = ReadTwoBoxUnit(tools.engine, s.Image, B, i, std::min(n() - i, 10), rr, units, 2, 150, c, u);
                if (!done)
                    continue;
                MergeCharBoxes(B, i + rr - 1, i + rr);
                for (int c2 = 0; c2 <= rr - 2; ++c2) {
                    RecogCharResult d{};
                    const CharCellImage dc = plain(i + c2);
                    tools.engine.Digits(dc, d);
                    write(i + c2, dc, d);
                }
                write(i + rr - 1, c, u);
                i += rr;
            }
            if (done)
                continue;
        }
        // Neighbour merge.
        const int L = 13 * wbar / 10;
        // A leftover narrow box is joined to a neighbour if the pair is at most L wide, 59 for
        // wbar 46. The first box can go only right and the last only left.
        const int last = n() - 1;
        if (i == 0) {
            if (last >= 1 && unionWidth(0, 1) <= L) {
                MergeCharBoxes(B, 0, 1);
                continue;
            }
        } else if (i == last) {
            if (unionWidth(i - 1, i) <= L) {
                MergeCharBoxes(B, i - 1, i);
                --i;
                continue;
            }
        } else {
            // When both sides fit, the next box wins if that pair is no wider and its gap exceeds
            // the other by at most 2 pixels; otherwise the previous one does. After a merge
            // backwards i steps back, so the character already written there is read again.
            const int wP = unionWidth(i - 1, i), wN = unionWidth(i, i + 1);
            const int gapP = box(i).Left - box(i - 1).Right, gapN = box(i + 1).Left - box(i).Right;
            if (wP > L) {
                if (wN <= L) {
                    MergeCharBoxes(B, i, i + 1);
                    continue;
                }
            } else if (wN > L || !(wN <= wP && gapN - 2 <= gapP)) {
                MergeCharBoxes(B, i - 1, i);
                --i;
                continue;
            } else {
                MergeCharBoxes(B, i, i + 1);
                continue;
            }
        }
        write(i, Rc, R);
        ++i;
    }
}

} // namespace

void ReadNewAddressLines(ReaderTools& tools, RecognitionState& s)
{
    CardLayout& lay = s.Layout;
    AddressStats st;
    for (int k = 0; k < lay.AddressLineCount && k < MaxAddressLines;) {
        CharBoxes B;
        tools.cut.Text(grayView(s.Image), lay.AddressLines[k], B, k);
        const int n = int(B.size());
        // k stays, so the line now at this index is cut afresh.
        if (DropShortFirstAddressLine(lay, k, B))
            continue;
        if (k == 0) {
            int w0 = 0;
            AverageCharBoxSize(B, n, &w0, &st.hbar);
            long gaps = 0, wide = 0;
            int wideCount = 0;
            // Starts at 2, so the first two boxes and the gap between them stay out of these
            // means.
            for (int t = 2; t <= n - 1; ++t) {
                gaps += B[std::size_t(t)].Left - B[std::size_t(t - 1)].Right;
                // Narrow boxes such as digits would pull the mean down: with w0 at 40, widths from
                // 33 count, and when there are none w0 itself stands.
                if (B[std::size_t(t)].width() >= 5 * w0 / 6)
                    wide += B[std::size_t(t)].width(), ++wideCount;
            }
            st.meanGap = int(gaps / std::max(n - 2, 1));
            st.wbar = wideCount ? int(wide / wideCount) : w0;
        } else if (n >= 2 && B[1].Left - B[0].Right > 2 * st.meanGap && B[0].height() < st.hbar / 2) {
            // On later lines a low first box far from the second is dropped as a stray mark before
            // the walk can read it.
            DeleteCharBoxes(B, 0, 0);
        }
        RecogCharLine& line = s.AddressChars[k];
        CharCellLine& cells = s.AddressCells[k];
        ClearLines(line, cells);
        AddressWalk walk{tools, s, NewIdAddressUnits(), st, k, B, line, cells};
        walk.run();
        line.Count = cells.Count = std::min(int(B.size()), MaxLineChars);
        ++k;
    }
    ClearUnusedAddressLines(s);
}

} // namespace ocrelle

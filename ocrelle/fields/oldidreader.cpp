/*
 * Turns a laid-out old-style identity card into recognised lines in the recognition state, then
 * uses the number line to repair other fields. ReadOldIdFields places the number line first, then
 * reads the sex and nation line, which supplies left edges to the birth and address steps. Sex and
 * birth date are reconciled with the number only after the requested lines are read. Each address
 * line passes through one OldLine: OldWalk reads and regroups its boxes, dropLabel strips the
 * label from the first line, and mergePoorDigits retries doubtful digits. Sizes measured on the
 * first address line set the thresholds for later ones, so lines must be read in order.
 */
#include "oldidreader.h"

#include "addresscorrection.h"
#include "cardlines.h"
#include "codes.h"
#include "corrections.h"
#include "gbk.h"
#include "issueline.h"

#include <algorithm>
#include <vector>

namespace ocrelle {

// GBK characters that can follow a number in an address. OldWalk takes a run of narrow boxes as
// digits when one of these comes after it, so adding or removing a character changes how digits
// are grouped, not just how units are read.
const std::string& OldIdAddressUnits()
{
    static const std::string units = gbk::fromUtf16(u"号幢室户栋单房排楼弄组门段层委级公班队");
    return units;
}

namespace {

// Works in two passes. A rough cut is read only far enough to find where the label ends,
// NumberRect.Left is moved there, and the line is cut again for the number itself. Only the cells
// are left filled; the caller recognises them.
void placeNumberLine(ReaderTools& tools, RecognitionState& s, CharBoxes& boxes)
{
    CardLayout& lay = s.Layout;
    const int W = lay.CardWidth;
    TrimLineBox(grayView(s.Image), lay.NumberRect);
    int r = tools.cut.Short(grayView(s.Image), lay.NumberRect, boxes, 5);
    // Fewer than 8 boxes is too few for a number line, so the second-last text line is tried in
    // its place. When that switch is refused, the first cut is kept.
    if ((FailedCut(r, boxes) || boxes.size() < 8) && UseSecondLastLineAsNumber(s, 0)) {
        TrimLineBox(grayView(s.Image), lay.NumberRect);
        boxes.clear();
        tools.cut.Short(grayView(s.Image), lay.NumberRect, boxes, 3);
    }
    // The number lines serve as scratch space for the label scan here and are cleared again before
    // the final cells go in.
    ClearLines(s.NumberChars, s.NumberCells);
    int bian = -1, hao = -1, digit = -1;
    const int scan = std::min(int(boxes.size()), 10);
    for (int i = 0; i < scan; ++i) {
        const CharCellImage cell = PlainCell(s.Image, boxes[std::size_t(i)]);
        RecogCharResult res{};
        tools.engine.All(cell, res);
        Put(s.NumberChars, s.NumberCells, i, cell, res);
        s.NumberCells.Count = i + 1;
        // The first digit ends the scan, as the label lies before it. Its cell is already stored,
        // so the cell after 号 is available for the midpoint below.
        if (IsDigitCode(res.Codes[0])) {
            digit = i;
            break;
        }
        if (InTop(res, Gb(u'编'), 5))
            bian = i;
        if (InTop(res, Gb(u'号'), 5))
            hao = i;
    }
    const CharCellImage* cells = s.NumberCells.Cells;
    const int scanned = s.NumberCells.Count;
    LayoutRect& n = lay.NumberRect;
    // The best evidence is used first. With 号 and a following cell, the edge is halfway between
    // them: a right side at 120 and a next left side at 130 give 125. With 编 alone, one more
    // character width plus 3 pixels is skipped to pass the unread 号.
    if (hao >= 0 && hao + 1 < scanned)
        n.Left = (cells[hao].Right + cells[hao + 1].Left) / 2;
    else if (bian >= 0)
        n.Left = cells[bian].Right + cells[bian].Width + 3;
    else if (digit >= 0) {
        // No label character was recognised, so at most two boxes are taken as label: a first
        // digit at index 5 still puts the edge between boxes 1 and 2. The edge is never less than
        // a thirteenth of the card width from the old left side.
        const int k = std::min(digit, 2);
        const int edge = k > 0 ? (cells[k - 1].Right + cells[k].Left) / 2 : cells[0].Left - 5;
        n.Left = std::max(n.Left + W / 13, edge);
    } else
        n.Left = n.Left + W / 13 + 5;
    boxes.clear();
    r = tools.cut.Number(grayView(s.Image), n, boxes);
    // A count below 10 is only held against the line when the card has at least 6 text lines;
    // otherwise a short cut that did not fail is accepted.
    if ((FailedCut(r, boxes) || (boxes.size() < 10 && lay.TextLineCount >= 6)) && UseSecondLastLineAsNumber(s, W / 12 + 5)) {
        boxes.clear();
        tools.cut.Number(grayView(s.Image), lay.NumberRect, boxes);
    }
    ClearLines(s.NumberChars, s.NumberCells);
    const int m = std::min(int(boxes.size()), MaxLineChars);
    for (int i = 0; i < m; ++i)
        s.NumberCells.Cells[i] = PlainCell(s.Image, boxes[std::size_t(i)]);
    s.NumberCells.Count = m;
}

} // namespace

// Number, sex and nation are read whatever the mask says, because other fields depend on them. The
// mask limits the remaining reads and the corrections.
void ReadOldIdFields(ReaderTools& tools, RecognitionState& s, const ProvinceList& provinces)
{
    CardLayout& lay = s.Layout;
    const int mask = s.ActiveFieldMask;
    s.SexCharFound = false;
    CharBoxes numberBoxes;
    placeNumberLine(tools, s, numberBoxes);

    const int v = ReadSexNationLine(tools, s, CardKind::Old);
    // Taken after ReadSexNationLine, so that any change that call makes to the rectangle is seen
    // by the birth step.
    const int x = lay.SexNationRect.Left;

    if (mask & OCRELLE_FIELD_NAME) {
        CharBoxes name;
        tools.cut.Name(grayView(s.Image), lay.NameRect, name);
        ReadNameLine(tools, s, name, true);
    }
    const int cells = s.NumberCells.Count;
    for (int i = 0; i < cells; ++i) {
        RecogCharResult r{};
        // The last position has its own recogniser because the check character of an 18-character
        // number may be X.
        if (i == cells - 1)
            tools.engine.NumberLast(s.NumberCells.Cells[i], r);
        else
            tools.engine.Digits(s.NumberCells.Cells[i], r);
        s.NumberChars.Chars[i] = r;
    }
    s.NumberChars.Count = cells;

    if (mask & OCRELLE_FIELD_BIRTH)
        ReadBirthLine(tools, s, x);
    if (mask & OCRELLE_FIELD_ADDRESS)
        ReadOldAddressLines(tools, s, v);
    if (mask & OCRELLE_FIELD_VALIDITY)
        ReadIssueLine(tools, s);

    const std::string number = NumberText(s.NumberChars);
    const int len = int(number.size());
    if (mask & OCRELLE_FIELD_SEX_NATION) {
        RecogCharResult& c = s.LineChars.Chars[0];
        // The sex digit is the last of a 15-digit number (index 14) and the last but one of an
        // 18-character number (index 16). A length of 17 also gives index 16, as if only the check
        // character were lost.
        if (c.Codes[0] != Gb(u'男') && c.Codes[0] != Gb(u'女'))
            c.Codes[0] = SexFromNumber(number, len <= 17 ? len - 1 : len - 2);
        // An empty line still has to carry the sex placed in slot 0, so its count is raised to 1.
        if (s.LineChars.Count < 1)
            s.LineChars.Count = 1;
        WriteNation(s.LineChars);
    }
    // Stays 0 when the birth field is not requested, and the validity step below then starts from
    // year 0.
    int birthYear = 0;
    if (mask & OCRELLE_FIELD_BIRTH) {
        BirthDate d;
        AssembleDate(s.BirthChars, s.BirthCells, d.year, d.month, d.day);
        BirthDate fromNumber;
        bool fromN = false;
        // Short form: two-digit year at 6, month at 8, day at 10, so 110101800102001 gives 80, 1,
        // 2. Only an exact length of 15 overrides the printed date; at 13, 14 or 16 a digit was
        // lost or added, so the number merely fills parts that read as 0.
        if (len >= 13 && len <= 16) {
            fromNumber = {NumberAt(number, 6, 2), NumberAt(number, 8, 2), NumberAt(number, 10, 2)};
            fromN = true;
            if (len == 15) {
                // Compared modulo 100 so that a printed 1980 agrees with 80 and keeps its century.
                // On a mismatch the two-digit year is stored and left to NormaliseBirth.
                if (d.year % 100 != fromNumber.year)
                    d.year = fromNumber.year;
                if (d.month != fromNumber.month)
                    d.month = fromNumber.month;
                if (d.day != fromNumber.day)
                    d.day = fromNumber.day;
            }
        } else if (len >= 17) {
            // Long form: four-digit year at 6, month at 10, day at 12. A length of exactly 18
            // replaces the whole printed date; other lengths only fill zeros.
            fromNumber = {NumberAt(number, 6, 4), NumberAt(number, 10, 2), NumberAt(number, 12, 2)};
            fromN = true;
            if (len == 18)
                d = fromNumber;
        }
        if (fromN) {
            if (d.year == 0)
                d.year = fromNumber.year;
            if (d.month == 0)
                d.month = fromNumber.month;
            if (d.day == 0)
                d.day = fromNumber.day;
        }
        d = NormaliseBirth(d);
        birthYear = d.year;
        WriteBirthLine(s.BirthChars, d, true);
        // Runs after normalisation so that the number line receives the same date as the birth
        // line. The flag selects the short form, with its two-digit year.
        if (mask & OCRELLE_FIELD_NUMBER)
            RewriteNumberLine(s.NumberChars, d, len <= 16);
    }
    if ((mask & OCRELLE_FIELD_ADDRESS) && lay.AddressLineCount > 0)
        CorrectAddress(provinces, s.AddressChars[0]);
    if (mask & OCRELLE_FIELD_VALIDITY) {
        int year = birthYear, month = 0, day = 0;
        std::string term;
        ReadValidityPeriod(s.ValidityChars, year, month, day, term, tools.currentYear);
    }
}

namespace {

// Mean character width and height, mean gap, and vertical centre of the wide characters, all in
// pixels and all taken from the first address line.
struct OldStats {
    int wbar = 0, hbar = 0, meanGap = 0, midY = 0;
};

// One address line: boxes, and the characters and cells parallel to them.
struct OldLine {
    CharBoxes B;
    std::vector<RecogCharResult> chars;
    std::vector<CharCellImage> cells;

    // Resizes at the tail only. That is enough after a split in the walk, because entries from the
    // split position onwards have not been written yet.
    void fit()
    {
        chars.resize(B.size());
        cells.resize(B.size());
    }
    void write(int p, const CharCellImage& c, const RecogCharResult& r)
    {
        fit();
        if (p >= 0 && p < int(chars.size()))
            chars[std::size_t(p)] = r, cells[std::size_t(p)] = c;
    }
    // Both ends are inclusive and must be valid indices; the erase calls do not check them.
    void remove(int first, int last) // characters, cells and boxes
    {
        fit();
        DeleteCharBoxes(B, first, last);
        chars.erase(chars.begin() + first, chars.begin() + last + 1);
        cells.erase(cells.begin() + first, cells.begin() + last + 1);
    }
    // Boxes a and a + 1 become one, with one character and cell less.
    void merge(int a)
    {
        fit();
        MergeCharBoxes(B, a, a + 1);
        chars.erase(chars.begin() + a + 1);
        cells.erase(cells.begin() + a + 1);
    }
};

// State of the walk over one address line. It holds references, so the line, the statistics and
// the recognition state must outlive it.
struct OldWalk {
    ReaderTools& tools;
    RecognitionState& s;
    const OldStats& st;
    int k;
    OldLine& L;

    bool isUnit(uint16_t c) const { return CodeInList(c, OldIdAddressUnits()); }
    const ComponentBox& box(int i) const { return L.B[std::size_t(i)]; }
    int n() const { return int(L.B.size()); }
    CharCellImage plain(int i) const { return PlainCell(s.Image, box(i)); }
    CharCellImage alone(int i) const { return MakeCell(s.Image, box(i).Top - 1, box(i).Bottom + 3, box(i).Left, box(i).Right); }
    int unionWidth(int a, int b) const
    {
        return MakeCell(s.Image, 0, 0, std::min(box(a).Left, box(b).Left), std::max(box(a).Right, box(b).Right)).Width;
    }
    bool lastLine() const { return k == s.Layout.AddressLineCount - 1; }
    void run();
};

// Wide boxes are read as Chinese straight away. A narrow box may be a digit or half a character,
// so the boxes after it are examined: a run that leads to a hyphen or a unit is read as digits,
// and otherwise narrow neighbours are joined.
void OldWalk::run()
{
    const int wbar = st.wbar, hbar = st.hbar;
    int splits = 0;
    L.fit();
    for (int i = 0; i < n();) {
        const CharCellImage cell = alone(i);
        const int cw = cell.Width;
        // With a mean width of 44, a cell wider than 64 is split and the same index is looked at
        // again. The cap on splits guarantees an end, since a later merge could otherwise undo a
        // split endlessly.
        if (cw > 16 * wbar / 11 && splits < MaxLineChars) {
            const int before = n();
            SplitWideBox(L.B, i);
            ++splits;
            if (n() > before) {
                L.fit();
                continue;
            }
        }
        // With a mean width of 44, cells of 34 pixels or more count as full characters.
        if (cw >= 18 * wbar / 23) {
            RecogCharResult r{};
            tools.engine.Chinese(cell, r);
            L.write(i, cell, r);
            ++i;
            continue;
        }
        RecogCharResult R{};
        tools.engine.All(cell, R);
        // The first eight boxes of the first line skip the look-ahead and go straight to the lone
        // rule.
        bool lone = k == 0 && i < 8;
        int e = -1;
        bool pair = false, mergeStage = false, hasFollower = false;
        CharCellImage fc{};
        RecogCharResult fr{};
        if (!lone) {
            const int tMax = std::min(n() - i - 1, 6);
            int t = 0;
            bool byWidth = false;
            // Steps over at most six further boxes until one is wide or flat enough to end the
            // run. Then e is the last narrow box and t the follower; if the line or the limit is
            // reached first, e equals t.
            for (; t <= tMax; ++t) {
                const CharCellImage p = plain(i + t);
                if (p.Width > 17 * wbar / 23 || (t > 0 && p.Height < hbar / 3 && p.Width <= 5 * wbar / 6)) {
                    byWidth = true;
                    break;
                }
                if (t == tMax)
                    break;
            }
            const CharCellImage p = plain(i + t);
            if (byWidth) {
                e = t - 1;
            } else if (p.Width >= 2 * wbar / 3) {
                e = t;
                pair = true;
            } else {
                e = t;
            }
            if (!pair) {
                // A box under a third of the mean height is taken as a hyphen whatever the engine
                // read, with its distance capped at 150 so that it does not later look like a poor
                // reading.
                if (p.Height < hbar / 3 && p.Width <= 6 * wbar / 7) {
                    fc = p;
                    tools.engine.All(fc, fr);
                    fr.Codes[0] = '-';
                    fr.Distances[0] = std::min(fr.Distances[0], 150);
                    hasFollower = t > e;
                    mergeStage = true;
                } else if (p.Width > 17 * wbar / 23) {
                    fc = p;
                    if (p.Width < wbar && (k > 0 || i > 3)) {
                        // Adds a quarter of the missing width on each side: a mean of 44 and a
                        // width of 36 give 2 pixels each.
                        const int grow = (wbar - p.Width) / 4;
                        fc = MakeCell(s.Image, p.Top, p.Bottom, p.Left - grow, p.Right + grow);
                    }
                    tools.engine.Chinese(fc, fr);
                    // The best candidate may be a unit at any distance, the lower ones only below
                    // 300. The one found is promoted to first place, which confirms the run before
                    // it as digits.
                    for (int q = 0; q < 10; ++q)
                        if (isUnit(fr.Codes[q]) && (q == 0 || fr.Distances[q] < 300)) {
                            fr.Codes[0] = fr.Codes[q];
                            fr.Distances[0] = std::min(fr.Distances[0], 150);
                            mergeStage = hasFollower = true;
                            break;
                        }
                    pair = !mergeStage;
                } else if (lastLine()) {
                    mergeStage = true;
                } else {
                    // The run is not closed by a unit on this line, so the first box of the next
                    // line is read: a unit there means the number wrapped across the line end.
                    CharBoxes next;
                    if (k + 1 < MaxAddressLines)
                        tools.cut.Text(grayView(s.Image), s.Layout.AddressLines[k + 1], next, k + 1);
                    if (!next.empty()) {
                        RecogCharResult u{};
                        const ComponentBox& b = next[0];
                        tools.engine.Chinese(MakeCell(s.Image, b.Top - 1, b.Bottom + 2, b.Left, b.Right), u);
                        for (int q = 0; q < 5 && !mergeStage; ++q)
                            mergeStage = isUnit(u.Codes[q]) && (q == 0 || u.Distances[q] < 250);
                    }
                    pair = !mergeStage;
                }
            }
        }
        if (mergeStage) {
            // Images are taken before any merge shifts the box indices. They stay valid below, as
            // a merge cuts e back to the boxes before the merged pair.
            std::vector<CharCellImage> slot;
            for (int q = 0; q <= e; ++q)
                slot.push_back(plain(i + q));
            // Two narrow boxes inside the run may be halves of one unit. With e = 3 and a unit
            // found at q = 2, boxes 2 and 3 merge, e becomes 1, boxes 0 and 1 are read as digits,
            // and the walk advances by 3.
            for (int q = 0; q < e; ++q) {
                const CharCellImage u = MakeCell(s.Image, std::min(box(i + q).Top, box(i + q + 1).Top),
                                                 std::max(box(i + q).Bottom, box(i + q + 1).Bottom), box(i + q).Left,
                                                 box(i + q + 1).Right);
                RecogCharResult ur{};
                tools.engine.All(u, ur);
                bool unit = false;
                for (int c = 0; c < 2 && !unit; ++c)
                    unit = isUnit(ur.Codes[c]) && ur.Distances[c] < 270;
                if (unit) {
                    L.merge(i + q);
                    fc = u, fr = ur, hasFollower = true;
                    e = q - 1;
                    break;
                }
            }
            for (int q = 0; q <= e; ++q) {
                RecogCharResult d{};
                tools.engine.Digits(slot[std::size_t(q)], d);
                L.write(i + q, slot[std::size_t(q)], d);
            }
            if (hasFollower) {
                L.write(i + e + 1, fc, fr);
                i += e + 2;
            } else {
                i += e + 1; // no follower: the next box is read on its own
            }
            continue;
        }
        if (pair && e >= 2 && !lone) {
            bool done = false;
            // Looks from the far end for two narrow boxes that together form a unit. With sIdx =
            // 3, boxes 2 and 3 merge, boxes 0 and 1 become digits, and the walk moves on by 3, the
            // number of boxes left after the merge.
            for (int sIdx = e; sIdx >= 2 && !done; --sIdx) {
                if (plain(i + sIdx - 1).Width > 17 * wbar / 24 || plain(i + sIdx).Width > 17 * wbar / 24)
                    continue;
                CharCellImage c{};
                RecogCharResult u{};
                done = ReadTwoBoxUnit(tools.engine, s.Image, L.B, i, n() - i, sIdx, OldIdAddressUnits(), 2, 150, c, u);
                if (!done)
                    continue;
                L.merge(i + sIdx - 1);
                for (int q = 0; q <= sIdx - 2; ++q) {
                    const CharCellImage dc = plain(i + q);
                    RecogCharResult d{};
                    tools.engine.Digits(dc, d);
                    L.write(i + q, dc, d);
                }
                L.write(i + sIdx - 1, c, u);
                i += sIdx;
            }
            if (done)
                continue;
        }
        // Lone rule: merge with a narrow neighbour, else keep as read.
        const int T = 12 * wbar / 9;
        // Joining to the left steps back one index, so the merged box is read afresh in place of
        // the earlier reading. With a mean width of 44 the joint width may be at most 58.
        if (i > 0 && unionWidth(i - 1, i) <= T) {
            L.merge(i - 1);
            --i;
            continue;
        }
        if (i + 1 < n() && unionWidth(i, i + 1) <= T) {
            L.merge(i);
            continue;
        }
        L.write(i, cell, R);
        ++i;
    }
}

// Removes the 住址 label from the first line, by its characters if either was recognised and by gaps
// otherwise, then drops marks off the line's centre. It needs the walk's readings, so it runs
// after it.
void dropLabel(RecognitionState& s, OldLine& L, const OldStats& st, int valueLeft)
{
    const CardLayout& lay = s.Layout;
    const int W = lay.CardWidth;
    const int n = int(L.chars.size());
    const int bound = lay.AddressLines[0].Left + W / 4;
    int zhu = -1, zhi = -1;
    for (int i = 0; i < std::min(n, 4); ++i) {
        if (zhu < 0 && InTop(L.chars[std::size_t(i)], Gb(u'住'), 4))
            zhu = i;
        // The position limit keeps a 址 further along, in the address itself, from being taken for
        // the label.
        if (zhi < 0 && InTop(L.chars[std::size_t(i)], Gb(u'址'), 4) && L.cells[std::size_t(i)].Left < bound)
            zhi = i;
    }
    if (zhi >= 0 || zhu >= 0) {
        if (zhi >= 0) {
            if (zhi < n - 1)
                L.remove(0, zhi);
        } else if (L.cells[std::size_t(zhu)].Left < bound && zhu < n - 1) {
            // Only 住 was recognised, so the box after it is removed too, as the unread 址.
            L.remove(0, std::min(zhu + 1, n - 1));
        }
    } else if (lay.LinesCompacted == 0 && n > 0) {
        const int left = lay.AddressLines[0].Left + W / 12;
        auto gapBefore = [&](int c) { return L.cells[std::size_t(c)].Left - L.cells[std::size_t(c - 1)].Right; };
        int cut = 0;
        // The line starts inside the label column. The cut goes before the first cell beyond that
        // column, unless a gap over 30 pixels on the way marks a clearer break.
        if (L.cells[0].Left < left) {
            int largest = 0, where = 0, passedAt = -1;
            for (int c = 1; c < n / 2; ++c) {
                if (gapBefore(c) > largest)
                    largest = gapBefore(c), where = c;
                if (L.cells[std::size_t(c)].Left >= left) {
                    passedAt = c;
                    break;
                }
            }
            if (passedAt >= 0)
                cut = largest > 30 ? where : passedAt;
            else
                cut = largest > 0 ? where : 0;
            if (passedAt >= 4 && left == valueLeft)
                cut = 1;
        } else {
            // The line starts beyond the label column, so a cut needs a gap more than 10 pixels
            // larger than the one after it.
            for (int c = 1; c < n / 2 && c + 1 < n; ++c)
                if (gapBefore(c) - gapBefore(c + 1) > 10) {
                    cut = c;
                    break;
                }
        }
        if (cut > 0)
            L.remove(0, cut - 1);
    }
    // With a mean height of 48, a box whose centre lies 16 pixels or more from the line's centre
    // is removed. The index stays put after a removal because the next box moves into it.
    for (int i = 0; i < int(L.chars.size());) {
        const int centre = (L.cells[std::size_t(i)].Top + L.cells[std::size_t(i)].Bottom) / 2;
        if (std::abs(centre - st.midY) >= st.hbar / 3)
            L.remove(i, i);
        else
            ++i;
    }
}

// A larger distance means a worse match. A doubtful digit beside an even more doubtful neighbour
// is probably half of a split character, so the two are joined and read again if the result is
// narrow enough.
void mergePoorDigits(ReaderTools& tools, RecognitionState& s, OldLine& L, const OldStats& st)
{
    const int n0 = int(L.chars.size());
    if (n0 == 0)
        return;
    long sum = 0;
    for (const auto& c : L.chars)
        sum += c.Distances[0];
    const int meanDist = int(sum / n0);
    // With a mean distance of 240, the digit must exceed 320 and its neighbour 360. The floor of
    // 300 prevents merges on lines that read well overall.
    const int T = std::max(3 * meanDist / 2, 300);
    for (int c = 0; c < int(L.chars.size()); ++c) {
        const RecogCharResult& ch = L.chars[std::size_t(c)];
        if (!IsDigitCode(ch.Codes[0]) || ch.Distances[0] <= 4 * meanDist / 3)
            continue;
        const int n = int(L.chars.size());
        const int dl = c > 0 ? L.chars[std::size_t(c - 1)].Distances[0] : 0;
        const int dr = c + 1 < n ? L.chars[std::size_t(c + 1)].Distances[0] : 0;
        int with = -1;
        if (dr <= dl && dl > T && c > 0 && L.cells[std::size_t(c)].Right - L.cells[std::size_t(c - 1)].Left <= 11 * st.wbar / 9)
            with = c - 1;
        else if (dr > dl && dr > T && c + 1 < n &&
                 L.cells[std::size_t(c + 1)].Right - L.cells[std::size_t(c)].Left <= 11 * st.wbar / 9)
            with = c;
        if (with < 0)
            continue;
        L.merge(with);
        const ComponentBox& b = L.B[std::size_t(with)];
        const CharCellImage cell = MakeCell(s.Image, b.Top - 1, b.Bottom + 2, b.Left, b.Right);
        RecogCharResult r{};
        tools.engine.All(cell, r);
        L.write(with, cell, r);
        // Continues after the merged box, which is therefore not tested as the centre of another
        // merge.
        c = with;
    }
}

} // namespace

void ReadOldAddressLines(ReaderTools& tools, RecognitionState& s, int valueLeft)
{
    CardLayout& lay = s.Layout;
    OldStats st;
    for (int k = 0; k < lay.AddressLineCount && k < MaxAddressLines;) {
        OldLine L;
        tools.cut.Text(grayView(s.Image), lay.AddressLines[k], L.B, k);
        const int n = int(L.B.size());
        // The index does not advance, so line k is cut again; the loop relies on a true result
        // meaning that the layout has changed.
        if (DropShortFirstAddressLine(lay, k, L.B))
            continue;
        if (k == 0) {
            AverageCharBoxSize(L.B, n, &st.wbar, &st.hbar);
            long gaps = 0, wide = 0, mids = 0;
            int wideCount = 0;
            // Starts at the third box, leaving out the gap between the first two.
            for (int j = 2; j < n; ++j)
                gaps += L.B[std::size_t(j)].Left - L.B[std::size_t(j - 1)].Right;
            st.meanGap = int(gaps / std::max(n - 2, 1));
            for (int j = 0; j < n; ++j) {
                const ComponentBox& b = L.B[std::size_t(j)];
                // Narrow boxes such as digits would pull the mean width down, so it is recomputed
                // from the wide ones alone.
                if (PlainCell(s.Image, b).Width >= 5 * st.wbar / 6)
                    wide += PlainCell(s.Image, b).Width, mids += (b.Top + b.Bottom) / 2, ++wideCount;
            }
            if (wideCount) {
                // Characters are roughly square, so the width is kept to at least 0.85 of the
                // height: a height of 50 and a wide mean of 40 give 42.
                st.wbar = std::max(int(0.85f * float(st.hbar)), int(wide / wideCount));
                st.midY = int(mids / wideCount);
            }
        } else if (n >= 2 && L.B[1].Left - L.B[0].Right > 2 * st.meanGap && L.B[0].height() < st.hbar / 2) {
            // A low first box, well apart from the next, is treated as a stray mark rather than
            // text.
            DeleteCharBoxes(L.B, 0, 0);
        }
        OldWalk walk{tools, s, st, k, L};
        walk.run();
        L.fit();
        if (k == 0)
            dropLabel(s, L, st, valueLeft);
        // Follows the label removal so that label characters do not affect the mean distance.
        mergePoorDigits(tools, s, L, st);
        RecogCharLine& line = s.AddressChars[k];
        CharCellLine& cells = s.AddressCells[k];
        ClearLines(line, cells);
        const int m = std::min(int(L.chars.size()), MaxLineChars);
        for (int i = 0; i < m; ++i)
            Put(line, cells, i, L.cells[std::size_t(i)], L.chars[std::size_t(i)]);
        line.Count = cells.Count = m;
        ++k;
    }
    ClearUnusedAddressLines(s);
}

} // namespace ocrelle

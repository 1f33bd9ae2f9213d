/*
 * Turns card rectangles into recognised lines: each box becomes a cell, and Put stores the cell
 * and its candidates under the same index. ReadSexNationLine shifts layout rectangles, so it must
 * run before the name, address or old-card birth rectangles are cut. WriteNation relies on the
 * line rebuilt there, with slot 0 set aside for the sex.
 */
#include "cardlines.h"

#include "codes.h"
#include "corrections.h"

#include <algorithm>

namespace ocrelle {

int ReadSexNationLine(ReaderTools& tools, RecognitionState& s, CardKind kind)
{
    CardLayout& lay = s.Layout;
    const int W = lay.CardWidth;
    CharBoxes boxes;
    tools.cut.Short(grayView(s.Image), lay.SexNationRect, boxes, 5);
    RecogCharLine& line = s.LineChars;
    CharCellLine& cells = s.LineCells;
    ClearLines(line, cells);
    const int n = std::min(int(boxes.size()), MaxLineChars);
    for (int i = 0; i < n; ++i) {
        const CharCellImage cell = PlainCell(s.Image, boxes[std::size_t(i)]);
        RecogCharResult r{};
        tools.engine.AnyChar(cell, r);
        Put(line, cells, i, cell, r);
    }
    line.Count = cells.Count = n;

    int sx = 0;
    const bool found = PickSexChar(line, 0, n - 1, sx);
    // A first guess by card kind, which FindNationLabel replaces when it finds a label or a wide
    // gap. With no boxes the bound is -1 and nothing is read from the line.
    int nationStart = kind == CardKind::Old ? std::min(sx > 0 ? sx + 2 : sx + 3, n - 1) : std::min(sx + 1, n - 1);
    FindNationLabel(line, cells, sx > 0 ? sx + 1 : sx + 2, n - 1, nationStart);
    // A 民 in the last character puts the start past the end, so it is bounded again.
    nationStart = std::min(nationStart, n - 1);
    if (found) {
        s.SexCharFound = true;
    } else {
        // Without a sex character, sx counts the leading boxes that begin within a twelfth of the
        // card width. It can reach n, and slot 0 then stays empty.
        sx = 0;
        while (sx < n && boxes[std::size_t(sx)].Left <= lay.SexNationRect.Left + W / 12)
            ++sx;
    }
    int v;
    // The value edge is the right side of the character before the sex, but at least W / 12 into
    // the rectangle: with Left 100, W 600 and that side at 140, v is 150.
    if (sx > 0)
        v = std::max(boxes[std::size_t(std::min(sx, n) - 1)].Right, lay.SexNationRect.Left + W / 12);
    else
        v = n > 0 ? std::max(boxes[0].Left - W / 20, lay.SexNationRect.Left) : lay.SexNationRect.Left;
    if (v < lay.NameRect.Right - 10 && v < lay.NumberRect.Right - 10) {
        if (kind == CardKind::Old) {
            lay.NameRect.Left = std::min(v + 10, lay.NameRect.Right - 1);
            // This shift is relative, so a second run on the same layout would add to it. The
            // first address line keeps its edge.
            for (int k = 1; k < MaxAddressLines; ++k)
                lay.AddressLines[k].Left += W / 40;
            lay.SexNationRect.Left = std::min(v, lay.SexNationRect.Right - 1);
            lay.BirthRect.Right = std::min(int(float(v) + 0.58f * float(W)), s.Image.width() - 1);
        } else {
            lay.NameRect.Left = std::min(v, lay.NameRect.Right - 1);
            for (LayoutRect& a : lay.AddressLines)
                a.Left = std::min(v, a.Right - 1);
            lay.SexNationRect.Left = std::min(v, lay.SexNationRect.Right - 1);
        }
    }

    // Character 0 the sex (empty when there is none), then the nation.
    const RecogCharLine readLine = line;
    // line and cells refer to the state itself, so copies are needed before clearing them.
    const CharCellLine readCells = cells;
    ClearLines(line, cells);
    if (sx < n)
        Put(line, cells, 0, readCells.Cells[sx], readLine.Chars[sx]);
    int count = 1;
    auto bottom = [&](int j) { return readCells.Cells[j].Bottom; };
    for (int j = std::max(nationStart, 0); j < n; ++j) {
        bool keep;
        // A character whose bottom is more than ten pixels above the next one's is dropped: 40
        // against 55 gives -15. The last is compared with the one before it, yet kept if no other
        // was.
        if (j < n - 1)
            keep = bottom(j) - bottom(j + 1) >= -10;
        else
            keep = count == 1 || (j > 0 && bottom(j) - bottom(j - 1) >= -10);
        if (keep && count < MaxLineChars)
            Put(line, cells, count++, readCells.Cells[j], readLine.Chars[j]);
    }
    line.Count = cells.Count = count;
    return v;
}

void WriteNation(RecogCharLine& line)
{
    const std::string nation = MatchNationName(line);
    const int old = std::clamp(int(line.Count), 0, MaxLineChars);
    int i = 1;
    for (std::size_t p = 0; p + 2 <= nation.size() && i < MaxLineChars; p += 2, ++i) {
        if (i >= old)
            line.Chars[i] = RecogCharResult{};
        line.Chars[i].Codes[0] = uint16_t(uint8_t(nation[p]) | uint8_t(nation[p + 1]) << 8);
    }
    line.Count = i;
}

void ReadBirthLine(ReaderTools& tools, RecognitionState& s, int valueLeft)
{
    CharBoxes boxes;
    tools.cut.Birth(grayView(s.Image), s.Layout.BirthRect, boxes);
    ClearLines(s.BirthChars, s.BirthCells);
    // boxes must share indices with the characters: StripBirthLabel erases from both and
    // InsertDateSigns reads them together.
    if (int(boxes.size()) > MaxLineChars)
        boxes.resize(MaxLineChars);
    const int n = int(boxes.size());
    for (int i = 0; i < n; ++i) {
        const CharCellImage cell = PlainCell(s.Image, boxes[std::size_t(i)]);
        RecogCharResult r{};
        tools.engine.All(cell, r);
        Put(s.BirthChars, s.BirthCells, i, cell, r);
    }
    s.BirthChars.Count = s.BirthCells.Count = n;
    const int W = s.Layout.CardWidth, L = s.Layout.BirthRect.Left;
    const bool flag = StripBirthLabel(s.BirthChars, s.BirthCells, W, L, valueLeft, &boxes);
    InsertDateSigns(tools.engine, s.BirthChars, s.BirthCells, boxes, W, L, flag);
}

void ReadNameLine(ReaderTools& tools, RecognitionState& s, const CharBoxes& boxes, bool meanBounds)
{
    ClearLines(s.NameChars, s.NameCells);
    const int n = std::min(int(boxes.size()), MaxLineChars);
    long tops = 0, bottoms = 0;
    for (int i = 0; i < n; ++i)
        tops += boxes[std::size_t(i)].Top, bottoms += boxes[std::size_t(i)].Bottom;
    for (int i = 0; i < n; ++i) {
        const ComponentBox& b = boxes[std::size_t(i)];
        int top = b.Top - 1, bottom = b.Bottom + 1;
        if (meanBounds) {
            // A cell may grow to the mean but not shrink: tops 20 and 30 have mean 25 and give 19
            // and 25.
            top = std::min(int(tops / n), top);
            bottom = std::max(int(bottoms / n), bottom);
        }
        const CharCellImage cell = MakeCell(s.Image, top, bottom, b.Left - 1, b.Right + 1);
        RecogCharResult r{};
        if (i == 0)
            tools.engine.FamilyName(cell, r);
        else
            tools.engine.AnyChar(cell, r);
        Put(s.NameChars, s.NameCells, i, cell, r);
    }
    s.NameChars.Count = s.NameCells.Count = n;
}

uint16_t SexFromNumber(const std::string& number, int at)
{
    // A byte that is no digit or lies outside the text counts as 0 and so gives 女.
    return NumberAt(number, at, 1) % 2 ? Gb(u'男') : Gb(u'女');
}

} // namespace ocrelle

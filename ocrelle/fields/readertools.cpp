/*
 * Holds the steps that the field readers share. Readers turn boxes into cells, store each result
 * and its cell under one index, and use the layout helpers here when a line turns out to be the
 * number or no address line at all. Dates pass from the number's text through NormaliseBirth to
 * the birth line and back into the number. The last function finds the number by its ink alone.
 * Nothing is kept between calls; all state is in the arguments.
 */
#include "readertools.h"

#include "codes.h"

#include <algorithm>
#include <vector>

namespace ocrelle {

// Each edge is clamped into the image, so callers may add margins freely. The cell only points to
// the image's rows and must not outlive them. Width is Right minus Left: edges 10 and 30 give 20.
CharCellImage MakeCell(const WorkImage& image, int top, int bottom, int left, int right)
{
    const int w = std::max(image.width(), 1), h = std::max(image.height(), 1);
    CharCellImage c{};
    c.Rows = image.GrayRows.data();
    c.Top = std::clamp(top, 0, h - 1);
    c.Bottom = std::clamp(bottom, 0, h - 1);
    c.Left = std::clamp(left, 0, w - 1);
    c.Right = std::clamp(right, 0, w - 1);
    c.Width = c.Right - c.Left;
    c.Height = c.Bottom - c.Top;
    return c;
}

void Put(RecogCharLine& line, CharCellLine& cells, int p, const CharCellImage& cell, const RecogCharResult& r)
{
    // Positions outside the line are ignored, so callers may walk over more than MaxLineChars
    // boxes. Count is left to the caller.
    if (p < 0 || p >= MaxLineChars)
        return;
    line.Chars[p] = r;
    cells.Cells[p] = cell;
}

void ClearLines(RecogCharLine& line, CharCellLine& cells)
{
    line = RecogCharLine{};
    cells = CharCellLine{};
}

// Takes the last text line but one as the number line, slightly enlarged but kept inside the
// image, and gives up one address line for it. With fewer than two lines the layout is untouched.
bool UseSecondLastLineAsNumber(RecognitionState& s, int leftShift)
{
    CardLayout& lay = s.Layout;
    if (lay.TextLineCount < 2)
        return false;
    const LayoutRect t = lay.TextLines[lay.TextLineCount - 2];
    lay.NumberRect = {t.Left + leftShift, t.Top - 7, std::min(t.Right + 7, s.Image.width() - 5),
                      std::min(t.Bottom + 7, s.Image.height() - 2)};
    lay.AddressLineCount = std::max(lay.AddressLineCount - 1, 0);
    return true;
}

bool DropShortFirstAddressLine(CardLayout& lay, int k, const CharBoxes& boxes)
{
    if (k != 0 || boxes.size() >= 5)
        return false;
    for (int a = 0; a + 1 < MaxAddressLines; ++a)
        lay.AddressLines[a] = lay.AddressLines[a + 1];
    lay.AddressLines[MaxAddressLines - 1] = LayoutRect{};
    lay.AddressLineCount = std::max(lay.AddressLineCount - 1, 0);
    return true;
}

void ClearUnusedAddressLines(RecognitionState& s)
{
    // Results of an earlier reading would otherwise remain in the lines beyond the count.
    for (int k = std::max(s.Layout.AddressLineCount, 0); k < MaxAddressLines; ++k)
        ClearLines(s.AddressChars[k], s.AddressCells[k]);
}

bool ReadTwoBoxUnit(CellRecogniser& engine, const WorkImage& image, const CharBoxes& boxes, int i, int count, int r,
                    const std::string& units, int k, int cap, CharCellImage& cell, RecogCharResult& result)
{
    // r counts from box i. The merge is made in a copy, so on success the caller must merge its
    // own boxes; cell and result are overwritten even when no unit is found.
    CharBoxes copy = CopyCharBoxes(boxes, i, count);
    if (r < 1 || r >= int(copy.size()))
        return false;
    MergeCharBoxes(copy, r - 1, r);
    const ComponentBox& m = copy[std::size_t(r - 1)];
    cell = MakeCell(image, m.Top - 1, m.Bottom + 1, m.Left + 1, m.Right + 1);
    result = RecogCharResult{};
    engine.Chinese(cell, result);
    for (int q = 0; q < k && q < 10; ++q)
        if (CodeInList(result.Codes[q], units)) {
            result.Codes[0] = result.Codes[q];
            if (cap >= 0)
                result.Distances[0] = std::min(result.Distances[0], cap);
            return true;
        }
    return false;
}

std::string NumberText(const RecogCharLine& number)
{
    std::string n;
    for (int i = 0; i < std::clamp(int(number.Count), 0, MaxLineChars); ++i)
        n += CodeText(number.Chars[i].Codes[0]);
    return n;
}

namespace {

// Brings any value into 0 to 12. Above 12 the last digit that is not zero is kept, so 17 gives 7
// and 20 gives 2; above 100 the last two digits are tried first, so 112 gives 12.
int normaliseMonth(int m)
{
    m = std::abs(m);
    auto twoDigit = [](int v) { return v % 10 != 0 ? v % 10 : v / 10; };
    if (m <= 12)
        return m;
    if (m == 100)
        return 0;
    if (m < 100)
        return twoDigit(m);
    m = m % 100 <= 12 ? m % 100 : twoDigit(m);
    if (m > 12)
        m = twoDigit(m);
    return m;
}

} // namespace

BirthDate NormaliseBirth(BirthDate d, bool permitDayRule)
{
    d.year = std::abs(d.year);
    // Only 2000 to 2020 stand as read; other years keep their last two digits within the 1900s, so
    // 2085 becomes 1985.
    if (d.year > 2020 || d.year < 2000)
        d.year = d.year % 100 + 1900;
    d.month = normaliseMonth(d.month);
    d.day = std::abs(d.day);
    if (d.day > 31) {
        if (d.day > 99)
            d.day %= 100;
        // A day such as 45 keeps its last digit, giving 5, or 25 under the permit rule.
        if (d.day > 31)
            d.day = d.day % 10 + (permitDayRule ? 20 : 0);
    }
    return d;
}

namespace {

void writeCodes(RecogCharLine& line, const std::vector<uint16_t>& codes)
{
    const int old = std::clamp(int(line.Count), 0, MaxLineChars);
    const int n = std::min(int(codes.size()), MaxLineChars);
    for (int i = 0; i < n; ++i) {
        // Places already in the line keep their other candidates and distances; only places beyond
        // the old count are cleared first.
        if (i >= old)
            line.Chars[i] = RecogCharResult{};
        line.Chars[i].Codes[0] = codes[std::size_t(i)];
    }
    line.Count = n;
}

// Pads with zeros or keeps the last digits to reach the given length. 7 in two digits gives 07, or
// 7 when the leading zero is dropped.
void pushNumber(std::vector<uint16_t>& codes, int v, int digits, bool dropLeadingZero)
{
    std::string s = std::to_string(std::abs(v));
    while (int(s.size()) < digits)
        s.insert(s.begin(), '0');
    if (int(s.size()) > digits)
        s = s.substr(s.size() - std::size_t(digits));
    if (dropLeadingZero && s.size() > 1 && s[0] == '0')
        s.erase(0, 1);
    for (char c : s)
        codes.push_back(uint16_t(uint8_t(c)));
}

} // namespace

void WriteBirthLine(RecogCharLine& line, const BirthDate& d, bool withDay)
{
    std::vector<uint16_t> codes;
    pushNumber(codes, d.year, 4, false);
    codes.push_back(Gb(u'年'));
    pushNumber(codes, d.month, 2, true);
    codes.push_back(Gb(u'月'));
    if (withDay) {
        pushNumber(codes, d.day, 2, true);
        codes.push_back(Gb(u'日'));
    }
    writeCodes(line, codes);
}

void RewriteNumberLine(RecogCharLine& number, const BirthDate& d, bool fifteen)
{
    const int n = std::clamp(int(number.Count), 0, MaxLineChars);
    // A fifteen-place number has no check character to prove a rebuilt
    // reading: characters lost or gained stay visible in the count.
    if (fifteen && n > 0 && n != 15)
        return;
    const int keep = fifteen ? 3 : 4, length = fifteen ? 15 : 18;
    RecogCharResult tail[4]{};
    // The tail is saved first because the date may overwrite it. If 17 of 18 characters were read,
    // the tail begins at 13, which is also the date's last place; it is put back at 14.
    for (int k = 0; k < keep; ++k) {
        const int from = n - keep + k;
        tail[k] = from >= 0 ? number.Chars[from] : RecogCharResult{};
    }
    // What lies beyond the characters read is no part of this number.
    for (int i = n; i < length; ++i)
        number.Chars[i] = RecogCharResult{};
    std::vector<uint16_t> date;
    pushNumber(date, fifteen ? d.year % 100 : d.year, fifteen ? 2 : 4, false);
    pushNumber(date, d.month, 2, false);
    pushNumber(date, d.day, 2, false);
    for (std::size_t k = 0; k < date.size(); ++k)
        number.Chars[6 + k].Codes[0] = date[k];
    for (int k = 0; k < keep; ++k)
        number.Chars[length - keep + k] = tail[k];
    number.Count = length;
}

// start and gapLeft are set only on success and are image columns; gapLeft is -1 when no ink lies
// to the left.
bool NumberRunStart(RowsView gray, const LayoutRect& r, int& start, int& gapLeft)
{
    const int left = std::max(r.Left, 0), right = std::min(r.Right, gray.width - 1);
    const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, gray.height - 1);
    if (right - left < 20 || bottom - top < 4)
        return false;
    // The darkest pixel of each column; ink columns lie a quarter of the way
    // from the paper to the darkest ink, so that a pale printed label counts
    // as ink too.
    std::vector<int> darkest(std::size_t(right - left + 1), 255);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            darkest[std::size_t(x - left)] = std::min<int>(darkest[std::size_t(x - left)], gray.rows[y][x]);
    std::vector<int> sorted = darkest;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 3 / 4, sorted.end());
    // Three quarters of the columns are no lighter than this value, so it stands for paper if
    // enough columns are free of ink. With paper 200 and ink 80 the threshold is 170.
    const int paper = sorted[sorted.size() * 3 / 4];
    const int ink = *std::min_element(darkest.begin(), darkest.end());
    if (paper - ink < 40)
        return false;
    const int threshold = paper - (paper - ink) / 4;
    struct Run {
        int from, to;
    };
    std::vector<Run> runs;
    for (int x = 0; x < int(darkest.size()); ++x)
        if (darkest[std::size_t(x)] < threshold) {
            // A single blank column does not end a run, so a thin break inside a digit does not
            // count as a gap.
            if (!runs.empty() && x - runs.back().to <= 2)
                runs.back().to = x;
            else
                runs.push_back({x, x});
        }
    // The eight gaps measured below need nine runs.
    if (runs.size() < 9)
        return false;
    // The digits stand at one pitch: the gap before them is the first one,
    // from the right, clearly wider than the gaps between them.
    std::vector<int> gaps;
    for (std::size_t i = runs.size() - 8; i < runs.size(); ++i)
        gaps.push_back(runs[i].from - runs[i - 1].to);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    // With a median gap of 5 and a height of 30 the limit is 15, so the walk to the left stops at
    // a gap of 16.
    const int wide = std::max(3 * gaps[gaps.size() / 2], (bottom - top) / 3);
    std::size_t i = runs.size() - 1;
    while (i > 0 && runs[i].from - runs[i - 1].to <= wide)
        --i;
    // A number is far wider than its line is high: a short group is not one.
    if (runs.back().to - runs[i].from < 6 * (bottom - top))
        return false;
    start = left + runs[i].from;
    gapLeft = i > 0 ? left + runs[i - 1].to : -1;
    return true;
}

} // namespace ocrelle

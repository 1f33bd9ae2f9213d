/*
 * Reads the first-generation card's issue line in two stages. ReadIssueLine recognises the boxes,
 * and PlaceIssueSigns fixes where the year, month and day signs stand, deriving missing ones from
 * the gaps between cells. ReadValidityPeriod then splits the characters at those signs, so it
 * needs them placed first, brings the numbers into range and overwrites the line. TrimLineBox
 * stands apart and works on the grey image alone.
 */
#include "issueline.h"

#include "codes.h"
#include "gbk.h"
#include "province.h"

#include <algorithm>
#include <cmath>

namespace ocrelle {

void TrimLineBox(RowsView gray, LayoutRect& r)
{
    const int left0 = std::min(r.Left, r.Right);
    const int w = std::abs(r.Right - r.Left), h = std::abs(r.Bottom - r.Top);
    const int top = std::min(r.Top, r.Bottom);
    const Stat all = RectStats(gray, top, left0, w, h);
    if (all.v < 50.0f) {
        r.Left = r.Right = 0;
        return;
    }
    const int step = std::max(w / 40, 1);
    const float darker = all.m * 1.1428572f, textured = all.v * 0.33333334f;
    // Right follows the scan with a margin of 20 pixels: if the strip ending at x = 570 is the
    // first with ink, Right becomes 590. The scan gives up at two thirds of the width.
    for (int x = r.Right; x > left0 + 2 * w / 3; x -= step) {
        const Stat strip = RectStats(gray, top, x - step, step, h);
        r.Right = std::min(r.Right, x + 20);
        if (strip.m < darker && strip.v > textured)
            break;
    }
    const float ink = std::max(darker, 100.0f);
    for (int x = left0; x < left0 + w / 3; x += step) {
        const Stat strip = RectStats(gray, top, x, step, h);
        r.Left = std::max(x - 15, left0);
        if (strip.m < ink)
            break;
    }
}

namespace {

int count(const RecogCharLine& l) { return std::clamp(int(l.Count), 0, MaxLineChars); }

struct IssueGeometry {
    const RecogCharLine& line;
    const CharCellLine& cells;
    int n;
    int meanGap;

    bool digit(int i) const { return i >= 0 && i < n && IsDigitCode(line.Chars[i].Codes[0]); }
    // Joined to the next: a close gap and the same tops and bottoms. The
    // last character (and anything past it) is joined to nothing.
    bool joined(int i) const
    {
        if (i < 0 || i + 1 >= n)
            return false;
        // Boxes that touch or overlap are not joined; with a mean gap of 10 the gap may be 1 to
        // 16.
        const CharCellImage &a = cells.Cells[i], &b = cells.Cells[i + 1];
        const int gap = b.Left - a.Right;
        return gap > 0 && gap <= 8 * meanGap / 5 && std::abs(a.Top - b.Top) < 4 && std::abs(a.Bottom - b.Bottom) < 4;
    }
    // The run of k continues to the next character.
    bool continues(int k) const
    {
        if (k < 0 || k + 1 >= n)
            return false;
        const CharCellImage &a = cells.Cells[k], &b = cells.Cells[k + 1];
        return b.Left - a.Right <= 2 * meanGap && std::abs(a.Top - b.Top) < 4 && std::abs(a.Bottom - b.Bottom) < 4;
    }
};

} // namespace

// Settles the sign positions y, m and d in turn: recognised signs first, then the year, then
// whichever of month and day is missing. A position past the last character still serves the
// arithmetic, though place writes nothing there.
void PlaceIssueSigns(CellRecogniser& engine, RecogCharLine& line, const CharCellLine& cells)
{
    const int n = std::min(count(line), std::clamp(int(cells.Count), 0, MaxLineChars));
    long gaps = 0;
    for (int i = 1; i < n; ++i)
        gaps += cells.Cells[i].Left - cells.Cells[i - 1].Right;
    const IssueGeometry g{line, cells, n, n > 1 ? int(gaps / (n - 1)) : 0};
    const uint16_t nian = Gb(u'年'), yue = Gb(u'月'), ri = Gb(u'日'), qian = Gb(u'签');
    auto place = [&](int at, uint16_t sign) {
        if (at >= 0 && at < n)
            line.Chars[at].Codes[0] = sign;
    };
    int y = -1, m = -1, d = -1;
    if (2 * n / 3 > 2) {
        // The search stops at two thirds of the line, so that a 年 or 月 in the term at the end is
        // not taken for the date's: of 18 characters, 2 to 11 are searched. 签 is promoted to first
        // candidate too but sets no position.
        for (int i = 2; i < 2 * n / 3 && !(y >= 0 && m >= 0 && d >= 0); ++i)
            for (int k = 0; k < 3; ++k) {
                const uint16_t c = line.Chars[i].Codes[k];
                if (c == nian && i <= 4 && y < 0) {
                    y = i;
                } else if (c == yue && (y >= 0 || i > 4)) {
                    m = i;
                } else if (c == ri && (m >= 0 || i > 6)) {
                    d = i;
                } else if (!(c == qian && (m >= 0 || i > 6))) {
                    continue;
                }
                line.Chars[i].Codes[0] = c;
                break;
            }
    }
    if (y < 0) {
        // Two digits before the month sign put the year sign three back, one digit two back: a
        // month sign at 7 with digits at 5 and 6 gives y = 4.
        if (m > 2 && g.digit(m - 1)) {
            y = g.digit(m - 2) ? m - 3 : m - 2;
        } else {
            for (int k = 1;; ++k) {
                if (k == 3 && !g.digit(2)) {
                    y = 4;
                    break;
                }
                if (!g.continues(k)) {
                    y = k + 1;
                    break;
                }
            }
        }
        place(y, nian);
    }
    // At least one digit stands between year and month sign, and at least digit, sign, digit
    // between year and day sign. Closer positions are dropped and derived again below.
    if (m >= 0 && m < y + 2)
        m = -1;
    if (d >= 0 && d < y + 4)
        d = -1;

    // Divides the characters between year and day sign by their number. With y = 4, d = 9 gives m
    // = 6 and a two-digit day, d = 10 gives m = 7, and d = 12 is too far, so d moves back to 10.
    auto distanceRule = [&] {
        const int delta = d - y;
        if (delta <= 5) {
            m = y + 2;
            if (delta < 4)
                d = y + 4;
        } else {
            m = y + 3;
            if (delta > 6)
                d = y + 6;
        }
        place(m, yue);
        place(d, ri);
    };
    if (m >= 0 && d < 0) {
        // A joined pair after the month sign is a two-digit day: m = 6 puts the day sign at 9,
        // else at 8.
        d = g.joined(m + 1) ? m + 3 : m + 2;
        place(d, ri);
    } else if (d >= 0 && m < 0) {
        if (y > d - 2) {
            distanceRule();
        } else {
            for (int j = y + 1;; ++j) {
                if (g.joined(j)) {
                    if (j > d - 2) {
                        distanceRule();
                        break;
                    }
                    continue;
                }
                // A break, also right after the year sign or right before
                // the day sign: the month sign follows it.
                m = j + 1;
                place(m, yue);
                break;
            }
        }
    } else if (m < 0 && d < 0) {
        // With y = 4 and breaks after 5 and 8 this gives m = 6 and d = 9. Month and day are ended
        // after two characters even when no break shows.
        for (int j = y + 1; j < n && d < 0; ++j) {
            if (m < 0) {
                if (j > y + 2) {
                    m = j;
                    place(m, yue);
                } else if (!g.joined(j)) {
                    m = j + 1;
                    place(m, yue);
                    j = m; // the walk goes on after the sign
                }
            } else if (j > m + 2) {
                d = j;
                place(d, ri);
            } else if (!g.joined(j) && j > y + 2) {
                d = j + 1;
                place(d, ri);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const bool digitPart = i < y || (y < i && i < m) || (m >= 0 && m < i && i < d);
        if (digitPart)
            engine.Digits(cells.Cells[i], line.Chars[i]);
    }
}

void ReadIssueLine(ReaderTools& tools, RecognitionState& s)
{
    CharBoxes boxes;
    tools.cut.Issue(grayView(s.Image), s.Layout.IssueValidityRect, boxes);
    ClearLines(s.ValidityChars, s.ValidityCells);
    const int n = std::min(int(boxes.size()), MaxLineChars);
    for (int i = 0; i < n; ++i) {
        const ComponentBox& b = boxes[std::size_t(i)];
        const CharCellImage cell = MakeCell(s.Image, b.Top - 1, b.Bottom + 2, b.Left, b.Right);
        RecogCharResult r{};
        tools.engine.All(cell, r);
        Put(s.ValidityChars, s.ValidityCells, i, cell, r);
    }
    s.ValidityChars.Count = s.ValidityCells.Count = n;
    PlaceIssueSigns(tools.engine, s.ValidityChars, s.ValidityCells);
}

void ReadValidityPeriod(RecogCharLine& line, int& year, int& month, int& day, std::string& term, int currentYear)
{
    const uint16_t nian = Gb(u'年'), yue = Gb(u'月'), ri = Gb(u'日');
    const int n = count(line);
    std::string texts[3];
    int part = 0;
    for (int i = 0; i < n && part < 3; ++i) {
        const uint16_t c = line.Chars[i].Codes[0];
        // A sign counts only in its turn, so a 月 before 年 stays in the year text; after 日 the loop
        // ends and the term stays out of the day.
        if ((part == 0 && c == nian) || (part == 1 && c == yue) || (part == 2 && c == ri))
            ++part;
        else
            texts[part] += CodeText(c);
    }
    const int b = year, now = currentYear;
    int v = LeadingNumber(texts[0]) % 10000;
    if (v < 1000) {
        // Three digits are first tried as a year that lost its last one, 199 as 1990. Two digits
        // take the century that puts the issue at least 16 years after birth and not in the
        // future: born 1980, 03 gives 2003.
        const int tries[] = {v * 10, v % 100 + 1900, v % 100 + 2000};
        int chosen = v % 100 + 1900;
        for (int t : tries)
            if (t >= b + 16 && t <= now) {
                chosen = t;
                break;
            }
        v = chosen;
    } else if (v <= 1900) {
        // 1003 becomes 2003; 1098 becomes 2098 and then 1998.
        v = v % 100 + 2000;
        if (v > 2050)
            v = v % 100 + 1900;
    } else if (v >= 2050) {
        // 7003 becomes 2003; 2998 stays above 2050 and falls back to 1998.
        v = v % 1000 + 2000;
        if (v > 2050)
            v = v % 100 + 1900;
    }
    if (b != 0 && v < b + 16)
        v = b + 16;
    // Applied last, so the current year wins over the minimum age.
    if (v > now)
        v = now;
    year = v;
    auto bounded = [](int x, int top) {
        // A month of 45 becomes 4 and a month of 0 becomes 10, so the result lies in 1..top.
        while (x > top)
            x /= 10;
        while (x <= 0)
            x += 10;
        return x;
    };
    month = bounded(LeadingNumber(texts[1]), 12);
    day = bounded(LeadingNumber(texts[2]), 31);

    std::string tail;
    for (int i = std::max(n - 3, 0); i < n; ++i)
        tail += CodeText(line.Chars[i].Codes[0]);
    auto has = [&](const char16_t* t) { return FindGbk(tail, gbk::fromUtf16(t)) != std::string::npos; };
    const char16_t* chosen;
    if (has(u"1"))
        chosen = u"10年";
    else if (has(u"2"))
        chosen = u"20年";
    else if (has(u"长"))
        chosen = u"长期";
    else if (has(u"个") || has(u"月"))
        chosen = u"3个月";
    else {
        // b still holds the birth year while year is already the issue year. An unknown birth year
        // of 0 makes the age huge and gives 长期.
        const int age = year - b;
        chosen = age <= 25 ? u"10年" : age <= 45 ? u"20年" : u"长期";
    }
    term = gbk::fromUtf16(chosen);

    std::u16string out = std::u16string(u"") + char16_t(u'0' + year / 1000) + char16_t(u'0' + year / 100 % 10) +
                         char16_t(u'0' + year / 10 % 10) + char16_t(u'0' + year % 10) + u"年";
    auto number = [](int x) {
        std::u16string s;
        for (char c : std::to_string(x))
            s += char16_t(c);
        return s;
    };
    out += number(month) + u"月" + number(day) + u"日签发有效期限" + chosen;
    const int old = n;
    int i = 0;
    for (char16_t c : out) {
        if (i >= MaxLineChars)
            break;
        // Slots already in use keep their other candidates and distances; new ones start empty.
        // The new Count drops what is left of a longer line.
        if (i >= old)
            line.Chars[i] = RecogCharResult{};
        line.Chars[i].Codes[0] = c < 0x80 ? uint16_t(c) : Gb(c);
        ++i;
    }
    line.Count = i;
}

} // namespace ocrelle

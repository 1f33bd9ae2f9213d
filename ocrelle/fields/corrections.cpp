/*
 * Finds sex, nation and date in recognised lines by looking for known characters among the ranked
 * candidates and, where these fail, by the gaps between cells. Characters and cells share one
 * index, so a removal shifts both. For a birth line, StripBirthLabel takes off the label and
 * reports whether a year or month sign was seen; with that flag InsertDateSigns adds sign
 * candidates to the digits, and AssembleDate can then locate the signs and read the numbers
 * between them.
 */
#include "corrections.h"

#include "codes.h"
#include "gbk.h"
#include "province.h"

#include <algorithm>

namespace ocrelle {
namespace {

int count(const RecogCharLine& l) { return std::clamp(int(l.Count), 0, MaxLineChars); }

// Gap after character i; a neighbour beyond the line gives no gap.
int gapAfter(const CharCellLine& cells, int i, int n)
{
    if (i < 0 || i + 1 >= n)
        return 0;
    return cells.Cells[i + 1].Left - cells.Cells[i].Right;
}

std::string textOf(const RecogCharLine& line, int from, int to) // to inclusive
{
    std::string t;
    for (int i = std::max(from, 0); i <= to && i < count(line); ++i)
        t += CodeText(line.Chars[i].Codes[0]);
    return t;
}

const std::string& fromUtf16Once(std::string& slot, const char16_t* text)
{
    if (slot.empty())
        slot = gbk::fromUtf16(text);
    return slot;
}

} // namespace

const std::string& OneCharNations()
{
    static std::string s;
    return fromUtf16Once(s, u" 汉 回 藏 苗 彝 壮 满 侗 瑶 白 傣 黎 佤 畲 水 羌 怒 京 土 ");
}
const std::string& TwoCharNations()
{
    static std::string s;
    return fromUtf16Once(s, u"\t蒙古  布依 哈尼 朝鲜 高山 拉祜 东乡 纳西 景颇 布朗 傈僳 撒拉 毛南 普米 锡伯 独龙 德昂 阿昌 "
                            u"俄罗斯 保安 裕固 赫哲 基诺 土家 ");
}
const std::string& LongNations()
{
    static std::string s;
    return fromUtf16Once(s, u" 乌孜别克 塔吉克 鄂温克 鄂伦春 哈萨克 柯尔克孜 维吾尔 达斡尔 塔塔尔 仡佬 仫佬 门巴 珞巴 ");
}

bool PickSexChar(RecogCharLine& line, int first, int last, int& index)
{
    const uint16_t male = Gb(u'男'), female = Gb(u'女');
    // The lowest rank in the range wins, and the earlier character on equal rank: 男 at rank 3 in
    // character 2 loses to 女 at rank 1 in character 5. index keeps its value if neither occurs.
    int best = 10, at = -1, slot = 0;
    for (int i = std::max(first, 0); i <= last && i < count(line); ++i) {
        const RecogCharResult& c = line.Chars[i];
        for (int r = 0; r < 10 && r < best; ++r)
            if (c.Codes[r] == male || c.Codes[r] == female) {
                best = r, at = i, slot = r;
                break;
            }
    }
    if (best >= 10)
        return false;
    line.Chars[at].Codes[0] = line.Chars[at].Codes[slot];
    index = at;
    return true;
}

// The result is start, not the return value, which is true on every path. 民 skips two characters,
// itself and 族; 族 skips one. start may lie beyond last, so the caller must bound it.
bool FindNationLabel(const RecogCharLine& line, const CharCellLine& cells, int first, int last, int& start)
{
    const uint16_t min = Gb(u'民'), zu = Gb(u'族');
    const int n = std::min(count(line), std::clamp(int(cells.Count), 0, MaxLineChars));
    last = std::min(last, n - 1);
    for (int i = std::max(first, 0); i <= last; ++i)
        for (int r = 0; r < 5; ++r) {
            const uint16_t c = line.Chars[i].Codes[r];
            if (c == min) {
                start = i + 2;
                return true;
            }
            if (c == zu) {
                if (i != last)
                    start = i + 1;
                return true;
            }
        }
    // Without a label the first gap over 15 pixels marks the start. From 100 pixels on, the
    // character before the gap is included as well.
    for (int i = std::max(first + 1, 1); i <= last; ++i) {
        const int gap = cells.Cells[i].Left - cells.Cells[i - 1].Right;
        if (gap > 15) {
            start = gap < 100 ? i : std::max(i - 1, 0);
            return true;
        }
    }
    return true;
}

namespace {

// The character among from..to (bounded) whose top-nine rank of code is
// smallest, earliest on ties; -1 when none has it.
int bestRanked(const RecogCharLine& line, uint16_t code, int from, int to)
{
    int best = 9, at = -1;
    for (int i = from; i <= to && i < count(line); ++i) {
        const int r = RankOf(line.Chars[i], code, 9);
        if (r < best)
            best = r, at = i;
    }
    return at;
}

} // namespace

bool FindYearChar(RecogCharLine& line, int& position)
{
    if (count(line) < 6)
        return false;
    const uint16_t nian = Gb(u'年');
    // Four year digits put 年 at index 4; one position either side allows for a lost or extra
    // character.
    const int at = bestRanked(line, nian, 3, 5);
    if (at < 0)
        return false;
    line.Chars[at].Codes[0] = nian;
    position = at;
    return true;
}

bool FindMonthChar(RecogCharLine& line, int& position)
{
    if (count(line) < 6)
        return false;
    const uint16_t yue = Gb(u'月');
    // In 1985年3月 the sign is at 6, with two month digits at 7; the window adds one on each side.
    const int at = bestRanked(line, yue, 5, std::min(count(line) - 1, 8));
    if (at < 0)
        return false;
    line.Chars[at].Codes[0] = yue;
    position = at;
    return true;
}

bool FindDayChar(const RecogCharLine& line, int& position)
{
    const uint16_t ri = Gb(u'日');
    // Only the top candidate counts here, and the line is not changed, unlike in the year and
    // month searches.
    for (int i = 7; i < count(line); ++i)
        if (line.Chars[i].Codes[0] == ri) {
            position = i;
            return true;
        }
    return false;
}

void AssembleDate(RecogCharLine& line, CharCellLine& cells, int& year, int& month, int& day)
{
    int yearPos = 0, monthPos = 0, dayPos = 0;
    const bool hasYear = FindYearChar(line, yearPos);
    const bool hasMonth = FindMonthChar(line, monthPos);
    const bool hasDay = FindDayChar(line, dayPos);
    const int n = std::min(count(line), std::clamp(int(cells.Count), 0, MaxLineChars));
    if (n <= 1)
        return;
    // Gaps are measured over at most eleven characters, the length of a full date such as
    // 1985年12月25日. n is at least 2 here, so the divisor below is not zero.
    const int lastGap = std::min(n, 11) - 2;
    long sum = 0;
    for (int i = 0; i <= lastGap; ++i)
        sum += gapAfter(cells, i, n);
    const int mean = int(sum / (lastGap + 1));
    long small = 0;
    int smallCount = 0;
    for (int i = 0; i <= lastGap; ++i)
        if (gapAfter(cells, i, n) <= mean)
            small += gapAfter(cells, i, n), ++smallCount;
    // Averaging only the gaps up to the mean keeps wide ones out: 4, 4, 4 and 20 have mean 8, unit
    // 4 and wide 6.
    const int unit = smallCount ? int(small / smallCount) : 0;
    const int wide = 3 * unit / 2;

    auto finish = [&] {
        // Expected length of the date with its signs: 1985, 12, 25 give 1 + 8 + 2 = 11, and 1985,
        // 3, 5 give 9. Only lines of twelve or more are cut to it.
        const int l = (year > 999 ? 1 : 0) + (month > 9 ? 8 : 7) + (day > 9 ? 2 : 1);
        if (l < n && n >= 12)
            line.Count = cells.Count = l;
    };

    if (!hasYear && !hasMonth && !hasDay) {
        // With no sign found, a part ends at a wide gap or where the next character sits six or
        // more pixels lower.
        int splits[10], ns = 0;
        for (int i = 1; i <= n - 2 && ns < 10; ++i)
            if (gapAfter(cells, i, n) > wide || cells.Cells[i + 1].Top - cells.Cells[i].Top >= 6)
                splits[ns++] = i;
        if (ns > 3) {
            int part = 0; // 0 year, 1 month, 2 day
            // One character after each split is skipped as the place of the sign: splits 3, 6 and
            // 9 give characters 0-3, 5-6 and 8-9. If the first two splits are four or more apart,
            // the part up to the first is passed over.
            for (int j = (splits[1] - splits[0] >= 4) ? 1 : 0; j < ns && part < 3; ++j, ++part) {
                const int from = j == 0 ? 0 : splits[j - 1] + 2;
                const int keep = part == 0 ? 4 : 2;
                const std::string t = textOf(line, from, std::min(splits[j], from + keep - 1));
                (part == 0 ? year : part == 1 ? month : day) = LeadingNumber(t);
            }
        } else {
            for (int j = 0; j < ns; ++j) {
                const int from = j == 0 ? 0 : splits[j - 1] + 1;
                const int v = LeadingNumber(textOf(line, from, splits[j]));
                (j == 0 ? year : j == 1 ? month : day) = v;
            }
        }
        finish();
        return;
    }
    // Four digits are assumed when 年 is missing; a wide gap can then still end the year sooner.
    if (!hasYear)
        yearPos = 4;

    std::string t;
    for (int i = 0; i < yearPos && i < n; ++i) {
        if (!hasYear && i != yearPos - 1 && gapAfter(cells, i, n) > wide) {
            yearPos = i + 1;
            break;
        }
        t += CodeText(line.Chars[i].Codes[0]);
    }
    year = LeadingNumber(t);

    t.clear();
    if (hasMonth) {
        t = textOf(line, yearPos + 1, monthPos - 1);
    } else {
        // Without 月 the first character is taken whatever its gap, a second only if the gaps after
        // both are under 15 pixels. monthPos ends just past them, where the sign would be, and the
        // day is read from one further on.
        for (int i = yearPos + 1; i < std::min(yearPos + 3, n - 2); ++i) {
            const int gap = gapAfter(cells, i, n);
            if ((gap < 15 && i - yearPos < 3) || i == yearPos + 1) {
                t += CodeText(line.Chars[i].Codes[0]);
                monthPos = i + 1;
                if (hasDay && dayPos <= i + 1)
                    break;
            }
            if (gap >= 15 || i - yearPos >= 3) {
                monthPos = i + 1;
                break;
            }
        }
    }
    month = LeadingNumber(t);

    t.clear();
    if (hasDay) {
        t = textOf(line, monthPos + 1, dayPos - 1);
    } else {
        for (int i = monthPos + 1; i < n; ++i) {
            if (i > monthPos + 1 && (gapAfter(cells, i - 1, n) > 15 || i - monthPos >= 3))
                break;
            t += CodeText(line.Chars[i].Codes[0]);
        }
    }
    day = LeadingNumber(t);
    finish();
}

std::string NationWordAt(std::string_view list, int position)
{
    if (position < 0 || position >= int(list.size()))
        return {};
    if (list[std::size_t(position)] == ' ')
        return {};
    int left = position;
    // Stepping by bytes works because no second byte of a GBK character equals a space, so a stop
    // can not fall inside a character.
    while (left > 0 && list[std::size_t(left)] != ' ')
        --left;
    // The word starts after the stop: a space, or byte 0 (the tab before 蒙古).
    const int from = left + 1;
    std::size_t to = list.find(' ', std::size_t(position));
    if (to == std::string_view::npos)
        to = list.size();
    return std::string(list.substr(std::size_t(from), to - std::size_t(from)));
}

std::string MatchNationName(const RecogCharLine& line)
{
    const int n = count(line);
    const uint16_t e = Gb(u'鄂'), ke = Gb(u'克'), er = Gb(u'尔');
    auto find = [](const std::string& list, uint16_t c) { return FindGbk(list, CodeText(c)); };
    constexpr auto none = std::string_view::npos;
    // The walk goes left to right and the first usable candidate decides, even if a later
    // character ranks better. n includes the sex, so the name has n - 1 characters: one-character
    // names are open to n of 2 or 3, the long list to 4 and more.
    for (int i = 1; i < n; ++i) {
        bool leave = false;
        for (int r = 0; r < 5 && !leave; ++r) {
            const uint16_t c = line.Chars[i].Codes[r];
            if (c == 0 || !(c >> 8))
                continue; // digits and empty slots name no nation
            if (n == 2 && find(OneCharNations(), c) != none)
                return CodeText(c);
            if (n > 2) {
                const std::size_t p = find(TwoCharNations(), c);
                if (p != none)
                    return NationWordAt(TwoCharNations(), int(p));
                if (n == 3 && find(OneCharNations(), c) != none)
                    return CodeText(c);
            }
            // 鄂 begins both 鄂温克 and 鄂伦春, so it settles nothing and the next character decides.
            if (c == e) {
                leave = true;
                continue;
            }
            // 克 and 尔 occur in several long names, so length and position are tried before the
            // list, which could not tell these apart.
            if (c == ke) {
                if (n - 1 >= 4)
                    return gbk::fromUtf16(i == 3 ? u"柯尔克孜" : u"乌孜别克");
                return gbk::fromUtf16(u"塔吉克");
            }
            if (c == er) {
                if (n - 1 >= 4 && i == 2)
                    return gbk::fromUtf16(u"柯尔克孜");
                if (n - 1 >= 3 && i == 3)
                    return gbk::fromUtf16(u"达斡尔");
            }
            if (n - 1 >= 3) {
                const std::size_t p = find(LongNations(), c);
                if (p != none)
                    return NationWordAt(LongNations(), int(p));
            }
        }
    }
    // The long list holds four names of two characters, which the walk
    // opens only to three or more: a line of two characters that are both
    // among one of those names' candidates is that name, not 汉.
    if (n == 3)
        for (const char16_t* name : {u"仡佬", u"仫佬", u"门巴", u"珞巴"})
            if (InTop(line.Chars[1], Gb(name[0]), 5) && InTop(line.Chars[2], Gb(name[1]), 5))
                return gbk::fromUtf16(name);
    return gbk::fromUtf16(u"汉");
}

void RemoveChars(RecogCharLine& line, CharCellLine& cells, int first, int last)
{
    const int n = count(line);
    first = std::max(first, 0);
    last = std::min(last, n - 1);
    if (last < first)
        return;
    const int k = last - first + 1;
    // With n = 10 and 0..2 removed, characters 3..9 move to 0..6; the last three slots are then
    // blanked so that no old candidates stay behind.
    for (int i = first; i + k < n; ++i) {
        line.Chars[i] = line.Chars[i + k];
        cells.Cells[i] = cells.Cells[i + k];
    }
    for (int i = n - k; i < n; ++i) {
        line.Chars[i] = RecogCharResult{};
        cells.Cells[i] = CharCellImage{};
    }
    line.Count = cells.Count = n - k;
}

bool StripBirthLabel(RecogCharLine& line, CharCellLine& cells, int width, int lineLeft, int valueLeft,
                     CharBoxes* boxes)
{
    const int n = count(line);
    if (n == 0)
        return false;
    const uint16_t chu = Gb(u'出'), sheng = Gb(u'生'), ri = Gb(u'日'), qi = Gb(u'期'), nian = Gb(u'年'),
                   yue = Gb(u'月');
    auto remove = [&](int last) {
        // The line is not emptied: a label reaching the last character is left in place. A
        // negative last means there is nothing to remove.
        if (last >= n - 1 || last < 0)
            return;
        RemoveChars(line, cells, 0, last);
        if (boxes)
            boxes->erase(boxes->begin(), boxes->begin() + std::min<std::ptrdiff_t>(last + 1, std::ptrdiff_t(boxes->size())));
    };
    auto right = [&](int j) { return cells.Cells[j].Right; };
    // Finds the end of a run after i, going on while the right edge advances at most ten pixels:
    // edges 50, 57 and 80 end it at the second.
    auto stepOn = [&](int i) {
        int j = i + 1;
        while (j < n - 2 && right(j) - right(j - 1) <= 10)
            ++j;
        return j - 1;
    };
    const int quarter = lineLeft + width / 4;
    int outPos = -1, bornPos = -1, dayLabelPos = -1;
    bool flag = false;
    int i = 0;
    bool ended = false;
    for (; i <= n - 3 && !ended; ++i) {
        for (int r = 0; r < 2 && !ended; ++r) {
            const uint16_t c = line.Chars[i].Codes[r];
            if (c == chu) {
                outPos = i;
            } else if (c == sheng) {
                bornPos = i;
            } else if (c == ri) {
                dayLabelPos = stepOn(i);
            } else if (c == qi) {
                const int p = stepOn(i);
                if (cells.Cells[i].Left < quarter) {
                    if (p < n - 1)
                        remove(p);
                    return flag;
                }
                ended = true;
            } else if (c == nian || c == yue) {
                // 年 or 月 belongs to the date, so the label is over; the flag later makes
                // InsertDateSigns try the sign classes.
                flag = true;
                ended = true;
            }
        }
        if (ended)
            break;
    }
    const int at = std::clamp(ended ? i : n - 2, 0, n - 1);
    auto gapBefore = [&](int j) { return cells.Cells[j].Left - cells.Cells[j - 1].Right; };
    // Label characters after pos that were not recognised go too, up to the first gap over 13
    // pixels: 生 at 1 and a wide gap before 3 remove through 2. With no such gap the cut ends at
    // pos.
    auto cutAfter = [&](int pos, int k0, int k1) {
        for (int k = k0; k <= k1; ++k)
            if (pos + k < n && gapBefore(pos + k) > 13)
                return pos + k - 1;
        return pos;
    };
    // One character after the 日 run is removed as well, the place of 期. This holds only if the
    // scan stopped in the first quarter, since further right a 日 may belong to the date.
    if (dayLabelPos >= 0 && cells.Cells[at].Left < quarter) {
        remove(dayLabelPos + 1);
    } else if (bornPos >= 0) {
        remove(cutAfter(bornPos, 1, 4));
    } else if (outPos >= 0) {
        remove(cutAfter(outPos, 2, 5));
    } else {
        // No label character was usable, so position decides: leading characters that end within a
        // twelfth of the width past valueLeft go, until a gap over 20 pixels.
        const int bound = valueLeft + width / 12;
        int m = 0;
        while (m < n && right(m) <= bound && (m == 0 || gapBefore(m) <= 20))
            ++m;
        remove(m - 1);
    }
    return flag;
}

void InsertCandidate(RecogCharResult& into, uint16_t code, int32_t distance)
{
    int k = 0;
    // Distances must be ascending on entry. An equal distance goes behind the existing one, and a
    // candidate no better than the tenth is dropped; otherwise the tenth falls off.
    while (k < 10 && into.Distances[k] <= distance)
        ++k;
    if (k >= 10)
        return;
    for (int s = 9; s > k; --s) {
        into.Codes[s] = into.Codes[s - 1];
        into.Distances[s] = into.Distances[s - 1];
    }
    into.Codes[k] = code;
    into.Distances[k] = distance;
}

void InsertDateSigns(CellRecogniser& engine, RecogCharLine& line, const CharCellLine& cells, const CharBoxes& boxes,
                     int width, int lineLeft, bool signFlag)
{
    const int n = std::min(count(line), std::clamp(int(cells.Count), 0, MaxLineChars));
    const float w = float(width), l = float(lineLeft);
    for (int i = 0; i < n; ++i) {
        RecogCharResult& c = line.Chars[i];
        // Digits replace the candidates read earlier. Signs can be ranked among them by distance
        // because both readings use the same cell.
        engine.Digits(cells.Cells[i], c);
        if (!signFlag || i >= int(boxes.size()))
            continue;
        const float left = float(boxes[std::size_t(i)].Left), right = float(boxes[std::size_t(i)].Right);
        // The windows overlap: with l = 0 and w = 1000, a box from 220 to 300 is tried as both
        // year and month.
        const struct {
            bool holds;
            int cls;
        } tests[] = {
            {left > l + 0.12f * w && right < l + 0.35f * w, YearClass},
            {left > l + 0.2f * w && right < l + 0.5f * w, MonthClass},
            {left > l + 0.4f * w, DayClass},
        };
        for (const auto& t : tests) {
            if (!t.holds)
                continue;
            RecogCharResult single{};
            engine.Ranged(cells.Cells[i], single, t.cls, t.cls);
            InsertCandidate(c, single.Codes[0], single.Distances[0]);
        }
    }
}

} // namespace ocrelle

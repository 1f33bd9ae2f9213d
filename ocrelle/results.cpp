/*
 * Turns a finished recognition state into what the caller receives. ReadFieldTexts gathers the
 * masked fields as GBK strings, and those texts feed the plausibility check, the text block and
 * the result file. FillRecord works from the state directly, because it also needs boxes and
 * distances, and IdInfoFromRecord later rebuilds a text block from such a record alone. Character
 * counts are clamped to the line capacity before they index an array, and texts enter the fixed
 * slots through CopySlot. The passport writers and the head photo share only the file helpers and
 * take their data as arguments.
 */
#include "results.h"

#include "docchecks.h"

#include "gbk.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

namespace ocrelle {
namespace {

// The key is the literal's address, not its content, so pass only string literals or other text
// that lives as long as the thread. A deque is used because emplace_back leaves references to its
// elements valid; with a vector, strings returned earlier could dangle.
const std::string& text(const char16_t* utf16)
{
    // Constant texts are kept as UTF-8 in the sources and converted once.
    thread_local std::deque<std::pair<const char16_t*, std::string>> cache;
    for (const auto& [key, value] : cache)
        if (key == utf16)
            return value;
    cache.emplace_back(utf16, gbk::fromUtf16(utf16));
    return cache.back().second;
}

uint16_t ri() { return CodeOf(text(u"日")); }
uint16_t xian() { return CodeOf(text(u"限")); }

int bounded(int count) { return std::clamp(count, 0, MaxLineChars); }

// Cells are measured from the card's corner, so the card's offset is added: a cell at Left 30 on a
// card at Left 100 lands at 130. Width and height need no offset.
CharBox boxOf(const CharCellImage& c, const LayoutRect& card)
{
    CharBox b;
    b.Top = c.Top + card.Top;
    b.Bottom = c.Bottom + card.Top;
    b.Left = c.Left + card.Left;
    b.Right = c.Right + card.Left;
    b.Width = c.Right - c.Left;
    b.Height = c.Bottom - c.Top;
    return b;
}

RecogRect pageRect(const LayoutRect& r, const LayoutRect& card)
{
    return {r.Left + card.Left, r.Top + card.Top, r.Right + card.Left, r.Bottom + card.Top};
}

// Copies characters into record blocks and tallies their best distances on the way. It holds a
// reference to the card rectangle, so the recognition state must outlive it. Only characters
// passed through copy count towards the reliability mean.
struct Filler {
    const LayoutRect& card;
    DistanceTally tally;

    void copy(RecogFieldBlock& b, int index, const RecogCharResult& c)
    {
        b.Chars[index] = c;
        tally.sum += c.Distances[0];
        ++tally.count;
    }

    void line(RecogFieldBlock& b, const LayoutRect& rect, const RecogCharLine& chars, const CharCellLine& cells)
    {
        b.Rect = pageRect(rect, card);
        b.CharCount = bounded(chars.Count);
        // Cells and characters may differ in number; only the common part gets boxes, and cells
        // beyond the last character are dropped.
        const int n = std::min(bounded(cells.Count), b.CharCount);
        for (int i = 0; i < n; ++i) {
            b.Boxes[i] = boxOf(cells.Cells[i], card);
            copy(b, i, chars.Chars[i]);
        }
        // Characters a reader rebuilt without cells (a birth from the number)
        // still belong in the record; they have no box and no distance to count.
        for (int i = n; i < b.CharCount; ++i)
            b.Chars[i] = chars.Chars[i];
    }
};

bool writeGbkFile(const std::string& path, const std::string& content)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // Buffered bytes may reach the disk only at fclose, so its result counts as well. It stands
    // first in the condition so that the file is closed even after a short write.
    const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
    return std::fclose(f) == 0 && ok;
}

// Lines of a result file: the program's own "\n" becomes CR LF.
std::string crlf() { return "\r\n"; }

} // namespace

std::string CharText(const RecogCharResult& c)
{
    std::string t;
    const auto first = char(c.Codes[0] & 0xFF), second = char(c.Codes[0] >> 8);
    if (first) {
        t.push_back(first);
        if (second)
            t.push_back(second);
    }
    return t;
}

std::string LineText(const RecogCharResult* chars, int count)
{
    std::string t;
    for (int i = 0; i < bounded(count); ++i)
        t += CharText(chars[i]);
    return t;
}

std::string LineText(const RecogCharLine& line, int from, int to)
{
    std::string t;
    for (int i = std::max(from, 0); i < std::min(bounded(line.Count), to); ++i)
        t += CharText(line.Chars[i]);
    return t;
}

// Must pack bytes the same way as Codes[0], since the results are compared directly: 日 is C8 D5 in
// GBK and gives 0xD5C8.
uint16_t CodeOf(std::string_view g)
{
    if (g.empty())
        return 0;
    return uint16_t(uint8_t(g[0]) | (g.size() > 1 ? uint8_t(g[1]) << 8 : 0));
}

// Gathers text until 日, drops what follows until 限, then gathers again. From 1990年5月1日有效期限20年 it
// takes 1990年5月1日 as issue and 20年 as validity. Validity is set only at the last character, and
// only if that is neither 日 nor 限. With a 日 but no 限 it is present yet empty, which is why the
// flags exist beside the strings.
ValiditySplit SplitValidity(const RecogCharLine& line)
{
    ValiditySplit s;
    bool collecting = true, afterLimit = false;
    std::string t;
    const int n = bounded(line.Count);
    for (int i = 0; i < n; ++i) {
        const RecogCharResult& c = line.Chars[i];
        if (collecting || afterLimit)
            t += CharText(c);
        if (c.Codes[0] == ri()) {
            s.issue = t;
            s.hasIssue = true;
            t.clear();
            collecting = false;
        } else if (c.Codes[0] == xian()) {
            afterLimit = true;
        } else if (i == n - 1) {
            s.validity = t;
            s.hasValidity = true;
        }
    }
    return s;
}

FieldTexts ReadFieldTexts(const RecognitionState& s, DocKind kind)
{
    FieldTexts t;
    t.mask = s.ActiveFieldMask;
    if (t.mask & OCRELLE_FIELD_NAME)
        t.name = LineText(s.NameChars);
    if (t.mask & OCRELLE_FIELD_SEX_NATION) {
        // Sex and nation are read as one line: its first character is the sex, the rest the
        // nation.
        t.sex = LineText(s.LineChars, 0, 1);
        t.nation = LineText(s.LineChars, 1);
    }
    if (t.mask & OCRELLE_FIELD_BIRTH)
        t.birth = LineText(s.BirthChars);
    if (t.mask & OCRELLE_FIELD_ADDRESS)
        for (int k = 0; k < std::clamp(s.Layout.AddressLineCount, 0, MaxAddressLines); ++k)
            t.address += LineText(s.AddressChars[k]);
    if (t.mask & OCRELLE_FIELD_NUMBER)
        t.number = LineText(s.NumberChars);
    if (kind == DocKind::OldId && (t.mask & OCRELLE_FIELD_VALIDITY))
        t.validity = SplitValidity(s.ValidityChars);
    return t;
}

namespace {

// A birth text such as 1956年02月16日 disproves itself when its month is
// above 12 or its day does not exist; parts not read (0, or fewer than
// three) are left to the caller's review.
bool birthDisproved(std::string_view text)
{
    int parts[3] = {0, 0, 0};
    int found = 0;
    // Each run of digits becomes one part, so 1956年02月16日 gives 1956, 2, 16. Scanning single bytes
    // works because both bytes of a two-byte GBK character lie above '9'.
    for (std::size_t i = 0; i < text.size() && found < 3;) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        int v = 0;
        // The cap stops a long run of digits from overflowing int. An unbroken 19560216 ends as a
        // single part of 100000, and with fewer than two parts nothing is disproved.
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            v = std::min(v * 10 + (text[i] - '0'), 100000);
        parts[found++] = v;
    }
    if (found < 2)
        return false;
    if (parts[1] > 12)
        return true;
    return found == 3 && parts[1] > 0 && parts[2] > 0 && !docchecks::DayExists(parts[0], parts[1], parts[2]);
}

// The sex printed on the page and the number's order code must agree; a
// sex that was not read from the page was taken from the number and does.
bool sexDisagrees(const FieldTexts& t)
{
    const int both = OCRELLE_FIELD_NUMBER | OCRELLE_FIELD_SEX_NATION;
    if ((t.mask & both) != both)
        return false;
    const std::string_view sex(t.sex);
    const bool male = sex.starts_with(text(u"男")), female = sex.starts_with(text(u"女"));
    // Both flags are false when the text starts with neither character; there is then nothing to
    // compare, and the reading is not faulted for it.
    return male != female && docchecks::IdNumberSexDisagrees(t.number, male);
}

} // namespace

// A field outside the mask was not asked for and cannot disprove anything. The shape is tested
// first, so IdNumberDisproved sees only numbers that passed it.
bool DisprovedByDocument(const FieldTexts& t)
{
    // Cards and permits print their holder's identity number: a reading of
    // any other shape lost or gained characters.
    return ((t.mask & OCRELLE_FIELD_NUMBER)
            && (!docchecks::IdNumberShape(t.number) || docchecks::IdNumberDisproved(t.number)))
           || ((t.mask & OCRELLE_FIELD_BIRTH) && birthDisproved(t.birth))
           || sexDisagrees(t);
}

// Text ends at its first zero byte, and one byte is kept for the terminator. The 10-byte Sex slot
// therefore takes at most 9 bytes, which is four two-byte characters, as a fifth would be split.
// The rest of the slot is zeroed, so no old caller data stays behind.
void CopySlot(char* slot, std::size_t size, std::string_view t)
{
    if (size == 0)
        return;
    const std::string_view cut = gbk::cutGbkBytes(t.substr(0, std::min(t.find('\0'), t.size())), size - 1);
    if (!cut.empty())  // an empty view may carry a null pointer
        std::memcpy(slot, cut.data(), cut.size());
    std::memset(slot + cut.size(), 0, size - cut.size());
}

void FillTextBlock(const FieldTexts& t, RecogTextBlock& out)
{
    std::memset(&out, 0, sizeof out);
    CopySlot(out.Name, sizeof out.Name, t.name);
    CopySlot(out.Sex, sizeof out.Sex, t.sex);
    CopySlot(out.Nation, sizeof out.Nation, t.nation);
    CopySlot(out.Birth, sizeof out.Birth, t.birth);
    CopySlot(out.Address, sizeof out.Address, t.address);
    CopySlot(out.Number, sizeof out.Number, t.number);
    CopySlot(out.IssueDate, sizeof out.IssueDate, t.validity.issue);
    CopySlot(out.Validity, sizeof out.Validity, t.validity.validity);
}

// Clearing first matters: blocks outside the mask, and boxes without a cell, are recognisable only
// by their zeros. AddressLineCount is stored as it stands, so code that loops over it must clamp
// it, as the loop below does.
DistanceTally FillRecord(const RecognitionState& s, DocKind kind, RecogDetailRecord& rec)
{
    std::memset(&rec, 0, sizeof rec);
    const CardLayout& L = s.Layout;
    Filler f{L.CardRect, {}};
    rec.PhotoRect = pageRect(L.PhotoRect, L.CardRect);
    rec.AddressLineCount = L.AddressLineCount;
    const int mask = s.ActiveFieldMask;

    if (mask & OCRELLE_FIELD_NAME)
        f.line(rec.Fields[NameBlock], L.NameRect, s.NameChars, s.NameCells);
    if (mask & OCRELLE_FIELD_SEX_NATION) {
        const int chars = bounded(s.LineChars.Count), cells = bounded(s.LineCells.Count);
        RecogFieldBlock& sex = rec.Fields[SexBlock];
        sex.Rect = pageRect(L.SexNationRect, L.CardRect);
        // The count is 1 even if nothing was read; the zeroed character then yields empty text.
        sex.CharCount = 1;
        if (chars > 0)
            f.copy(sex, 0, s.LineChars.Chars[0]);
        if (kind != DocKind::Permit) {
            // Without the cell a rule names, the line's rectangle stays as it is.
            if (cells > 0) {
                // The shared line rectangle is narrowed to the sex character plus a margin of 10:
                // a cell ending at 30 on a card at Left 100 gives 140. The nation rectangle starts
                // 10 before its own first cell in the same way.
                sex.Rect.Right = s.LineCells.Cells[0].Right + 10 + L.CardRect.Left;
                sex.Boxes[0] = boxOf(s.LineCells.Cells[0], L.CardRect);
            }
            RecogFieldBlock& nation = rec.Fields[NationBlock];
            nation.Rect = pageRect(L.SexNationRect, L.CardRect);
            if (cells >= 2 && (kind == DocKind::NewId || chars >= 2))
                nation.Rect.Left = s.LineCells.Cells[1].Left - 10 + L.CardRect.Left;
            nation.CharCount = std::max(chars - 1, 0);
            // Old cards keep every nation character, with a box only where a cell exists; new
            // cards copy only characters that have a cell.
            const int end = kind == DocKind::OldId ? chars : std::min(cells, chars);
            for (int i = 1; i < end; ++i) {
                if (i < cells)
                    nation.Boxes[i - 1] = boxOf(s.LineCells.Cells[i], L.CardRect);
                f.copy(nation, i - 1, s.LineChars.Chars[i]);
            }
        }
    }
    if (mask & OCRELLE_FIELD_BIRTH)
        f.line(rec.Fields[BirthBlock], L.BirthRect, s.BirthChars, s.BirthCells);
    if (mask & OCRELLE_FIELD_ADDRESS)
        for (int k = 0; k < std::clamp(L.AddressLineCount, 0, MaxAddressLines); ++k)
            f.line(rec.Fields[AddressBlock + k], L.AddressLines[k], s.AddressChars[k], s.AddressCells[k]);
    if (mask & OCRELLE_FIELD_NUMBER)
        f.line(rec.Fields[NumberBlock], L.NumberRect, s.NumberChars, s.NumberCells);

    if (kind == DocKind::OldId && (mask & OCRELLE_FIELD_VALIDITY)) {
        const RecogCharLine& v = s.ValidityChars;
        const int n = bounded(v.Count);
        const RecogRect line = pageRect(L.IssueValidityRect, L.CardRect);
        RecogFieldBlock& issue = rec.Fields[IssueBlock];
        issue.Rect = line;
        // The line has a single rectangle, so it is divided by proportion: from 100 to 300 the
        // issue part ends at 230, and the validity part starts there.
        issue.Rect.Right = int32_t(line.Left + 0.65 * (line.Right - line.Left));
        int end = n;
        for (int i = 0; i < n; ++i)
            if (v.Chars[i].Codes[0] == ri()) {
                end = i + 1;
                issue.CharCount = end;
                break;
            }
        // Issue and validity characters are assigned directly rather than through the filler, so
        // they get no boxes and stay out of the distance tally.
        for (int i = 0; i < end; ++i)
            issue.Chars[i] = v.Chars[i];
        RecogFieldBlock& validity = rec.Fields[ValidityBlock];
        validity.Rect = {issue.Rect.Right, line.Top, line.Right, line.Bottom};
        // This counts everything after 日, while only characters after 限 are stored. For 有效期限20年
        // the count is 7 but three characters are filled; the other four stay zero and add nothing
        // when LineText joins them.
        validity.CharCount = n - issue.CharCount;
        int j = -1;
        for (int i = issue.CharCount; i < n; ++i) {
            if (v.Chars[i].Codes[0] == xian())
                j = 0;
            else if (j >= 0)
                validity.Chars[j++] = v.Chars[i];
        }
    }
    return f.tally;
}

// Works from the record alone, so a caller can convert one it kept. Counts come from the caller's
// memory and are bounded again by LineText and the clamp. The address lines are joined into one
// string before the copy, so the slot's limit applies to the whole address.
void IdInfoFromRecord(const RecogDetailRecord& rec, int activeMask, RecogTextBlock& out)
{
    std::memset(&out, 0, sizeof out);
    auto block = [&](int b) { return LineText(rec.Fields[b].Chars, rec.Fields[b].CharCount); };
    CopySlot(out.Name, sizeof out.Name, block(NameBlock));
    CopySlot(out.Sex, sizeof out.Sex, LineText(rec.Fields[SexBlock].Chars, std::min(rec.Fields[SexBlock].CharCount, 1)));
    if (activeMask & OCRELLE_FIELD_SEX_NATION)
        CopySlot(out.Nation, sizeof out.Nation, block(NationBlock));
    CopySlot(out.Birth, sizeof out.Birth, block(BirthBlock));
    std::string address;
    for (int k = 0; k < std::clamp(rec.AddressLineCount, 0, MaxAddressLines); ++k)
        address += block(AddressBlock + k);
    CopySlot(out.Address, sizeof out.Address, address);
    CopySlot(out.IssueDate, sizeof out.IssueDate, block(IssueBlock));
    CopySlot(out.Validity, sizeof out.Validity, block(ValidityBlock));
    CopySlot(out.Number, sizeof out.Number, block(NumberBlock));
}

std::string ResultFilePath(std::string_view imagePath)
{
    const auto slash = imagePath.find_last_of('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = imagePath.find_last_of('.');
    // A dot counts only inside the file name: /a.b/scan becomes /a.b/scan_result.txt, and
    // /in/card.jpg becomes /in/card_result.txt. Images that differ only in extension share one
    // result file.
    const std::size_t stemEnd = dot == std::string_view::npos || dot < nameStart ? imagePath.size() : dot;
    return std::string(imagePath.substr(0, stemEnd)) + "_result.txt";
}

// Each line break is written before its label, which leaves none at the end. Labels of unread
// fields still appear with empty values, except the nation, issue and validity lines, which are
// left out.
bool WriteResultFile(std::string_view imagePath, const FieldTexts& t, DocKind kind)
{
    const std::string nl = crlf();
    std::string c = text(u"姓名:") + t.name;
    c += nl + text(u"性别:");
    if (t.mask & OCRELLE_FIELD_SEX_NATION)
        c += t.sex + nl + text(u"民族:") + t.nation;
    c += nl + text(u"生日:") + t.birth;
    c += nl + text(u"地址:") + t.address;
    c += nl + text(u"编号:") + t.number;
    if (kind == DocKind::OldId && (t.mask & OCRELLE_FIELD_VALIDITY)) {
        if (t.validity.hasIssue)
            c += nl + text(u"签发日期:") + t.validity.issue;
        if (t.validity.hasValidity)
            c += nl + text(u"有效期:") + t.validity.validity;
    }
    return writeGbkFile(ResultFilePath(imagePath), c);
}

bool WritePassportLinesFile(std::string_view imagePath, std::string_view line1, std::string_view line2)
{
    return writeGbkFile(ResultFilePath(imagePath), std::string(line1) + crlf() + std::string(line2));
}

// The table's order is the mask's bit order, so rows must not be moved: mask 9 (bits 0 and 3)
// fills name and nationality. All six labels are written either way. Nationality travels in the
// Address slot and the expiry date in IssueDate.
bool WritePassportFieldsFile(std::string_view imagePath, const RecogTextBlock& b, int mask)
{
    const std::pair<const char16_t*, const char*> fields[] = {
        {u"姓名:", b.Name},    {u"性别:", b.Sex},    {u"生日:", b.Birth},
        {u"国籍:", b.Address}, {u"编号:", b.Number}, {u"有效期至:", b.IssueDate},
    };
    std::string c;
    for (int i = 0; i < 6; ++i) {
        if (i)
            c += crlf();
        c += text(fields[i].first);
        if (mask & (1 << i))
            c += fields[i].second;
    }
    return writeGbkFile(ResultFilePath(imagePath), c);
}

bool WriteHeadPhoto(const WorkImage& image, LayoutRect box, const char* headPath)
{
    if (!headPath || !image.loaded)
        return false;
    // The box is a by-value copy, so clamping leaves the caller's unchanged. Left -5 and Right 100
    // give a photo 100 wide.
    box.Left = std::max(box.Left, 0);
    box.Top = std::max(box.Top, 0);
    box.Right = std::min(box.Right, image.width());
    box.Bottom = std::min(box.Bottom, image.height());
    const int w = box.Right - box.Left, h = box.Bottom - box.Top;
    if (w <= 0 || h <= 0)
        return false;
    Bitmap photo;
    photo.allocate(w, h, 24);
    // Rows are copied one at a time because each image has its own row storage. The offset and
    // length assume three bytes per pixel, matching the 24-bit target.
    for (int y = 0; y < h; ++y)
        std::memcpy(photo.row(y), image.ColourRows.rows[std::size_t(box.Top + y)] + 3 * box.Left, 3 * std::size_t(w));
    return WriteImageFile(photo, headPath);
}

} // namespace ocrelle

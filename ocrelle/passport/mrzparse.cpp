/*
 * Turns the two text lines of a passport zone into text-block slots, and offers the digit and date
 * repairs used for that on their own. ParseMrzLines moves a running position along each line: on
 * the first, fillers part the fields; on the second, the number is read first and birth date, sex
 * and expiry follow at fixed offsets from its end. Dates pass through FixedMrzDigits before any
 * arithmetic, so only digits reach it.
 */
#include "passport/mrzparse.h"

#include "clock.h"
#include "gbk.h"
#include "results.h"

#include <cstring>

namespace ocrelle {
namespace {

// A line read by position; past its end every position is a filler.
class Line {
public:
    // Null reads as an empty line. The view does not own the text, which must outlive this object.
    explicit Line(const char* text) : text_(text ? text : "") {}
    char at(std::size_t p) const { return p < text_.size() ? text_[p] : '<'; }
    std::size_t size() const { return text_.size(); }
    // Characters from p while not a filler, at most n; p moves past them.
    std::string field(std::size_t& p, std::size_t n) const
    {
        std::string s;
        while (s.size() < n && at(p) != '<')
            s += at(p++);
        return s;
    }
    void skipFillers(std::size_t& p) const
    {
        while (p < text_.size() && text_[p] == '<')
            ++p;
    }

private:
    std::string_view text_;
};

std::string six(const Line& l, std::size_t p)
{
    std::string s;
    for (std::size_t i = 0; i < 6; ++i)
        s += l.at(p + i);
    return s;
}

// A single filler becomes a space, and so does the first double one; a second double filler or
// three in a row end the name. "LI<<XIAO<MING<<<" gives "LI XIAO MING".
std::string nameFrom(const Line& l, std::size_t p)
{
    std::string name;
    if (l.at(p) == '<')
        return name;
    bool doubleSeen = false;
    while (p < MrzLineLength) {
        name += l.at(p++);
        if (p >= MrzLineLength)
            break;
        if (l.at(p) != '<')
            continue;
        if (l.at(p + 1) != '<') {
            name += ' ';
            ++p;
            continue;
        }
        if (doubleSeen)
            break;
        name += ' ';
        p += 2;
        doubleSeen = true;
        if (l.at(p) == '<')
            break;
    }
    return name;
}

std::string sexOf(char c)
{
    return gbk::fromUtf16(c == 'F' || c == 'P' || c == 'T' ? u"女" : u"男");
}

} // namespace

std::string FixedMrzDigits(std::string_view text)
{
    std::string s(text);
    for (char& c : s) {
        if (c >= '0' && c <= '9')
            continue;
        switch (c) {
        case 'O':
        case 'Q':
        case 'D':
        case 'C': c = '0'; break;
        case 'I': c = '1'; break;
        case 'T': c = '7'; break;
        case 'B': c = '8'; break;
        case 'S': c = '5'; break;
        default: c = '1';
        }
    }
    return s;
}

// The repaired text is as long as the original, so it is copied back in place and the NUL is left
// alone.
void FixMrzDigits(char* text, int n)
{
    if (!text || n <= 0)
        return;
    const std::size_t len = strnlen(text, std::size_t(n));
    const std::string fixed = FixedMrzDigits(std::string_view(text, len));
    std::memcpy(text, fixed.data(), len);
}

std::string MrzDate(std::string_view s, MrzDateKind kind)
{
    std::string d;
    for (std::size_t i = 0; i < 6; ++i)
        d += i < s.size() ? s[i] : '<';
    d = FixedMrzDigits(d);
    const int yy = (d[0] - '0') * 10 + (d[1] - '0');
    // If the current year is 2025, an expiry year 35 gives 2035 and 36 gives 1936, while a birth
    // year 26 already gives 1926.
    const int pivot = CurrentYear() % 100 + (kind == MrzDateKind::Birth ? 0 : 10);
    const int year = yy > pivot ? 1900 + yy : 2000 + yy;
    return std::to_string(year) + gbk::fromUtf16(u"年") + d.substr(2, 2) + gbk::fromUtf16(u"月") + d.substr(4, 2)
           + gbk::fromUtf16(u"日");
}

// Writes 15 bytes with the NUL. A null text reads as six fillers, each of which becomes "1".
void FormatMrzDate(char* target, const char* s)
{
    if (!target)
        return;
    const std::string d = MrzDate(s ? std::string_view(s, strnlen(s, 6)) : std::string_view());
    std::memcpy(target, d.c_str(), d.size() + 1);
}

void ParseMrzLines(const char* line1, const char* line2, RecogTextBlock* out)
{
    if (!out)
        return;
    const Line a(line1), b(line2);
    std::size_t p = 0;
    const std::string code = a.field(p, 2);
    a.skipFillers(p);
    const std::string state = a.field(p, 3);
    a.skipFillers(p);
    const std::string name = nameFrom(a, p);

    const bool german = !state.empty() && state[0] == 'D';
    std::size_t q = 0;
    const std::string number = b.field(q, german ? 10 : 9);
    b.skipFillers(q);
    // Steps over the check digit and the three-letter nationality: a nine-character number leaves
    // q at 9, so the birth date starts at 13. For a state beginning with D the tenth character was
    // already taken into the number, hence 3.
    q += german ? 3 : 4;

    CopySlot(out->DocCode, sizeof out->DocCode, code);
    CopySlot(out->Address, sizeof out->Address, state);
    CopySlot(out->Name, sizeof out->Name, name);
    CopySlot(out->Number, sizeof out->Number, number);
    CopySlot(out->Birth, sizeof out->Birth, MrzDate(six(b, q), MrzDateKind::Birth));
    CopySlot(out->Sex, sizeof out->Sex, sexOf(b.at(q + 7)));
    CopySlot(out->IssueDate, sizeof out->IssueDate, MrzDate(six(b, q + 8)));
}

} // namespace ocrelle

/*
 * Converts between packed character codes and GBK text, and reads numbers from text. Gb packs a
 * character for comparison with candidates; CodeText undoes this wherever a code must be searched
 * for in a list.
 */
#include "codes.h"

#include "gbk.h"
#include "province.h"

#include <map>
#include <mutex>

namespace ocrelle {

uint16_t Gb(char16_t c)
{
    static std::mutex m;
    static std::map<char16_t, uint16_t> known;
    // The table is shared by all callers, so lookup and insertion stay under one lock. An empty
    // conversion is kept too, as 0.
    std::lock_guard lock(m);
    auto it = known.find(c);
    if (it != known.end())
        return it->second;
    const std::string g = gbk::fromUtf16(std::u16string_view(&c, 1));
    uint16_t code = 0;
    if (!g.empty())
        code = uint16_t(uint8_t(g[0]) | (g.size() > 1 ? uint8_t(g[1]) << 8 : 0));
    known.emplace(c, code);
    return code;
}

std::string CodeText(uint16_t code)
{
    std::string t;
    if (code & 0xFF) {
        t.push_back(char(code & 0xFF));
        if (code >> 8)
            t.push_back(char(code >> 8));
    }
    return t;
}

int RankOf(const RecogCharResult& c, uint16_t code, int k)
{
    for (int r = 0; r < k && r < 10; ++r)
        if (c.Codes[r] == code)
            return r;
    return k;
}

bool InTop(const RecogCharResult& c, uint16_t code, int k) { return RankOf(c, code, k) < k; }

bool CodeInList(uint16_t code, std::string_view list)
{
    const std::string t = CodeText(code);
    return !t.empty() && FindGbk(list, t) != std::string_view::npos;
}

int LeadingNumber(std::string_view text)
{
    int v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9')
            break;
        // The value stops growing at nine digits, at most 999999999, so an int can not overflow;
        // further digits are skipped.
        if (v < 100000000)
            v = v * 10 + (ch - '0');
    }
    return v;
}

int NumberAt(std::string_view text, int at, int n)
{
    int v = 0;
    // Reading stops at the first non-digit: four bytes of 12X4 give 12.
    for (int i = at; i < at + n; ++i) {
        if (i < 0 || i >= int(text.size()) || text[std::size_t(i)] < '0' || text[std::size_t(i)] > '9')
            break;
        v = v * 10 + (text[std::size_t(i)] - '0');
    }
    return v;
}

} // namespace ocrelle

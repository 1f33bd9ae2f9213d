// Class tables are written as one row of members per class bit, in the
// notation readers check them in: letters and digits stand for themselves,
// every other byte is two hexadecimal digits, X-Y is an inclusive range and
// "-" means no member. ExpandClassRows turns the rows into the 256 class
// words at compile time; a malformed row does not compile.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace spell {

struct ClassRow {
    uint32_t Bit;
    std::string_view Members;
};

namespace notation {

constexpr int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw "not a hexadecimal digit";
}

// One end of a range: a single letter or digit, or two hexadecimal digits.
constexpr int Byte(std::string_view t)
{
    if (t.size() == 1) {
        const char c = t[0];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
        throw "a single character must be a letter or a digit";
    }
    if (t.size() == 2) return HexDigit(t[0]) * 16 + HexDigit(t[1]);
    throw "a member is one character or two hexadecimal digits";
}

}  // namespace notation

template <size_t N>
consteval std::array<uint32_t, 256> ExpandClassRows(const ClassRow (&rows)[N])
{
    std::array<uint32_t, 256> table{};
    for (const ClassRow& row : rows) {
        std::string_view s = row.Members;
        if (s == "-") continue;
        while (!s.empty()) {
            const size_t space = s.find(' ');
            const std::string_view token = s.substr(0, space);
            s = space == std::string_view::npos ? std::string_view{} : s.substr(space + 1);
            const size_t dash = token.find('-');
            const int from = notation::Byte(token.substr(0, dash));
            const int to = dash == std::string_view::npos ? from : notation::Byte(token.substr(dash + 1));
            if (to < from) throw "a range must not run backwards";
            for (int b = from; b <= to; ++b) table[static_cast<size_t>(b)] |= row.Bit;
        }
    }
    return table;
}

}  // namespace spell

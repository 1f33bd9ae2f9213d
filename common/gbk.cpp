#include "gbk.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <stdexcept>

namespace gbk {
namespace {

// One converter per direction and thread; iconv_t is not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv cannot convert between GBK and UTF-16");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; returns false at a sequence it cannot
    // convert (in points at it) and true at the end of the input.
    bool run(const char*& in, size_t& inLeft, std::string& out)
    {
        char buf[1024];
        while (inLeft > 0) {
            char* o = buf;
            size_t oLeft = sizeof buf;
            char* i = const_cast<char*>(in);
            const size_t r = iconv(cd_, &i, &inLeft, &o, &oLeft);
            in = i;
            out.append(buf, size_t(o - buf));
            if (r == size_t(-1) && errno != E2BIG) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

    iconv_t handle() const { return cd_; }

private:
    iconv_t cd_;
};

Converter& toGbk()
{
    thread_local Converter c("CP936", "UTF-16LE");
    return c;
}

Converter& fromGbk()
{
    thread_local Converter c("UTF-16LE", "CP936");
    return c;
}


// Length in code units of the character at position i (a surrogate pair is 2).
size_t unitsAt(std::u16string_view text, size_t i)
{
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        return 2;
    return 1;
}

std::string encodeUnits(std::u16string_view text)
{
    std::string le;
    le.reserve(text.size() * 2);
    for (char16_t c : text) {
        le.push_back(char(c & 0xFF));
        le.push_back(char(c >> 8));
    }
    return le;
}

// Decodes from in up to its end or the first sequence GBK cannot hold,
// straight into out (GBK has no character outside the BMP, so a text of n
// bytes takes at most n units). Returns the bytes decoded.
std::size_t decodeRun(std::string_view in, std::u16string& out)
{
    const std::size_t start = out.size();
    out.resize(start + in.size());
    char* i = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* o = reinterpret_cast<char*>(out.data() + start);
    size_t oLeft = in.size() * 2;
    Converter& c = fromGbk();
    const size_t r = iconv(c.handle(), &i, &inLeft, &o, &oLeft);
    if (r == size_t(-1))
        iconv(c.handle(), nullptr, nullptr, nullptr, nullptr);
    out.resize(start + (in.size() * 2 - oLeft) / 2);
    return in.size() - inLeft;
}

bool isAscii(std::string_view bytes)
{
    for (char b : bytes)
        if (uint8_t(b) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string fromUtf16(std::u16string_view text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // Find the longest run the converter takes; replace what it refuses.
        const std::string le = encodeUnits(text.substr(i));
        const char* in = le.data();
        size_t left = le.size();
        if (toGbk().run(in, left, out))
            break;
        const size_t done = size_t(in - le.data()) / 2;
        i += done;
        out.push_back('?');
        i += unitsAt(text, i);
    }
    return out;
}

std::u16string toUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        i += decodeRun(bytes.substr(i), out);
        if (i >= bytes.size())
            break;
        out.push_back(u'\uFFFD');
        // A lead byte followed by a byte that cannot trail it counts alone.
        i += 1;
    }
    return out;
}

std::optional<std::u16string> toUtf16Strict(std::string_view bytes)
{
    std::u16string out;
    if (isAscii(bytes)) {
        out.assign(bytes.begin(), bytes.end());
        return out;
    }
    if (decodeRun(bytes, out) != bytes.size())
        return std::nullopt;
    return out;
}

std::size_t firstNonGbk(std::string_view bytes)
{
    if (isAscii(bytes))
        return std::string_view::npos;
    std::u16string out;
    const std::size_t done = decodeRun(bytes, out);
    return done == bytes.size() ? std::string_view::npos : done;
}

namespace {

// The code page's characters by lead and trail byte, taken from iconv
// once, so that converting a row costs a table look-up per character
// instead of a trip through iconv's two steps: 0 where GBK has none.
struct DecodeTable {
    static constexpr int Leads = 0xFE - 0x81 + 1;
    static constexpr int Trails = 0xFE - 0x40 + 1;
    char16_t pairs[Leads][Trails] {};
    char16_t single80 = 0;

    DecodeTable()
    {
        std::u16string out;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char pair[2] = {char(lead), char(trail)};
                out.clear();
                if (decodeRun(std::string_view(pair, 2), out) == 2 && out.size() == 1)
                    pairs[lead - 0x81][trail - 0x40] = out[0];
            }
        out.clear();
        if (decodeRun(std::string_view("\x80", 1), out) == 1 && out.size() == 1)
            single80 = out[0];
    }
};

const DecodeTable& decodeTable()
{
    static const DecodeTable table;
    return table;
}

void appendUtf8(char16_t c, std::string& out)
{
    if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

namespace {

// The GBK bytes of every UTF-16 code unit taken alone, found once by
// converting it: counting then needs no conversion. A surrogate, alone or
// in a pair, stands for a character GBK has not: one '?'.
const std::array<std::uint8_t, 0x10000>& unitBytes()
{
    static const auto table = [] {
        std::array<std::uint8_t, 0x10000> t{};
        for (std::uint32_t c = 0; c < 0x10000; ++c) {
            const char16_t unit = char16_t(c);
            t[c] = c >= 0xD800 && c <= 0xDFFF ? 1 : std::uint8_t(fromUtf16(std::u16string_view(&unit, 1)).size());
        }
        return t;
    }();
    return table;
}

// The GBK bytes of the character at position i, of n code units.
size_t charBytes(std::u16string_view text, size_t i, size_t n)
{
    return n == 2 ? 1 : unitBytes()[text[i]];
}

} // namespace

bool appendUtf8Strict(std::string_view bytes, std::string& out)
{
    const DecodeTable& table = decodeTable();
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = uint8_t(bytes[i]);
        if (b < 0x80) {
            // A run of ASCII goes over whole.
            std::size_t e = i + 1;
            while (e < n && uint8_t(bytes[e]) < 0x80)
                ++e;
            out.append(bytes.data() + i, e - i);
            i = e;
            continue;
        }
        char16_t c = 0;
        if (b == 0x80) {
            c = table.single80;
            i += 1;
        } else if (b <= 0xFE && i + 1 < n) {
            const auto t = uint8_t(bytes[i + 1]);
            if (t >= 0x40 && t <= 0xFE)
                c = table.pairs[b - 0x81][t - 0x40];
            i += 2;
        }
        if (c == 0)
            return false;
        appendUtf8(c, out);
    }
    return true;
}

std::size_t byteLength(std::u16string_view text)
{
    const auto& bytes = unitBytes();
    size_t total = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            ++total;
            continue;
        }
        if (unitsAt(text, i) == 2)
            ++i;
        total += bytes[c];
    }
    return total;
}

std::u16string cutToBytes(std::u16string_view text, std::size_t maxBytes)
{
    size_t used = 0;
    size_t i = 0;
    while (i < text.size()) {
        const size_t n = unitsAt(text, i);
        const size_t bytes = charBytes(text, i, n);
        if (used + bytes > maxBytes)
            break;
        used += bytes;
        i += n;
    }
    return std::u16string(text.substr(0, i));
}

std::size_t charBytesAt(std::string_view gbkText, std::size_t pos)
{
    const auto lead = uint8_t(gbkText[pos]);
    if (lead >= 0x81 && lead <= 0xFE && pos + 1 < gbkText.size()) {
        const auto trail = uint8_t(gbkText[pos + 1]);
        if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F)
            return 2;
    }
    return 1;
}

std::string_view cutGbkBytes(std::string_view gbkText, std::size_t maxBytes)
{
    size_t used = 0;
    while (used < gbkText.size()) {
        const size_t n = charBytesAt(gbkText, used);
        if (used + n > maxBytes)
            break;
        used += n;
    }
    return gbkText.substr(0, used);
}

} // namespace gbk

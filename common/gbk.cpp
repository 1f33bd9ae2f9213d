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
    size_t i = 0;
    while (i < bytes.size()) {
        std::string le;
        const char* in = bytes.data() + i;
        size_t left = bytes.size() - i;
        const bool whole = fromGbk().run(in, left, le);
        for (size_t k = 0; k + 1 < le.size(); k += 2)
            out.push_back(char16_t(uint8_t(le[k]) | (uint8_t(le[k + 1]) << 8)));
        if (whole)
            break;
        i = size_t(in - bytes.data());
        out.push_back(u'\uFFFD');
        // A lead byte followed by a byte that cannot trail it counts alone.
        i += 1;
    }
    return out;
}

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

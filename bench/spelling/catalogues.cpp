/*
 * Turns the .mo message catalogues of one locale into a flat list of word tokens. TextTokens sorts
 * the catalogue files and passes each to Translations, which pulls out the translated strings and
 * converts them to UTF-8. Each string is then decoded to code points, so that letters can be
 * tested and cut one by one, and the accepted runs are encoded back. Nothing is kept between
 * calls, and a folder that can't be opened gives an empty list.
 */
#include "catalogues.h"

#include <dirent.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace catalogues {

// The lead byte sets the length and the mask: C3 A9 has length 2, so 0xC3 & 0x1F gives 3, and 3 <<
// 6 | 0x29 gives U+00E9. A sequence cut off by the end of the string yields what was gathered so
// far.
std::u32string Decode(const std::string& s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        char32_t c = len == 1 ? b : b & (0x3F >> (len - 1));
        for (int k = 1; k < len && i + k < s.size(); ++k) c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<size_t>(len);
    }
    return out;
}

namespace {

// Reads in the machine's byte order. Past the end it returns 0, so an empty or unopened file fails
// the magic number test.
uint32_t Word32(const std::string& b, size_t at)
{
    if (at + 4 > b.size()) return 0;
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The translated texts of a message catalogue, as UTF-8.
std::vector<std::string> Translations(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string b = ss.str();
    std::vector<std::string> out;
    if (Word32(b, 0) != 0x950412deu) return out;  // a big-endian catalogue: none on this machine
    const uint32_t n = Word32(b, 8), table = Word32(b, 16);
    std::string charset = "UTF-8";
    for (uint32_t i = 0; i < n; ++i) {
        // Each table entry is eight bytes, length then offset: with the table at 100, entry 2 is
        // read at 116 and 120.
        const uint32_t len = Word32(b, table + 8 * i), off = Word32(b, table + 8 * i + 4);
        if (static_cast<size_t>(off) + len > b.size()) break;
        std::string text = b.substr(off, len);
        if (i == 0) {  // the header
            const size_t c = text.find("charset=");
            // With no space or newline after the name, the count is huge and substr stops at the
            // end of the text.
            if (c != std::string::npos) charset = text.substr(c + 8, text.find_first_of(" \n", c) - c - 8);
            continue;
        }
        std::replace(text.begin(), text.end(), '\0', '\n');  // plural forms
        out.push_back(text);
    }
    if (charset != "UTF-8" && charset != "utf-8") {
        iconv_t cd = iconv_open("UTF-8", charset.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) return {};
        for (std::string& t : out) {
            std::string u(t.size() * 4 + 4, '\0');
            char* src = t.data();
            char* dst = u.data();
            size_t sl = t.size(), dl = u.size();
            // Resets the shift state, so a text that failed halfway doesn't affect the next.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // An unconvertible text becomes empty and gives no tokens. Otherwise dl is the unused
            // room: 16 bytes with 12 left keeps 4.
            if (iconv(cd, &src, &sl, &dst, &dl) == static_cast<size_t>(-1)) u.clear();
            else u.resize(u.size() - dl);
            t = u;
        }
        iconv_close(cd);
    }
    return out;
}

bool IsLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0x17F && c != 0xD7 && c != 0xF7);
}

std::string Encode(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
        else out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F)),
             out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

std::vector<std::string> TextTokens(const std::string& locale, size_t maxTokens, bool apostrophes)
{
    const std::string folder = "/usr/share/locale/" + locale + "/LC_MESSAGES/";
    std::vector<std::string> files;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".mo") == 0) files.push_back(folder + name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the cut at maxTokens repeatable.
    std::sort(files.begin(), files.end());
    std::vector<std::string> tokens;
    for (const std::string& file : files)
        for (const std::string& text : Translations(file)) {
            std::u32string t = Decode(text);
            // Deleted rather than replaced, so "Sa_ve" stays one word.
            t.erase(std::remove_if(t.begin(), t.end(), [](char32_t c) { return c == U'_' || c == U'&'; }), t.end());
            std::replace(t.begin(), t.end(), U'\u2019', U'\'');
            for (size_t i = 0; i < t.size();) {
                if (!IsLetter(t[i])) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < t.size() && (IsLetter(t[j]) || (apostrophes && t[j] == U'\'' && j + 1 < t.size() && IsLetter(t[j + 1]))))
                    ++j;
                if (apostrophes && j < t.size() && t[j] == U'\'') ++j;  // an elided word ends in it
                const char32_t before = i ? t[i - 1] : U' ';
                const char32_t after = j < t.size() ? t[j] : U' ';
                // Directives, variables, markup, paths and words glued to digits are not words of the text.
                const bool code = std::u32string_view(U"%$\\<{/@.").find(before) != std::u32string_view::npos ||
                                  std::u32string_view(U"(>}/@=").find(after) != std::u32string_view::npos ||
                                  (before >= U'0' && before <= U'9') || (after >= U'0' && after <= U'9');
                // The limit of 64 counts code points, not bytes.
                if (!code && j - i <= 64) tokens.push_back(Encode(t.substr(i, j - i)));
                if (maxTokens && tokens.size() >= maxTokens) return tokens;
                i = j;
            }
        }
    return tokens;
}

}  // namespace catalogues

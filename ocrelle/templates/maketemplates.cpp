// Renders the engine's template file: every class in the Chinese faces
// (Noto CJK Sans and Serif, Zen Hei, UMing; digits and 'X' in OCR-B as
// well), each font one template averaged over a few sizes and
// degradations; the OCR-B alphabet of the machine-readable lines as
// separate templates.
// maketemplates <classes.utf8.txt> <surnames.utf8.txt> <output>
#include "engine/templates.h"
#include "glyphs.h"

#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

using namespace ocrelle;
using namespace ocrelle::glyphs;

namespace {

const char MrzAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

// A file that cannot be opened gives an empty string; for the class list the count check in main()
// then fails.
std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// GBK bytes of one character in text order (first byte low), or 0.
uint16_t GbkCode(char32_t ch)
{
    if (ch < 0x80)
        return uint16_t(ch);
    iconv_t cd = iconv_open("GBK", "UTF-32LE");
    // UTF-32LE wants the low byte first; the top byte is 0 for every code point.
    char in[4] = {char(ch & 0xFF), char((ch >> 8) & 0xFF), char((ch >> 16) & 0xFF), 0};
    char out[4]{};
    char* ip = in;
    char* op = out;
    std::size_t il = 4, ol = 4;
    // ol is the room left of 4, so 2 means exactly two bytes were written. The bytes C4 EA of 年
    // are returned as 0xEAC4.
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != std::size_t(-1) && ol == 2;
    iconv_close(cd);
    return ok ? uint16_t(uint8_t(out[0]) | uint8_t(out[1]) << 8) : 0;
}

// Appends one feature per rendering. On false, out may already hold the earlier ones, so a caller
// must drop it.
bool Template(const Renderer& r, Font font, char32_t ch, const Degradation* ds, std::size_t n, std::vector<Feature>& out)
{
    for (std::size_t i = 0; i < n; ++i) {
        const GlyphImage g = r.render(font, ch, ds[i]);
        Feature f{};
        if (g.empty() || !CellFeature(g.rows.data(), g.left, g.top, g.right, g.bottom, f))
            return false;
        out.push_back(f);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: maketemplates <classes> <surnames> <output>\n");
        return 2;
    }
    const Renderer r;
    if (!r.ready()) {
        std::fprintf(stderr, "maketemplates: a Chinese or OCR-B font is missing\n");
        return 1;
    }
    // A class's index is its place in the file, newlines not counted; X follows as the last one.
    std::u32string classes;
    for (char32_t c : FromUtf8(ReadAll(argv[1])))
        if (c != U'\n')
            classes += c;
    classes += U'X';
    if (classes.size() != std::size_t(TemplateClassCount)) {
        // The appended X is left out of the number shown.
        std::fprintf(stderr, "maketemplates: %zu classes, not %d\n", classes.size() - 1, EngineClassCount);
        return 1;
    }
    // The readers ask for these classes by index.
    const struct {
        int index;
        char32_t ch;
    } pinned[] = {{YearClass, U'年'}, {MonthClass, U'月'}, {DayClass, U'日'}};
    for (const auto& p : pinned)
        if (classes[std::size_t(p.index)] != p.ch) {
            std::fprintf(stderr, "maketemplates: class %#x is not its pinned character\n", p.index);
            return 1;
        }
    for (int d = 0; d < 10; ++d)
        if (classes[std::size_t(FirstDigitClass + d)] != char32_t(U'0' + d)) {
            std::fprintf(stderr, "maketemplates: the digits are not at %#x\n", FirstDigitClass);
            return 1;
        }
    // find() below returns the first match only, so each character may have just one index. An X
    // in the file is caught here too, as one was appended.
    if (std::set<char32_t>(classes.begin(), classes.end()).size() != classes.size()) {
        std::fprintf(stderr, "maketemplates: a class is listed twice\n");
        return 1;
    }
    TemplateSet set;
    for (char32_t c : FromUtf8(ReadAll(argv[2]))) {
        if (c == U'\n')
            continue;
        // npos is tested first: as an int it would be -1 and pass the range test.
        const auto at = classes.find(c);
        if (at == std::u32string::npos || int(at) > LastChineseClass) {
            std::fprintf(stderr, "maketemplates: a surname is not a class\n");
            return 1;
        }
        set.surnames.push_back(uint16_t(at));
    }
    // Codes are stored in class order, one each, so the class index finds them; a missing one
    // stops the run before any rendering.
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const uint16_t code = GbkCode(classes[c]);
        if (!code) {
            std::fprintf(stderr, "maketemplates: class %zu has no GBK code\n", c);
            return 1;
        }
        set.codes.push_back(code);
    }
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const bool digitLike = classes[c] < 0x80;
        const std::size_t before = set.charClass.size();
        // A digit or X gets up to five templates, another class up to four, since a font that
        // lacks the character is skipped. The number varies, so charClass names the class of each
        // template.
        for (Font font : AllFonts) {
            if (font == Font::OcrB && !digitLike)
                continue;
            std::vector<Feature> fs;
            if (!Template(r, font, classes[c], CharRenderings, std::size(CharRenderings), fs))
                continue;
            // The four renderings become one mean; features are laid end to end in the order of
            // charClass.
            const Feature m = MeanFeature(fs.data(), int(fs.size()));
            set.charClass.push_back(uint16_t(c));
            set.charFeatures.insert(set.charFeatures.end(), m.begin(), m.end());
        }
        if (set.charClass.size() == before) {
            std::fprintf(stderr, "maketemplates: no font has class %zu\n", c);
            return 1;
        }
    }
    // No averaging here: 37 characters by 4 renderings give 148 templates, each stored under its
    // character rather than a class index. A single failed rendering ends the run.
    for (const char* p = MrzAlphabet; *p; ++p) {
        std::vector<Feature> fs;
        if (!Template(r, Font::OcrB, char32_t(*p), MrzRenderings, std::size(MrzRenderings), fs)) {
            std::fprintf(stderr, "maketemplates: OCR-B lacks '%c'\n", *p);
            return 1;
        }
        for (const Feature& f : fs) {
            set.mrzChars.push_back(uint8_t(*p));
            set.mrzFeatures.insert(set.mrzFeatures.end(), f.begin(), f.end());
        }
    }
    // Written last, so a failed check leaves an earlier output file as it was.
    if (!WriteTemplateFile(argv[3], set)) {
        std::fprintf(stderr, "maketemplates: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

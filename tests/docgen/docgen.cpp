/*
 * Builds synthetic identity document pages from a seed and a set of options, together with the
 * truth about what was printed. Generate first makes a holder, then lays out the chosen type by
 * drawing text and a portrait onto a page of three bytes per pixel, and last turns, brightens,
 * blurs and roughens the page. Printing returns the ink boxes that go into the truth, so picture
 * and truth come from the same glyphs. Values come from one seeded stream, so adding, dropping or
 * reordering a draw changes what follows it. The remaining functions write the truth as JSON, draw
 * it over a page and save a page as PPM.
 */
#include "docgen.h"

#include "docchecks.h"

#include "glyphs.h"
#include "reading/Nation.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>

namespace docgen {
namespace {

// Cards are printed as if issued in this year, so a seed gives one page.
constexpr int CurrentYear = 2025;

// Each entry is one character, which lets makeHolder count name length in characters, surname
// included. The table's size enters the draw, so a new entry changes the names that existing seeds
// give.
const char16_t* const Surnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵", u"吴", u"周", u"徐", u"孙",
                                    u"马", u"朱", u"胡", u"郭", u"何", u"高", u"林", u"罗", u"郑", u"梁", u"谢", u"宋",
                                    u"唐", u"许", u"韩", u"冯", u"邓", u"曹", u"彭", u"曾", u"肖", u"田", u"董", u"袁"};
// Characters that stand here twice, such as 秀 and 英, are drawn twice as often.
const char16_t GivenChars[] = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华建国志红玉梅飞鹏辉云海波宁晓燕斌";

// Province, city and one district are joined in this order to start an address, and code starts
// the holder's number. makeHolder draws a district index from 0 to 2, so a row needs three
// districts.
struct Place {
    const char16_t* province; // empty for a municipality
    const char16_t* city;
    const char16_t* code;     // area code of the number
    const char16_t* districts[3];
};
const Place Places[] = {
    {u"", u"北京市", u"110101", {u"东城区", u"西城区", u"朝阳区"}},
    {u"", u"上海市", u"310104", {u"徐汇区", u"长宁区", u"静安区"}},
    {u"", u"天津市", u"120101", {u"和平区", u"河西区", u"南开区"}},
    {u"河北省", u"石家庄市", u"130102", {u"长安区", u"桥西区", u"新华区"}},
    {u"山西省", u"太原市", u"140105", {u"小店区", u"迎泽区", u"杏花岭区"}},
    {u"江苏省", u"南京市", u"320102", {u"玄武区", u"秦淮区", u"鼓楼区"}},
    {u"浙江省", u"杭州市", u"330102", {u"上城区", u"拱墅区", u"西湖区"}},
    {u"广东省", u"广州市", u"440103", {u"荔湾区", u"越秀区", u"海珠区"}},
    {u"四川省", u"成都市", u"510104", {u"锦江区", u"青羊区", u"金牛区"}},
    {u"湖北省", u"武汉市", u"420102", {u"江岸区", u"江汉区", u"武昌区"}},
};
const char16_t* const Streets[] = {u"解放路", u"人民大街", u"建设路", u"中山北路", u"和平里", u"文化街", u"胜利西路", u"光明巷"};
const char* const LatinSurnames[] = {"WANG", "LI", "ZHANG", "LIU", "CHEN", "YANG", "HUANG", "ZHAO", "ZHOU", "XU"};
const char* const LatinGiven[] = {"WEI", "FANG", "NA", "XIUYING", "MIN", "JING", "LEI", "JUN", "YANG", "JIE", "TAO"};

// Pads with zeros on the left up to a least width and never cuts: num(7, 2) gives "07", num(1985,
// 2) gives "1985". Meant for values of zero and above, since zeros would go before a minus sign.
std::u16string num(int v, int width = 0)
{
    std::string s = std::to_string(v);
    while (int(s.size()) < width)
        s.insert(s.begin(), '0');
    return std::u16string(s.begin(), s.end());
}
// The same padding as num, kept in bytes for the passport's machine-readable lines.
std::string ascii(int v, int width)
{
    std::string s = std::to_string(v);
    while (int(s.size()) < width)
        s.insert(s.begin(), '0');
    return s;
}

class Rng {
public:
    explicit Rng(uint32_t seed) : g_(seed) {}
    // Takes the remainder of one raw draw instead of a library distribution, whose results may
    // differ between libraries. Needs hi >= lo; with hi equal to lo it still uses up a draw.
    int range(int lo, int hi) { return lo + int(g_() % uint32_t(hi - lo + 1)); } // inclusive
    double normal() // Box-Muller on our own draws: the same bytes on every library
    {
        // The added 1 keeps u1 above zero, where the logarithm would be infinite, and the divisor
        // 2^32 + 1 keeps it below one. A call takes two draws from the stream, u1 first, and
        // returns one value.
        const double u1 = (double(g_()) + 1.0) / 4294967297.0, u2 = double(g_()) / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }
    template <typename T, std::size_t N>
    const T& pick(const T (&a)[N])
    {
        return a[std::size_t(range(0, int(N) - 1))];
    }

private:
    std::mt19937 g_;
};

// ---- fonts ----

class Fonts {
public:
    // Opens just the three faces that the tuned pages use. A missing file throws, and since
    // fonts() holds the object in a static, the next call to fonts() tries again.
    Fonts()
    {
        if (FT_Init_FreeType(&lib_))
            throw std::runtime_error("FreeType does not start");
        using ocrelle::glyphs::Font;
        sans_ = open(Font::Sans);
        serif_ = open(Font::Serif);
        ocrb_ = open(Font::OcrB);
    }
    ~Fonts()
    {
        // Faces belong to the library, so they are closed before it. Entries of extra_ that were
        // not asked for are still null and are skipped.
        for (FT_Face f : {sans_, serif_, ocrb_, extra_[0], extra_[1], extra_[2]})
            if (f)
                FT_Done_Face(f);
        FT_Done_FreeType(lib_);
    }
    FT_Face cjk(bool serif) const { return serif ? serif_ : sans_; }
    FT_Face ocrb() const { return ocrb_; }
    // The faces beyond the tuned envelope, opened on first use
    // so that pages of the tuned envelope need none of them.
    FT_Face cjk(const Options& o) const
    {
        // Only Template lets the serif option decide; the other values name their face outright.
        switch (o.face) {
        case Face::Template: return cjk(o.serif);
        case Face::Sans: return sans_;
        case Face::Serif: return serif_;
        case Face::Hei: return extra(0);
        case Face::Ming: return extra(1);
        }
        return sans_;
    }
    FT_Face ocrb(const Options& o) const { return o.ocrbSharp ? extra(2) : ocrb_; }

private:
    // Opens a face at its first request and keeps it until the destructor. The lock spans the test
    // and the opening, so two first requests can't open the same face twice. When opening fails
    // the slot stays null, and a later call tries again.
    FT_Face extra(int which) const
    {
        using ocrelle::glyphs::Font;
        using ocrelle::glyphs::FontFiles;
        // The order here is what the two callers above count on: 0 is Hei, 1 is Ming, 2 is the
        // OCR-B file with its own fixed path.
        static const ocrelle::glyphs::FontFile files[] = {FontFiles[int(Font::Hei)], FontFiles[int(Font::Ming)],
                                                          {"/usr/share/fonts/opentype/ocr-b/OCRBS.otf", 0}};
        std::lock_guard<std::mutex> hold(extraLock_);
        if (!extra_[which]) {
            FT_Face f = nullptr;
            if (FT_New_Face(lib_, files[which].path, files[which].index, &f))
                throw std::runtime_error(std::string("font missing: ") + files[which].path);
            extra_[which] = f;
        }
        return extra_[which];
    }
    mutable std::mutex extraLock_;
    mutable FT_Face extra_[3]{};

    // The enum value is the index into FontFiles, so the two must keep the same order. file.index
    // chooses a face inside a file that holds several.
    FT_Face open(ocrelle::glyphs::Font font)
    {
        const ocrelle::glyphs::FontFile& file = ocrelle::glyphs::FontFiles[int(font)];
        FT_Face f = nullptr;
        if (FT_New_Face(lib_, file.path, file.index, &f))
            throw std::runtime_error(std::string("font missing: ") + file.path);
        return f;
    }
    FT_Library lib_{};
    FT_Face sans_{}, serif_{}, ocrb_{};
};

// Starts FreeType when the first page is made and shares the faces among later pages. print
// changes a face's pixel size, so it sets the size anew on each call and relies on nothing left
// from before.
const Fonts& fonts()
{
    static const Fonts f;
    return f;
}

// Blue comes first, as in the page's bytes, so a colour written {255, 0, 0} is blue, not red.
struct Ink {
    uint8_t b, g, r;
};

// Draws straight into a page it doesn't own. The page must be allocated with 24 bits per pixel
// before anything is drawn, as both methods step by three bytes.
struct Canvas {
    ocrelle::Bitmap& page;
    // Both corners belong to the rectangle, so equal corners paint one pixel. Parts off the page
    // are cut away, and a rectangle with its corners reversed paints nothing, which is how empty
    // truth boxes pass through harmlessly.
    void fill(int x0, int y0, int x1, int y1, Ink c)
    {
        for (int y = std::max(y0, 0); y <= std::min(y1, page.height - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, page.width - 1); ++x) {
                uint8_t* p = page.row(y) + 3 * x;
                p[0] = c.b, p[1] = c.g, p[2] = c.r;
            }
    }
    // Mixes by glyph coverage from 0 to 255: 0 leaves the pixel, 255 replaces it. Ink 28 on paper
    // 205 at alpha 128 gives (205 * 127 + 28 * 128) / 255 = 116.
    void blend(int x, int y, Ink c, int alpha)
    {
        if (x < 0 || y < 0 || x >= page.width || y >= page.height)
            return;
        uint8_t* p = page.row(y) + 3 * x;
        p[0] = uint8_t((p[0] * (255 - alpha) + c.b * alpha) / 255);
        p[1] = uint8_t((p[1] * (255 - alpha) + c.g * alpha) / 255);
        p[2] = uint8_t((p[2] * (255 - alpha) + c.r * alpha) / 255);
    }
};

// Prints a text with its baseline at y; gives the line's truth (ink boxes).
LineTruth print(Canvas& cv, FT_Face face, int em, int x, int baseline, const std::u16string& text, Ink ink,
                const std::string& role, int spacing = 0)
{
    // The box starts inside out, so the first inked character sets all four sides through min and
    // max. A right side of -1 marks a box without ink.
    LineTruth line{role, text, {1 << 30, 1 << 30, -1, -1}, {}};
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(em));
    int pen = x;
    for (char16_t ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot g = face->glyph;
        // bitmap_top counts upwards from the baseline while page rows count downwards, hence the
        // subtraction.
        const int gx = pen + g->bitmap_left, gy = baseline - g->bitmap_top;
        Box box{1 << 30, 1 << 30, -1, -1};
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned c = 0; c < g->bitmap.width; ++c) {
                // The rendered bitmap holds one coverage byte per pixel, and its rows are pitch
                // bytes apart, which may be more than width.
                const int a = g->bitmap.buffer[r * unsigned(g->bitmap.pitch) + c];
                if (!a)
                    continue;
                cv.blend(gx + int(c), gy + int(r), ink, a);
                // Only pixels at least half covered widen the truth box, so the pale smoothed rim
                // of a glyph doesn't count as its edge. The box is taken before blend cuts at the
                // page's border.
                if (a >= 128) {
                    box.left = std::min(box.left, gx + int(c));
                    box.right = std::max(box.right, gx + int(c));
                    box.top = std::min(box.top, gy + int(r));
                    box.bottom = std::max(box.bottom, gy + int(r));
                }
            }
        // A space leaves no ink and gets no entry, so chars can be shorter than text and the two
        // must not be matched by index. The birth line of the second-generation card has such
        // spaces.
        if (box.right >= 0) {
            line.chars.push_back({std::u16string(1, ch), box});
            line.box.left = std::min(line.box.left, box.left);
            line.box.top = std::min(line.box.top, box.top);
            line.box.right = std::max(line.box.right, box.right);
            line.box.bottom = std::max(line.box.bottom, box.bottom);
        }
        // FreeType gives the advance in 64ths of a pixel: 2560 >> 6 moves the pen by 40. The
        // spacing is added after each character.
        pen += int(g->advance.x >> 6) + spacing;
    }
    return line;
}

// A textured portrait: mid-tones with a darker head shape and strong noise.
void photo(Canvas& cv, Rng& rng, Box b, int base)
{
    // The head is an ellipse a little above the middle. For the box 625..905 by 85..495 its centre
    // is (765, 257.2) and its radii are 84 and 123.
    const double cx = (b.left + b.right) / 2.0, cy = b.top + (b.bottom - b.top) * 0.42;
    const double rx = (b.right - b.left) * 0.3, ry = (b.bottom - b.top) * 0.3;
    for (int y = b.top; y <= b.bottom; ++y)
        for (int x = b.left; x <= b.right; ++x) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            const bool head = dx * dx + dy * dy < 1.0;
            // The shoulders begin a tenth of a radius below the head, so the two darkenings don't
            // add up. Their half width, 1.8 * 0.3 = 0.54 of the box, is more than half of it, so
            // the band reaches both sides.
            const bool shoulders = y > cy + ry * 1.1 && std::abs(x - cx) < rx * 1.8;
            // Each pixel takes one normal value, which is two draws, so a change in a photo's size
            // shifts whatever is drawn from the stream later, such as the text size. At base 150
            // the head averages about 105 and the shoulders about 115.
            int v = base + int(rng.normal() * 24) - (head ? 45 : 0) - (shoulders ? 35 : 0);
            v = std::clamp(v, 0, 255);
            cv.fill(x, y, x, y, {uint8_t(v), uint8_t(v), uint8_t(std::min(v + 8, 255))});
        }
}

// Blurs first and adds noise second, because a blur after the noise would smooth it away. Amounts
// near zero skip their step, and without noise no draws are taken.
void degrade(ocrelle::Bitmap& page, Rng& rng, double blur, double noise)
{
    if (blur > 0.05) {
        // Three standard deviations on either side hold nearly all of the bell curve: a blur of
        // 0.8 gives r = 3 and 7 weights, 0.4 gives r = 2 and 5 weights.
        const int r = int(std::ceil(3 * blur));
        std::vector<double> k(std::size_t(2 * r + 1));
        double s = 0;
        for (int i = -r; i <= r; ++i)
            s += k[std::size_t(i + r)] = std::exp(-i * i / (2 * blur * blur));
        // Weights that add up to one leave flat areas at their brightness.
        for (double& v : k)
            v /= s;
        // The blur is done along rows from page into tmp, then along columns from tmp back into
        // page. Separate source and target keep a pixel from reading neighbours that are already
        // blurred, and two passes bring the result back to page.
        ocrelle::Bitmap tmp = page;
        for (int pass = 0; pass < 2; ++pass) {
            const ocrelle::Bitmap& src = pass == 0 ? page : tmp;
            ocrelle::Bitmap& dst = pass == 0 ? tmp : page;
            for (int y = 0; y < page.height; ++y)
                for (int x = 0; x < page.width; ++x)
                    for (int ch = 0; ch < 3; ++ch) {
                        double acc = 0;
                        for (int i = -r; i <= r; ++i) {
                            // Beyond the border the edge pixel is repeated, so the page doesn't
                            // darken towards its edges.
                            const int xx = pass == 0 ? std::clamp(x + i, 0, page.width - 1) : x;
                            const int yy = pass == 1 ? std::clamp(y + i, 0, page.height - 1) : y;
                            acc += k[std::size_t(i + r)] * src.row(yy)[3 * xx + ch];
                        }
                        dst.row(y)[3 * x + ch] = uint8_t(std::clamp(int(acc + 0.5), 0, 255));
                    }
        }
    }
    if (noise > 0.01)
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                // One value serves the three channels, so the noise is grey and adds no colour
                // specks.
                const int d = int(std::lround(rng.normal() * noise));
                for (int ch = 0; ch < 3; ++ch)
                    page.row(y)[3 * x + ch] = uint8_t(std::clamp(page.row(y)[3 * x + ch] + d, 0, 255));
            }
}

// Turns the page about the card's centre, as a card lying askew on the
// scanner's glass: what the turn uncovers takes the colour of the page's
// top-left pixel (the scanner's lid or the page itself). Truth boxes become
// the bounding boxes of their turned corners.
void turn(ocrelle::Bitmap& page, Truth& t, double degrees)
{
    // Rows count downwards, so a positive angle turns clockwise as seen on the page.
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    const double cx = (t.card.left + t.card.right) / 2.0, cy = (t.card.top + t.card.bottom) / 2.0;
    // Pixels are read from a copy because the page is overwritten during the loop. The fill colour
    // points into the copy for the same reason: the page's own first pixel may change at the first
    // step.
    const ocrelle::Bitmap src = page;
    const uint8_t* fill = src.row(0);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // The source of (x, y): the inverse turn.
            const double sx = cx + (x - cx) * c + (y - cy) * s, sy = cy - (x - cx) * s + (y - cy) * c;
            // The four pixels around the source point are mixed by distance. floor is needed
            // rather than a plain cast, which would round -0.5 to 0 and make the fraction negative
            // just outside the page.
            const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            uint8_t* out = page.row(y) + 3 * x;
            for (int ch = 0; ch < 3; ++ch) {
                // Each neighbour is tested on its own, so a point on the border mixes page and
                // fill colour instead of jumping from one to the other.
                auto at = [&](int xx, int yy) -> double {
                    return xx < 0 || yy < 0 || xx >= src.width || yy >= src.height ? fill[ch] : src.row(yy)[3 * xx + ch];
                };
                const double v = (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0))
                                 + fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
                out[ch] = uint8_t(std::clamp(int(v + 0.5), 0, 255));
            }
        }
    // Uses the forward turn, the opposite of the mapping used for pixels above. Sides are rounded
    // outwards so the turned corners stay inside, then cut to the page. At 3 degrees a box of 100
    // by 40 grows to about 102 wide, so turned boxes are looser than the ink.
    auto moveBox = [&](Box& b) {
        Box r{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        for (const int x : {b.left, b.right})
            for (const int y : {b.top, b.bottom}) {
                const double nx = cx + (x - cx) * c - (y - cy) * s, ny = cy + (x - cx) * s + (y - cy) * c;
                r.left = std::min(r.left, int(std::floor(nx)));
                r.right = std::max(r.right, int(std::ceil(nx)));
                r.top = std::min(r.top, int(std::floor(ny)));
                r.bottom = std::max(r.bottom, int(std::ceil(ny)));
            }
        r.left = std::max(r.left, 0), r.top = std::max(r.top, 0);
        r.right = std::min(r.right, page.width - 1), r.bottom = std::min(r.bottom, page.height - 1);
        b = r;
    };
    moveBox(t.card);
    moveBox(t.photo);
    for (auto& l : t.lines) {
        moveBox(l.box);
        for (auto& ch : l.chars)
            moveBox(ch.box);
    }
}

// Adds the same amount to each colour byte and stops at 0 and 255; a negative lift darkens. Card
// paper of 200 to 212 turns pure white at a lift of 100.
void brighten(ocrelle::Bitmap& page, int lift)
{
    for (int y = 0; y < page.height; ++y)
        for (int i = 0; i < 3 * page.width; ++i)
            page.row(y)[i] = uint8_t(std::clamp(page.row(y)[i] + lift, 0, 255));
}

// ---- holders ----

// Characters per address line at the spacing below.
int AddressPerLine(DocType t) { return t == DocType::DrivePermit ? 16 : t == DocType::SecondGeneration ? 9 : 11; }

// Fills a holder and cuts the address into lines. A fixed nameLength or addressLines skips its
// draw and so changes the values drawn afterwards, while a fixed birth date is put in after its
// draws and leaves them as they were.
Holder makeHolder(Rng& rng, const Options& o, std::vector<std::u16string>& addressLines)
{
    Holder h;
    // Zero means a random length. The length counts the surname, so 2 gives one given character.
    const int n = o.nameLength ? std::clamp(o.nameLength, 2, 4) : rng.range(2, 4);
    h.name = rng.pick(Surnames);
    while (int(h.name.size()) < n)
        h.name += GivenChars[rng.range(0, int(std::char_traits<char16_t>::length(GivenChars)) - 1)];
    const bool male = rng.range(0, 1) == 0;
    h.sex = male ? u"男" : u"女";
    // Three draws in four take entry 0 outright; the fourth picks among the 56 entries 0 to 55,
    // entry 0 included.
    const int nation = rng.range(0, 3) ? 0 : rng.range(0, 55);
    h.nation = std::u16string(NationNames[std::size_t(nation)].utf16(),
                              std::size_t(NationNames[std::size_t(nation)].size()));
    h.birthYear = rng.range(1930, 2005);
    h.birthMonth = rng.range(1, 12);
    // Stopping at 28 makes the day valid in any month without a calendar.
    h.birthDay = rng.range(1, 28);
    // birthYear alone switches the fixed date on; a month or day given without it has no effect.
    if (o.birthYear)
        h.birthYear = o.birthYear, h.birthMonth = std::clamp(o.birthMonth, 1, 12), h.birthDay = std::clamp(o.birthDay, 1, 28);
    const Place& place = rng.pick(Places);
    std::u16string address = std::u16string(place.province) + place.city + place.districts[rng.range(0, 2)]
                             + rng.pick(Streets) + num(rng.range(1, 300)) + u"号";
    // The permit prints its address on one line; the cards wrap theirs at
    // the width their value column leaves.
    const bool permit = o.type == DocType::DrivePermit;
    int lines = permit ? 1 : o.addressLines ? std::clamp(o.addressLines, 1, 3) : rng.range(1, 3);
    const std::size_t perLine = std::size_t(AddressPerLine(o.type));
    // A given address is cut to what the type can hold, 16, 27 or 33 characters, and sets its own
    // line count whatever addressLines says: 20 characters at 9 per line need (20 + 8) / 9 = 3
    // lines.
    if (!o.address.empty()) {
        address = o.address.substr(0, perLine * (permit ? 1 : 3));
        lines = permit ? 1 : int((address.size() + perLine - 1) / perLine);
    }
    // Lengthens a drawn address until it really needs the lines asked for. Three lines of 9 need
    // more than 18 characters, so building and unit parts are added in turn until that is passed;
    // for one line nothing is added.
    for (int extra = 0; o.address.empty() && address.size() <= perLine * std::size_t(lines - 1); ++extra)
        address += extra % 2 == 0 ? num(rng.range(1, 30)) + u"栋" + num(rng.range(1, 6)) + u"-" + num(rng.range(1, 12)) + u"室"
                                  : u"第" + num(rng.range(1, 9)) + u"单元";
    if (address.size() > perLine * std::size_t(lines))
        address.resize(perLine * std::size_t(lines));
    h.address = address;
    // Lines of even length, none longer than the column allows.
    const std::size_t even = (address.size() + std::size_t(lines) - 1) / std::size_t(lines);
    // even rounds up, so 20 characters in 3 lines give 7, 7 and 6 rather than 9, 9 and 2. As the
    // address was cut to perLine * lines above, no piece exceeds perLine.
    for (std::size_t k = 0; k < address.size(); k += even)
        addressLines.push_back(address.substr(k, even));
    // The serial is odd for a man and even for a woman, from 0 to 999: a draw of 123 for a man
    // gives 247. It has to agree with h.sex chosen above.
    const int seq = rng.range(0, 499) * 2 + (male ? 1 : 0);
    // These two types carry the 15-digit number: 6 for the area, 6 for a date with a two-digit
    // year, 3 for the serial. It has no check character, so wrongCheck does nothing here.
    if (o.type == DocType::FirstGeneration || o.type == DocType::WholeArea) {
        h.number = std::u16string(place.code) + num(h.birthYear % 100, 2) + num(h.birthMonth, 2) + num(h.birthDay, 2)
                   + num(seq, 3);
        // The card is issued no earlier than the year of the 16th birthday. The inner min keeps
        // the range valid for late births: 2015 gives 2031, cut to 2025, so the year is 2025.
        const int issueYear = rng.range(std::min(h.birthYear + 16, CurrentYear), CurrentYear);
        h.issueDate = num(issueYear) + u"年" + num(rng.range(1, 12), 2) + u"月" + num(rng.range(1, 28), 2) + u"日";
        h.validity = rng.range(0, 1) ? u"20年" : u"10年";
    } else {
        // The longer number has 6 + 4 + 2 + 2 + 3 = 17 digits, and the check character is computed
        // over them. wrongCheck then swaps it for 1, or for 2 where it already is 1, so the result
        // is sure to differ.
        const std::u16string first17 = std::u16string(place.code) + num(h.birthYear) + num(h.birthMonth, 2)
                                       + num(h.birthDay, 2) + num(seq, 3);
        h.number = first17 + IdCheckCharacter(first17);
        if (o.wrongCheck)
            h.number.back() = h.number.back() == u'1' ? u'2' : u'1';
    }
    return h;
}

// Extra columns between address characters: cards print their addresses
// with some tracking, as far as the value column leaves room.
int AddressSpacing(DocType t) { return t == DocType::DrivePermit ? 3 : t == DocType::SecondGeneration ? 6 : 8; }

// Writes month and day without leading zeros, the form used in expectedSlots. The permit leaves
// out the day because its expected value stops at the month.
std::u16string plainDate(const Holder& h, bool withDay = true)
{
    return num(h.birthYear) + u"年" + num(h.birthMonth) + u"月" + (withDay ? num(h.birthDay) + u"日" : u"");
}

// A printed "YYYY年MM月DD日" as the reader gives it: no leading zeros.
std::u16string plainPrintedDate(const std::u16string& printed)
{
    std::u16string out;
    // Only a zero right after 年 or 月 is dropped: 2020年05月10日 becomes 2020年5月10日, keeping the zeros
    // of 2020 and of 10.
    for (std::size_t i = 0; i < printed.size(); ++i)
        if (!(printed[i] == u'0' && i > 0 && (printed[i - 1] == u'年' || printed[i - 1] == u'月')))
            out += printed[i];
    return out;
}

// Fills both 44-character lines from the holder's birth date and sex. Outside the fixed example it
// also replaces h.name with the Latin name, so it must run before the name is printed or put into
// a slot.
void mrzFor(Holder& h, Rng& rng, bool example)
{
    if (example) {
        h.mrz1 = "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<";
        h.mrz2 = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
        return;
    }
    const std::string surname = rng.pick(LatinSurnames), given = rng.pick(LatinGiven);
    std::string l1 = "P<CHN" + surname + "<<" + given;
    // The longest name in the tables makes 19 characters, so resize only pads here and cuts
    // nothing.
    l1.resize(44, '<');
    const std::string number = "E" + ascii(rng.range(0, 99999999), 8);
    const std::string birth = ascii(h.birthYear % 100, 2) + ascii(h.birthMonth, 2) + ascii(h.birthDay, 2);
    // The first year lies just after CurrentYear, so the two should be moved together.
    const int expYear = rng.range(2026, 2035);
    const std::string expiry = ascii(expYear % 100, 2) + ascii(rng.range(1, 12), 2) + ascii(rng.range(1, 28), 2);
    std::string personal = "<<<<<<<<<<<<<<";
    // Later code reads fields by position: number 0 to 8 and its check digit at 9, nationality at
    // 10, birth 13 to 18, sex at 20, expiry 21 to 26, personal field from 28, its check digit at
    // 42. A change of width here breaks those offsets.
    std::string l2 = number + char('0' + MrzCheckDigit(number)) + "CHN" + birth + char('0' + MrzCheckDigit(birth))
                     + (h.sex == u"男" ? "M" : "F") + expiry + char('0' + MrzCheckDigit(expiry)) + personal
                     + char('0' + MrzCheckDigit(personal));
    // The last digit covers number, birth, expiry and personal field with their check digits, but
    // neither nationality nor sex. It is computed before being added and becomes character 44.
    const std::string composite = l2.substr(0, 10) + l2.substr(13, 7) + l2.substr(21, 22);
    l2 += char('0' + MrzCheckDigit(composite));
    h.mrz1 = l1;
    h.mrz2 = l2;
    h.name = std::u16string(surname.begin(), surname.end()) + u" " + std::u16string(given.begin(), given.end());
}

// Widens byte by byte, which is right for ASCII text only.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Chooses the century from two digits: for births 85 becomes 1985 and 05 becomes 2005, which holds
// for the years 1926 to 2025. Other dates are put after 2000. Month and day keep their leading
// zeros, unlike in plainDate.
std::u16string mrzDate(const std::string& yymmdd, bool birth)
{
    const int yy = std::stoi(yymmdd.substr(0, 2));
    const int year = birth ? (yy > CurrentYear % 100 ? 1900 + yy : 2000 + yy) : 2000 + yy;
    return num(year) + u"年" + u16(yymmdd.substr(2, 2)) + u"月" + u16(yymmdd.substr(4, 2)) + u"日";
}

const Ink Black{28, 26, 24};
const Ink LabelBlue{150, 95, 40};

// One draw sets the three channels, so the paper is a neutral grey. The first-generation layout
// relies on that when it computes its light band from the blue byte alone.
Ink tint(Rng& rng)
{
    const auto v = uint8_t(rng.range(200, 212));
    return {v, v, v};
}

} // namespace

char16_t IdCheckCharacter(const std::u16string& first17)
{
    return char16_t(docchecks::IdCheckCharacter(std::string(first17.begin(), first17.end())));
}

// Both check functions forward to docchecks, so generated numbers follow the same rules as other
// users of that code.
int MrzCheckDigit(const std::string& field) { return docchecks::MrzCheckDigit(field); }

const char* TypeName(DocType t)
{
    switch (t) {
    case DocType::FirstGeneration: return "first-generation";
    case DocType::SecondGeneration: return "second-generation";
    case DocType::DrivePermit: return "permit";
    case DocType::Passport: return "passport";
    case DocType::PassportZone: return "passport-zone";
    case DocType::WholeArea: return "whole-area";
    }
    return "?";
}

// Spreads options over consecutive seeds by remainders. Seed 7 gives a name of 3 characters, 3
// address lines, offsets 15 and 0, blur 0.4 and a serif face. Options built on the same remainder
// move together: name length, offsetY and blur share seed % 3, while offsetX and the usual noise
// share seed % 4.
Options GridOptions(DocType type, uint32_t seed)
{
    Options o;
    o.type = type;
    o.seed = seed;
    o.nameLength = 2 + int(seed % 3);
    o.addressLines = 1 + int(seed / 3 % 3);
    o.offsetX = int(seed % 4) * 10 - 15;
    o.offsetY = int(seed % 3) * 15 - 15;
    o.noise = double(seed % 4) * 2;
    if (type == DocType::FirstGeneration)
        o.noise = FirstGenerationMinNoise + double(seed % 6);
    o.blur = (seed % 3) * 0.4;
    o.serif = seed % 2;
    return o;
}

// Draws come in a fixed order: holder, paper, margin, then what the layout needs, and noise at the
// end. The page must be allocated in each case before a Canvas draws on it, and the truth is
// gathered while printing, before the page is turned.
Document Generate(const Options& o)
{
    // The multiplication sets neighbouring seeds far apart, and adding the type gives the same
    // seed another holder on each type. Unsigned arithmetic wraps, so large seeds are fine.
    Rng rng(o.seed * 2654435761u + uint32_t(o.type));
    Document d;
    Truth& t = d.truth;
    t.type = o.type;
    t.seed = o.seed;
    std::vector<std::u16string> addressLines;
    // A reference into the truth, so what mrzFor changes later reaches the returned document too.
    Holder& h = t.holder;
    h = makeHolder(rng, o, addressLines);
    // The fixed positions below count on this limit. With dx = 15 the first-generation card ends
    // at 55 + 1019 = 1074 on a page 1095 wide.
    const int dx = std::clamp(o.offsetX, -15, 15), dy = std::clamp(o.offsetY, -15, 15);
    FT_Face cjk = fonts().cjk(o);
    // Moves of the wider envelope come from their own draws: with every
    // move off, the page is the tuned envelope's page.
    Rng moves(o.seed * 40503u + 977u + uint32_t(o.type));
    const double shift = std::clamp(o.layoutShift, 0.0, 0.05);
    // Gives a random move of up to shift times the span: 0.05 of 1020 is 51 pixels either way.
    // Without a shift it takes no draw.
    auto move = [&](int span) { return shift > 0 ? moves.range(-int(shift * span), int(shift * span)) : 0; };
    auto add = [&](LineTruth l) { t.lines.push_back(std::move(l)); };
    const Ink card = tint(rng);
    // Drawn for every type, even where the page has no dark margin, so the draws before the switch
    // stay the same for all layouts.
    const int margin = rng.range(36, 44);

    switch (o.type) {
    case DocType::FirstGeneration:
    case DocType::WholeArea: {
        // Both types share one card of 1020 by 724 pixels; only the page size, the background and
        // the card's corner differ.
        const bool whole = o.type == DocType::WholeArea;
        const int W = whole ? 1230 : 1095, H = whole ? 2040 : 768;
        d.page.allocate(W, H, 24);
        Canvas cv{d.page};
        cv.fill(0, 0, W - 1, H - 1, {uint8_t(margin + (whole ? 20 : 0)), uint8_t(margin + (whole ? 20 : 0)), uint8_t(margin + (whole ? 20 : 0))});
        const int X = (whole ? 30 : 40) + dx, Y = (whole ? 40 : 22) + dy;
        t.card = {X, Y, X + 1019, Y + 723};
        cv.fill(t.card.left, t.card.top, t.card.right, t.card.bottom, card);
        // The card's print is lighter in a soft band between photo and text,
        // brightest at 288: the gap the layout looks for has one crest, not
        // a flat run that noise alone would decide.
        for (int x = 258; x <= 318; ++x) {
            // The lift follows half a cosine wave: 0 at 258 and 318, 6 at 303 and 8 at 288. The
            // band replaces the paper colour, so it has to be painted before the text.
            const int lift = int(std::lround(8 * std::cos((x - 288) / 30.0 * 1.5707963267948966)));
            const uint8_t v = uint8_t(std::min(card.b + lift, 255));
            cv.fill(X + x, Y, X + x, t.card.bottom, {v, v, v});
        }
        t.photo = {X + 30, Y + 30, X + 250, Y + 400};
        photo(cv, rng, t.photo, 150);
        const int em = rng.range(36, 40);
        // Lines at a pitch of 80: the first address line ends below three
        // quarters of the photo, as on the cards the layout was made for.
        const int pitch = 80;
        // Moved fields: the text block stays right of the gap at 288 and
        // on the card; the value column keeps clear of its labels.
        const int LX = X + 300 + std::abs(move(1020)), VX = std::max(X + 420 + move(1020) + (LX - X - 300), LX + 2 * em + 12);
        // The block may sink by 36 pixels at the largest shift but rises by no more than 20, so
        // the name stays near its place at the card's top.
        const int blockY = std::max(move(724), -20);
        int base = Y + 40 + em - 6 + blockY;
        // Prints label and value on one baseline and leaves base at the next row. Rows with more
        // fields, or with several lines, are printed by hand below and must move base themselves.
        auto labelled = [&](const std::u16string& label, const std::u16string& value, const std::string& role) {
            base += move(724) / 5;
            add(print(cv, cjk, em, LX, base, label, Black, "label"));
            add(print(cv, cjk, em, VX, base, value, Black, role));
            base += pitch;
        };
        labelled(u"姓名", h.name, "name");
        add(print(cv, cjk, em, LX, base, u"性别", Black, "label"));
        add(print(cv, cjk, em, VX, base, h.sex, Black, "sex"));
        add(print(cv, cjk, em, VX + 100, base, u"民族", Black, "label"));
        add(print(cv, cjk, em, VX + 220, base, h.nation, Black, "nation"));
        base += pitch;
        labelled(u"出生", num(h.birthYear) + u"年" + num(h.birthMonth) + u"月" + num(h.birthDay) + u"日", "birth");
        add(print(cv, cjk, em, LX, base, u"住址", Black, "label"));
        for (std::size_t k = 0; k < addressLines.size(); ++k) {
            // The extra gap goes before the last address line only, and only if there is more than
            // one line.
            if (k > 0 && k + 1 == addressLines.size())
                base += std::clamp(o.lastAddressGap, 0, 40);
            add(print(cv, cjk, em, VX, base, addressLines[k], Black, "address", AddressSpacing(o.type)));
            base += pitch;
        }
        const int lowY = std::min(blockY, 40);
        // The issue line and the number stand at fixed heights on the card, moved only with the
        // block, so the count of address lines doesn't shift them.
        base = Y + 580 + lowY;
        add(print(cv, cjk, em, LX, base, h.issueDate + u"签发  有效期限" + h.validity, Black, "issue_validity"));
        // The label and the number on one line, the number in the value column.
        LineTruth number = print(cv, cjk, em, LX, Y + 660 + lowY, u"编号", Black, "number");
        const LineTruth digits = print(cv, cjk, em, VX, Y + 660 + lowY, h.number, Black, "number");
        // Joined into one truth line, with the digits after the label so that text and chars stay
        // in reading order, and with a box around both parts.
        number.text += digits.text;
        number.chars.insert(number.chars.end(), digits.chars.begin(), digits.chars.end());
        number.box = {std::min(number.box.left, digits.box.left), std::min(number.box.top, digits.box.top),
                      std::max(number.box.right, digits.box.right), std::max(number.box.bottom, digits.box.bottom)};
        add(number);
        t.expectedSlots = {{"Name", h.name}, {"Sex", h.sex}, {"Nation", h.nation}, {"Birth", plainDate(h)},
                   {"Address", h.address}, {"IssueDate", plainPrintedDate(h.issueDate)}, {"Validity", h.validity}, {"Number", h.number}};
        break;
    }
    case DocType::SecondGeneration: {
        const int W = 984, H = 630;
        d.page.allocate(W, H, 24);
        Canvas cv{d.page};
        cv.fill(0, 0, W - 1, H - 1, card);
        // The card fills this page, so the offsets move photo and text within it instead of moving
        // the card.
        t.card = {0, 0, W - 1, H - 1};
        t.photo = {625 + dx, 85 + dy, 905 + dx, 495 + dy};
        photo(cv, rng, t.photo, 150);
        const int em = rng.range(36, 40), lem = 30;
        // Moved fields stay on the card, clear of their labels and of the
        // photo; the name line starts below H/13 whatever the offset.
        const int valueEnd = t.photo.left - 12 - 9 * (em + 6); // the last start that keeps a full line off the photo
        // At em 40 and no offset valueEnd is 625 - 12 - 9 * 46 = 199; the 9 and the 6 repeat
        // AddressPerLine and AddressSpacing for this type. Capping LX at valueEnd less 72 keeps
        // the lower bound of the next clamp from passing its upper one, which std::clamp requires.
        const int LX = std::min(std::max(50 + dx + move(984), 8), valueEnd - 2 * lem - 12);
        const int VX = std::clamp(160 + dx + move(984), LX + 2 * lem + 12, valueEnd);
        // Keeps 75 + dy + blockY at 52 or more, just below H / 13 = 48.5. With dy = -15 the block
        // may rise by 8 pixels at most.
        const int blockY = std::max(move(630), 52 - 75 - dy);
        int base = 75 + dy + blockY + em - 4;
        auto row = [&](const std::u16string& label, const std::u16string& value, const std::string& role) {
            add(print(cv, cjk, lem, LX, base, label, LabelBlue, "label"));
            add(print(cv, cjk, em, VX, base, value, Black, role));
            base += 66 + move(630) / 5;
        };
        row(u"姓名", h.name, "name");
        add(print(cv, cjk, lem, LX, base, u"性别", LabelBlue, "label"));
        add(print(cv, cjk, em, VX, base, h.sex, Black, "sex"));
        add(print(cv, cjk, lem, VX + 100, base, u"民族", LabelBlue, "label"));
        add(print(cv, cjk, em, VX + 190, base, h.nation, Black, "nation"));
        base += 66 + move(630) / 5;
        row(u"出生", num(h.birthYear) + u" 年 " + num(h.birthMonth) + u" 月 " + num(h.birthDay) + u" 日", "birth");
        add(print(cv, cjk, lem, LX, base, u"住址", LabelBlue, "label"));
        for (const auto& a : addressLines) {
            add(print(cv, cjk, em, VX, base, a, Black, "address", AddressSpacing(o.type)));
            base += 52;
        }
        // The number keeps its own place near 540 unless the address reaches lower; then it goes
        // below the last address line. Limiting it to H - 20 stops it from being pushed further.
        const int numberBase = std::min(std::max(540 + dy + move(630), base + 10), H - 20) + em - 4;
        add(print(cv, cjk, lem, LX, numberBase, u"公民身份号码", LabelBlue, "label"));
        // The digits start at about 34 % of the card's width, as on real
        // cards; moved, they keep clear of the label.
        add(print(cv, cjk, em, std::max(340 + dx + move(984), LX + 6 * lem + lem), numberBase, h.number, Black, "number", 2));
        t.expectedSlots = {{"Name", h.name}, {"Sex", h.sex}, {"Nation", h.nation}, {"Birth", plainDate(h)},
                   {"Address", h.address}, {"Number", h.number}};
        break;
    }
    case DocType::DrivePermit: {
        const int W = 1095, H = 768;
        d.page.allocate(W, H, 24);
        Canvas cv{d.page};
        cv.fill(0, 0, W - 1, H - 1, {uint8_t(margin), uint8_t(margin), uint8_t(margin)});
        const int X = 30 + dx, Y = 26 + dy;
        t.card = {X, Y, X + 1038, Y + 708};
        cv.fill(t.card.left, t.card.top, t.card.right, t.card.bottom, card);
        t.photo = {X + 780, Y + 300, X + 990, Y + 680};
        photo(cv, rng, t.photo, 105);
        // Used for the title and for baseline heights; the fields themselves are printed at 32 and
        // the address at 30.
        const int em = 36;
        add(print(cv, cjk, em, X + 120, Y + 22 + em - 4, u"中华人民共和国机动车驾驶证", Black, "title"));
        // Moved fields keep clear of their labels, of the title and of the
        // photo.
        const int LX = X + 30 + std::abs(move(1039)) / 2;
        // The 76 pixels are a two-character label at 32 plus a gap of 12. LX is at most X + 55, so
        // the lower bound X + 131 stays below X + 170, as std::clamp needs.
        const int VX = std::clamp(X + 140 + move(1039), LX + 76, X + 170);
        const int by = std::clamp(move(709), -15, 20);
        add(print(cv, cjk, 32, LX, Y + 95 + 30 + by, u"证号", Black, "label"));
        add(print(cv, cjk, 32, VX, Y + 95 + 30 + by, h.number, Black, "number", 2));
        // The name line in one size: values as high as their labels, so its
        // first rows carry the ink the line finder measures.
        const int nb = Y + 155 + em - 4 + by + std::clamp(move(709) / 5, -4, 4);
        add(print(cv, cjk, 32, LX, nb, u"姓名", Black, "label"));
        add(print(cv, cjk, 32, VX, nb, h.name, Black, "name"));
        add(print(cv, cjk, 32, VX + 200, nb, u"性别", Black, "label"));
        add(print(cv, cjk, 32, VX + 290, nb, h.sex, Black, "sex"));
        add(print(cv, cjk, 32, VX + 360, nb, u"国籍", Black, "label"));
        add(print(cv, cjk, 32, VX + 450, nb, u"中国", Black, "nationality"));
        const int ab = Y + 215 + em - 4 + by + std::clamp(move(709) / 5, -4, 4);
        add(print(cv, cjk, 32, LX, ab, u"住址", Black, "label"));
        // A full line of 16 characters at 30 plus 3 takes 528 pixels, so even from X + 170 it ends
        // at X + 698, well inside the card.
        add(print(cv, cjk, 30, VX, ab, h.address, Black, "address", AddressSpacing(o.type)));
        add(print(cv, cjk, 32, X + 30, Y + 345 + 30,  u"出生日期", Black, "label"));
        // The full date is printed with dashes, while the expected slot holds only year and month.
        // This row and the ones beside it don't follow the moves.
        add(print(cv, cjk, 32, X + 220, Y + 345 + 30,
                  num(h.birthYear) + u"-" + num(h.birthMonth, 2) + u"-" + num(h.birthDay, 2), Black, "birth"));
        add(print(cv, cjk, 32, X + 30, Y + 405 + 30, u"准驾车型  C1", Black, "class"));
        t.expectedSlots = {{"Name", h.name}, {"Sex", h.sex}, {"Birth", plainDate(h, false)}, {"Address", h.address},
                   {"Number", h.number}};
        break;
    }
    case DocType::Passport:
    case DocType::PassportZone: {
        const bool zone = o.type == DocType::PassportZone;
        const int W = 1482, H = zone ? 240 : 1035;
        d.page.allocate(W, H, 24);
        Canvas cv{d.page};
        cv.fill(0, 0, W - 1, H - 1, {205, 205, 205});
        t.card = {0, 0, W - 1, H - 1};
        // Seed 0 gets the fixed example lines, other seeds get drawn ones.
        mrzFor(h, rng, o.seed == 0);
        // Spoils the check digit of the number at index 9. The last digit of the line was computed
        // before and is left alone, so it doesn't match the spoiled digit either.
        if (o.wrongCheck)
            h.mrz2[9] = h.mrz2[9] == '1' ? '2' : '1';
        const int zoneX = std::max(80 + move(W), 20), zoneY = zone ? 0 : move(H);
        const int row1 = (zone ? 60 : 845) + zoneY, row2 = (zone ? 130 : 915) + zoneY;
        if (!zone) {
            t.photo = {60 + dx, 200 + dy, 440 + dx, 720 + dy};
            photo(cv, rng, t.photo, 150);
            add(print(cv, cjk, 34, 520 + dx, 220 + dy, u"中华人民共和国护照", Black, "title"));
            add(print(cv, fonts().ocrb(o), 34, 520 + dx, 320 + dy, h.name, Black, "holder"));
        }
        FT_Face ocrb = fonts().ocrb(o);
        // Fixed pitch: each character at its own 30-pixel cell.
        auto mrzLine = [&](const std::string& s, int top, const std::string& role) {
            LineTruth line{role, u16(s), {1 << 30, 1 << 30, -1, -1}, {}};
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Printing one character per call drops the font's own advance: character i starts
                // its cell at i * 30, the last of 44 at 1290. Line and character boxes are then
                // gathered by hand.
                LineTruth one = print(cv, ocrb, 40, zoneX + dx + int(i) * 30, top + dy + 30, u16(s.substr(i, 1)), Black, role);
                for (auto& c : one.chars) {
                    line.box.left = std::min(line.box.left, c.box.left);
                    line.box.top = std::min(line.box.top, c.box.top);
                    line.box.right = std::max(line.box.right, c.box.right);
                    line.box.bottom = std::max(line.box.bottom, c.box.bottom);
                    line.chars.push_back(c);
                }
            }
            add(line);
        };
        mrzLine(h.mrz1, row1, "mrz1");
        mrzLine(h.mrz2, row2, "mrz2");
        // The strip alone expects the two raw lines as its values, with the fillers kept, under
        // the slot names Address and DocCode.
        if (zone) {
            t.expectedSlots = {{"Address", u16(h.mrz1)}, {"DocCode", u16(h.mrz2)}};
        } else {
            // The state is three wide and padded with fillers, so a shorter code is trimmed at the
            // end; the number is treated the same way.
            std::u16string state = u16(h.mrz1.substr(2, 3));
            while (!state.empty() && state.back() == u'<')
                state.pop_back();
            std::u16string number = u16(h.mrz2.substr(0, 9));
            while (!number.empty() && number.back() == u'<')
                number.pop_back();
            // Values are read back from the printed lines rather than from the holder, so the
            // fixed example yields its own dates and sex. The IssueDate slot takes the expiry date
            // at index 21, and Address takes the state.
            t.expectedSlots = {{"Name", h.name},
                       {"Sex", h.mrz2[20] == 'F' ? u"女" : u"男"},
                       {"Birth", mrzDate(h.mrz2.substr(13, 6), true)},
                       {"Address", state},
                       {"Number", number},
                       {"IssueDate", mrzDate(h.mrz2.substr(21, 6), false)},
                       {"DocCode", u"P"}};
        }
        break;
    }
    }
    t.pageWidth = d.page.width;
    t.pageHeight = d.page.height;
    // The turn comes before blur and noise because its mixing of neighbouring pixels would soften
    // them. It is also the only one of the three steps that moves print, so it alone updates the
    // truth boxes.
    if (std::abs(o.rotation) > 1e-6)
        turn(d.page, t, std::clamp(o.rotation, -3.0, 3.0));
    if (o.brightness)
        brighten(d.page, std::clamp(o.brightness, -100, 100));
    // Stronger settings are cut to 0.8 and 6, so a first-generation noise from GridOptions may be
    // lowered here.
    degrade(d.page, rng, std::min(o.blur, 0.8), std::min(o.noise, 6.0));
    return d;
}

namespace {

void appendUtf8(std::string& out, const std::u16string& s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        uint32_t c = s[i];
        // Joins a surrogate pair into one code point and steps over its second half: D83D DE00
        // becomes 1F600. Encoding the halves separately would not be valid UTF-8.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        // Quote and backslash get a backslash in front, as they would otherwise end or alter the
        // JSON string built by str.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Chinese text takes this path with three bytes per character: 王, 738B, becomes E7 8E
            // 8B.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
}

std::string box(const Box& b)
{
    return "[" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + ","
           + std::to_string(b.bottom) + "]";
}

std::string str(const std::u16string& s)
{
    std::string o = "\"";
    appendUtf8(o, s);
    return o + "\"";
}

} // namespace

// Writes the JSON by hand. Slot values and texts go through str, but slot names and roles are
// copied as they are, so they must hold nothing that needs escaping.
std::string SidecarJson(const Truth& t)
{
    std::string j = "{\n  \"type\": \"" + std::string(TypeName(t.type)) + "\",\n  \"seed\": " + std::to_string(t.seed)
                    + ",\n  \"page\": [" + std::to_string(t.pageWidth) + "," + std::to_string(t.pageHeight)
                    + "],\n  \"card\": " + box(t.card) + ",\n  \"photo\": " + box(t.photo) + ",\n  \"slots\": {";
    for (std::size_t i = 0; i < t.expectedSlots.size(); ++i)
        j += (i ? ", " : "") + std::string("\"") + t.expectedSlots[i].first + "\": " + str(t.expectedSlots[i].second);
    j += "},\n  \"lines\": [\n";
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        const LineTruth& l = t.lines[i];
        j += "    {\"role\": \"" + l.role + "\", \"text\": " + str(l.text) + ", \"box\": " + box(l.box) + ", \"chars\": [";
        // Makes one flat array per character, its text followed by four numbers. substr(1) drops
        // the box's opening bracket because the array is already open, and the box's closing
        // bracket ends it.
        for (std::size_t k = 0; k < l.chars.size(); ++k)
            j += (k ? ", " : "") + std::string("[") + str(l.chars[k].text) + "," + box(l.chars[k].box).substr(1);
        // JSON allows no comma after the last element, so the last line goes without.
        j += "]}" + std::string(i + 1 < t.lines.size() ? "," : "") + "\n";
    }
    return j + "  ]\n}\n";
}

// Paints over the page it is given, so a caller who needs the plain page should save it first. In
// blue, green, red order the colours come out as blue for card and photo, green for characters and
// red for lines.
void DrawTruth(ocrelle::Bitmap& page, const Truth& t)
{
    Canvas cv{page};
    auto frame = [&](const Box& b, Ink c) {
        cv.fill(b.left, b.top, b.right, b.top, c);
        cv.fill(b.left, b.bottom, b.right, b.bottom, c);
        cv.fill(b.left, b.top, b.left, b.bottom, c);
        cv.fill(b.right, b.top, b.right, b.bottom, c);
    };
    frame(t.card, {255, 0, 0});
    frame(t.photo, {255, 0, 0});
    for (const auto& l : t.lines) {
        for (const auto& c : l.chars)
            frame(c.box, {0, 190, 0});
        // Two pixels wider on each side, so the line's frame doesn't hide the frames of its outer
        // characters.
        frame({l.box.left - 2, l.box.top - 2, l.box.right + 2, l.box.bottom + 2}, {0, 0, 255});
    }
}

// Writes a binary PPM and returns false if the file can't be opened, written in full or closed. A
// failed write can leave a partial file behind.
bool WritePpm(const ocrelle::Bitmap& im, const char* path)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", im.width, im.height);
    std::vector<uint8_t> rgb(3 * std::size_t(im.width));
    bool ok = true;
    for (int y = 0; y < im.height && ok; ++y) {
        for (int x = 0; x < im.width; ++x) {
            // PPM wants red first while the page stores blue first. Copying pixel by pixel also
            // leaves out any padding at the end of a row.
            rgb[3 * std::size_t(x)] = im.row(y)[3 * x + 2];
            rgb[3 * std::size_t(x) + 1] = im.row(y)[3 * x + 1];
            rgb[3 * std::size_t(x) + 2] = im.row(y)[3 * x];
        }
        ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    }
    // fclose stands before ok so the file is closed even after a failed write, and an error on the
    // final flush counts as a failure.
    return std::fclose(f) == 0 && ok;
}

} // namespace docgen

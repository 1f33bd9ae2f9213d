/*
 * Turns a character into a gray picture of its glyph for a given font and degradation. The
 * constructor opens the faces once; render() draws FreeType's coverage onto white paper, takes the
 * ink box, then blurs and adds seeded noise, so the same arguments give the same picture. The box
 * is taken before the degradation so that it marks the undegraded glyph. FromUtf8() turns text
 * into the code points render() expects.
 */
#include "glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace ocrelle::glyphs {
namespace {

// Paper on each side of the glyph; the listed renderings blur with sigma 0.8 at most, a radius of
// 3, so no ink reaches the border.
constexpr int Pad = 6;

class Rng {
public:
    explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 1) {}
    double uniform()
    {
        s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
        // The added half keeps the value above 0, so the logarithm in normal() is finite.
        return (double(s_ >> 11) + 0.5) / 9007199254740992.0;
    }
    double normal() { return std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform()); }

private:
    uint64_t s_;
};

// A Gaussian split into a pass along the rows and one along the columns. sigma must be above 0, as
// it divides; border pixels are repeated outward, and the weights sum to 1, so plain paper keeps
// its gray.
void Blur(std::vector<float>& img, int w, int h, double sigma)
{
    const int r = int(std::ceil(sigma * 3));
    std::vector<float> k(std::size_t(2 * r + 1));
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        sum += k[std::size_t(i + r)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    for (float& v : k)
        v /= sum;
    std::vector<float> tmp(img.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float a = 0;
            for (int i = -r; i <= r; ++i)
                a += k[std::size_t(i + r)] * img[std::size_t(y * w + std::clamp(x + i, 0, w - 1))];
            tmp[std::size_t(y * w + x)] = a;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float a = 0;
            for (int i = -r; i <= r; ++i)
                a += k[std::size_t(i + r)] * tmp[std::size_t(std::clamp(y + i, 0, h - 1) * w + x)];
            img[std::size_t(y * w + x)] = a;
        }
}

} // namespace

struct Renderer::Faces {
    FT_Library lib{};
    FT_Face face[FontCount]{};
};

Renderer::Renderer() : faces_(std::make_unique<Faces>())
{
    if (FT_Init_FreeType(&faces_->lib))
        return;
    // A face that fails stays null, which ready(), render() and the destructor test.
    for (int i = 0; i < FontCount; ++i)
        if (FT_New_Face(faces_->lib, FontFiles[i].path, FontFiles[i].index, &faces_->face[i]))
            faces_->face[i] = nullptr;
}

Renderer::~Renderer()
{
    // Faces go first, since FT_Done_FreeType frees those still open.
    for (FT_Face f : faces_->face)
        if (f)
            FT_Done_Face(f);
    if (faces_->lib)
        FT_Done_FreeType(faces_->lib);
}

bool Renderer::ready() const
{
    return std::all_of(std::begin(faces_->face), std::end(faces_->face), [](FT_Face f) { return f != nullptr; });
}

GlyphImage Renderer::render(Font font, char32_t ch, const Degradation& d) const
{
    GlyphImage g;
    FT_Face face = faces_->face[int(font)];
    if (!face || !FT_Get_Char_Index(face, FT_ULong(ch)) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(d.em))
        || FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER))
        return g;
    const FT_Bitmap& b = face->glyph->bitmap;
    const int bw = int(b.width), bh = int(b.rows);
    if (!bw || !bh)
        return g;
    g.width = bw + 2 * Pad;
    g.height = bh + 2 * Pad;
    std::vector<float> img(std::size_t(g.width * g.height), 255.0f);
    g.left = g.width;
    g.top = g.height;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const int a = b.buffer[y * b.pitch + x];
            // Full coverage gives gray 20, not black: 255 - 235.
            img[std::size_t((y + Pad) * g.width + x + Pad)] = 255.0f - float(a) * 235.0f / 255.0f;
            if (a >= 128) {
                g.left = std::min(g.left, x + Pad);
                g.right = std::max(g.right, x + Pad);
                g.top = std::min(g.top, y + Pad);
                g.bottom = std::max(g.bottom, y + Pad);
            }
        }
    // No pixel reached half coverage, so the box was never set.
    if (g.right < 0)
        return GlyphImage{};
    if (d.blur > 0)
        Blur(img, g.width, g.height, d.blur);
    Rng rng(d.seed);
    g.pixels.resize(img.size());
    for (std::size_t i = 0; i < img.size(); ++i)
        g.pixels[i] = uint8_t(std::clamp(std::lround(img[i] + (d.noise > 0 ? rng.normal() * d.noise : 0.0)), 0L, 255L));
    g.rows.resize(std::size_t(g.height));
    // rows point into the buffer of pixels: a move keeps them valid, but a copied image's rows
    // would still point into its source.
    for (int y = 0; y < g.height; ++y)
        g.rows[std::size_t(y)] = g.pixels.data() + std::size_t(y * g.width);
    return g;
}

std::u32string FromUtf8(const std::string& s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = uint8_t(s[i]);
        // The lead byte gives the length: E5 B9 B4 is three bytes long, and its parts 0x5, 0x39
        // and 0x34 make U+5E74.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < n && i + std::size_t(k) < s.size(); ++k)
            v = (v << 6) | (uint8_t(s[i + std::size_t(k)]) & 0x3F);
        out += v;
        i += std::size_t(n);
    }
    return out;
}

} // namespace ocrelle::glyphs

#pragma once
// Single glyphs rendered with FreeType onto white paper, optionally blurred
// and noised: the template tool's renderings and the engine tests' samples.
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ocrelle::glyphs {

// Sans and Serif are the Noto CJK faces; Hei and Ming the two other
// families cards are printed in (WenQuanYi Zen Hei, AR PL UMing), whose
// digits and strokes differ enough to need templates of their own.
enum class Font { Sans, Serif, OcrB, Hei, Ming };
inline constexpr Font AllFonts[] = {Font::Sans, Font::Serif, Font::OcrB, Font::Hei, Font::Ming};

// The font file of each face and its index in the file (face 2 of the Noto
// collections is the simplified Chinese one), in the order of Font. The
// generator prints with the same faces.
struct FontFile {
    const char* path;
    int index;
};
inline constexpr FontFile FontFiles[] = {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
                                         {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 2},
                                         {"/usr/share/fonts/opentype/ocr-b/OCRB.otf", 0},
                                         {"/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0},
                                         {"/usr/share/fonts/truetype/arphic/uming.ttc", 0}};
inline constexpr int FontCount = int(std::size(FontFiles));

struct Degradation {
    int em = 40;
    double blur = 0;   // Gaussian sigma, pixels
    double noise = 0;  // Gaussian sigma, gray levels
    uint32_t seed = 1;
};

// A gray picture (0 black .. 255 white) with the glyph's ink box
// (coverage >= 128 before degradation), inclusive.
struct GlyphImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t*> rows;
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

// The renderings the template tool averages into one template per font,
// and those of the line alphabet (one template each).
inline constexpr Degradation CharRenderings[] = {{30, 0.0, 0, 1}, {40, 0.7, 3, 2}, {56, 0.0, 0, 3}, {36, 0.5, 4, 4}};
inline constexpr Degradation MrzRenderings[] = {{40, 0.0, 0, 1}, {40, 0.8, 4, 2}, {34, 0.4, 3, 3}, {46, 0.6, 0, 4}};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // False when a font file did not open.
    bool ready() const;
    // The glyph of the character (a code point), or an empty image when the
    // font lacks it.
    GlyphImage render(Font font, char32_t ch, const Degradation& d) const;

private:
    struct Faces;
    std::unique_ptr<Faces> faces_;
};

std::u32string FromUtf8(const std::string& s);

} // namespace ocrelle::glyphs

// Pictures to look at: a sheet of the renderings the templates are made
// of, and a generated machine-readable zone with the recogniser's slots.
// ocrelle_engine_pictures <folder>  (writes JPEG)
#include "docgen.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "glyphs.h"
#include "layout.h"
#include "mrz/mrzrecog.h"
#include "workimage.h"

#include <cstdio>
#include <string>

using namespace ocrelle;
using namespace ocrelle::glyphs;

namespace {

// Draws two pictures into the folder given: a grid of template renderings with their ink boxes,
// and a generated passport zone marked with the boxes and slots the recogniser found. Frames,
// glyph pixels and slot marks all go through Put, which drops what falls outside the bitmap, so
// callers need not clip at its edges. Put writes three bytes per pixel in the order blue, green,
// red, and so needs a 24-bit bitmap.
void Put(Bitmap& b, int x, int y, uint8_t r, uint8_t g, uint8_t bl)
{
    if (x < 0 || y < 0 || x >= b.width || y >= b.height)
        return;
    uint8_t* p = b.row(y) + 3 * x;
    p[0] = bl;
    p[1] = g;
    p[2] = r;
}

// Both ends are inclusive, so a box with l equal to r still gives a line one pixel wide.
void Frame(Bitmap& b, int l, int t, int r, int btm, uint8_t cr, uint8_t cg, uint8_t cb)
{
    for (int x = l; x <= r; ++x) {
        Put(b, x, t, cr, cg, cb);
        Put(b, x, btm, cr, cg, cb);
    }
    for (int y = t; y <= btm; ++y) {
        Put(b, l, y, cr, cg, cb);
        Put(b, r, y, cr, cg, cb);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string dir = argv[1];
    const Renderer r;
    // Rows: characters; columns: each font's renderings, ink box framed.
    const std::u32string chars = U"年月日张王欧衢珞畲住址公民身份号码0189X";
    constexpr int Cell = 64;
    // One column for each pair of font and rendering; 4 renderings, say, would give 12 columns,
    // 768 pixels wide.
    const int cols = 3 * int(std::size(CharRenderings));
    Bitmap sheet;
    sheet.allocate(cols * Cell, int(chars.size()) * Cell, 24);
    std::fill(sheet.pixels.begin(), sheet.pixels.end(), uint8_t(255));
    for (std::size_t i = 0; i < chars.size(); ++i)
        for (int f = 0; f < 3; ++f)
            for (std::size_t k = 0; k < std::size(CharRenderings); ++k) {
                const GlyphImage g = r.render(AllFonts[f], chars[i], CharRenderings[k]);
                // Renderings of one font stand side by side. With 4 of them, font 1 and rendering
                // 2 start at (4 + 2) * 64 = 384.
                const int x0 = (f * int(std::size(CharRenderings)) + int(k)) * Cell, y0 = int(i) * Cell;
                // Cut at the cell's size, so that a larger rendering does not run into its
                // neighbours; the frame below is cut the same way.
                for (int y = 0; y < std::min(g.height, Cell); ++y)
                    for (int x = 0; x < std::min(g.width, Cell); ++x) {
                        const uint8_t v = g.rows[std::size_t(y)][x];
                        Put(sheet, x0 + x, y0 + y, v, v, v);
                    }
                if (!g.empty())
                    Frame(sheet, x0 + g.left, y0 + g.top, x0 + std::min(g.right, Cell - 1), y0 + std::min(g.bottom, Cell - 1), 0, 160, 0);
            }
    WriteImageFile(sheet, (dir + "/template-sheet.jpg").c_str());

    // The sheet is already written here, so it remains even if the recogniser does not start.
    if (StartMrzRecogniser() != 0)
        return 1;
    docgen::Options o;
    o.type = docgen::DocType::PassportZone;
    o.seed = 3;
    o.noise = 5;
    o.blur = 0.7;
    o.offsetX = 9;
    docgen::Document doc = docgen::Generate(o);
    WorkImage image;
    CardLayout layout;
    LoadWorkImage(image, layout, doc.page);
    // The callback cannot capture, so the page to draw on and the text to collect travel together
    // through the context pointer.
    struct Ctx {
        Bitmap* page;
        std::string text;
    } ctx{&doc.page, {}};
    for (const auto& line : doc.truth.lines) {
        if (line.role != "mrz1" && line.role != "mrz2")
            continue;
        MrzLineRequest q;
        q.gray = grayView(image);
        q.line = {line.box.left - 4, line.box.top - 4, line.box.right + 4, line.box.bottom + 4};
        q.alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
        q.context = &ctx;
        q.onChar = [](void* c, char ch, uint8_t, const MrzCharBox& b) {
            auto* x = static_cast<Ctx*>(c);
            x->text += ch;
            Frame(*x->page, b.Left, b.Top, b.Right, b.Bottom, 230, 0, 0);
            return true;
        };
        RecogniseMrzLine(q);
        // Read straight after the line it belongs to, before the next one is recognised.
        const MrzPitch p = LastMrzPitch();
        for (int s = 0; s < p.slots; ++s) {
            // Slot positions are fractional and cut to whole pixels: first 20.5 and pitch 14.2 put
            // slot 3 at 63.1, drawn at 63.
            const int cx = int(p.first + s * p.pitch);
            // A mark six pixels high, starting 2 below the widened line box, clear of the
            // characters.
            for (int y = q.line.Bottom + 2; y < q.line.Bottom + 8; ++y)
                Put(doc.page, cx, y, 0, 0, 230);
        }
        std::printf("%s: %s (pitch %.2f)\n", line.role.c_str(), ctx.text.c_str(), p.pitch);
        // The context serves both lines, so the text has to be emptied before the second.
        ctx.text.clear();
    }
    WriteImageFile(doc.page, (dir + "/mrz-slots.jpg").c_str());
    StopMrzRecogniser();
    return 0;
}

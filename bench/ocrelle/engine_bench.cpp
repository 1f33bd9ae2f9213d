// Character engine: time per call and top-1 per degradation level, on
// glyphs rendered in the generator's fonts.
// engine_bench [class step, default 3] [machine-readable pages, default 100]
#include "engine/engine.h"
#include "engine/templates.h"
#include "docgen.h"
#include "glyphs.h"
#include "layout.h"
#include "mrz/mrzrecog.h"
#include "workimage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace ocrelle;
using namespace ocrelle::glyphs;

// Measures two recognisers one after the other. First the gray character engine reads single
// glyphs rendered in two fonts at four degradation levels, and its first candidate is compared
// with the code of the rendered class. Then the engine is freed, and the machine-readable line
// recogniser reads the lines of generated passport pages, compared with the generator's text. Only
// the recognition calls are timed; rendering, page generation and loading are left out.
int main(int argc, char** argv)
{
    const int step = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const uint32_t mrzPages = argc > 2 ? uint32_t(std::max(1, std::atoi(argv[2]))) : 100;
    if (StartGrayEngine(DefaultTemplatePath()) != EngineStatus::Ready) {
        std::fprintf(stderr, "engine_bench: no template file\n");
        return 1;
    }
    const TemplateSet& set = *LoadedTemplates();
    std::printf("templates: %zu character, %zu line\n", set.charCount(), set.mrzCount());
    const Renderer r;
    // Class indexes to code points: through the class list beside the sources.
    std::FILE* f = std::fopen(OCRELLE_CLASSES, "rb");
    std::string text;
    // c is an int so that EOF stays distinct from the byte 255. A file that did not open ends the
    // loop at once.
    for (int c; f && (c = std::fgetc(f)) != EOF;)
        text += char(c);
    if (f)
        std::fclose(f);
    // The position in this string is the class index passed to EngineClassCode below, so the order
    // of the file matters and line breaks must not take up an index.
    std::u32string classes;
    for (char32_t c : FromUtf8(text))
        if (c != U'\n')
            classes += c;
    const struct {
        const char* name;
        Degradation d;
    } levels[] = {{"clean 36px", {36, 0, 0, 1}},
                  {"mild 36px (blur .6, noise 4)", {36, 0.6, 4, 2}},
                  {"medium 30px (blur .9, noise 8)", {30, 0.9, 8, 3}},
                  {"heavy 26px (blur 1.2, noise 12)", {26, 1.2, 12, 4}}};
    for (const auto& level : levels) {
        long calls = 0, right = 0, digitRight = 0, digits = 0;
        double best = 0, runner = 0, seconds = 0;
        for (Font font : {Font::Sans, Font::Serif})
            for (std::size_t c = 0; c < classes.size(); ++c) {
                // Classes from FirstDigitClass on are all tested; those before it only at every
                // step-th index, with the default 0, 3, 6 and so on.
                const bool digit = c >= std::size_t(FirstDigitClass);
                if (!digit && c % std::size_t(step))
                    continue;
                GlyphImage g = r.render(font, classes[c], level.d);
                // A glyph without ink is not counted as a call, so it does not lower the share.
                if (g.empty())
                    continue;
                // The cell points into the rows of g, which must stay alive until the call
                // returns.
                CharCellImage cell{{0, 0}, g.rows.data(), g.top, g.bottom, g.left, g.right, g.right - g.left, g.bottom - g.top};
                RecogCharResult res{};
                const auto t0 = std::chrono::steady_clock::now();
                RecogGrayChineseCharEx(&cell, &res);
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                ++calls;
                const bool ok = res.Codes[0] == EngineClassCode(int(c));
                right += ok;
                if (digit) {
                    ++digits;
                    digitRight += ok;
                }
                // Distances are summed for right answers only, hence the division by right, not by
                // calls, in the line printed below, and its guard against zero.
                if (ok) {
                    best += res.Distances[0];
                    runner += res.Distances[1];
                }
            }
        std::printf("%-34s top-1 %.2f %% (digits %ld/%ld), mean best %.0f, mean runner-up %.0f, %.2f ms per call\n",
                    level.name, 100.0 * right / calls, digitRight, digits, right ? best / right : 0,
                    right ? runner / right : 0, 1000 * seconds / calls);
    }
    FreeGrayChineseLibrary(nullptr);

    // Machine-readable lines of generated pages across the envelope.
    if (StartMrzRecogniser() != 0)
        return 1;
    int lines = 0, exact = 0;
    long chars = 0, wrong = 0;
    double lineSeconds = 0;
    for (uint32_t seed = 1; seed <= mrzPages; ++seed) {
        docgen::Options o;
        o.type = seed % 2 ? docgen::DocType::Passport : docgen::DocType::PassportZone;
        o.seed = seed;
        // The cast comes before the subtraction: seed is unsigned, and a remainder below 15 would
        // otherwise wrap round. Seed 5 gives 4 - 15 = -11.
        o.offsetX = int(seed * 7 % 31) - 15;
        o.offsetY = int(seed * 11 % 31) - 15;
        o.noise = double(seed % 7);
        // Blur has 9 steps and noise 7, so 63 seeds in a row cover every pair of them.
        o.blur = 0.1 * double(seed % 9);
        const docgen::Document doc = docgen::Generate(o);
        WorkImage image;
        CardLayout layout;
        LoadWorkImage(image, layout, doc.page);
        for (const auto& line : doc.truth.lines) {
            if (line.role != "mrz1" && line.role != "mrz2")
                continue;
            const std::string& truth = line.role == "mrz1" ? doc.truth.holder.mrz1 : doc.truth.holder.mrz2;
            std::string text;
            MrzLineRequest q;
            q.gray = grayView(image);
            q.line = {line.box.left - 5, line.box.top - 5, line.box.right + 5, line.box.bottom + 5};
            // The first line is read with letters and the filler only, the second with digits as
            // well.
            q.alphabet = line.role == "mrz1" ? "ABCDEFGHIJKLMNOPQRSTUVWXYZ<" : "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
            q.context = &text;
            // The lambda captures nothing, so the text it appends to reaches it through context.
            q.onChar = [](void* c, char ch, uint8_t, const MrzCharBox&) {
                *static_cast<std::string*>(c) += ch;
                return true;
            };
            const auto t0 = std::chrono::steady_clock::now();
            RecogniseMrzLine(q);
            lineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++lines;
            exact += text == truth;
            // Compared by position, over the length of the truth. A dropped character makes later
            // ones count too: "ACD" read for "ABCD" gives 3 wrong. Surplus characters at the end
            // are not counted here, but the line is then not exact.
            for (std::size_t i = 0; i < truth.size(); ++i, ++chars)
                wrong += i >= text.size() || text[i] != truth[i];
        }
    }
    std::printf("MRZ lines: %d/%d exact, %ld of %ld characters wrong, %.2f ms per line\n", exact, lines, wrong, chars,
                1000 * lineSeconds / lines);
    StopMrzRecogniser();
    return 0;
}

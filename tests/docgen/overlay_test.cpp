// Overlays to look at: generated pages of every type with their ground truth
// and the layout's rectangles, and a contact sheet per type, written under
// the build tree (OCRELLE_OVERLAY_DIR). The rectangles must be drawn where
// the layout put them on the page.
#include "overlay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

bool Magenta(const ocrelle::Bitmap& b, int x, int y)
{
    const uint8_t* p = b.row(y) + 3 * x;
    return p[0] == 255 && p[1] == 0 && p[2] == 255;
}

TEST(OcrelleOverlay, PagesAndContactSheetsUnderTheBuildTree)
{
    const std::string dir = OCRELLE_OVERLAY_DIR;
    ::mkdir(dir.c_str(), 0755);
    for (auto t : {docgen::DocType::FirstGeneration, docgen::DocType::SecondGeneration, docgen::DocType::DrivePermit,
                   docgen::DocType::Passport, docgen::DocType::PassportZone, docgen::DocType::WholeArea}) {
        std::vector<ocrelle::Bitmap> drawn;
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const docgen::Document d = docgen::Generate(docgen::GridOptions(t, seed));
            const docgen::LayoutRun run = docgen::RunLayout(d);
            ASSERT_EQ(run.result, 0) << docgen::TypeName(t) << " seed " << seed;
            drawn.push_back(docgen::LayoutOverlay(d, run));
            if (t != docgen::DocType::WholeArea) {
                const auto& L = run.layout;
                const int x = L.NameRect.Left + L.CardRect.Left, y = L.NameRect.Top + L.CardRect.Top;
                EXPECT_TRUE(Magenta(drawn.back(), x, y)) << docgen::TypeName(t);
                EXPECT_TRUE(Magenta(drawn.back(), L.NumberRect.Right + L.CardRect.Left, L.NumberRect.Bottom + L.CardRect.Top));
            }
            const std::string path = dir + "/" + docgen::TypeName(t) + "-" + std::to_string(seed) + ".jpg";
            EXPECT_TRUE(ocrelle::WriteImageFile(drawn.back(), path.c_str())) << path;
        }
        const ocrelle::Bitmap sheet = docgen::ContactSheet(drawn, 2, 480);
        EXPECT_EQ(sheet.width, 2 * (480 + 6) + 6);
        const std::string path = dir + "/" + docgen::TypeName(t) + "-sheet.jpg";
        EXPECT_TRUE(ocrelle::WriteImageFile(sheet, path.c_str())) << path;
    }
}

} // namespace

// ocrelle-overlay OUTDIR [PAGES]: for every document type, PAGES generated
// pages (default 12) over the layout grid, each written as
// OUTDIR/TYPE-SEED.jpg with the ground truth and the layout's rectangles
// drawn over it, and OUTDIR/TYPE-sheet.jpg, a contact sheet of them. Prints
// the layout result of every page.
#include "overlay.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ocrelle-overlay OUTDIR [PAGES]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int pages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    for (auto t : {docgen::DocType::FirstGeneration, docgen::DocType::SecondGeneration, docgen::DocType::DrivePermit,
                   docgen::DocType::Passport, docgen::DocType::PassportZone, docgen::DocType::WholeArea}) {
        std::vector<ocrelle::Bitmap> drawn;
        for (int k = 1; k <= pages; ++k) {
            const docgen::Document d = docgen::Generate(docgen::GridOptions(t, uint32_t(k)));
            const docgen::LayoutRun run = docgen::RunLayout(d);
            drawn.push_back(docgen::LayoutOverlay(d, run));
            const std::string path = dir + "/" + docgen::TypeName(t) + "-" + std::to_string(k) + ".jpg";
            if (!ocrelle::WriteImageFile(drawn.back(), path.c_str())) {
                std::fprintf(stderr, "ocrelle-overlay: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s seed %d: layout %d\n", docgen::TypeName(t), k, run.result);
        }
        const std::string sheet = dir + "/" + docgen::TypeName(t) + "-sheet.jpg";
        if (!ocrelle::WriteImageFile(docgen::ContactSheet(drawn, 4, 360), sheet.c_str())) {
            std::fprintf(stderr, "ocrelle-overlay: cannot write %s\n", sheet.c_str());
            return 1;
        }
    }
    return 0;
}

// ocrelle-docgen TYPE SEED OUT [options]: writes OUT (its extension chooses
// BMP, TIFF, JPEG or binary PPM) and OUT.json, the ground truth.
//   TYPE: first-generation, second-generation, permit, passport, passport-zone, whole-area
//   options: --name N --address N --offset DX,DY --noise S --blur S --serif
//            --face sans|serif|hei|ming --ocrb-sharp --turn DEGREES
//            --move FRACTION --bright LEVELS
//            --overlay (draws the ground-truth boxes, to look at)
#include "docgen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Turns one command line into an image file and its JSON ground truth. The arguments fill a single
// Options, Generate builds page and truth together from it, and the page is written before the
// sidecar, so an image that cannot be written leaves no new sidecar behind. The exit code is 2 for
// too few arguments or an unknown type, and 1 when generating or writing fails.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: ocrelle-docgen TYPE SEED OUT [--name N] [--address N] [--offset DX,DY] "
                             "[--noise S] [--blur S] [--serif] [--face F] [--ocrb-sharp] [--turn D] [--move F] "
                             "[--bright L] [--overlay]\n");
        return 2;
    }
    docgen::Options o;
    bool known = false;
    // The accepted spellings are whatever TypeName returns, so a new type needs an entry in this
    // list before it can be asked for here.
    for (auto t : {docgen::DocType::FirstGeneration, docgen::DocType::SecondGeneration, docgen::DocType::DrivePermit,
                   docgen::DocType::Passport, docgen::DocType::PassportZone, docgen::DocType::WholeArea})
        if (std::strcmp(argv[1], docgen::TypeName(t)) == 0)
            o.type = t, known = true;
    if (!known) {
        std::fprintf(stderr, "ocrelle-docgen: unknown type %s\n", argv[1]);
        return 2;
    }
    // Text that does not start with a number gives seed 0.
    o.seed = uint32_t(std::strtoul(argv[2], nullptr, 10));
    const std::string out = argv[3];
    bool overlay = false;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that ends the command line reads "0" as its value. Options with a value
        // advance i once more, so the value is not itself taken for an option.
        const char* v = i + 1 < argc ? argv[i + 1] : "0";
        if (a == "--name")
            o.nameLength = std::atoi(v), ++i;
        else if (a == "--address")
            o.addressLines = std::atoi(v), ++i;
        else if (a == "--offset")
            std::sscanf(v, "%d,%d", &o.offsetX, &o.offsetY), ++i;
        else if (a == "--noise")
            o.noise = std::atof(v), ++i;
        else if (a == "--blur")
            o.blur = std::atof(v), ++i;
        else if (a == "--serif")
            o.serif = true;
        else if (a == "--face") {
            const std::string f = v;
            // Any other name falls back to Template, which leaves the choice between Sans and
            // Serif to --serif.
            o.face = f == "sans" ? docgen::Face::Sans : f == "serif" ? docgen::Face::Serif : f == "hei" ? docgen::Face::Hei
                   : f == "ming" ? docgen::Face::Ming : docgen::Face::Template;
            ++i;
        } else if (a == "--ocrb-sharp")
            o.ocrbSharp = true;
        else if (a == "--turn")
            o.rotation = std::atof(v), ++i;
        else if (a == "--move")
            o.layoutShift = std::atof(v), ++i;
        else if (a == "--bright")
            o.brightness = std::atoi(v), ++i;
        else if (a == "--overlay")
            overlay = true;
    }
    try {
        docgen::Document d = docgen::Generate(o);
        if (overlay)
            docgen::DrawTruth(d.page, d.truth);
        // The name needs at least one character before the extension, and the match is
        // case-sensitive: "a.ppm" is written by WritePpm, "a.PPM" goes to WriteImageFile.
        const bool ppm = out.size() > 4 && out.compare(out.size() - 4, 4, ".ppm") == 0;
        if (!(ppm ? docgen::WritePpm(d.page, out.c_str()) : ocrelle::WriteImageFile(d.page, out.c_str()))) {
            std::fprintf(stderr, "ocrelle-docgen: cannot write %s\n", out.c_str());
            return 1;
        }
        FILE* f = std::fopen((out + ".json").c_str(), "wb");
        const std::string j = docgen::SidecarJson(d.truth);
        // The order matters: a null file is caught before the write, and fclose is checked because
        // buffered bytes may fail only when they are flushed.
        if (!f || std::fwrite(j.data(), 1, j.size(), f) != j.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "ocrelle-docgen: cannot write %s.json\n", out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ocrelle-docgen: %s\n", e.what());
        return 1;
    } catch (const ocrelle::FileError& e) {
        std::fprintf(stderr, "ocrelle-docgen: cannot replace %s\n", e.path.c_str());
        return 1;
    }
    return 0;
}

// Identity cards and driving permits from file to text block: the share of
// fields exactly right, per field and overall, and the time per page (wall,
// and CPU with the deskew's share), on generated pages, per slice of the
// envelope.
// cards_bench [pages per slice, default 60; 1 for a smoke run] [--wrong] [--only=TEXT]
// (--wrong lists each wrong field: type, slice, page, result, read, truth;
// --only runs the slices whose "type, slice" name holds TEXT)
#include "clock.h"
#include "deskewcost.h"
#include "docgen.h"
#include "drivers.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "gbk.h"
#include "imagefile.h"
#include "province.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

using namespace ocrelle;

namespace {

// Generates card and permit pages, writes each to a temporary BMP, recognises it with
// RecogCardToBlock and compares the resulting block field by field with the generator's truth. The
// engine and the province list are loaded once, before the loops over type, slice and page. Page p
// gets the same seed and base settings in every slice of a type, so slices differ only by what
// their widen function changes. Counts start afresh for each slice; only the recognised pages are
// also summed per type, for the exit status.
std::string shown(const std::string& gbkText)
{
    std::string out;
    gbk::appendUtf8Strict(gbkText, out);
    return out;
}

// Finds the block's field by the name the generator uses. An unknown name gives an empty string,
// which then counts as a wrong field unless the truth is empty too.
std::string slotOf(const RecogTextBlock& b, const std::string& name)
{
    const std::map<std::string, const char*> slots = {{"Name", b.Name},         {"Sex", b.Sex},
                                                      {"Nation", b.Nation},     {"Birth", b.Birth},
                                                      {"Address", b.Address},   {"IssueDate", b.IssueDate},
                                                      {"Validity", b.Validity}, {"Number", b.Number}};
    const auto it = slots.find(name);
    return it == slots.end() ? std::string() : std::string(it->second);
}

// Slices of the envelope: the tuned one the engine was made on, and each
// widening of it alone, then all of them at once.
struct Slice {
    const char* name;
    // Called after the base options are set, so it may overwrite any of them. A plain function
    // pointer: the lambdas in the table cannot capture anything.
    void (*widen)(docgen::Options&, int page);
};
const Slice Slices[] = {
    {"tuned (Sans and Serif)", [](docgen::Options&, int) {}},
    {"face Sans", [](docgen::Options& o, int) { o.face = docgen::Face::Sans; }},
    {"face Hei", [](docgen::Options& o, int) { o.face = docgen::Face::Hei; }},
    {"face Ming", [](docgen::Options& o, int) { o.face = docgen::Face::Ming; }},
    {"turned to 1 degree", [](docgen::Options& o, int p) { o.rotation = double(p % 9 - 4) / 4; }},
    {"turned to 3 degrees", [](docgen::Options& o, int p) { o.rotation = double(p % 13 - 6) / 2; }},
    {"fields moved 5 %", [](docgen::Options& o, int) { o.layoutShift = 0.05; }},
    {"brightness -30..+36", [](docgen::Options& o, int p) { o.brightness = p % 12 * 6 - 30; }},
    {"all at once", [](docgen::Options& o, int p) {
         const docgen::Face faces[] = {docgen::Face::Sans, docgen::Face::Serif, docgen::Face::Hei, docgen::Face::Ming};
         // Brightness repeats every 12 pages and the face every 4, so each brightness meets one
         // face only: -30 comes with Sans at pages 0, 12 and 24. The 13 angles do meet all four
         // faces, within 52 pages.
         o.face = faces[p % 4];
         // Half-degree steps from -3 to 3: page 0 gives -3, page 6 gives 0, page 12 gives 3.
         o.rotation = double(p % 13 - 6) / 2;
         o.layoutShift = 0.05;
         // Evaluated from the left, (p % 12) * 6 - 30: page 0 gives -30, page 11 gives 36.
         o.brightness = p % 12 * 6 - 30;
     }},
};

} // namespace

int main(int argc, char** argv)
{
    // The first argument is always taken as the page count. Text that is no number reads as 0 and
    // is raised to 1, which also keeps the divisions by pages below from meeting zero.
    const int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    bool listWrong = false;
    std::string only;
    // Options are looked for from the second argument on, so a page count has to stand before
    // them.
    for (int a = 2; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--wrong")
            listWrong = true;
        else if (arg.rfind("--only=", 0) == 0)
            only = arg.substr(7);
    }
    if (StartGrayEngine(DefaultTemplatePath()) != EngineStatus::Ready) {
        std::fprintf(stderr, "cards_bench: no template file\n");
        return 1;
    }
    ProvinceList provinces;
    provinces.LoadProvinceList(DefaultTemplatePath().substr(0, DefaultTemplatePath().rfind('/')) + "/ProvName.txt");
    // A fixed year, the same as in the DriverTools below, keeps the results independent of the day
    // of the run.
    SetCurrentYear(2026);
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/cards_bench.XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/page.bmp";
    const struct {
        docgen::DocType type;
        DocKind kind;
        const char* name;
    } types[] = {{docgen::DocType::FirstGeneration, DocKind::OldId, "first-generation card"},
                 {docgen::DocType::SecondGeneration, DocKind::NewId, "second-generation card"},
                 {docgen::DocType::DrivePermit, DocKind::Permit, "driving permit"}};
    // A type of which no page is recognised at all fails the run.
    int status = 0;
    for (const auto& t : types) {
        int typeRecognised = 0, slicesRun = 0;
        for (const Slice& slice : Slices) {
            // The match is case-sensitive and on any part of the name: "Hei" picks that face for
            // all three types, "permit, all" one slice of one type.
            if (!only.empty() && (std::string(t.name) + ", " + slice.name).find(only) == std::string::npos)
                continue;
            ++slicesRun;
            std::map<std::string, int> right, seen;
            int recognised = 0, fields = 0, fieldsRight = 0, othersRight = 0, others = 0, wrongClean = 0;
            double seconds = 0, cpu = 0, estimate = 0, turn = 0;
            for (int p = 0; p < pages; ++p) {
                docgen::Options o;
                o.type = t.type;
                o.seed = uint32_t(1000 + p);
                // Name length and address lines move together: page 0 has 2 characters and 1 line,
                // page 2 has 4 and 3.
                o.nameLength = 2 + p % 3;
                o.addressLines = 1 + p % 3;
                // Both offsets stay within -15..15. Page 5 gives 35 % 31 - 15 = -11. As 31 is
                // prime, 31 pages in a row take every offset once.
                o.offsetX = (p * 7) % 31 - 15;
                o.offsetY = (p * 11) % 31 - 15;
                o.noise = docgen::EnvelopeNoise(t.type, double(p % 7));
                // Blur in steps of 0.2 from 0 to 0.8; page 3 gives 0.6.
                o.blur = 0.8 * double(p % 5) / 4;
                o.serif = p % 2 == 1;
                slice.widen(o, p);
                const docgen::Document d = docgen::Generate(o);
                WriteImageFile(d.page, path.c_str());
                // Only the engine and the cut are taken from the production tools; the year and
                // the provinces are the ones set up above.
                DriverTools production = ProductionDriverTools();
                DriverTools tools{production.engine, production.cut, 2026, provinces};
                RecogTextBlock out{};
                // The clocks start after the page is generated and written, so neither is in the
                // time per page. The CPU clock counts this thread alone.
                const auto start = std::chrono::steady_clock::now();
                const double cpuStart = deskewcost::ThreadSeconds();
                const int r = RecogCardToBlock(tools, t.kind, path.c_str(), &out, 0, 63, nullptr);
                cpu += deskewcost::ThreadSeconds() - cpuStart;
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                // Loads and measures the page a second time, after both clocks have been read, so
                // its cost does not enter them. The deskew figures are therefore a separate
                // measurement of the same file.
                const deskewcost::Share share = deskewcost::OfFile(path.c_str());
                estimate += share.estimate;
                turn += share.turn;
                recognised += r == 0;
                // Fields are scored whatever the result code, so a page that fails lowers the
                // field shares as well as the recognised count.
                for (const auto& [name, value] : d.truth.expectedSlots) {
                    const std::string read = slotOf(out, name), truth = gbk::fromUtf16(value);
                    const bool ok = read == truth;
                    // A wrong number given as a clean read is the fault that
                    // matters most: the number is the watch-list key.
                    if (!ok && name == "Number" && r == 0)
                        ++wrongClean;
                    if (!ok && listWrong)
                        std::printf("    wrong %s | %s | page %d | result %d | %s | read %s | truth %s\n", t.name, slice.name, p,
                                    r, name.c_str(), shown(read).c_str(), shown(truth).c_str());
                    ++seen[name];
                    // Adding false still creates the entry, with 0.
                    right[name] += ok;
                    ++fields;
                    fieldsRight += ok;
                    if (name != "Number") {
                        ++others;
                        othersRight += ok;
                    }
                }
            }
            std::printf("%s, %s: %d pages, %d recognised (result 0), %.1f ms per page (CPU %.1f ms, of it the deskew's "
                        "estimate %.1f ms and turn %.1f ms), fields exactly right %.1f %%, other than the number %.1f %%, "
                        "wrong numbers given as read %d\n",
                        t.name, slice.name, pages, recognised, 1000 * seconds / pages, 1000 * cpu / pages,
                        1000 * estimate / pages, 1000 * turn / pages,
                        100.0 * fieldsRight / std::max(fields, 1), 100.0 * othersRight / std::max(others, 1), wrongClean);
            // Names come from seen, where each has been counted at least once, so n is not zero.
            for (const auto& [name, n] : seen)
                std::printf("  %-10s %5.1f %% (%d of %d)\n", name.c_str(), 100.0 * right[name] / n, right[name], n);
            std::fflush(stdout);
            typeRecognised += recognised;
        }
        // A type whose slices were all left out by --only does not fail the run.
        if (slicesRun && typeRecognised == 0)
            status = 1;
    }
    // Every page was written to this one path, so removing it empties the folder, as rmdir
    // requires.
    std::remove(path.c_str());
    ::rmdir(folder);
    return status;
}

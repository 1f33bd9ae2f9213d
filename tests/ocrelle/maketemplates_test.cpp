// The template tool refuses class lists the engine could not stand on,
// before rendering anything, and writes no file then.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    // getline yields no empty entry after a final newline, so the count equals the number of
    // classes; Join puts a newline back after each line.
    for (std::string l; std::getline(s, l);)
        out.push_back(l);
    return out;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

TEST(OcrelleMakeTemplates, RefusesBrokenClassLists)
{
    // The process id keeps test runs going on at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("ocrelle-maketemplates-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const auto classes = Lines(Slurp(OCRELLE_CLASSES));
    const std::string surnames = Slurp(OCRELLE_SURNAMES);
    ASSERT_EQ(classes.size(), std::size_t(ocrelle::EngineClassCount));

    // Each variant breaks one rule and keeps the others. This swap leaves the count and the set of
    // classes intact, so only the position of the year class can be the reason for refusal.
    auto swapped = classes;
    std::swap(swapped[ocrelle::YearClass], swapped[0]);
    auto twice = classes;
    twice[5] = twice[6];
    auto digits = classes;
    std::swap(digits[ocrelle::FirstDigitClass], digits[ocrelle::FirstDigitClass + 1]);
    auto latin = classes;
    latin[7] = "\xE0\xB8\x81"; // Thai ko kai: no GBK code
    const struct {
        const char* what;
        std::string classes, surnames;
    } cases[] = {{"short list", Join({classes.begin(), classes.end() - 1}), surnames},
                 {"year moved", Join(swapped), surnames},
                 {"a class twice", Join(twice), surnames},
                 {"digits out of order", Join(digits), surnames},
                 {"no GBK code", Join(latin), surnames},
                 {"surname not a class", Join(classes), surnames + "\xE4\xB9\x82\n"}}; // 乂
    for (const auto& c : cases) {
        // The unnamed stream closes at the end of the statement, so the list is fully on disk
        // before the tool starts.
        std::ofstream(dir / "classes.txt", std::ios::binary) << c.classes;
        std::ofstream(dir / "surnames.txt", std::ios::binary) << c.surnames;
        const fs::path out = dir / "out.bin";
        // A file left by an earlier case would otherwise make the check below fail for the wrong
        // case.
        fs::remove(out);
        const std::string cmd = std::string("'") + OCRELLE_MAKETEMPLATES + "' '" + (dir / "classes.txt").string() + "' '"
                                + (dir / "surnames.txt").string() + "' '" + out.string() + "' 2>/dev/null";
        const int status = std::system(cmd.c_str());
        // An exit code has meaning only after a normal exit. Demanding exactly 1 also tells a
        // refusal from the shell's 127 for a command it cannot find.
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.what;
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
    fs::remove_all(dir);
}

} // namespace

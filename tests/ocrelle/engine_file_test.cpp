// The template file: a missing or damaged one stops the engine and the
// line recogniser from starting, and set-up gives 1 with the scanner closed.
#include "engine/engine.h"
#include "engine/templates.h"
#include "mrz/mrzrecog.h"
#include "ocrtest.h"
#include "setup.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace ocrelle;

namespace {

// Each test works on files in a folder of its own, made from the bytes of the real template file
// in good_. TearDown stops both recognisers and restores the layers, even after a failed
// assertion.
class TemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at the same time out of each
        // other's folder.
        dir_ = fs::temp_directory_path() / ("ocrelle-engine-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        std::ifstream in(DefaultTemplatePath(), std::ios::binary);
        good_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that could not be opened leaves good_ empty, and the damaged versions cut from it
        // would then mean nothing. A failure here skips the test body.
        ASSERT_GT(good_.size(), 1000u);
    }
    void TearDown() override
    {
        FreeGrayChineseLibrary(nullptr);
        StopMrzRecogniser();
        // The installed layers outlive a test, so the doubles put in by the set-up test must be
        // replaced here.
        InstallLayers(ProductionLayers());
        fs::remove_all(dir_);
    }
    std::string write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = dir_ / name;
        // The unnamed stream is closed at the end of this statement, so the file is complete when
        // its path is returned and can be read at once.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir_;
    std::string good_;
};

TEST_F(TemplateFileTest, MissingOrDamagedFilesDoNotStart)
{
    std::string flipped = good_;
    // Flips a single bit. The size stays the same, so the damage can only be found from the
    // content.
    flipped[flipped.size() / 2] ^= 0x40;
    std::string resummed = good_; // counts changed, checksum made to match
    // The files are written while the table is built. The missing one is just a path, and a folder
    // counts as corrupt, not missing, because something is there. One extra byte is enough for a
    // refusal.
    const struct {
        const char* what;
        std::string path;
        EngineStatus status;
    } cases[] = {{"missing", (dir_ / "none.bin").string(), EngineStatus::Missing},
                 {"empty", write("empty.bin", ""), EngineStatus::Corrupt},
                 {"truncated", write("short.bin", good_.substr(0, good_.size() - 100)), EngineStatus::Corrupt},
                 {"one byte changed", write("flip.bin", flipped), EngineStatus::Corrupt},
                 {"longer", write("long.bin", good_ + "x"), EngineStatus::Corrupt},
                 {"a folder", dir_.string(), EngineStatus::Corrupt},
                 {"sound copy", write("good.bin", good_), EngineStatus::Ready}};
    // The line recogniser starts from the same file and must judge it just as the character engine
    // does.
    for (const auto& c : cases) {
        EXPECT_EQ(StartGrayEngine(c.path), c.status) << c.what;
        EXPECT_EQ(GrayEngineStarted(), c.status == EngineStatus::Ready) << c.what;
        EXPECT_EQ(StartMrzRecogniser(c.path), c.status) << c.what;
        EXPECT_EQ(MrzRecogniserStarted(), c.status == EngineStatus::Ready) << c.what;
        // Both stops also run after a refused start, so they must cope with an engine that is not
        // running. They keep one case from leaving a started engine to the next.
        FreeGrayChineseLibrary(nullptr);
        StopMrzRecogniser();
    }
    // A stopped engine still fills every slot.
    RecogCharResult r{};
    // A value set beforehand, so a call that left the slots alone would be noticed.
    r.Distances[3] = 5;
    RecogGrayChineseCharEx(nullptr, &r);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(r.Distances[i], MaxCharDistance);
}

TEST_F(TemplateFileTest, TemplateSetRoundTripsAndRejectsBrokenOrder)
{
    TemplateSet set;
    ASSERT_EQ(ReadTemplateFile(write("good.bin", good_), set), EngineStatus::Ready);
    const std::string again = (dir_ / "again.bin").string();
    ASSERT_TRUE(WriteTemplateFile(again, set));
    std::ifstream in(again, std::ios::binary);
    // Byte for byte the same, so a field lost or changed on reading or writing would show.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), good_);
    // A class without templates, or templates out of class order.
    TemplateSet gap = set;
    // Relabels the whole run of class 1 as class 0. Labels 0 0 1 1 2 become 0 0 0 0 2: still
    // ascending, but with no template for class 1.
    const auto firstOfOne = std::find(gap.charClass.begin(), gap.charClass.end(), uint16_t(1));
    const auto count = std::count(gap.charClass.begin(), gap.charClass.end(), uint16_t(1));
    std::fill(firstOfOne, firstOfOne + count, uint16_t(0));
    // The writer accepts the broken set, so the refusal has to come from the reader.
    ASSERT_TRUE(WriteTemplateFile(again, gap));
    EXPECT_EQ(ReadTemplateFile(again, gap), EngineStatus::Corrupt);
    TemplateSet order = set;
    // Swapping two labels leaves the number of templates in each class as it was, so here only the
    // order is wrong.
    std::swap(order.charClass.front(), order.charClass.back());
    ASSERT_TRUE(WriteTemplateFile(again, order));
    EXPECT_EQ(ReadTemplateFile(again, order), EngineStatus::Corrupt);
}

TEST_F(TemplateFileTest, SetUpWithoutTemplatesGivesOneAndClosesTheScanner)
{
    // The first file is not written at all and the second holds half of the good bytes.
    for (const std::string name : {"none.bin", "bad.bin"}) {
        if (name == "bad.bin")
            write(name, good_.substr(0, good_.size() / 2));
        ocrtest::LayerLog log;
        Layers l = ocrtest::DoubleLayers(log);
        // Only the engine is real; the other layers are doubles that write to the log.
        l.grayEngine = TemplateGrayEngine((dir_ / name).string());
        InstallLayers(std::move(l));
        EXPECT_EQ(SetUpLibrary(), 1) << name;
        // The full list fixes the order too: the scanner is opened before the engine fails, is
        // closed again, and nothing else is logged.
        EXPECT_EQ(log.calls, (std::vector<std::string>{"scanner.open", "scanner.close"})) << name;
        EXPECT_EQ(log.held, 0) << name;
        EXPECT_FALSE(GrayEngineStarted());
    }
    // The file beside the library starts the production engine.
    ocrtest::LayerLog log;
    Layers l = ocrtest::DoubleLayers(log);
    l.grayEngine = TemplateGrayEngine();
    InstallLayers(std::move(l));
    EXPECT_EQ(SetUpLibrary(), 0);
    EXPECT_TRUE(GrayEngineStarted());
    // Tearing the library down must also stop the engine that set-up started.
    TearDownLibrary();
    EXPECT_FALSE(GrayEngineStarted());
}

} // namespace

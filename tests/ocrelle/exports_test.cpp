// The library as its callers see it: exactly its exports, the banner, and
// exports that answer before set-up without writing anything.
#include "ocrtest.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <set>

namespace {

// Lists the symbols a library defines for others by running nm on it. If the command cannot be
// started the set is empty, and the comparison with the expected names fails.
std::set<std::string> definedDynamicSymbols(const std::string& library)
{
    std::set<std::string> names;
    FILE* p = ::popen(("nm -D --defined-only '" + library + "'").c_str(), "r");
    if (!p)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        // The line end must go, or no name would equal an expected one.
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        // The name is the last column: a line ending in "T ScanImage" gives ScanImage. A line
        // without a space is taken whole.
        const auto sp = s.find_last_of(' ');
        names.insert(sp == std::string::npos ? s : s.substr(sp + 1));
    }
    ::pclose(p);
    return names;
}

TEST(OcrelleExports, ExactlyTheThirtyThreeNames)
{
    const std::set<std::string> expected = {
        "CalibrateScanner", "FeedBackScanner", "FreeIdcardLibrary", "GetButtonDownType", "GetIDInfo",
        "GetPassPortInfo", "GetVersionInfo", "LoadIdcardLibrary", "RecogDPALL", "RecogDPOnlyALL",
        "RecogDrivePermit", "RecogDrivePermitOnly", "RecogIdcard", "RecogIdcardEx", "RecogIdcardExALL",
        "RecogIdcardOnly", "RecogIdcardOnlyALL", "RecogIdcardRe", "RecogNewIdcard", "RecogNewIdcardALL",
        "RecogNewIdcardOnly", "RecogNewIdcardOnlyALL", "RecogPassPort", "RecogPassPortALL",
        "RecogPassPortALL_Region", "RecogPassPortOnly", "RecogPassPortOnlyALL", "RecogPassPortOnlyALL_Region",
        "ScanImage", "ScanImageEx", "ScanImageEx_NoBack", "ScanImageOther", "Scan_IsButtonDown"};
    // A name listed twice would vanish in the set, and the count would then fall short of 33.
    ASSERT_EQ(expected.size(), 33u);
    // Equal sets mean that a missing export fails, and so does a helper that became visible by
    // mistake.
    EXPECT_EQ(definedDynamicSymbols(OCRELLE_LIBRARY), expected);
}

// The shipped library, loaded as the main program loads it.
class ShippedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the functions the library needs at once, so a missing one fails here
        // and not at some later call. RTLD_LOCAL keeps its names out of other lookups, so the
        // tests reach it through dlsym.
        handle = ::dlopen(OCRELLE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, and then there is no handle
        // to close.
        if (handle)
            ::dlclose(handle);
    }
    // Nothing checks that F fits the function, so each caller must spell out the exact signature.
    // A name the library lacks gives a null pointer.
    template <typename F>
    F entry(const char* name)
    {
        return reinterpret_cast<F>(::dlsym(handle, name));
    }
    void* handle = nullptr;
};

TEST_F(ShippedLibrary, BannerIsOneConstantText)
{
    auto version = entry<const char* (*)()>("GetVersionInfo");
    auto load = entry<int (*)()>("LoadIdcardLibrary");
    auto unload = entry<void (*)()>("FreeIdcardLibrary");
    // Kept as a pointer: the later EXPECT_EQ calls compare addresses, so set-up and release must
    // not move the banner or build it anew.
    const char* before = version();
    EXPECT_STREQ(before, "Pellaro ID card SDK 2.0");
    // A SANE configuration that lists no device: set-up answers "no scanner".
    testsupport::TempDir sane;
    // Opened for writing and closed again, which leaves an empty dll.conf and so no backend for
    // SANE to load.
    std::FILE* conf = std::fopen(sane.file("dll.conf").toStdString().c_str(), "w");
    ASSERT_NE(conf, nullptr);
    std::fclose(conf);
    {
        // The setting sits in a block of its own around the one call that needs it.
        ocrtest::ScopedEnv config("SANE_CONFIG_DIR", sane.path().toStdString());
        EXPECT_EQ(load(), OCRELLE_SETUP_NO_SCANNER);
    }
    EXPECT_EQ(version(), before);
    // Released twice, and after a set-up that failed: both calls must go through.
    unload();
    unload();
    EXPECT_EQ(version(), before);
}

TEST_F(ShippedLibrary, ScanAndRecognitionBeforeSetUpAnswerOneAndWriteNothing)
{
    testsupport::TempDir dir;
    const std::string page = dir.file("page.bmp").toStdString(), photo = dir.file("photo.bmp").toStdString();
    // An image that exists, so only the missing set-up can refuse it.
    ASSERT_TRUE(ocrelle::WriteImageFile(ocrtest::PageBitmap(ocrtest::FlatPage(40, 30, 200)), page.c_str()));
    RecogTextBlock out;
    // A pattern other than zero, so that clearing the block would be noticed as well as filling
    // it.
    std::memset(&out, 0x5A, sizeof out);
    // The record is handed over as raw bytes, so that each one can be checked afterwards, whatever
    // field it belongs to.
    std::vector<unsigned char> rec(55460, 0x5A);
    auto* r = reinterpret_cast<RecogDetailRecord*>(rec.data());
    const char* p = page.c_str();
    const char* h = photo.c_str();
    // The exports are called while the table is built, each through its own signature. These
    // differ in places: RecogPassPort takes no number and the two Region calls take no photo path.
    const std::pair<const char*, int> results[] = {
        {"RecogDPALL", entry<int (*)(const char*, RecogTextBlock*, char, int, const char*)>("RecogDPALL")(p, &out, 1, 63, h)},
        {"RecogDPOnlyALL", entry<int (*)(const char*, RecogTextBlock*, char, int, const char*)>("RecogDPOnlyALL")(p, &out, 1, 63, h)},
        {"RecogDrivePermit", entry<int (*)(const char*, RecogDetailRecord*, char, int, const char*)>("RecogDrivePermit")(p, r, 1, 63, h)},
        {"RecogDrivePermitOnly", entry<int (*)(const char*, RecogDetailRecord*, char, int, const char*)>("RecogDrivePermitOnly")(p, r, 1, 63, h)},
        {"RecogIdcard", entry<int (*)(const char*, RecogDetailRecord*, char, int, int, const char*)>("RecogIdcard")(p, r, 1, 0, 63, h)},
        {"RecogIdcardEx", entry<int (*)(const char*, RecogDetailRecord*, char, int, int, const char*, int)>("RecogIdcardEx")(p, r, 1, 0, 63, h, 3)},
        {"RecogIdcardExALL", entry<int (*)(const char*, RecogTextBlock*, char, int, int, const char*, int)>("RecogIdcardExALL")(p, &out, 1, 0, 63, h, 3)},
        {"RecogIdcardOnly", entry<int (*)(const char*, RecogDetailRecord*, char, int, int, const char*)>("RecogIdcardOnly")(p, r, 1, 0, 63, h)},
        {"RecogIdcardOnlyALL", entry<int (*)(const char*, RecogTextBlock*, char, int, int, const char*)>("RecogIdcardOnlyALL")(p, &out, 1, 0, 63, h)},
        {"RecogIdcardRe", entry<int (*)(const char*, RecogTextBlock*, char, int, int, const char*, int, int)>("RecogIdcardRe")(p, &out, 1, 0, 63, h, 3, 77)},
        {"RecogNewIdcard", entry<int (*)(const char*, RecogDetailRecord*, char, int, const char*)>("RecogNewIdcard")(p, r, 1, 63, h)},
        {"RecogNewIdcardALL", entry<int (*)(const char*, RecogTextBlock*, char, int, const char*)>("RecogNewIdcardALL")(p, &out, 1, 63, h)},
        {"RecogNewIdcardOnly", entry<int (*)(const char*, RecogDetailRecord*, char, int, const char*)>("RecogNewIdcardOnly")(p, r, 1, 63, h)},
        {"RecogNewIdcardOnlyALL", entry<int (*)(const char*, RecogTextBlock*, char, int, const char*)>("RecogNewIdcardOnlyALL")(p, &out, 1, 63, h)},
        {"RecogPassPort", entry<int (*)(const char*, RecogDetailRecord*, char, const char*)>("RecogPassPort")(p, r, 1, h)},
        {"RecogPassPortALL", entry<int (*)(const char*, RecogTextBlock*, char, int, const char*)>("RecogPassPortALL")(p, &out, 1, 63, h)},
        {"RecogPassPortALL_Region", entry<int (*)(const char*, RecogTextBlock*, char, int)>("RecogPassPortALL_Region")(p, &out, 1, 63)},
        {"RecogPassPortOnly", entry<int (*)(const char*, RecogDetailRecord*, char, const char*)>("RecogPassPortOnly")(p, r, 1, h)},
        {"RecogPassPortOnlyALL", entry<int (*)(const char*, RecogTextBlock*, char, int, const char*)>("RecogPassPortOnlyALL")(p, &out, 1, 63, h)},
        {"RecogPassPortOnlyALL_Region", entry<int (*)(const char*, RecogTextBlock*, int, int)>("RecogPassPortOnlyALL_Region")(p, &out, 0, 63)},
        {"ScanImage", entry<int (*)(const char*)>("ScanImage")(p)},
        {"ScanImageEx", entry<int (*)(const char*, int)>("ScanImageEx")(p, 3)},
        {"ScanImageEx_NoBack", entry<int (*)(const char*, int)>("ScanImageEx_NoBack")(p, 3)},
    };
    // The name in the message tells which export answered differently.
    for (const auto& [name, result] : results)
        EXPECT_EQ(result, OCRELLE_NO_FILE) << name;
    // ScanImageOther and the button query have answers of their own, so they are checked outside
    // the table.
    ScanSettings settings{};
    settings.Percent = 50;
    settings.Level255 = 10;
    EXPECT_EQ(entry<int (*)(const char*, const ScanSettings*)>("ScanImageOther")(p, &settings), OCRELLE_SCAN_FAILED);
    EXPECT_EQ(entry<unsigned char (*)()>("Scan_IsButtonDown")(), 0);
    // All calls shared the two buffers, so one look after the last call covers them all.
    EXPECT_TRUE(std::all_of(rec.begin(), rec.end(), [](unsigned char c) { return c == 0x5A; }));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&out);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof out, [](unsigned char c) { return c == 0x5A; }));
    // Neither the photo nor a result text may appear on disk, and the page itself must still be
    // there.
    EXPECT_FALSE(ocrtest::Exists(photo));
    EXPECT_FALSE(ocrtest::Exists(dir.file("page_result.txt").toStdString()));
    EXPECT_TRUE(ocrtest::Exists(page));
}

TEST_F(ShippedLibrary, NullArgumentsAreHarmless)
{
    auto info = entry<void (*)(RecogTextBlock*, const RecogDetailRecord*)>("GetIDInfo");
    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    // With no record to read from, the block must keep its pattern; with no block either, the call
    // must simply return.
    info(nullptr, nullptr);
    info(&out, nullptr);
    EXPECT_EQ(reinterpret_cast<unsigned char*>(&out)[0], 0x5A);
    // The library is not set up here either, so even a call without path or block answers
    // OCRELLE_NO_FILE.
    EXPECT_EQ(entry<int (*)(const char*, RecogTextBlock*, char, int, const char*)>("RecogDPALL")(nullptr, nullptr, 1, 63, nullptr),
              OCRELLE_NO_FILE);
}

// The own folder comes from the loaded file, however long its path.
TEST(OcrelleOwnFolder, FoundBesideTheLibraryUnderALongPath)
{
    testsupport::TempDir dir;
    std::filesystem::path folder = dir.path().toStdString();
    // Folders are added until the path is longer than 160 characters. Each adds 19, slash
    // included, so a start of 20 characters ends at 172 after eight. The dots in the names would
    // mislead a search that cuts at a dot instead of the last slash.
    for (int i = 0; folder.string().size() <= 160; ++i)
        folder /= "folder.with.dots." + std::to_string(i);
    std::filesystem::create_directories(folder);
    // The library is copied into the long folder because the folder of the loaded file is what it
    // has to find.
    std::filesystem::copy_file(OCRELLE_PROBE, folder / "libocrelle_probe.so");
    {
        // The list lies beside the copied library, so it is found only if the folder was worked
        // out in full.
        FILE* f = std::fopen((folder / "ProvName.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string list = ocrtest::G(u"北京市\r\n河北省\r\n石家庄市\r\n山西省\r\n太原市\r\n");
        std::fwrite(list.data(), 1, list.size(), f);
        std::fclose(f);
    }
    void* h = ::dlopen((folder / "libocrelle_probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << ::dlerror();
    // The probe returns the number of entries it loaded and writes the folder it found into the
    // buffer.
    auto probe = reinterpret_cast<int (*)(char*, int)>(::dlsym(h, "OcrelleProbe"));
    ASSERT_NE(probe, nullptr);
    // Filled with zeros and much longer than the path, so a cut-off folder can only come from the
    // library. Five lines in the file make three entries, as the two cities under a province are
    // not counted.
    std::array<char, 1024> found{};
    // 直接市, 河北省, 山西省
    EXPECT_EQ(probe(found.data(), int(found.size())), 3);
    // Compared in full and without a slash at the end.
    EXPECT_EQ(std::string(found.data()), folder.string());
    ::dlclose(h);
}

} // namespace

// The card and permit drivers on generated pages through the library's own
// engine, layouts and segmentation: the text block, the record's boxes, the
// result file, the head photo, and the failure results.
#include "docgen.h"
#include "gbk.h"
#include "clock.h"
#include "drivers.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "province.h"
#include "imagefile.h"
#include "layers.h"
#include "ocrtest.h"
#include "scanner/sanescanner.h"
#include "scanner/scanparams.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace ocrtest;
using ocrelle::CharBox;
using ocrelle::RecogFieldBlock;

namespace {

// Gives the expected text in GBK, the encoding of the output blocks, so the two compare byte for
// byte. A name the page has no slot for gives an empty string, which matches a field left empty.
std::string slot(const docgen::Truth& t, const char* name)
{
    for (const auto& [k, v] : t.expectedSlots)
        if (k == name)
            return gbk::fromUtf16(v);
    return {};
}

// Two ways to an engine are offered. setUp() installs layers and loads the whole library for tests
// of the exported calls. startOwnEngine() with ownTools() starts the engine alone, for tests that
// pass their own DriverTools, and those tests free the engine themselves at their end.
class CardDrivers : public ::testing::Test {
protected:
    void SetUp() override { ocrelle::SetCurrentYear(2026); }
    void TearDown() override
    {
        // This runs after each test, also those that never loaded the library, so it has to bear a
        // call without a matching load. The library is freed while the test's layers are still
        // installed, and the production layers come back afterwards.
        FreeIdcardLibrary();
        ocrelle::InstallLayers(ocrelle::ProductionLayers());
        ocrelle::SetCurrentYear(0);
    }
    // Set up with the library's own engine; the scanner a double unless given.
    void setUp(std::unique_ptr<ocrelle::Scanner> scanner = nullptr)
    {
        // Start from doubles for all layers and replace just the engine, so that real characters
        // are read while no real scanner is needed. The layers must be installed before the load
        // below, which works with them.
        ocrelle::Layers l = DoubleLayers(log);
        l.grayEngine = std::move(ocrelle::ProductionLayers().grayEngine);
        if (scanner)
            l.scanner = std::move(scanner);
        ocrelle::InstallLayers(std::move(l));
        ASSERT_EQ(LoadIdcardLibrary(), 0);
    }
    // The seed decides the look as well as the text, so a failing seed gives the same page again.
    // Seed 1 has plain type, noise step 1 and offsets -3 and 0. Across seeds the offsets run from
    // -6 to 6 and from -4 to 4. The remainders are cast to int before the subtraction, since an
    // unsigned one would wrap below zero.
    static docgen::Document page(docgen::DocType type, uint32_t seed)
    {
        docgen::Options o;
        o.type = type;
        o.seed = seed;
        o.serif = seed % 2 == 0;
        o.noise = docgen::EnvelopeNoise(type, double(seed % 4));
        o.offsetX = int(seed % 5) * 3 - 6;
        o.offsetY = int(seed % 3) * 4 - 4;
        return docgen::Generate(o);
    }
    // The library's engine started, with a small list of the test's own:
    // the generator's places.
    void startOwnEngine()
    {
        // The three municipalities stand alone and each province is followed by its city. The
        // order matters, as a city line belongs to the province before it.
        const std::string list = G(u"北京市\r\n天津市\r\n上海市\r\n河北省\r\n石家庄市\r\n山西省\r\n太原市\r\n江苏省\r\n南京市\r\n"
                                   u"浙江省\r\n杭州市\r\n广东省\r\n广州市\r\n四川省\r\n成都市\r\n湖北省\r\n武汉市\r\n");
        // A failed ASSERT in a helper leaves just the helper. Callers therefore wrap
        // startOwnEngine() in ASSERT_NO_FATAL_FAILURE, so that no page is read without an engine.
        ASSERT_TRUE(places.LoadProvinceList(
            dir.write(QStringLiteral("ProvName.txt"), QByteArray::fromStdString(list)).toStdString()));
        ASSERT_EQ(ocrelle::StartGrayEngine(ocrelle::DefaultTemplatePath()), ocrelle::EngineStatus::Ready);
    }
    // The library's own engine and segmentation with those places.
    ocrelle::DriverTools ownTools()
    {
        ocrelle::DriverTools production = ocrelle::ProductionDriverTools();
        return ocrelle::DriverTools{production.engine, production.cut, 2026, places};
    }
    // The name also decides where results appear: a page saved as "flat.bmp" has its result file
    // looked for as "flat_result.txt" in the same directory. A failed write is reported, but the
    // path is returned all the same.
    std::string save(const docgen::Document& d, const std::string& name)
    {
        const std::string path = dir.file(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(ocrelle::WriteImageFile(d.page, path.c_str()));
        return path;
    }
    testsupport::TempDir dir;
    LayerLog log;
    ocrelle::ProvinceList places;
};

// Counts per field over a run of pages. Adding a false comparison still creates the map entry with
// 0, so a field that was never read right is still visited by the loops over the map and fails its
// minimum there.
struct Tally {
    std::map<std::string, int> right;
    int pages = 0;
};

// Counts the fields that match the page's expected slots.
void check(const RecogTextBlock& out, const docgen::Truth& t, Tally& tally, bool withNation)
{
    ++tally.pages;
    // Neither the second-generation card nor the permit has these three fields. The first bytes
    // are joined by OR, so the sum is zero just when each text is empty.
    EXPECT_EQ(out.IssueDate[0] | out.Validity[0] | out.DocCode[0], 0);
    const std::pair<const char*, const char*> fields[] = {
        {"Name", out.Name}, {"Sex", out.Sex}, {"Birth", out.Birth}, {"Address", out.Address}, {"Number", out.Number}};
    for (const auto& [field, text] : fields)
        tally.right[field] += text == slot(t, field);
    // On a page without a nation the field must be empty, which is a condition of its own and not
    // a reading to be counted.
    if (withNation)
        tally.right["Nation"] += out.Nation == slot(t, "Nation");
    else
        EXPECT_EQ(out.Nation[0], 0);
}

TEST_F(CardDrivers, SecondGenerationCardsGiveTheirFields)
{
    setUp();
    Tally tally;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const docgen::Document d = page(docgen::DocType::SecondGeneration, seed);
        const std::string path = save(d, "new" + std::to_string(seed) + ".bmp");
        RecogTextBlock out;
        // The block is filled with a non-zero pattern first, so a field the driver forgets to
        // write shows up as wrong text instead of passing as empty.
        std::memset(&out, 0x5A, sizeof out);
        ASSERT_EQ(RecogNewIdcardOnlyALL(path.c_str(), &out, 0, 63, nullptr), 0) << seed;
        check(out, d.truth, tally, true);
    }
    // Names and addresses go through the engine character by character; the
    // number, and the sex and birth it decides, are cut and read as a line.
    // Most pages must come out whole.
    for (const auto& [field, right] : tally.right)
        EXPECT_GE(right, tally.pages - 2) << field;
    // Of eight pages each field must be right on six, and these three on seven. They rise and fall
    // together, since one number decides them all.
    for (const char* field : {"Sex", "Birth", "Number"})
        EXPECT_GE(tally.right[field], tally.pages - 1) << field;
}

TEST_F(CardDrivers, DrivingPermitsGiveTheirFields)
{
    setUp();
    Tally tally;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const docgen::Document d = page(docgen::DocType::DrivePermit, seed);
        const std::string path = save(d, "dp" + std::to_string(seed) + ".bmp");
        RecogTextBlock out;
        ASSERT_EQ(RecogDPOnlyALL(path.c_str(), &out, 0, 63, nullptr), 0) << seed;
        // The permit has no nation, so check() is told to demand an empty field in its place.
        check(out, d.truth, tally, false);
        EXPECT_EQ(std::string(out.Birth).find(G(u"日")), std::string::npos);
    }
    for (const auto& [field, right] : tally.right)
        EXPECT_GE(right, tally.pages - 2) << field;
    for (const char* field : {"Sex", "Birth", "Number"})
        EXPECT_GE(tally.right[field], tally.pages - 1) << field;
}

// Tests the centre of a read box and not its edges, because a cut may be tighter or wider than the
// printed character. The bounds are inclusive: a box from 10 to 21 has its centre at 15, which
// passes for a character starting at 16 with a slack of 1.
bool inside(const CharBox& b, const docgen::Box& t, int slack)
{
    const int cx = (b.Left + b.Right) / 2, cy = (b.Top + b.Bottom) / 2;
    return cx >= t.left - slack && cx <= t.right + slack && cy >= t.top - slack && cy <= t.bottom + slack;
}

// The text of a block's first CharCount characters.
std::string blockText(const RecogFieldBlock& b)
{
    std::string s;
    for (int i = 0; i < b.CharCount; ++i)
        s += ocrelle::CharText(b.Chars[i]);
    return s;
}

// The result file a record read with every field asked for must come with
// (the birth given apart: a permit's record holds no birth characters).
std::string resultFileOf(const RecogDetailRecord& rec, const std::string& birth, bool oldCard)
{
    // The block numbers used here are the record's fixed places: 0 name, 1 sex, 2 nation, 3 birth,
    // from 4 on one block per address line, 9 issue date, 10 validity, 11 number. The address
    // lines are joined without a separator, as the file has them on one line.
    std::string address;
    for (int k = 0; k < rec.AddressLineCount; ++k)
        address += blockText(rec.Fields[4 + k]);
    std::string s = G(u"姓名:") + blockText(rec.Fields[0]) + "\r\n" + G(u"性别:") + blockText(rec.Fields[1]) + "\r\n" +
                    G(u"民族:") + blockText(rec.Fields[2]) + "\r\n" + G(u"生日:") + birth +
                    "\r\n" + G(u"地址:") + address + "\r\n" + G(u"编号:") + blockText(rec.Fields[11]);
    // The two extra lines are treated differently: an issue date without characters leaves out its
    // whole line, while the validity line is written even when empty. Each break comes before a
    // line, so the file ends without one.
    if (oldCard) {
        if (rec.Fields[9].CharCount > 0)
            s += "\r\n" + G(u"签发日期:") + blockText(rec.Fields[9]);
        s += "\r\n" + G(u"有效期:") + blockText(rec.Fields[10]);
    }
    return s;
}

// One shape for three exported calls whose parameters differ, so that the test can loop over them.
// The lambdas capture nothing, which is what lets them convert to a plain function pointer.
struct RecordCase {
    docgen::DocType type;
    const char* file;
    int (*read)(const char* path, RecogDetailRecord* rec, const char* head);
};

TEST_F(CardDrivers, RecordBoxesResultFileAndHeadPhoto)
{
    setUp();
    const RecordCase cases[] = {
        {docgen::DocType::FirstGeneration, "old",
         [](const char* p, RecogDetailRecord* r, const char* h) { return RecogIdcardOnly(p, r, 1, 0, 63, h); }},
        {docgen::DocType::SecondGeneration, "new",
         [](const char* p, RecogDetailRecord* r, const char* h) { return RecogNewIdcardOnly(p, r, 1, 63, h); }},
        {docgen::DocType::DrivePermit, "dp",
         [](const char* p, RecogDetailRecord* r, const char* h) { return RecogDrivePermitOnly(p, r, 1, 63, h); }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.file);
        const docgen::Document d = page(c.type, 1);
        const std::string path = save(d, std::string(c.file) + ".bmp");
        const std::string head = dir.file(QString(c.file) + "head.bmp").toStdString();
        // make_unique value-initialises the record, so the character counts start at zero and a
        // block the driver leaves alone reads as empty.
        auto rec = std::make_unique<RecogDetailRecord>();
        ASSERT_EQ(c.read(path.c_str(), rec.get(), head.c_str()), 0);
        EXPECT_EQ(blockText(rec->Fields[0]), slot(d.truth, "Name"));
        EXPECT_EQ(blockText(rec->Fields[11]), slot(d.truth, "Number"));

        // Every box of the name and number blocks lies on a printed character
        // of its line, in page coordinates.
        for (const auto& [block, role] : {std::pair{0, "name"}, std::pair{11, "number"}}) {
            const RecogFieldBlock& b = rec->Fields[block];
            // Without this an empty block would pass the box check below, as its loop would have
            // nothing to look at.
            ASSERT_GT(b.CharCount, 0) << role;
            for (const auto& line : d.truth.lines) {
                if (line.role != role)
                    continue;
                // The printed character need not be the one with the same index: it is enough that
                // the centre falls on some character of the line. The texts are compared above, so
                // this part is about coordinates. Boxes left in card coordinates would be off by
                // the crop's offset.
                for (int i = 0; i < b.CharCount; ++i)
                    EXPECT_TRUE(std::any_of(line.chars.begin(), line.chars.end(),
                                            [&](const docgen::CharTruth& t) { return inside(b.Boxes[i], t.box, 1); }))
                        << role << " " << i;
            }
        }
        // The result file as the record holds the fields. The permit's birth
        // is rebuilt from the number without cells: the record still holds it.
        const std::string birth = blockText(rec->Fields[3]);
        EXPECT_EQ(birth, slot(d.truth, "Birth"));
        // The expected file is built from the record and not from the page's truth, so this checks
        // that the two outputs of one reading agree, byte for byte and with the line breaks.
        EXPECT_EQ(ReadFile(dir.file(QString(c.file) + "_result.txt").toStdString()),
                  resultFileOf(*rec, birth, c.type == docgen::DocType::FirstGeneration));
        // The head photo is the page's pixels under the photo rectangle.
        ocrelle::Bitmap photo;
        ASSERT_TRUE(ocrelle::ReadImageFile(head.c_str(), photo));
        const ocrelle::RecogRect p = rec->PhotoRect;
        // Unlike LayoutRect in the crops, this rectangle has exclusive right and bottom edges, so
        // the width is the plain difference.
        ASSERT_EQ(photo.width, p.Right - p.Left);
        ASSERT_EQ(photo.height, p.Bottom - p.Top);
        // Rows are compared one by one over three bytes per pixel, which leaves out any padding at
        // the end of a row. Equality shows that the photo comes from the page as saved, before any
        // blanking or other work on the image.
        for (int y = 0; y < photo.height; ++y)
            ASSERT_EQ(std::memcmp(photo.row(y), d.page.row(p.Top + y) + 3 * p.Left, 3 * std::size_t(photo.width)), 0)
                << y;
        const docgen::Box& truthPhoto = d.truth.photo;
        // The overlap goes negative when the two spans do not meet, and so fails as well. The
        // product is taken before the division: a photo 100 pixels wide needs an overlap above 80,
        // whereas 8 / 10 alone would be 0 in integers.
        const int overlapW = std::min(p.Right, truthPhoto.right) - std::max(p.Left, truthPhoto.left);
        EXPECT_GT(overlapW, (truthPhoto.right - truthPhoto.left) * 8 / 10);
    }
}

TEST_F(CardDrivers, PermitRecordKeepsTheSexInItsOwnBlock)
{
    setUp();
    const docgen::Document d = page(docgen::DocType::DrivePermit, 1);
    const std::string path = save(d, "dp.bmp");
    auto rec = std::make_unique<RecogDetailRecord>();
    ASSERT_EQ(RecogDrivePermitOnly(path.c_str(), rec.get(), 0, 63, nullptr), 0);
    // On a permit the sex comes from the number and not from a cell on the page. The block
    // therefore holds one character, but its box stays all zero, and the nation block is untouched
    // from end to end.
    const RecogFieldBlock& sex = rec->Fields[1];
    EXPECT_EQ(sex.CharCount, 1);
    EXPECT_EQ(ocrelle::CharText(sex.Chars[0]), slot(d.truth, "Sex"));
    const CharBox none{};
    EXPECT_EQ(std::memcmp(&sex.Boxes[0], &none, sizeof none), 0);
    const RecogFieldBlock nation{};
    EXPECT_EQ(std::memcmp(&rec->Fields[2], &nation, sizeof nation), 0);
}

TEST_F(CardDrivers, FailureResults)
{
    setUp();
    // The record lies in a byte buffer filled with a pattern, so one written byte anywhere in it
    // is noticed. The calls show three results: 1 for a file that is not there, 2 for one that is
    // no image, 3 for a page that cannot be read reliably.
    std::vector<unsigned char> bytes(sizeof(RecogDetailRecord), 0x5A);
    auto* rec = reinterpret_cast<RecogDetailRecord*>(bytes.data());
    const std::string missing = dir.file("missing.bmp").toStdString();
    EXPECT_EQ(RecogIdcardOnly(missing.c_str(), rec, 1, 0, 63, nullptr), 1);
    EXPECT_EQ(RecogNewIdcardOnly(missing.c_str(), rec, 1, 63, nullptr), 1);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c == 0x5A; }));
    const std::string junk = dir.write(QStringLiteral("junk.bmp"), QByteArray("not an image")).toStdString();
    EXPECT_EQ(RecogDrivePermitOnly(junk.c_str(), rec, 1, 63, nullptr), 2);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c == 0x5A; }));

    // A blank page: no layout; the block-filling drivers still write the
    // head photo from the default rectangle.
    docgen::Document blank;
    // One grey level over the whole page gives the layout no line to find. The size is that of the
    // second-generation page in the crop tests, and 205 lies inside the accepted range, so the
    // page is not refused for its brightness.
    blank.page.allocate(984, 630, 24);
    for (int y = 0; y < 630; ++y)
        std::memset(blank.page.row(y), 205, 3 * 984);
    const std::string flat = save(blank, "flat.bmp"), head = dir.file("flathead.bmp").toStdString();
    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    // The head photo is asked for and must appear although the result is 3. The text block, on the
    // other hand, keeps its pattern, and no result file is written even though the flag asks for
    // one.
    EXPECT_EQ(RecogNewIdcardOnlyALL(flat.c_str(), &out, 1, 63, head.c_str()), 3);
    const auto* b = reinterpret_cast<const unsigned char*>(&out);
    EXPECT_TRUE(std::all_of(b, b + sizeof out, [](unsigned char c) { return c == 0x5A; }));
    EXPECT_FALSE(Exists(dir.file("flat_result.txt").toStdString()));
    ocrelle::Bitmap photo;
    ASSERT_TRUE(ocrelle::ReadImageFile(head.c_str(), photo));
    EXPECT_GT(photo.width, 0);
    EXPECT_EQ(RecogNewIdcardOnly(flat.c_str(), rec, 1, 63, nullptr), 3);
    // The first-generation driver differs from the second-generation one: it clears the block
    // before it knows the outcome, so the pattern left by the call above must now be all zero.
    EXPECT_EQ(RecogIdcardOnlyALL(flat.c_str(), &out, 1, 0, 63, nullptr), 3);
    EXPECT_TRUE(std::all_of(b, b + sizeof out, [](unsigned char c) { return c == 0; })); // cleared whatever happened
}

// A page whose number fails its own check character reads as unreliable:
// the record and the block are filled, but the result is 3 and no result
// file is written, so no caller takes the number as read right.
TEST_F(CardDrivers, PagesThatDisproveTheirReadingAreUnreliable)
{
    // Each road is a document type with its two exported calls, one into the text block and one
    // into the record. The char parameter passes on the wish for a result file.
    setUp();
    struct Road {
        docgen::DocType type;
        int (*all)(const char*, RecogTextBlock*, char);
        int (*only)(const char*, RecogDetailRecord*, char);
    };
    const Road roads[] = {
        {docgen::DocType::SecondGeneration,
         [](const char* p, RecogTextBlock* o, char w) { return RecogNewIdcardOnlyALL(p, o, w, 63, nullptr); },
         [](const char* p, RecogDetailRecord* r, char w) { return RecogNewIdcardOnly(p, r, w, 63, nullptr); }},
        {docgen::DocType::DrivePermit,
         [](const char* p, RecogTextBlock* o, char w) { return RecogDPOnlyALL(p, o, w, 63, nullptr); },
         [](const char* p, RecogDetailRecord* r, char w) { return RecogDrivePermitOnly(p, r, w, 63, nullptr); }},
    };
    for (const Road& road : roads) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            docgen::Options o;
            o.type = road.type;
            o.seed = seed;
            o.wrongCheck = true;
            const docgen::Document d = docgen::Generate(o);
            const std::string path = save(d, "wrong" + std::to_string(seed) + ".bmp");
            RecogTextBlock out;
            std::memset(&out, 0x5A, sizeof out);
            // The result file is asked for with 1, so its absence below comes from the verdict and
            // not from the flag. Both roads reuse the same file names, which works because no
            // result file may be left by either.
            EXPECT_EQ(road.all(path.c_str(), &out, 1), 3) << seed;
            EXPECT_EQ(std::string(out.Number).size(), 18u) << seed;
            EXPECT_FALSE(std::string(out.Name).empty()) << seed;
            auto rec = std::make_unique<RecogDetailRecord>();
            EXPECT_EQ(road.only(path.c_str(), rec.get(), 1), 3) << seed;
            EXPECT_EQ(rec->Fields[11].CharCount, 18) << seed;
            EXPECT_FALSE(Exists(dir.file(QString::fromStdString("wrong" + std::to_string(seed) + "_result.txt"))
                                    .toStdString()));
        }
    }
}

// The system scanner, keeping the settings of every scan asked of it.
class RecordingScanner : public ocrelle::Scanner {
public:
    // The scanner is owned, but the list of settings belongs to the test. That list is a local of
    // the test body and is gone when TearDown runs, so open() and close() must not touch it.
    RecordingScanner(std::unique_ptr<ocrelle::Scanner> real, std::vector<ocrelle::ScanParams>& seen)
        : real_(std::move(real)), seen_(seen) {}
    bool open() override { return real_->open(); }
    void close() override { real_->close(); }
    bool scan(const ocrelle::ScanParams& p, ocrelle::Bitmap& page) override
    {
        // The settings are noted before the scan is passed on, so a scan that fails is counted
        // among those asked for.
        seen_.push_back(p);
        return real_->scan(p, page);
    }

private:
    std::unique_ptr<ocrelle::Scanner> real_;
    std::vector<ocrelle::ScanParams>& seen_;
};

TEST_F(CardDrivers, ScanOnlyDocumentTypeTwoTouchesNoResult)
{
    // The generated page is played back through SANE's pnm backend, which serves an image file as
    // if it had been scanned. The dll.conf written here names just that backend, so the test needs
    // no device.
    const docgen::Document d = page(docgen::DocType::FirstGeneration, 1);
    const std::string config = dir.path().toStdString() + "/sane", input = dir.path().toStdString() + "/in.ppm";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/dll.conf") << "pnm\n";
    ASSERT_TRUE(docgen::WritePpm(d.page, input.c_str()));
    // The variables must be set before the system scanner is made and the library loaded, and they
    // last until the test body ends.
    ScopedEnv saneConfig("SANE_CONFIG_DIR", config), device("OCRELLE_SCANNER", "pnm:0"),
        options("OCRELLE_SCANNER_OPTIONS", "filename=" + input);
    std::vector<ocrelle::ScanParams> seen;
    setUp(std::make_unique<RecordingScanner>(ocrelle::MakeSystemScanner(), seen));
    std::vector<unsigned char> bytes(sizeof(RecogDetailRecord), 0x5A);
    auto* rec = reinterpret_cast<RecogDetailRecord*>(bytes.data());
    const std::string scanned = dir.file("scan.bmp").toStdString();
    // Document type 2 asks for the scan alone: the page is saved and the result is 0, but the
    // record keeps its pattern.
    EXPECT_EQ(RecogIdcardEx(scanned.c_str(), rec, 1, 0, 63, nullptr, 2), 0);
    EXPECT_TRUE(Exists(scanned));
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c == 0x5A; }));
    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    const std::string second = dir.file("scan2.bmp").toStdString();
    // A higher bit beside the type must not turn the call into a reading. The result file is asked
    // for here too, and still none may appear.
    EXPECT_EQ(RecogIdcardExALL(second.c_str(), &out, 1, 0, 63, nullptr, 2 | 0x10000), 0);
    EXPECT_TRUE(Exists(second));
    const auto* b = reinterpret_cast<const unsigned char*>(&out);
    EXPECT_TRUE(std::all_of(b, b + sizeof out, [](unsigned char c) { return c == 0x5A; }));
    EXPECT_FALSE(Exists(dir.file("scan2_result.txt").toStdString()));
    // The record family scans the whole area, the text-block family the card.
    const std::vector<ocrelle::ScanParams> asked{ocrelle::ScanParamsFor(10), ocrelle::ScanParamsFor(2)};
    // The vectors are compared whole, so this fixes the number and the order of the scans as well
    // as their settings.
    EXPECT_EQ(seen, asked);
    // A refused ending is passed on without reading.
    EXPECT_EQ(RecogNewIdcardALL(dir.file("x.png").toStdString().c_str(), &out, 1, 63, nullptr), 2);
}

} // namespace

namespace {

TEST_F(CardDrivers, FirstGenerationCardsGiveTheirFields)
{
    ASSERT_NO_FATAL_FAILURE(startOwnEngine());
    // The driver is called directly with the test's own places, so the address correction works
    // with a list that is known to hold what the generator writes.
    ocrelle::DriverTools tools = ownTools();
    Tally tally;
    int read = 0;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const docgen::Document d = page(docgen::DocType::FirstGeneration, seed);
        const std::string path = save(d, "old" + std::to_string(seed) + ".bmp");
        RecogTextBlock out;
        // A page that fails is skipped here so that it does not distort the tally, but the count
        // of pages read must still come to eight at the end.
        const int r = ocrelle::RecogCardToBlock(tools, ocrelle::DocKind::OldId, path.c_str(), &out, 0, 63, nullptr);
        if (r != 0)
            continue;
        ++read;
        ++tally.pages;
        const std::pair<const char*, const char*> fields[] = {
            {"Name", out.Name},       {"Sex", out.Sex},         {"Nation", out.Nation},    {"Birth", out.Birth},
            {"Address", out.Address}, {"IssueDate", out.IssueDate}, {"Number", out.Number}, {"Validity", out.Validity}};
        for (const auto& [field, text] : fields)
            tally.right[field] += text == slot(d.truth, field);
        // First-generation numbers have 15 digits, against 18 on the newer documents. The label
        // before the address must not be read as part of it.
        EXPECT_EQ(std::string(out.Number).size(), 15u);
        EXPECT_EQ(std::string(out.Address).find(G(u"住址")), std::string::npos);
    }
    ocrelle::FreeGrayChineseLibrary(nullptr);
    EXPECT_EQ(read, 8);
    for (const auto& [field, right] : tally.right)
        EXPECT_GE(right, tally.pages - 2) << field;
}

// Labels and values moved by up to 5 % of the card, the value column drawn
// close to its labels or far from them: the field lines are found from the
// page, and the number is read whole on every card.
TEST_F(CardDrivers, FieldsMovedOnTheCardAreFoundFromThePage)
{
    ASSERT_NO_FATAL_FAILURE(startOwnEngine());
    ocrelle::DriverTools tools = ownTools();
    const struct {
        docgen::DocType type;
        ocrelle::DocKind kind;
    } kinds[] = {{docgen::DocType::SecondGeneration, ocrelle::DocKind::NewId},
                 {docgen::DocType::DrivePermit, ocrelle::DocKind::Permit},
                 {docgen::DocType::FirstGeneration, ocrelle::DocKind::OldId}};
    for (const auto& k : kinds) {
        Tally tally;
        // The ten seeds vary the length of the name from two to four characters and the address
        // from one to three lines. Seed 1000 leaves a remainder of 1, so it has three characters
        // and two lines.
        for (uint32_t seed = 1000; seed < 1010; ++seed) {
            docgen::Options o;
            o.type = k.type;
            o.seed = seed;
            o.nameLength = 2 + seed % 3;
            o.addressLines = 1 + seed % 3;
            o.noise = docgen::EnvelopeNoise(k.type, double(seed % 4));
            o.layoutShift = 0.05;
            const docgen::Document d = docgen::Generate(o);
            const std::string path = save(d, "moved" + std::to_string(seed) + ".bmp");
            RecogTextBlock out;
            ASSERT_EQ(ocrelle::RecogCardToBlock(tools, k.kind, path.c_str(), &out, 0, 63, nullptr), 0)
                << docgen::TypeName(k.type) << " " << seed;
            // The number gets no allowance, unlike the other fields, which may be wrong on two of
            // the ten pages.
            EXPECT_EQ(std::string(out.Number), slot(d.truth, "Number")) << docgen::TypeName(k.type) << " " << seed;
            ++tally.pages;
            // Going through the page's own slots leaves out fields that the document does not
            // have, such as a permit's nation. The number is missing from the list below because
            // it has been compared already.
            for (const auto& [field, value] : d.truth.expectedSlots) {
                const std::pair<const char*, const char*> fields[] = {
                    {"Name", out.Name},       {"Sex", out.Sex},         {"Nation", out.Nation},    {"Birth", out.Birth},
                    {"Address", out.Address}, {"IssueDate", out.IssueDate}, {"Validity", out.Validity}};
                for (const auto& [name, text] : fields)
                    if (field == name)
                        tally.right[field] += text == gbk::fromUtf16(value);
            }
        }
        for (const auto& [field, right] : tally.right)
            EXPECT_GE(right, tally.pages - 2) << docgen::TypeName(k.type) << " " << field;
    }
    ocrelle::FreeGrayChineseLibrary(nullptr);
}

// The Ming face's hairlines: the number line's label falls apart into rows
// the line finder took for blank (the line came out too low and a guess
// stood in for it), and a 6's hook and the dots over 羊 (in an address, or
// in 洋 in a name) meet the rest of their character only at pixel corners. Pages as the card benchmark makes
// them.
TEST_F(CardDrivers, PermitsInAThinFaceReadTheirNumber)
{
    ASSERT_NO_FATAL_FAILURE(startOwnEngine());
    ocrelle::DriverTools tools = ownTools();
    // Each entry is a page number and a layout shift. Page 11 comes twice, with and without the
    // shift. Both are saved under one name, which does no harm because the first is read before
    // the second is written.
    const struct {
        uint32_t page;
        double shift;
    } pages[] = {{0, 0}, {5, 0}, {10, 0}, {11, 0}, {35, 0}, {41, 0}, {3, 0.05}, {4, 0.05}, {11, 0.05}, {12, 0.05}};
    for (const auto& p : pages) {
        docgen::Options o;
        o.type = docgen::DocType::DrivePermit;
        o.seed = 1000 + p.page;
        o.nameLength = 2 + int(p.page % 3);
        // The offsets follow from the page number and stay within -15 and 15: page 5 gives 35 % 31
        // - 15 = -11 across and 55 % 31 - 15 = 9 down. The casts keep the subtraction signed.
        o.offsetX = int(p.page * 7) % 31 - 15;
        o.offsetY = int(p.page * 11) % 31 - 15;
        o.noise = double(p.page % 7);
        // The blur grows in steps of 0.2 from 0 to 0.8: page 3 gives 0.8 * 3 / 4 = 0.6.
        o.blur = 0.8 * double(p.page % 5) / 4;
        o.serif = p.page % 2 == 1;
        o.face = docgen::Face::Ming;
        o.layoutShift = p.shift;
        const docgen::Document d = docgen::Generate(o);
        const std::string path = save(d, "ming" + std::to_string(p.page) + ".bmp");
        RecogTextBlock out;
        EXPECT_EQ(ocrelle::RecogCardToBlock(tools, ocrelle::DocKind::Permit, path.c_str(), &out, 0, 63, nullptr), 0)
            << p.page << " " << p.shift;
        EXPECT_EQ(std::string(out.Number), slot(d.truth, "Number")) << p.page << " " << p.shift;
        EXPECT_EQ(std::string(out.Address), slot(d.truth, "Address")) << p.page << " " << p.shift;
        EXPECT_EQ(std::string(out.Name), slot(d.truth, "Name")) << p.page << " " << p.shift;
    }
    ocrelle::FreeGrayChineseLibrary(nullptr);
}

// The cards' address lines the same way: a Ming 6 in a house number.
TEST_F(CardDrivers, FirstGenerationAddressInAThinFaceKeepsItsSix)
{
    ASSERT_NO_FATAL_FAILURE(startOwnEngine());
    ocrelle::DriverTools tools = ownTools();
    // Page 26 works out as a name of four characters, three address lines, offsets of 12 and -8,
    // noise step 5 and a blur of 0.2, in plain type. The local name hides the fixture's page()
    // here.
    const uint32_t page = 26;
    docgen::Options o;
    o.type = docgen::DocType::FirstGeneration;
    o.seed = 1000 + page;
    o.nameLength = 2 + int(page % 3);
    o.addressLines = 1 + int(page % 3);
    o.offsetX = int(page * 7) % 31 - 15;
    o.offsetY = int(page * 11) % 31 - 15;
    o.noise = docgen::EnvelopeNoise(o.type, double(page % 7));
    o.blur = 0.8 * double(page % 5) / 4;
    o.serif = page % 2 == 1;
    o.face = docgen::Face::Ming;
    const docgen::Document d = docgen::Generate(o);
    const std::string path = save(d, "ming-old.bmp");
    RecogTextBlock out;
    EXPECT_EQ(ocrelle::RecogCardToBlock(tools, ocrelle::DocKind::OldId, path.c_str(), &out, 0, 63, nullptr), 0);
    EXPECT_EQ(std::string(out.Address), slot(d.truth, "Address"));
    EXPECT_EQ(std::string(out.Number), slot(d.truth, "Number"));
    ocrelle::FreeGrayChineseLibrary(nullptr);
}

} // namespace

namespace {

// The library's engine with every distance raised: the characters read the
// same, only their distances say they read poorly.
class PoorEngine : public ocrelle::CellRecogniser {
public:
    // The wrapped engine is held by reference and must outlive this one.
    PoorEngine(ocrelle::CellRecogniser& real, int extra) : real_(real), extra_(extra) {}
    void Ranged(const ocrelle::CharCellImage& c, ocrelle::RecogCharResult& r, int first, int last) override
    {
        real_.Ranged(c, r, first, last);
        raise(r);
    }
    void AnyChar(const ocrelle::CharCellImage& c, ocrelle::RecogCharResult& r) override { real_.AnyChar(c, r), raise(r); }
    void FamilyName(const ocrelle::CharCellImage& c, ocrelle::RecogCharResult& r) override { real_.FamilyName(c, r), raise(r); }
    void NumberLast(const ocrelle::CharCellImage& c, ocrelle::RecogCharResult& r) override { real_.NumberLast(c, r), raise(r); }

private:
    void raise(ocrelle::RecogCharResult& r) const
    {
        // Each distance rises by the same amount, so the order of the candidates stays as it was
        // and the text does not change. What changes is the verdict drawn from the distances.
        for (int32_t& d : r.Distances)
            d += extra_;
    }
    ocrelle::CellRecogniser& real_;
    int extra_;
};

TEST_F(CardDrivers, PoorFirstGenerationReadingGivesThreeWithTheRecordFilled)
{
    ASSERT_EQ(ocrelle::StartGrayEngine(ocrelle::DefaultTemplatePath()), ocrelle::EngineStatus::Ready);
    // The list stays empty on purpose of this test's tools: with no provinces to match, the
    // address correction just copies the best signs.
    ocrelle::ProvinceList provinces;
    ocrelle::DriverTools production = ocrelle::ProductionDriverTools();
    const docgen::Document d = page(docgen::DocType::FirstGeneration, 1);
    const std::string path = save(d, "poor.bmp");
    // The first round is the control with distances as the engine gives them, the second adds 700
    // to each.
    for (int extra : {0, 700}) {
        PoorEngine engine(production.engine, extra);
        ocrelle::DriverTools tools{engine, production.cut, 2026, provinces};
        auto rec = std::make_unique<RecogDetailRecord>();
        // The first round writes this file, so it has to go before the second one, or its absence
        // could not be checked.
        std::filesystem::remove(dir.file("poor_result.txt").toStdString());
        const int r = ocrelle::RecogCardToRecord(tools, ocrelle::DocKind::OldId, path.c_str(), rec.get(), 1, 63, nullptr);
        // The mean best distance of what was copied decides.
        long sum = 0;
        int n = 0;
        // The issue date and the validity, blocks 9 and 10, are left out of the mean, so poor
        // characters there do not weigh in it.
        for (int block : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11})
            for (int i = 0; i < rec->Fields[block].CharCount; ++i)
                sum += rec->Fields[block].Chars[i].Distances[0], ++n;
        // This keeps the divisor from being zero and makes sure the mean rests on a real number of
        // characters.
        ASSERT_GT(n, 20) << extra;
        // The division is in integers and the bound is strict: 12029 over 30 characters gives 400
        // and still passes, while 12030 gives 401 and results in 3.
        EXPECT_EQ(r, sum / n > 400 ? 3 : 0) << extra;
        EXPECT_EQ(Exists(dir.file("poor_result.txt").toStdString()), r == 0) << extra;
        // The line above follows whatever mean came out. This one fixes the outcome of each round,
        // so that both sides of the bound are really reached.
        EXPECT_EQ(r, extra ? 3 : 0);
        EXPECT_GT(rec->Fields[11].CharCount, 0); // filled either way
    }
    ocrelle::FreeGrayChineseLibrary(nullptr);
}

} // namespace

namespace {

// A card whose fields carry no characters: each is a checkered blot, so the
// layout finds every line and the engine matches nothing well.
TEST_F(CardDrivers, BlankFirstGenerationCardGivesThreeWithTheRecordFilled)
{
    ASSERT_EQ(ocrelle::StartGrayEngine(ocrelle::DefaultTemplatePath()), ocrelle::EngineStatus::Ready);
    ocrelle::DriverTools tools = ocrelle::ProductionDriverTools();
    docgen::Document d = page(docgen::DocType::FirstGeneration, 1);
    // The labels stay as printed and just the values are painted over, so the layout still has its
    // guides.
    for (const auto& line : d.truth.lines) {
        if (line.role == "label")
            continue;
        // The squares are four pixels wide and counted from the page's origin, not from each box.
        // The pattern is dark enough to be cut as characters without having the shape of one.
        for (const docgen::CharTruth& c : line.chars)
            for (int y = c.box.top; y <= c.box.bottom; ++y)
                for (int x = c.box.left; x <= c.box.right; ++x)
                    std::memset(d.page.row(y) + 3 * x, (x / 4 + y / 4) % 2 ? 40 : 200, 3);
    }
    const std::string path = save(d, "blank.bmp");
    auto rec = std::make_unique<RecogDetailRecord>();
    EXPECT_EQ(ocrelle::RecogCardToRecord(tools, ocrelle::DocKind::OldId, path.c_str(), rec.get(), 1, 63, nullptr), 3);
    EXPECT_FALSE(Exists(dir.file("blank_result.txt").toStdString()));
    long sum = 0;
    int n = 0;
    // The same blocks as in the test with the raised distances, but here the mean is high because
    // the engine itself finds no good match.
    for (int block : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11})
        for (int i = 0; i < rec->Fields[block].CharCount; ++i)
            sum += rec->Fields[block].Chars[i].Distances[0], ++n;
    ASSERT_GT(n, 20);
    EXPECT_GT(sum / n, 400);
    // The verdict of 3 comes after the copying, so the fields and the photo rectangle must be
    // there even though nothing was read well.
    for (int block : {0, 1, 3, 4, 11})
        EXPECT_GT(rec->Fields[block].CharCount, 0) << block;
    EXPECT_GT(rec->PhotoRect.Right, rec->PhotoRect.Left);
    ocrelle::FreeGrayChineseLibrary(nullptr);
}

} // namespace

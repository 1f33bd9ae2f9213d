// The passport drivers on generated pages: what the line recogniser is
// asked, the record, the text block, the result files and the head photo,
// and a page that comes through the scanner.
#include "ocrtest.h"
#include "clock.h"
#include "docgen.h"
#include "passport/mrzparse.h"
#include "passport/mrzregion.h"
#include "scanner/sanescanner.h"
#include "setup.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace ocrtest;

namespace {

// Throws when nothing matches, because the returned reference must point into the truth that was
// passed in.
const docgen::LineTruth& role(const docgen::Truth& t, const std::string& r)
{
    for (const auto& l : t.lines)
        if (l.role == r)
            return l;
    throw std::runtime_error("no line " + r);
}

// A line recogniser that gives the printed text of the generated line its
// rectangle holds, and notes what it was handed.
struct Asked {
    std::string alphabet;
    ocrelle::LayoutRect rect, page; // as handed over, and on the page
};
class PrintedLines : public ocrelle::LineRecogniser {
public:
    PrintedLines(const docgen::Truth& truth, std::vector<Asked>& asked) : truth_(truth), asked_(asked) {}
    bool acquire() override { return true; }
    int start() override { return 0; }
    bool bindCharset() override { return true; }
    void end() override {}
    void release() override {}
    void recogniseRegion(const ocrelle::MrzRegion& r) override
    {
        // Regions come relative to the card, while the generator's boxes are on the page, so the
        // card's corner is added before comparing.
        const ocrelle::LayoutRect& card = ocrelle::State().Layout.CardRect;
        const ocrelle::LayoutRect page{r.rect.Left + card.Left, r.rect.Top + card.Top, r.rect.Right + card.Left,
                                       r.rect.Bottom + card.Top};
        asked_.push_back({r.alphabet, r.rect, page});
        // A line is given only if its whole box lies inside the rectangle, so a layout that clips
        // it gets no characters and the text checks fail. The fixed distance 40 is looked for
        // again in the record.
        for (const auto& line : truth_.lines) {
            const docgen::Box& b = line.box;
            if ((line.role == "mrz1" || line.role == "mrz2") && b.left >= page.Left && b.right <= page.Right
                && b.top >= page.Top && b.bottom <= page.Bottom)
                for (char16_t c : line.text)
                    r.onChar(r.context, uint16_t(c), 40, 0);
        }
    }

private:
    // Only a reference: a test's document dies before TearDown swaps the layers out, so end and
    // release must not touch it.
    const docgen::Truth& truth_;
    std::vector<Asked>& asked_;
};

class Passports : public ::testing::Test {
protected:
    // Pinned so that results do not change with the calendar; the zone prints its years as two
    // digits, 74 and 12.
    void SetUp() override { ocrelle::SetCurrentYear(2026); }
    // Layers and year outlive a single test, so they are put back for the ones that follow.
    void TearDown() override
    {
        ocrelle::InstallLayers(ocrelle::ProductionLayers());
        ocrelle::SetCurrentYear(0);
    }
    // Set up over layer doubles with the printed-line recogniser, or with
    // the library's own engine and recogniser when no truth is given.
    void setUp(const docgen::Truth* truth, std::unique_ptr<ocrelle::Scanner> scanner = nullptr)
    {
        // Each test calls this itself, unlike SetUp, because the recogniser needs the document
        // first. Layers are installed before the library is loaded, so that the load meets the
        // chosen ones.
        ocrelle::Layers l = DoubleLayers(log);
        if (truth) {
            l.lineRecogniser = std::make_unique<PrintedLines>(*truth, asked);
        } else {
            // Only these two layers come from the production set; the others stay doubles.
            ocrelle::Layers own = ocrelle::ProductionLayers();
            l.grayEngine = std::move(own.grayEngine);
            l.lineRecogniser = std::move(own.lineRecogniser);
        }
        if (scanner)
            l.scanner = std::move(scanner);
        ocrelle::InstallLayers(std::move(l));
        ASSERT_EQ(LoadIdcardLibrary(), 0);
    }
    // The ending of the name picks the image format. EXPECT is used because ASSERT cannot stand in
    // a function that returns a value.
    std::string save(const docgen::Document& d, const std::string& name)
    {
        const std::string path = dir.file(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(ocrelle::WriteImageFile(d.page, path.c_str()));
        return path;
    }
    // Seed 0 is the page whose values expectedFieldsFile and expectExampleSlots spell out; another
    // seed would need other expectations.
    static docgen::Document example(docgen::DocType type = docgen::DocType::Passport)
    {
        docgen::Options o;
        o.type = type;
        o.seed = 0;
        return docgen::Generate(o);
    }
    testsupport::TempDir dir;
    LayerLog log;
    std::vector<Asked> asked;
};

std::string expectedFieldsFile()
{
    return G(u"姓名:ERIKSSON ANNA MARIA\r\n性别:女\r\n生日:1974年08月12日\r\n国籍:UTO\r\n编号:L898902C3\r\n"
             u"有效期至:2012年04月15日");
}

// Passport values share a block whose slot names do not all fit: Address holds the country code
// and IssueDate the expiry date, while Nation and Validity have to be empty.
void expectExampleSlots(const RecogTextBlock& out)
{
    EXPECT_STREQ(out.DocCode, "P");
    EXPECT_STREQ(out.Address, "UTO");
    EXPECT_STREQ(out.Name, "ERIKSSON ANNA MARIA");
    EXPECT_STREQ(out.Number, "L898902C3");
    EXPECT_EQ(std::string(out.Birth), G(u"1974年08月12日"));
    EXPECT_EQ(std::string(out.Sex), G(u"女"));
    EXPECT_EQ(std::string(out.IssueDate), G(u"2012年04月15日"));
    EXPECT_STREQ(out.Nation, "");
    EXPECT_STREQ(out.Validity, "");
}

TEST_F(Passports, ExamplePageIntoTheTextBlockWithResultFileAndHeadPhoto)
{
    const docgen::Document d = example();
    setUp(&d.truth);
    const std::string page = save(d, "page.bmp"), head = dir.file("head.bmp").toStdString();
    RecogTextBlock out;
    // A filler byte instead of zeros, so a slot the driver does not write shows up as junk and not
    // as an empty string.
    std::memset(&out, 0x5A, sizeof out);
    // The 1 asks for the result file, which lands beside the image as page_result.txt; 63 sets the
    // six lowest mask bits, enough to fill all its lines.
    ASSERT_EQ(RecogPassPortOnlyALL(page.c_str(), &out, 1, 63, head.c_str()), 0);
    expectExampleSlots(out);
    EXPECT_EQ(ReadFile(dir.file("page_result.txt").toStdString()), expectedFieldsFile());

    // Each line with its alphabet and its rectangle.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].alphabet, "ABCDEFGHIJKLMNOPQRSTUVWXYZ<");
    EXPECT_EQ(asked[1].alphabet, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<");
    // A passport keeps its two lines in NameRect and NumberRect. The layout is global and still
    // describes this page, so it has to be compared before the next call.
    EXPECT_EQ(asked[0].rect, ocrelle::State().Layout.NameRect);
    EXPECT_EQ(asked[1].rect, ocrelle::State().Layout.NumberRect);

    // The head photo is the page inside the photo box the layout found.
    ocrelle::Bitmap photo;
    ASSERT_TRUE(ocrelle::ReadImageFile(head.c_str(), photo));
    const ocrelle::LayoutRect card = ocrelle::State().Layout.CardRect, box = ocrelle::State().Layout.PhotoRect;
    const int left = box.Left + card.Left, top = box.Top + card.Top;
    EXPECT_NEAR(left, d.truth.photo.left, 12);
    EXPECT_NEAR(top, d.truth.photo.top, 12);
    ASSERT_EQ(photo.width, box.Right - box.Left);
    ASSERT_EQ(photo.height, box.Bottom - box.Top);
    // Compared byte for byte, three per pixel: the photo is cut from the page unscaled, and both
    // files are BMP, so no compression loss gets in the way.
    for (int y = 0; y < photo.height; ++y)
        ASSERT_EQ(std::memcmp(photo.row(y), d.page.row(top + y) + 3 * left, 3 * std::size_t(photo.width)), 0) << y;

    // Only the slots of the mask go into the file; the labels stay.
    ASSERT_EQ(RecogPassPortOnlyALL(page.c_str(), &out, 1, 0x01 | 0x10, nullptr), 0);
    EXPECT_EQ(ReadFile(dir.file("page_result.txt").toStdString()),
              G(u"姓名:ERIKSSON ANNA MARIA\r\n性别:\r\n生日:\r\n国籍:\r\n编号:L898902C3\r\n有效期至:"));
    // A mask without the number bit reads line 1 alone.
    asked.clear();
    ASSERT_EQ(RecogPassPortOnlyALL(page.c_str(), &out, 0, 0x01, nullptr), 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alphabet, ocrelle::MrzLine1Alphabet);
}

// No truth is passed, so the library's recogniser has to read the pixels and reach the same text
// as the printed lines.
TEST_F(Passports, ExamplePageThroughTheLibrarysOwnRecogniser)
{
    const docgen::Document d = example();
    setUp(nullptr);
    const std::string page = save(d, "page.tif");
    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    ASSERT_EQ(RecogPassPortOnlyALL(page.c_str(), &out, 1, 63, nullptr), 0);
    expectExampleSlots(out);
    EXPECT_EQ(ReadFile(dir.file("page_result.txt").toStdString()), expectedFieldsFile());
    // A byte buffer of the record's exact size, which lets tests preset and compare the raw bytes
    // behind rec.
    std::vector<unsigned char> bytes(sizeof(RecogDetailRecord), 0);
    auto* rec = reinterpret_cast<RecogDetailRecord*>(bytes.data());
    ASSERT_EQ(RecogPassPortOnly(page.c_str(), rec, 0, nullptr), 0);
    EXPECT_EQ(ocrelle::LineText(rec->Fields[0].Chars, rec->Fields[0].CharCount), d.truth.holder.mrz1);
    EXPECT_EQ(ocrelle::LineText(rec->Fields[11].Chars, rec->Fields[11].CharCount), d.truth.holder.mrz2);
    // Distances are the recogniser's, within a byte.
    for (int i = 0; i < rec->Fields[11].CharCount; ++i)
        EXPECT_LE(rec->Fields[11].Chars[i].Distances[0], 255);
    // The zone alone gives the raw lines.
    const docgen::Document zone = example(docgen::DocType::PassportZone);
    const std::string zonePath = save(zone, "zone.bmp");
    ASSERT_EQ(RecogPassPortOnlyALL_Region(zonePath.c_str(), &out, 0, 63), 0);
    EXPECT_EQ(std::string(out.Address), zone.truth.holder.mrz1);
    EXPECT_EQ(std::string(out.DocCode), zone.truth.holder.mrz2);
}

// A zone whose check digit fails is no clean read: the block and the record
// are filled, the result is 3, and no result file is written.
TEST_F(Passports, ZoneThatDisprovesItsReadingIsUnreliable)
{
    docgen::Options o;
    o.type = docgen::DocType::Passport;
    o.seed = 0;
    // The recogniser returns the text as printed, so the 3 comes from a check digit and not from a
    // misread. Check digits weigh the characters 7, 3, 1 in turn: L898902C3, with L as 21 and C as
    // 12, sums to 316, so the digit that fits it is 6.
    o.wrongCheck = true;
    const docgen::Document d = docgen::Generate(o);
    setUp(&d.truth);
    const std::string page = save(d, "page.bmp");
    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(RecogPassPortOnlyALL(page.c_str(), &out, 1, 63, nullptr), 3);
    EXPECT_STREQ(out.Number, "L898902C3");
    EXPECT_FALSE(fs::exists(dir.file("page_result.txt").toStdString()));
    std::vector<unsigned char> bytes(sizeof(RecogDetailRecord), 0);
    auto* rec = reinterpret_cast<RecogDetailRecord*>(bytes.data());
    EXPECT_EQ(RecogPassPortOnly(page.c_str(), rec, 1, nullptr), 3);
    EXPECT_EQ(ocrelle::LineText(rec->Fields[11].Chars, rec->Fields[11].CharCount), d.truth.holder.mrz2);
    // Line 1 alone is judged by its length only.
    EXPECT_EQ(RecogPassPortOnlyALL(page.c_str(), &out, 0, 0x01, nullptr), 0);
}

TEST_F(Passports, RecordHoldsTheTwoLinesOnlyAndRoundTripsToTheBlock)
{
    const docgen::Document d = example();
    setUp(&d.truth);
    const std::string page = save(d, "page.jpg");
    // Preset to 0x5A, so the comparison with clear blocks below proves that the driver wipes them
    // itself.
    std::vector<unsigned char> bytes(sizeof(RecogDetailRecord), 0x5A);
    auto* rec = reinterpret_cast<RecogDetailRecord*>(bytes.data());
    ASSERT_EQ(RecogPassPortOnly(page.c_str(), rec, 1, nullptr), 0);
    const auto& mrz1 = role(d.truth, "mrz1");
    const auto& mrz2 = role(d.truth, "mrz2");
    EXPECT_EQ(ocrelle::LineText(rec->Fields[0].Chars, rec->Fields[0].CharCount), d.truth.holder.mrz1);
    EXPECT_EQ(ocrelle::LineText(rec->Fields[11].Chars, rec->Fields[11].CharCount), d.truth.holder.mrz2);
    // The record's rectangles are compared with the page directly; unlike those of the layout,
    // they need no card offset.
    auto covers = [](const ocrelle::RecogRect& r, const docgen::Box& b) {
        return r.Left <= b.left && r.Top <= b.top && r.Right >= b.right && r.Bottom >= b.bottom;
    };
    EXPECT_TRUE(covers(rec->Fields[0].Rect, mrz1.box));
    EXPECT_TRUE(covers(rec->Fields[11].Rect, mrz2.box));
    EXPECT_EQ(rec->Fields[0].Chars[0].Distances[0], 40);
    // Every other block, and every box, is clear.
    const ocrelle::RecogFieldBlock clear{};
    for (int b = 1; b < 11; ++b)
        EXPECT_EQ(std::memcmp(&rec->Fields[b], &clear, sizeof clear), 0) << b;
    for (int b : {0, 11})
        EXPECT_EQ(std::memcmp(rec->Fields[b].Boxes, clear.Boxes, sizeof clear.Boxes), 0) << b;
    EXPECT_EQ(rec->AddressLineCount, 0);
    EXPECT_NEAR(rec->PhotoRect.Left, d.truth.photo.left, 12);
    // This driver writes the two raw lines, where the text block driver writes labelled values.
    EXPECT_EQ(ReadFile(dir.file("page_result.txt").toStdString()), d.truth.holder.mrz1 + "\r\n" + d.truth.holder.mrz2);

    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    // Works from the record alone, without the image, and must fill the same slots as the direct
    // route.
    GetPassPortInfo(&out, rec);
    expectExampleSlots(out);
    // A damaged record: counts out of range read nothing beyond the blocks.
    rec->Fields[0].CharCount = 9999;
    rec->Fields[11].CharCount = -4;
    GetPassPortInfo(&out, rec);
    EXPECT_STREQ(out.Number, "");
}

TEST_F(Passports, ZoneImageGivesTheRawLines)
{
    const docgen::Document d = example(docgen::DocType::PassportZone);
    setUp(&d.truth);
    const std::string page = save(d, "zone.tif");
    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    ASSERT_EQ(RecogPassPortOnlyALL_Region(page.c_str(), &out, 0, 63), 0);
    EXPECT_EQ(std::string(out.Address), "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<");
    EXPECT_EQ(std::string(out.DocCode), "L898902C36UTO7408122F1204159ZE184226B<<<<<10");
    EXPECT_STREQ(out.Name, "");
    EXPECT_FALSE(Exists(dir.file("zone_result.txt").toStdString()));
}

TEST_F(Passports, FailuresByStep)
{
    const docgen::Document d = example();
    setUp(&d.truth);
    const std::string head = dir.file("head.bmp").toStdString();
    const std::string bad = dir.file("bad.bmp").toStdString();
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // driver opens it.
    std::ofstream(bad) << "not an image";
    // A black page: no page found, but the head photo still comes from the
    // fallback box of the page.
    const std::string blank = dir.file("blank.bmp").toStdString();
    ASSERT_TRUE(ocrelle::WriteImageFile(PageBitmap(FlatPage(1000, 700, 0)), blank.c_str()));
    RecogTextBlock out;
    std::memset(&out, 0x5A, sizeof out);
    std::vector<unsigned char> bytes(sizeof(RecogDetailRecord), 0x5A);
    auto* rec = reinterpret_cast<RecogDetailRecord*>(bytes.data());
    const std::string missing = dir.file("none.bmp").toStdString();
    // 1 stands for a missing file, 2 for one that is not a readable image, and 3, further down,
    // for an image without a usable page.
    EXPECT_EQ(RecogPassPortOnlyALL(missing.c_str(), &out, 1, 63, head.c_str()), 1);
    EXPECT_EQ(RecogPassPortOnly(missing.c_str(), rec, 1, head.c_str()), 1);
    EXPECT_EQ(RecogPassPortOnlyALL_Region(missing.c_str(), &out, 0, 63), 1);
    EXPECT_EQ(RecogPassPortOnlyALL(bad.c_str(), &out, 1, 63, head.c_str()), 2);
    EXPECT_EQ(RecogPassPortOnly(bad.c_str(), rec, 1, head.c_str()), 2);
    EXPECT_EQ(RecogPassPortOnlyALL_Region(bad.c_str(), &out, 0, 63), 2);
    // Neither of these failures may leave a head photo. This has to be checked before the blank
    // page creates one.
    EXPECT_FALSE(Exists(head));
    // On the blank page the drivers differ: the record driver writes no photo, the text block
    // driver does. The record driver runs first, while the file's absence can still be seen.
    EXPECT_EQ(RecogPassPortOnly(blank.c_str(), rec, 1, head.c_str()), 3);
    EXPECT_FALSE(Exists(head));
    EXPECT_EQ(RecogPassPortOnlyALL(blank.c_str(), &out, 1, 63, head.c_str()), 3);
    ocrelle::Bitmap photo;
    ASSERT_TRUE(ocrelle::ReadImageFile(head.c_str(), photo));
    // The fallback box spans columns 30 to 300 and, on this 700-row page, rows 80 to 460, which
    // makes 270 by 380 pixels.
    EXPECT_EQ(photo.width, 300 - 30);
    EXPECT_EQ(photo.height, (700 - 240) - (700 - 620));
    // None of the failing calls above may touch the caller's buffers, so the filler is still there
    // in full.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c == 0x5A; }));
    const auto* b = reinterpret_cast<const unsigned char*>(&out);
    EXPECT_TRUE(std::all_of(b, b + sizeof out, [](unsigned char c) { return c == 0x5A; }));
    EXPECT_TRUE(asked.empty());
    // The scanning drivers pass on a refused ending without reading.
    EXPECT_EQ(RecogPassPortALL(dir.file("p.png").toStdString().c_str(), &out, 1, 63, nullptr), 2);
    EXPECT_EQ(RecogPassPort(dir.file("p.png").toStdString().c_str(), rec, 1, nullptr), 2);
    // The scanner double takes no pages: the scan fails.
    EXPECT_EQ(RecogPassPortALL_Region(dir.file("p.bmp").toStdString().c_str(), &out, 1, 63), 1);
}

TEST_F(Passports, ScannedPageIsReadThroughTheSaneDevice)
{
    const docgen::Document d = example();
    const std::string config = dir.path().toStdString() + "/sane", input = dir.path().toStdString() + "/in.ppm";
    fs::create_directories(config);
    // dll.conf lists the backends SANE loads; naming pnm alone keeps real devices out, and that
    // backend takes its page from an image file.
    std::ofstream(config + "/dll.conf") << "pnm\n";
    ASSERT_TRUE(docgen::WritePpm(d.page, input.c_str()));
    // Set before the scanner is made and in force until the test ends. The filename option points
    // the pnm device at the generated page.
    ScopedEnv saneConfig("SANE_CONFIG_DIR", config), device("OCRELLE_SCANNER", "pnm:0"),
        options("OCRELLE_SCANNER_OPTIONS", "filename=" + input);
    setUp(nullptr, ocrelle::MakeSystemScanner());
    const std::string page = dir.file("scan.bmp").toStdString(), head = dir.file("scanhead.bmp").toStdString();
    RecogTextBlock out;
    // Here the path names a file that does not exist yet: the scan supplies the page, and the
    // result file takes its name from the path.
    EXPECT_EQ(RecogPassPortALL(page.c_str(), &out, 1, 63, head.c_str()), 0);
    expectExampleSlots(out);
    EXPECT_EQ(ReadFile(dir.file("scan_result.txt").toStdString()), expectedFieldsFile());
    EXPECT_TRUE(Exists(head));
    std::vector<unsigned char> bytes(sizeof(RecogDetailRecord), 0);
    auto* rec = reinterpret_cast<RecogDetailRecord*>(bytes.data());
    EXPECT_EQ(RecogPassPort(dir.file("scan2.jpg").toStdString().c_str(), rec, 0, nullptr), 0);
    EXPECT_EQ(ocrelle::LineText(rec->Fields[11].Chars, rec->Fields[11].CharCount), d.truth.holder.mrz2);
    // Freed inside the test, while the SANE settings are still in the environment.
    FreeIdcardLibrary();
}

} // namespace

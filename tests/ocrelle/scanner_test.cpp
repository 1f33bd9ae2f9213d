// The scanner: over SANE's pnm test backend in a private SANE_CONFIG_DIR
// (the whole road to the file), and over a fake device list with an option
// recorder (what is asked of the device and how its frames become a page).
#include "ocrtest.h"
#include "docgen.h"
#include "scanner/sanescanner.h"
#include "scanner/scan.h"
#include "setup.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;
using namespace ocrtest;
using ocrelle::sane::FrameParams;
using ocrelle::sane::OptionInfo;
using ocrelle::sane::ValueType;
using ocrelle::sane::Unit;

namespace {

// ---------------------------------------------------------------- fakes

struct FakeFrame {
    // One acquisition pass: the header the device reports after start() and the raw bytes that
    // read() then hands out. The two are independent, so a test can describe more data than it
    // supplies, as the "no data" case does.
    FrameParams params;
    std::vector<uint8_t> bytes;
};

// What the fake devices were asked, in one log.
struct Recorder {
    // Failed attempts are logged too, since the name is added before failOpen is looked up.
    std::vector<std::string> opened;  // every open attempt by name
    std::vector<std::string> sets;    // "name=value" of every option set
    // Looked up with operator[], so a name that was not listed counts as one that opens.
    std::map<std::string, bool> failOpen;
    // Read at the moment of the call, not copied into the device. A test can therefore open a
    // device normally and switch a failure on before it scans.
    bool failStart = false, failRead = false, failSet = false;
    // live is the number of FakeDevice objects in existence. Constructor and destructor keep it,
    // and it must be back at 0 before the backend exits.
    int inits = 0, exits = 0, live = 0;
};

// Turns an option value into log text. Numbers go through %g, which keeps six significant digits
// and drops trailing zeros: 175.006 stays as it is and 300.0 becomes "300". Int and Fixed options
// both arrive as double, so they look alike in the log.
std::string shown(const ocrelle::sane::Value& v)
{
    if (const bool* b = std::get_if<bool>(&v))
        return *b ? "yes" : "no";
    if (const double* d = std::get_if<double>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", *d);
        return buf;
    }
    return std::get<std::string>(v);
}

// Plays back a queue of prepared frames and logs the options set on it. Options, frames and values
// are its own copies, taken at open, so a reopened device starts again with the full queue. The
// recorder is shared by reference and has to outlive the device.
class FakeDevice : public ocrelle::sane::Device {
public:
    FakeDevice(Recorder& r, std::vector<OptionInfo> options, std::deque<FakeFrame> frames,
               std::map<int, ocrelle::sane::Value> values)
        : r_(r), options_(std::move(options)), frames_(std::move(frames)), values_(std::move(values))
    {
        ++r_.live;
    }
    ~FakeDevice() override { --r_.live; }
    std::vector<OptionInfo> options() override { return options_; }
    bool set(int index, const ocrelle::sane::Value& v) override
    {
        // Logged before the result is decided, so a refused setting still shows up in the log.
        // at() throws on an index outside the option list.
        r_.sets.push_back(options_.at(std::size_t(index)).name + "=" + shown(v));
        values_[index] = v;
        return !r_.failSet;
    }
    std::optional<ocrelle::sane::Value> get(int index) override
    {
        // An option without a stored value yields nullopt, which lets the button test leave out
        // switches entirely.
        const auto it = values_.find(index);
        return it == values_.end() ? std::nullopt : std::optional(it->second);
    }
    bool start() override
    {
        // One start() takes one frame, so a three-pass page needs three starts, and a queue that
        // has run dry looks like a device that cannot start.
        if (r_.failStart || frames_.empty())
            return false;
        current_ = frames_.front();
        frames_.pop_front();
        offset_ = 0;
        return true;
    }
    bool parameters(FrameParams& p) override
    {
        p = current_.params;
        return true;
    }
    ocrelle::sane::ReadStatus read(uint8_t* buffer, int max, int& length) override
    {
        length = 0;
        if (r_.failRead)
            return ocrelle::sane::ReadStatus::Error;
        // End of frame is reported by a call of its own with length 0, after the last bytes were
        // delivered as Good. A frame without bytes gives Eof at the first read.
        if (offset_ >= current_.bytes.size())
            return ocrelle::sane::ReadStatus::Eof;
        // Small pieces, so a page takes many reads.
        length = int(std::min<std::size_t>({std::size_t(max), std::size_t(7), current_.bytes.size() - offset_}));
        std::memcpy(buffer, current_.bytes.data() + offset_, std::size_t(length));
        offset_ += std::size_t(length);
        return ocrelle::sane::ReadStatus::Good;
    }
    void cancel() override {}

private:
    Recorder& r_;
    std::vector<OptionInfo> options_;
    std::deque<FakeFrame> frames_;
    FakeFrame current_;
    std::size_t offset_ = 0;
    std::map<int, ocrelle::sane::Value> values_;
};

// What the backend offers. FakeBackend keeps a reference to it, so changes made after install()
// still count until a device is opened.
struct FakeSetup {
    std::vector<ocrelle::sane::DeviceInfo> devices;
    std::vector<OptionInfo> options;
    std::deque<FakeFrame> frames;
    std::map<int, ocrelle::sane::Value> values;
};

class FakeBackend : public ocrelle::sane::Backend {
public:
    FakeBackend(Recorder& r, const FakeSetup& s) : r_(r), s_(s) {}
    bool init() override
    {
        ++r_.inits;
        return true;
    }
    void exit() override
    {
        // SANE wants its handles closed before sane_exit, so the order of teardown is checked here
        // for each test that uses the fake backend.
        EXPECT_EQ(r_.live, 0) << "a device outlived its backend";
        ++r_.exits;
    }
    std::vector<ocrelle::sane::DeviceInfo> devices() override { return s_.devices; }
    std::unique_ptr<ocrelle::sane::Device> open(const std::string& name) override
    {
        r_.opened.push_back(name);
        if (r_.failOpen[name])
            return nullptr;
        // The frame queue is copied here, so frames used up by one device are not missing from the
        // next.
        return std::make_unique<FakeDevice>(r_, s_.options, s_.frames, s_.values);
    }

private:
    Recorder& r_;
    const FakeSetup& s_;
};

OptionInfo opt(const std::string& name, ValueType type, Unit unit = Unit::None)
{
    OptionInfo o;
    o.name = name;
    o.type = type;
    o.unit = unit;
    // Size in bytes: a SANE word is 4, and 32 is the room given to a string value.
    o.size = type == ValueType::String ? 32 : 4;
    return o;
}
// Works on a copy and returns it, so it can be wrapped around opt() in a list. A quant of 0 means
// the range has no step.
OptionInfo ranged(OptionInfo o, double lo, double hi, double quant = 0)
{
    o.min = lo;
    o.max = hi;
    o.quant = quant;
    return o;
}

// A device with every option the scanner sets, in millimetres.
std::vector<OptionInfo> fullOptions()
{
    // The position in the returned list is the option's index. Index 0 is an unnamed Int, because
    // SANE reserves option 0 for the number of options.
    OptionInfo mode = opt("mode", ValueType::String);
    mode.strings = {"Lineart", "Gray", "Color"};
    OptionInfo res = opt("resolution", ValueType::Int, Unit::Dpi);
    res.words = {75, 150, 200, 300, 600};
    return {opt("", ValueType::Int), mode, res,
            ranged(opt("tl-x", ValueType::Fixed, Unit::Mm), 0, 216), ranged(opt("tl-y", ValueType::Fixed, Unit::Mm), 0, 297),
            ranged(opt("br-x", ValueType::Fixed, Unit::Mm), 0, 216), ranged(opt("br-y", ValueType::Fixed, Unit::Mm), 0, 297)};
}

FakeFrame rgbFrame(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    FakeFrame f;
    // Rows are packed without padding: a width of 6 gives 18 bytes per line. The frame is marked
    // as the last one, so it makes a page alone.
    f.params = {ocrelle::sane::Frame::Rgb, true, 3 * w, w, h, 8};
    for (int i = 0; i < w * h; ++i)
        f.bytes.insert(f.bytes.end(), {r, g, b});
    return f;
}

// The production layers with the scanner over the fake backend.
class FakeScanner : public ::testing::Test {
protected:
    // Replaces only the scanner layer. The config is copied into its lambda, while rec and setup
    // are reached through this, so a test may go on changing them after installing.
    void install(ocrelle::ScannerConfig config = {})
    {
        ocrelle::Layers l = ocrelle::ProductionLayers();
        l.scanner = ocrelle::MakeSaneScanner(
            [this] { return std::make_unique<FakeBackend>(rec, setup); }, [config] { return config; });
        ocrelle::InstallLayers(std::move(l));
    }
    // The installed factory points into this fixture, so the production layers go back in before
    // the fixture is destroyed.
    void TearDown() override { ocrelle::InstallLayers(ocrelle::ProductionLayers()); }
    // One scan through the export; the page read back.
    int scan(int docType, ocrelle::Bitmap* page = nullptr)
    {
        const std::string path = dir.file("page.bmp").toStdString();
        // BMP is used because it keeps the pixels exactly, which lets the tests compare single
        // values. The page is read back only after a result of 0, since a failed scan leaves
        // nothing to read.
        const int r = ScanImageEx(path.c_str(), docType);
        if (page && r == 0)
            EXPECT_TRUE(ocrelle::ReadImageFile(path.c_str(), *page));
        return r;
    }
    testsupport::TempDir dir;
    Recorder rec;
    FakeSetup setup;
};

TEST(ScanParams, DocumentTypeTable)
{
    // In the rows below the first number is the resolution, and the fourth and fifth are width and
    // height in hundredths of an inch: 256 x 365 is 2.56 x 3.65 inch.
    struct Row {
        int docType;
        ocrelle::ScanParams p;
    };
    // The two differ in the last field alone. Types without a row of their own fall back to the
    // second, negative ones included: -3 has the low 16 bits 0xFFFD, which match no row.
    const ocrelle::ScanParams id{300, 0, 15, 256, 365, 1}, other{300, 0, 15, 256, 365, 0};
    const Row rows[] = {
        {1, id}, {2, id}, {3, id}, {4, {300, 0, 15, 345, 494, 3}}, {6, {300, 0, 15, 210, 328, 1}},
        {8, {200, 25, 0, 316, 562, 1}}, {10, {300, 0, 15, 410, 680, 0}},
        {0, other}, {5, other}, {7, other}, {9, other}, {11, other}, {-3, other},
        // Only the low 16 bits count.
        {0x10003, id}, {0x7FFF0004, {300, 0, 15, 345, 494, 3}}, {0x1000A, {300, 0, 15, 410, 680, 0}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ocrelle::ScanParamsFor(r.docType), r.p) << r.docType;
}

TEST_F(FakeScanner, EachDocumentTypeSetsResolutionColourAndArea)
{
    setup.devices = {{"fake:1", "Maker", "A600", "sheetfed scanner"}};
    setup.options = fullOptions();
    // A scan takes one frame off the queue and the device is opened only once here, so the queue
    // has to cover all the cases.
    for (int i = 0; i < 20; ++i)
        setup.frames.push_back(rgbFrame(6, 4, 1, 2, 3));
    install();
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    // Opening starts the device at 200 dpi over the whole area.
    EXPECT_EQ(rec.sets, (std::vector<std::string>{"mode=Color", "resolution=200", "tl-x=0", "tl-y=0", "br-x=105.41",
                                                  "br-y=175.006"}));
    struct Case {
        int docType;
        const char* res;
        const char* brx;
        const char* bry;
    };
    // Sizes follow from the table of document types: type 4 is 345 x 494 hundredths of an inch, so
    // 3.45 x 25.4 = 87.63 and 4.94 x 25.4 = 125.476. Types 3 and 5 ask the device for the same
    // thing.
    const Case cases[] = {
        {3, "300", "65.024", "92.71"}, {0x10003, "300", "65.024", "92.71"}, {4, "300", "87.63", "125.476"},
        {6, "300", "53.34", "83.312"}, {8, "200", "80.264", "142.748"},    {5, "300", "65.024", "92.71"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.docType);
        // Drops what opening or the previous scan has set. All six options must then appear again,
        // even where the values have not changed since the last scan.
        rec.sets.clear();
        EXPECT_EQ(scan(c.docType), 0);
        EXPECT_EQ(rec.sets, (std::vector<std::string>{"mode=Color", std::string("resolution=") + c.res, "tl-x=0",
                                                      "tl-y=0", std::string("br-x=") + c.brx,
                                                      std::string("br-y=") + c.bry}));
    }
    FreeIdcardLibrary();
    EXPECT_EQ(rec.inits, rec.exits);
}

TEST_F(FakeScanner, MissingOptionsArePassedOverAndValuesFitTheDevice)
{
    setup.devices = {{"fake:1", "Maker", "A600", "scanner"}};
    // The steps of 25 from 50 up include 250, so the limited resolution needs no further rounding.
    OptionInfo res = ranged(opt("resolution", ValueType::Fixed, Unit::Dpi), 50, 250, 25);
    // An area in pixels, shorter than asked; no colour mode, no top-left corner.
    setup.options = {opt("", ValueType::Int), res, ranged(opt("br-x", ValueType::Int, Unit::Pixel), 0, 5000),
                     ranged(opt("br-y", ValueType::Int, Unit::Pixel), 0, 800)};
    // An option that is present but inactive has to be treated like a missing one, so no tl-x may
    // appear in the log.
    OptionInfo inactive = opt("tl-x", ValueType::Fixed, Unit::Mm);
    inactive.active = false;
    setup.options.push_back(inactive);
    setup.frames = {rgbFrame(6, 4, 1, 2, 3)};
    install();
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    rec.sets.clear();
    EXPECT_EQ(scan(4), 0);
    // 300 dpi becomes the device's 250; 3.45 inch at 250 dpi is 862.5 pixels.
    EXPECT_EQ(rec.sets, (std::vector<std::string>{"resolution=250", "br-x=862.5", "br-y=800"}));
}

TEST_F(FakeScanner, ConfiguredDeviceFirstThenTheModelsInOrder)
{
    // The digit in a device name is its expected place in the order of models, while the list
    // itself is shuffled, so following list order would fail. d:9 has a model outside that order.
    setup.devices = {{"d:5", "V", "ORA6+ Series Scanner", ""}, {"d:4", "V", "Orvane Scanner", ""},
                     {"d:9", "V", "Other", ""},                 {"d:1", "V", "A600", ""},
                     {"d:3", "V", "Orvane A6", ""},             {"d:2", "V", "ORA6 Plus", ""}};
    setup.options = fullOptions();
    struct Case {
        std::string configured;
        std::vector<std::string> failing;
        std::vector<std::string> opened;
        int result;
    };
    // The first device that opens ends the search. A configured name is tried even if it is not in
    // the list, and if it fails the models follow. d:9 is opened only when configured: in the last
    // case it is left alone although the five others have failed, and set-up returns 2.
    const Case cases[] = {
        {"", {}, {"d:1"}, 0},
        {"", {"d:1", "d:2", "d:3"}, {"d:1", "d:2", "d:3", "d:4"}, 0},
        {"d:9", {}, {"d:9"}, 0},
        {"gone:0", {"gone:0"}, {"gone:0", "d:1"}, 0},
        {"", {"d:1", "d:2", "d:3", "d:4", "d:5"}, {"d:1", "d:2", "d:3", "d:4", "d:5"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured + " " + std::to_string(c.failing.size()));
        // The previous round has freed its device by now, so setting live back to 0 does not upset
        // the count.
        rec = {};
        for (const auto& f : c.failing)
            rec.failOpen[f] = true;
        install({c.configured, {}, true});
        EXPECT_EQ(LoadIdcardLibrary(), c.result);
        EXPECT_EQ(rec.opened, c.opened);
        FreeIdcardLibrary();
        EXPECT_EQ(rec.inits, rec.exits);
        EXPECT_EQ(rec.live, 0);
    }
}

TEST_F(FakeScanner, ExtraOptionsAreSetByTheirTypeAfterTheLibrarysOwn)
{
    setup.devices = {{"fake:1", "", "A600", ""}};
    setup.options = {opt("", ValueType::Int), opt("filename", ValueType::String), opt("three-pass", ValueType::Bool),
                     ranged(opt("brightness", ValueType::Int), -100, 100)};
    // The string is split at semicolons, and spaces and slashes in a value survive. "nosuch" names
    // no option of this device and "junk" has no value, so neither is set. Brightness 500 is
    // passed on as written, although the range ends at 100; extra options are not fitted as the
    // resolution is.
    install({"", ocrelle::ParseScannerOptions("filename=/a b/c.pnm;three-pass=yes;nosuch=1;brightness=500;junk"), true});
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    EXPECT_EQ(rec.sets, (std::vector<std::string>{"filename=/a b/c.pnm", "three-pass=yes", "brightness=500"}));
}

// Frames of each kind, and what the page holds at (x, y) as blue, green, red.
TEST_F(FakeScanner, FramesOfEveryKindBecomeOneColourPage)
{
    setup.devices = {{"fake:1", "", "A600", ""}};
    // With only option 0 there is nothing to set, so these scans also show that a device without
    // mode, resolution or area still gives a page.
    setup.options = {opt("", ValueType::Int)};
    using F = ocrelle::sane::Frame;
    // lines = -2 stands for "same as h", because -1 is itself a value under test: the one SANE
    // uses for an unknown number of lines.
    auto frame = [](F format, int depth, int w, int h, std::vector<uint8_t> bytes, bool last = true, int lines = -2) {
        const int channels = format == F::Rgb ? 3 : 1;
        // Bits are rounded up to whole bytes: 10 pixels of 1 bit give (10 + 7) / 8 = 2 bytes per
        // line. Single-colour passes count as one channel.
        const int bpl = int((long(w) * channels * depth + 7) / 8);
        return FakeFrame{{format, last, bpl, w, lines == -2 ? h : lines, depth}, std::move(bytes)};
    };
    struct Case {
        const char* name;
        std::deque<FakeFrame> frames;
        int w, h;
        std::vector<uint8_t> pixel0, pixelLast; // B, G, R of the first and last pixel
    };
    // Only the high byte of a 16-bit sample reaches the page, 0xAB and 0x12. The samples are
    // copied in with memcpy because SANE delivers them in the host's byte order.
    const uint16_t big = 0xABCD, small = 0x1234;
    std::vector<uint8_t> rgb16(3 * 2 * 2 * 2);
    // 2 x 2 pixels of 3 samples make 12 samples. Those divisible by 3 are red, so a pixel reads
    // 0x12, 0x12, 0xAB in the page's blue, green, red order.
    for (int i = 0; i < 12; ++i)
        std::memcpy(rgb16.data() + 2 * i, i % 3 == 0 ? &big : &small, 2);
    // Device rows hold red first and page rows blue first, so 10, 20, 30 must come back as 30, 20,
    // 10. For the unknown length the height follows from the data: 6 bytes at 3 per line are 2
    // rows.
    const Case cases[] = {
        {"rgb 8", {frame(F::Rgb, 8, 2, 1, {10, 20, 30, 40, 50, 60})}, 2, 1, {30, 20, 10}, {60, 50, 40}},
        {"gray 8", {frame(F::Gray, 8, 3, 2, {0, 1, 2, 3, 4, 99})}, 3, 2, {0, 0, 0}, {99, 99, 99}},
        // 1 bit: a set bit is black; rows padded to whole bytes.
        {"gray 1", {frame(F::Gray, 1, 10, 2, {0x80, 0x00, 0x00, 0x40})}, 10, 2, {0, 0, 0}, {0, 0, 0}},
        {"rgb 16", {frame(F::Rgb, 16, 2, 2, rgb16)}, 2, 2, {0x12, 0x12, 0xAB}, {0x12, 0x12, 0xAB}},
        // Three passes, green, blue, red as the pnm device sends them.
        {"three-pass",
         {frame(F::Green, 8, 2, 1, {20, 21}, false), frame(F::Blue, 8, 2, 1, {30, 31}, false),
          frame(F::Red, 8, 2, 1, {10, 11}, true)},
         2, 1, {30, 20, 10}, {31, 21, 11}},
        // A hand scanner does not know its lines before the end.
        {"lines unknown", {frame(F::Gray, 8, 3, 2, {1, 2, 3, 4, 5, 6}, true, -1)}, 3, 2, {1, 1, 1}, {6, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede LoadIdcardLibrary, as the device copies the queue when it is opened.
        setup.frames = c.frames;
        install();
        ASSERT_EQ(LoadIdcardLibrary(), 0);
        ocrelle::Bitmap page;
        ASSERT_EQ(scan(3, &page), 0);
        ASSERT_EQ(page.bitCount, 24);
        EXPECT_EQ(page.width, c.w);
        EXPECT_EQ(page.height, c.h);
        const uint8_t* first = page.row(0);
        // Three bytes per pixel, so this is the start of the last pixel in the last row.
        const uint8_t* last = page.row(page.height - 1) + 3 * (page.width - 1);
        EXPECT_EQ(std::vector<uint8_t>(first, first + 3), c.pixel0);
        EXPECT_EQ(std::vector<uint8_t>(last, last + 3), c.pixelLast);
        // The highest bit is the leftmost pixel. 0x80 blackens pixel 0 of row 0, and 0x40 in the
        // second byte of row 1 blackens pixel 8 + 1 = 9, the last one. Its neighbours are checked
        // as well, so a reversed bit order or an inverted page would show.
        if (std::string(c.name) == "gray 1") {
            EXPECT_EQ(page.row(0)[3], 255); // bit 1 of row 0 is clear: white
            EXPECT_EQ(page.row(1)[3 * 1], 255);
            EXPECT_EQ(page.row(1)[3 * 8], 255);
        }
        FreeIdcardLibrary();
    }
}

TEST_F(FakeScanner, PortraitFramesAreTurnedToLandscapeEitherWay)
{
    setup.devices = {{"fake:1", "", "A600", ""}};
    setup.options = {opt("", ValueType::Int)};
    // 2 wide, 3 high: values 0..5 row by row.
    const FakeFrame portrait{{ocrelle::sane::Frame::Gray, true, 2, 2, 3, 8}, {0, 1, 2, 3, 4, 5}};
    struct Case {
        bool clockwise;
        std::vector<uint8_t> rows; // the 3 x 2 landscape page, row by row
    };
    // The source rows are 0 1, 2 3 and 4 5. Clockwise, the left column read upwards becomes the
    // top row: 4 2 0. Anticlockwise, the right column read downwards does: 1 3 5.
    const Case cases[] = {{true, {4, 2, 0, 5, 3, 1}}, {false, {1, 3, 5, 0, 2, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockwise);
        setup.frames = {portrait};
        install({"", {}, c.clockwise});
        ASSERT_EQ(LoadIdcardLibrary(), 0);
        ocrelle::Bitmap page;
        ASSERT_EQ(scan(3, &page), 0);
        ASSERT_EQ(page.width, 3);
        ASSERT_EQ(page.height, 2);
        std::vector<uint8_t> got;
        // The frame is gray, so the three channels are equal and the blue byte is enough.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                got.push_back(page.row(y)[3 * x]);
        EXPECT_EQ(got, c.rows);
    }
}

TEST_F(FakeScanner, AnyDeviceErrorFailsTheScanAndLeavesNoFile)
{
    setup.devices = {{"fake:1", "", "A600", ""}};
    setup.options = fullOptions();
    using F = ocrelle::sane::Frame;
    struct Case {
        const char* name;
        bool failStart, failRead, failSet;
        std::deque<FakeFrame> frames;
    };
    // The last four fail through their data, not through a failing call: a depth of 4 bits, a
    // colour row of 4 pixels said to be 5 bytes long instead of 12, a frame that ends at once, and
    // a set of passes marked complete without its red one.
    const Case cases[] = {
        {"start", true, false, false, {rgbFrame(4, 2, 1, 1, 1)}},
        {"read", false, true, false, {rgbFrame(4, 2, 1, 1, 1)}},
        {"set", false, false, true, {rgbFrame(4, 2, 1, 1, 1)}},
        {"depth 4", false, false, false, {{{F::Gray, true, 2, 4, 1, 4}, {1, 2}}}},
        {"short rows", false, false, false, {{{F::Rgb, true, 5, 4, 1, 8}, std::vector<uint8_t>(5)}}},
        {"no data", false, false, false, {{{F::Rgb, true, 12, 4, 2, 8}, {}}}},
        {"passes missing red", false, false, false,
         {{{F::Green, false, 2, 2, 1, 8}, {1, 2}}, {{F::Blue, true, 2, 2, 1, 8}, {1, 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec = {};
        setup.frames = c.frames;
        install();
        ASSERT_EQ(LoadIdcardLibrary(), 0);
        // Set only after opening has succeeded. Opening sets options as well, so an earlier
        // failSet could strike there and the scan itself would not be what is tested.
        rec.failStart = c.failStart;
        rec.failRead = c.failRead;
        rec.failSet = c.failSet;
        const std::string path = dir.file("old.jpg").toStdString();
        // A file from before must not survive a failed scan, or a caller could take the old page
        // for the new one.
        std::ofstream(path) << "old";
        EXPECT_EQ(ScanImageEx(path.c_str(), 3), 1);
        EXPECT_FALSE(Exists(path));
        // Counts everything in the folder, so a temporary file left beside the target would be
        // noticed too.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path().toStdString()), fs::directory_iterator{}), 0);
        FreeIdcardLibrary();
    }
}

TEST_F(FakeScanner, ButtonsAreTheDevicesHardSelectedSwitches)
{
    setup.devices = {{"fake:1", "", "A600", ""}};
    // A hard-selected option is one the user changes on the device itself; software can only read
    // it.
    auto button = [](const char* name) {
        OptionInfo o = opt(name, ValueType::Bool);
        o.hardSelect = true;
        o.settable = false;
        return o;
    };
    OptionInfo preview = opt("preview", ValueType::Bool);
    // A button's code is its place among the hard switches, not its option index. They sit at 2, 4
    // and 5 here, with other options in between, and have the codes 1, 2 and 3.
    setup.options = {opt("", ValueType::Int), preview, button("scan"), opt("resolution", ValueType::Int), button("copy"),
                     button("email")};
    struct Case {
        std::map<int, ocrelle::sane::Value> values;
        int code;
    };
    // The map is keyed by option index. With copy and email both down the earlier one wins, giving
    // 2, and a switch with no value counts as not pressed.
    const Case cases[] = {
        {{}, 0},
        {{{1, true}, {2, false}, {4, false}, {5, false}}, 0}, // a soft switch is no button
        {{{2, true}}, 1},
        {{{4, true}, {5, true}}, 2},
        {{{5, true}}, 3},
    };
    for (const Case& c : cases) {
        setup.values = c.values;
        install();
        // Without an open device the answer is 0, not an error, so polling before set-up or after
        // tear-down is allowed.
        EXPECT_EQ(GetButtonDownType(), 0) << "before set-up";
        ASSERT_EQ(LoadIdcardLibrary(), 0);
        EXPECT_EQ(GetButtonDownType(), c.code);
        EXPECT_EQ(Scan_IsButtonDown(), c.code != 0 ? 1 : 0);
        FreeIdcardLibrary();
        EXPECT_EQ(GetButtonDownType(), 0) << "after tear-down";
    }
}

TEST_F(FakeScanner, SecondSetUpClosesTheFirstDevice)
{
    setup.devices = {{"fake:1", "", "A600", ""}};
    setup.options = fullOptions();
    install();
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    // The first device must be gone before its backend exits, and FakeBackend::exit checks that
    // live is 0 at that moment. The new device can therefore be opened only after the old one is
    // closed.
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    EXPECT_EQ(rec.live, 1);
    EXPECT_EQ(rec.inits, 2);
    EXPECT_EQ(rec.exits, 1);
    FreeIdcardLibrary();
    EXPECT_EQ(rec.live, 0);
    EXPECT_EQ(rec.exits, 2);
}

TEST_F(FakeScanner, EngineThatCannotStartClosesTheDeviceAgain)
{
    setup.devices = {{"fake:1", "", "A600", ""}};
    setup.options = fullOptions();
    ocrelle::Layers l = ocrelle::ProductionLayers();
    l.scanner = ocrelle::MakeSaneScanner([this] { return std::make_unique<FakeBackend>(rec, setup); },
                                         [] { return ocrelle::ScannerConfig{}; });
    // The template file does not exist, so this engine cannot start. The log below shows that the
    // scanner had been opened by then and is given back when set-up fails.
    l.grayEngine = ocrelle::TemplateGrayEngine(dir.file("no-templates.bin").toStdString());
    ocrelle::InstallLayers(std::move(l));
    EXPECT_EQ(LoadIdcardLibrary(), OCRELLE_SETUP_ENGINE_FAILED);
    EXPECT_EQ(rec.opened, std::vector<std::string>{"fake:1"});
    EXPECT_EQ(rec.live, 0);
    EXPECT_EQ(rec.exits, rec.inits);
    // A failed set-up leaves nothing half open: scanning afterwards gives 1, as with a device
    // error.
    EXPECT_EQ(ScanImageEx(dir.file("x.bmp").toStdString().c_str(), 3), 1);
}

TEST(ScanSettingsRange, EachFieldAtAndBeyondItsBounds)
{
    // Accepted as it stands. The cases change a fresh copy of it, so a refusal can only come from
    // the field being changed.
    const ScanSettings ok{0, 0, 10, 10, 77, 0, 0, -77, 50, 10, 0};
    ASSERT_TRUE(ocrelle::ScanSettingsInRange(ok));
    struct Case {
        const char* name;
        // The lambdas below capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*change)(ScanSettings&);
        bool accepted;
    };
    // Bounds are inclusive: the levels run from -100 to 100, Percent from 1 to 99, Level255 from 1
    // to 255, and Switch is 0 or 1. A rectangle may have equal edges but not crossed ones, and the
    // reserved fields take whatever they are given.
    const Case cases[] = {
        {"Right = Left", [](ScanSettings& s) { s.Left = s.Right = 7; }, true},
        {"Bottom = Top", [](ScanSettings& s) { s.Top = s.Bottom = 7; }, true},
        {"Left < 0", [](ScanSettings& s) { s.Left = -1; }, false},
        {"Top < 0", [](ScanSettings& s) { s.Top = -1; }, false},
        {"Right < Left", [](ScanSettings& s) { s.Left = 11; }, false},
        {"Bottom < Top", [](ScanSettings& s) { s.Top = 11; }, false},
        {"reserved any", [](ScanSettings& s) { s.Reserved4 = -999999; s.Reserved7 = 1 << 30; }, true},
        {"LevelA -100", [](ScanSettings& s) { s.LevelA = -100; }, true},
        {"LevelA 101", [](ScanSettings& s) { s.LevelA = 101; }, false},
        {"LevelB 100", [](ScanSettings& s) { s.LevelB = 100; }, true},
        {"LevelB -101", [](ScanSettings& s) { s.LevelB = -101; }, false},
        {"Percent 1", [](ScanSettings& s) { s.Percent = 1; }, true},
        {"Percent 99", [](ScanSettings& s) { s.Percent = 99; }, true},
        {"Percent 0", [](ScanSettings& s) { s.Percent = 0; }, false},
        {"Percent 100", [](ScanSettings& s) { s.Percent = 100; }, false},
        {"Level255 255", [](ScanSettings& s) { s.Level255 = 255; }, true},
        {"Level255 0", [](ScanSettings& s) { s.Level255 = 0; }, false},
        {"Level255 256", [](ScanSettings& s) { s.Level255 = 256; }, false},
        {"Switch 1", [](ScanSettings& s) { s.Switch = 1; }, true},
        {"Switch 2", [](ScanSettings& s) { s.Switch = 2; }, false},
        {"Switch -1", [](ScanSettings& s) { s.Switch = -1; }, false},
    };
    testsupport::TempDir dir;
    const std::string path = dir.file("keep.bmp").toStdString();
    std::ofstream(path) << "keep";
    for (const Case& c : cases) {
        ScanSettings s = ok;
        c.change(s);
        EXPECT_EQ(ocrelle::ScanSettingsInRange(s), c.accepted) << c.name;
        // Out of range: refused before anything is touched.
        if (!c.accepted) {
            // This test sets up no scanner, so the result also shows that the settings are checked
            // before a device is needed.
            EXPECT_EQ(ScanImageOther(path.c_str(), &s), OCRELLE_SCAN_BAD_SETTING) << c.name;
            EXPECT_EQ(ReadFile(path), "keep");
        }
    }
    // Good settings with a refused ending give the path error; a null pointer counts as a bad
    // setting.
    EXPECT_EQ(ScanImageOther(dir.file("x.png").toStdString().c_str(), &ok), OCRELLE_SCAN_BAD_PATH);
    EXPECT_EQ(ScanImageOther(path.c_str(), nullptr), OCRELLE_SCAN_BAD_SETTING);
}

TEST(Shading, CalibrationRemovesTheShadingFileInTheTemporaryFolder)
{
    testsupport::TempDir dir;
    // Must be in place before ShadingFilePath() is called, as the path is made from it.
    ScopedEnv tmp("TMPDIR", dir.path().toStdString());
    const fs::path shd = fs::path(dir.path().toStdString()) / "A6P.shd";
    EXPECT_EQ(ocrelle::ShadingFilePath(), shd);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before calibration looks for it.
    std::ofstream(shd) << "x";
    CalibrateScanner();
    EXPECT_FALSE(fs::exists(shd));
    CalibrateScanner(); // none there: nothing happens
    FeedBackScanner();
}

// ---------------------------------------------------------------- pnm

// SANE's pnm device in a private configuration, serving one image file.
class PnmScanner : public ::testing::Test {
protected:
    // The environment variables are set by the members below, so they already hold when the
    // library is set up in a test. The dll.conf written here names pnm as the only backend SANE
    // loads from this folder.
    void SetUp() override
    {
        out = dir.path().toStdString() + "/out";
        fs::create_directories(config);
        fs::create_directories(out);
        std::ofstream(config + "/dll.conf") << "pnm\n";
        ocrelle::InstallLayers(ocrelle::ProductionLayers());
    }
    // Closes the device while the folder with its configuration and image still exists.
    void TearDown() override { FreeIdcardLibrary(); }
    // Replaces the whole variable, so the file name has to be repeated before the extra options.
    // It takes effect at the next LoadIdcardLibrary.
    void useOptions(const std::string& more) { ::setenv("OCRELLE_SCANNER_OPTIONS", ("filename=" + input + more).c_str(), 1); }
    // A failed ASSERT leaves only this helper, not the test that called it.
    void serve(const ocrelle::Bitmap& image) { ASSERT_TRUE(docgen::WritePpm(image, input.c_str())); }
    // Sorted because the order of a directory_iterator is unspecified, while the tests compare the
    // list as a whole.
    std::vector<std::string> outFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    testsupport::TempDir dir;
    // The order of these members matters: config and input are built from dir, and the ScopedEnv
    // members below use both. out gets its value in SetUp.
    std::string config = dir.path().toStdString() + "/sane", out, input = dir.path().toStdString() + "/input.ppm";
    ScopedEnv saneConfig{"SANE_CONFIG_DIR", config};
    ScopedEnv device{"OCRELLE_SCANNER", "pnm:0"};
    ScopedEnv options{"OCRELLE_SCANNER_OPTIONS", "filename=" + input};
};

ocrelle::Bitmap smallPage()
{
    ocrelle::Bitmap b;
    // Wider than high, so the scanner does not turn it and it can be compared with the result
    // pixel by pixel.
    b.allocate(120, 80, 24);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            uint8_t* p = b.row(y) + 3 * x;
            // Blue grows with x and green with y, and neither wraps: the largest are 238 and 237.
            // A shifted or mirrored page would therefore differ from this one.
            p[0] = uint8_t(x * 2), p[1] = uint8_t(y * 3), p[2] = uint8_t((x + y) % 256);
        }
    return b;
}

TEST_F(PnmScanner, EachEndingGetsItsFormatAndNothingElseIsLeft)
{
    serve(smallPage());
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    struct Case {
        const char* name;
        int result;
        const char* magic; // first bytes of the file; nullptr: no file made
    };
    // Endings are matched without regard to case, and "jpeg" is not taken for "jpg". The TIFF mark
    // is given as three bytes because the fourth is zero and strlen would stop there.
    const Case cases[] = {
        {"a.bmp", 0, "BM"}, {"b.tif", 0, "II*"}, {"c.jpg", 0, "\xFF\xD8\xFF"}, {"d.JPG", 0, "\xFF\xD8\xFF"},
        {"e.Tif", 0, "II*"}, {"f.png", 2, nullptr}, {"g.jpeg", 2, nullptr}, {"h", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = out + "/" + c.name;
        EXPECT_EQ(ScanImageEx(path.c_str(), 3), c.result);
        if (!c.magic) {
            EXPECT_FALSE(Exists(path));
            continue;
        }
        const std::string bytes = ReadFile(path);
        EXPECT_EQ(bytes.substr(0, std::strlen(c.magic)), c.magic);
        ocrelle::Bitmap back;
        ASSERT_TRUE(ocrelle::ReadImageFile(path.c_str(), back));
        EXPECT_EQ(back.width, 120);
        EXPECT_EQ(back.height, 80);
    }
    // The BMP is the served page itself.
    ocrelle::Bitmap bmp;
    ASSERT_TRUE(ocrelle::ReadImageFile((out + "/a.bmp").c_str(), bmp));
    // Compared for the BMP alone, since JPEG does not keep pixels exactly.
    EXPECT_EQ(bmp.pixels, smallPage().pixels);
    EXPECT_EQ(outFiles(), (std::vector<std::string>{"a.bmp", "b.tif", "c.jpg", "d.JPG", "e.Tif"}));
}

TEST_F(PnmScanner, RefusedEndingsKeepAnExistingFile)
{
    serve(smallPage());
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    // The ending is that of the last component only.
    fs::create_directories(out + "/folder.jpg");
    // A folder called folder.jpg does not lend its ending to the file inside, and in keep.bmp.txt
    // only the part after the last dot counts.
    const std::string paths[] = {out + "/keep.png", out + "/folder.jpg/keep", out + "/keep.bmp.txt"};
    for (const std::string& p : paths) {
        std::ofstream(p) << "mine";
        EXPECT_EQ(ScanImageEx(p.c_str(), 3), 2) << p;
        // A refused path is left as it was, unlike a failed scan, which removes the target.
        EXPECT_EQ(ReadFile(p), "mine") << p;
    }
}

TEST_F(PnmScanner, JammedFeederGivesOneAndNoTarget)
{
    serve(smallPage());
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    const std::string path = out + "/page.jpg";
    // Leaves a good page.jpg behind, so the empty folder at the end proves that the jammed scan
    // removed it.
    ASSERT_EQ(ScanImageEx(path.c_str(), 3), 0);
    // A second set-up, now with the feeder jammed.
    useOptions(";status-jammed=yes");
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    EXPECT_EQ(ScanImageEx(path.c_str(), 3), 1);
    // These settings are within range, so the failure can only come from the scan.
    const ScanSettings s{0, 0, 1, 1, 0, 0, 0, 0, 50, 100, 1};
    EXPECT_EQ(ScanImageOther(path.c_str(), &s), OCRELLE_SCAN_FAILED);
    EXPECT_TRUE(outFiles().empty());
}

TEST_F(PnmScanner, ScanWithSettingsAndThePlainScan)
{
    serve(smallPage());
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    // An empty rectangle with the levels, Percent and Level255 at their limits is still accepted.
    const ScanSettings s{0, 0, 0, 0, 0, -100, 100, 0, 1, 255, 1};
    EXPECT_EQ(ScanImageOther((out + "/o.tif").c_str(), &s), 0);
    EXPECT_EQ(ScanImage((out + "/p.bmp").c_str()), 0);
    EXPECT_EQ(ScanImageEx_NoBack((out + "/q.jpg").c_str(), 4), 0);
    EXPECT_EQ(outFiles(), (std::vector<std::string>{"o.tif", "p.bmp", "q.jpg"}));
    // The pnm device has no buttons.
    EXPECT_EQ(GetButtonDownType(), 0);
}

TEST_F(PnmScanner, EmptyDeviceListGivesNoScannerAndStartsNothingElse)
{
    // With no backend listed, SANE finds no devices at all.
    std::ofstream(config + "/dll.conf", std::ios::trunc) << "";
    ::setenv("OCRELLE_SCANNER", "", 1);
    // Records the calls made to the other layers. It must stay empty: set-up stops at the missing
    // scanner before it turns to them.
    LayerLog log;
    ocrelle::Layers l = DoubleLayers(log);
    l.scanner = ocrelle::MakeSystemScanner();
    ocrelle::InstallLayers(std::move(l));
    EXPECT_EQ(LoadIdcardLibrary(), OCRELLE_SETUP_NO_SCANNER);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(ScanImageEx((out + "/x.bmp").c_str(), 3), 1);
    // Done here and not left to TearDown, because the installed layers refer to log, which is gone
    // once this function returns.
    ocrelle::InstallLayers(ocrelle::ProductionLayers());
}

TEST_F(PnmScanner, WholeAreaScanIsCroppedToTheCard)
{
    docgen::Options o;
    o.type = docgen::DocType::WholeArea;
    o.seed = 3;
    const docgen::Document d = docgen::Generate(o);
    // The expectations below swap width and height, which holds only for a frame that is higher
    // than wide and so gets turned.
    ASSERT_GT(d.page.height, d.page.width);
    serve(d.page);
    ASSERT_EQ(LoadIdcardLibrary(), 0);
    struct Case {
        const char* name;
        int docType;
        bool cropped;
    };
    // Cropping goes with type 10, again by the low 16 bits: 0x1000A counts as 10. Type 3 keeps the
    // whole page, so its size is that of the source with the sides exchanged.
    const Case cases[] = {{"whole.bmp", 10, true}, {"whole.jpg", 10, true}, {"whole.tif", 0x1000A, true},
                          {"plain.bmp", 3, false}};
    // The card's edges are inclusive, hence the + 1: edges at 10 and 19 are 10 pixels apart in
    // width.
    const int cardW = d.truth.card.right - d.truth.card.left + 1, cardH = d.truth.card.bottom - d.truth.card.top + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = out + "/" + c.name;
        ASSERT_EQ(ScanImageEx(path.c_str(), c.docType), 0);
        ocrelle::Bitmap page;
        ASSERT_TRUE(ocrelle::ReadImageFile(path.c_str(), page));
        // The portrait frame was turned: the card now stands upright.
        if (c.cropped) {
            // The edge is found in the image, not taken from the truth, so 12 pixels of difference
            // are allowed either way. The uncropped page must match exactly.
            EXPECT_NEAR(page.width, cardH, 12);
            EXPECT_NEAR(page.height, cardW, 12);
        } else {
            EXPECT_EQ(page.width, d.page.height);
            EXPECT_EQ(page.height, d.page.width);
        }
    }
    EXPECT_EQ(outFiles(), (std::vector<std::string>{"plain.bmp", "whole.bmp", "whole.jpg", "whole.tif"}));
}

} // namespace

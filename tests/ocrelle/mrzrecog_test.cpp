// The machine-readable line recogniser on generated passport pages and
// zone images across the generator's envelope.
#include "docgen.h"
#include "layout.h"
#include "layouts.h"
#include "mrz/mrzrecog.h"
#include "workimage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ocrelle;

namespace {

constexpr std::string_view Line1Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ<";
constexpr std::string_view Line2Alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<";

// Outcome of one reading, handed to both callbacks through the context pointer. The callbacks only
// append and count up, so each reading needs a fresh one: two readings of 44 characters into the
// same object would leave 88.
struct Read {
    std::string text;
    std::vector<uint8_t> distances;
    std::vector<MrzCharBox> boxes;
    int stopAfter = -1; // onChar returns false at this count
    // A negative limit means unlimited, and asked then stays at 0 because the counter is only
    // reached when a limit is set.
    int asked = 0, askLimit = -1;
};

bool OnChar(void* context, char ch, uint8_t distance, const MrzCharBox& box)
{
    auto* r = static_cast<Read*>(context);
    r->text += ch;
    r->distances.push_back(distance);
    r->boxes.push_back(box);
    // The character is stored before the decision, so the one that ends the line is kept. With
    // stopAfter 10 the tenth call makes the size 10, 10 < 10 fails, and ten characters remain.
    return r->stopAfter < 0 || int(r->text.size()) < r->stopAfter;
}

bool KeepGoing(void* context)
{
    auto* r = static_cast<Read*>(context);
    // The old count is compared, so askLimit 5 grants the calls that see 0 to 4 and refuses the
    // sixth.
    return r->askLimit < 0 || r->asked++ < r->askLimit;
}

class MrzRecogTest : public ::testing::Test {
protected:
    // The recogniser is started once and shared by all tests of the suite, so a test that stops it
    // must start it again before it ends.
    static void SetUpTestSuite() { ASSERT_EQ(StartMrzRecogniser(), 0); }
    static void TearDownTestSuite() { StopMrzRecogniser(); }

    // Appends to r and returns the recogniser's own result, which the tests expect to be the
    // number of characters reported, or -1 when it is not started.
    static int ReadLine(const WorkImage& image, LayoutRect rect, std::string_view alphabet, Read& r)
    {
        MrzLineRequest q;
        // The view is taken afresh on each call, after any painting or layout step the test has
        // applied to the image.
        q.gray = grayView(image);
        q.line = rect;
        q.alphabet = alphabet;
        q.onChar = OnChar;
        q.keepGoing = KeepGoing;
        q.context = &r;
        return RecogniseMrzLine(q);
    }
};

// Edges are inclusive, hence the clamp to width - 1 and height - 1. A box with left 3 and margin 6
// starts at 0, not at -3.
LayoutRect Around(const docgen::Box& b, int margin, int width, int height)
{
    return {std::max(b.left - margin, 0), std::max(b.top - margin, 0), std::min(b.right + margin, width - 1),
            std::min(b.bottom + margin, height - 1)};
}

// A zone image as the working image.
docgen::Document Zone(uint32_t seed, double noise, WorkImage& image)
{
    docgen::Options o;
    o.type = docgen::DocType::PassportZone;
    o.seed = seed;
    o.noise = noise;
    docgen::Document doc = docgen::Generate(o);
    CardLayout layout;
    // An ASSERT would return without a value, which a function returning a document cannot do. A
    // failed load is recorded and the test goes on.
    EXPECT_EQ(LoadWorkImage(image, layout, doc.page), 1);
    return doc;
}

LayoutRect LineRect(const docgen::Document& doc, const std::string& role, const WorkImage& image)
{
    for (const auto& l : doc.truth.lines)
        if (l.role == role)
            return Around(l.box, 4, image.width(), image.height());
    // A missing role fails the test here, and the default rectangle only lets the caller carry on.
    ADD_FAILURE() << "no " << role;
    return {};
}

TEST_F(MrzRecogTest, ReadsBothLinesWithFillersAcrossTheEnvelope)
{
    const struct {
        docgen::DocType type;
        uint32_t seed;
        int dx, dy;
        double noise, blur;
        int margin; // of the line rectangle around the ink
    } cases[] = {
        {docgen::DocType::Passport, 0, 0, 0, 0, 0, 6},      // the example holder
        {docgen::DocType::Passport, 3, -15, -15, 6, 0.8, 3},
        {docgen::DocType::Passport, 4, 15, 15, 4, 0.5, 10},
        {docgen::DocType::Passport, 5, 7, -9, 6, 0, 0},
        {docgen::DocType::PassportZone, 6, 0, 0, 2, 0.8, 5},
        {docgen::DocType::PassportZone, 7, -12, 8, 6, 0.6, 1},
        {docgen::DocType::Passport, 8, 3, 3, 5, 0.7, 56}, // reaches into the other line
    };
    for (const auto& c : cases) {
        docgen::Options o;
        o.type = c.type;
        o.seed = c.seed;
        o.offsetX = c.dx;
        o.offsetY = c.dy;
        o.noise = c.noise;
        o.blur = c.blur;
        const docgen::Document doc = docgen::Generate(o);
        WorkImage image;
        CardLayout layout;
        ASSERT_EQ(LoadWorkImage(image, layout, doc.page), 1);
        // Counts the zone lines met, since a page listing none would otherwise skip every check in
        // the loop and pass.
        int lines = 0;
        for (const auto& line : doc.truth.lines) {
            const bool first = line.role == "mrz1";
            if (!first && line.role != "mrz2")
                continue;
            ++lines;
            const std::string truth = first ? doc.truth.holder.mrz1 : doc.truth.holder.mrz2;
            ASSERT_EQ(truth.size(), 44u);
            Read r;
            const int n = ReadLine(image, Around(line.box, c.margin, image.width(), image.height()),
                                   first ? Line1Alphabet : Line2Alphabet, r);
            EXPECT_EQ(n, 44) << "seed " << c.seed << " " << line.role;
            EXPECT_EQ(r.text, truth) << "seed " << c.seed << " " << line.role;
            // Boxes left to right inside the line, within the image.
            for (std::size_t i = 0; i < r.boxes.size(); ++i) {
                // Right is inclusive, so a box one column wide has equal edges and is still valid.
                EXPECT_LE(r.boxes[i].Left, r.boxes[i].Right);
                EXPECT_GE(r.boxes[i].Left, 0);
                EXPECT_LT(r.boxes[i].Right, image.width());
                // The first box has no predecessor, and i - 1 would wrap round at 0. Only left
                // edges must increase, so neighbouring boxes may overlap.
                if (i) {
                    EXPECT_GT(r.boxes[i].Left, r.boxes[i - 1].Left) << i;
                }
            }
            // The pitch is asked for without naming a line, so it has to be fetched before the
            // next reading.
            const MrzPitch p = LastMrzPitch();
            EXPECT_NEAR(p.pitch, 30.0, 0.5) << "seed " << c.seed;
            EXPECT_EQ(p.slots, 44);
        }
        EXPECT_EQ(lines, 2) << "seed " << c.seed;
    }
}

// Damaged prints: two characters joined by an ink bridge, a character cut
// in two by a white gap, a character wiped out. Every position stays in
// place; the wiped one reads as a filler at the largest distance.
TEST_F(MrzRecogTest, JoinedBrokenAndLostCharactersKeepTheirPositions)
{
    enum Damage { Joined, Broken, Lost };
    const struct {
        const char* what;
        Damage damage;
        int at; // position on line 2
    } cases[] = {{"joined", Joined, 3}, {"joined letters", Joined, 10}, {"joined fillers", Joined, 31},
                 {"joined F3", Joined, 20}, {"joined 9F", Joined, 19},
                 {"broken", Broken, 12}, {"lost", Lost, 20}};
    // The page is generated anew for each case because painting alters the image. Seed and noise
    // stay the same, so the cases differ only in the damage.
    for (const auto& c : cases) {
        WorkImage image;
        const docgen::Document doc = Zone(21, 2, image);
        // Points into doc, which must stay alive and unchanged while it is used.
        const docgen::LineTruth* line2 = nullptr;
        for (const auto& l : doc.truth.lines)
            if (l.role == "mrz2")
                line2 = &l;
        ASSERT_TRUE(line2 && line2->chars.size() == 44);
        // The right neighbour is fetched for every kind of damage, so a position may be at most 42
        // on a line of 44.
        const docgen::Box a = line2->chars[std::size_t(c.at)].box, b = line2->chars[std::size_t(c.at) + 1].box;
        // Both ends are inclusive and nothing is clamped, so the caller must keep the rectangle
        // inside the image.
        auto paint = [&](int x0, int y0, int x1, int y1, uint8_t v) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    image.GrayRows.rows[std::size_t(y)][x] = v;
        };
        // The bridge and the gap are both three rows high around this row. The dark bridge reaches
        // two columns into each neighbour so that it touches their ink; the light gap runs one
        // column past each side so that no ink still links the halves.
        const int mid = (a.top + a.bottom) / 2;
        std::string truth = doc.truth.holder.mrz2;
        if (c.damage == Joined)
            paint(a.right - 2, mid - 1, b.left + 2, mid + 1, 30);
        if (c.damage == Broken)
            paint(a.left - 1, mid - 1, a.right + 1, mid + 1, 205);
        if (c.damage == Lost) {
            paint(a.left - 1, a.top - 1, a.right + 1, a.bottom + 1, 205);
            // The lost character is replaced, not erased, so the expected text keeps 44 characters
            // and later positions do not shift.
            truth[std::size_t(c.at)] = '<';
        }
        Read r;
        EXPECT_EQ(ReadLine(image, LineRect(doc, "mrz2", image), Line2Alphabet, r), 44) << c.what;
        // Has to stop the test on a short reading, because the lost position is indexed below.
        ASSERT_EQ(r.text.size(), 44u) << c.what;
        EXPECT_EQ(r.text, truth) << c.what;
        if (c.damage == Lost) {
            EXPECT_EQ(r.text[std::size_t(c.at)], '<');
            // 255 is the largest value the 8-bit distance can hold, which tells a lost character
            // from a printed filler.
            EXPECT_EQ(r.distances[std::size_t(c.at)], 255);
        }
    }
}

// Distances rank a character against what it is not: its own alphabet
// gives a small one, an alphabet without it a large one.
TEST_F(MrzRecogTest, DistancesFollowTheAlphabet)
{
    WorkImage image;
    const docgen::Document doc = Zone(11, 3, image);
    const LayoutRect rect = LineRect(doc, "mrz2", image);
    Read own, letters;
    ReadLine(image, rect, Line2Alphabet, own);
    ReadLine(image, rect, Line1Alphabet, letters);
    ASSERT_EQ(own.text, doc.truth.holder.mrz2);
    ASSERT_EQ(letters.text.size(), 44u);
    for (std::size_t i = 0; i < 44; ++i) {
        EXPECT_LT(own.distances[i], 60) << i;
        const char truth = doc.truth.holder.mrz2[i];
        // Only digits are compared, because letters and the filler belong to both alphabets.
        if (truth >= '0' && truth <= '9') {
            EXPECT_NE(letters.text[i], truth);
            EXPECT_GT(letters.distances[i], own.distances[i]) << i;
        }
    }
}

TEST_F(MrzRecogTest, CallbacksEndTheLineAndEmptyRectanglesGiveNothing)
{
    WorkImage image;
    const docgen::Document doc = Zone(12, 0, image);
    const LayoutRect rect = LineRect(doc, "mrz1", image);
    // A refusal from either callback ends the line but is no error: the characters reported so far
    // are returned as the count.
    Read stop;
    stop.stopAfter = 10;
    EXPECT_EQ(ReadLine(image, rect, Line1Alphabet, stop), 10);
    EXPECT_EQ(stop.text, doc.truth.holder.mrz1.substr(0, 10));
    Read ask;
    ask.askLimit = 5;
    EXPECT_EQ(ReadLine(image, rect, Line1Alphabet, ask), 5);
    EXPECT_EQ(ask.text, doc.truth.holder.mrz1.substr(0, 5));

    // These rectangles give 0, unlike the -1 of a recogniser that is not started, so a caller can
    // tell an empty line from a missing start.
    const struct {
        const char* what;
        LayoutRect rect;
    } empty[] = {{"inverted", {rect.Right, rect.Top, rect.Left, rect.Bottom}},
                 {"beyond the image", {image.width() + 10, 0, image.width() + 50, 40}},
                 {"blank paper", {5, image.height() - 30, 200, image.height() - 2}}};
    for (const auto& e : empty) {
        Read r;
        EXPECT_EQ(ReadLine(image, e.rect, Line1Alphabet, r), 0) << e.what;
        EXPECT_TRUE(r.text.empty()) << e.what;
    }
    // Not started: nothing is read.
    StopMrzRecogniser();
    Read r;
    EXPECT_EQ(ReadLine(image, rect, Line1Alphabet, r), -1);
    EXPECT_TRUE(r.text.empty());
    // Restores the shared recogniser for the tests that run after this one and for the suite's
    // teardown.
    ASSERT_EQ(StartMrzRecogniser(), 0);
}

} // namespace

namespace {

// A page left a little askew: each line is read from its first to its last
// character, both where the line's rectangle holds it slanted and where
// the layout has turned the page straight first.
TEST_F(MrzRecogTest, AskewLinesReadWhole)
{
    const auto turned = [](uint32_t seed, double degrees) {
        docgen::Options o;
        o.type = docgen::DocType::Passport;
        o.seed = seed;
        o.noise = 3;
        o.rotation = degrees;
        return docgen::Generate(o);
    };
    // Small angles are read without a layout step. At a pitch of 30 pixels the 43 steps from first
    // to last character span 1290 columns, so 0.8 degrees moves the line by about 18 rows.
    for (const double degrees : {-0.8, 0.5, 0.8}) {
        const docgen::Document doc = turned(11, degrees);
        WorkImage image;
        CardLayout layout;
        ASSERT_EQ(LoadWorkImage(image, layout, doc.page), 1);
        for (const auto& line : doc.truth.lines)
            if (line.role == "mrz1" || line.role == "mrz2") {
                Read r;
                ReadLine(image, Around(line.box, 6, image.width(), image.height()),
                         line.role == "mrz1" ? Line1Alphabet : Line2Alphabet, r);
                EXPECT_EQ(r.text, line.role == "mrz1" ? doc.truth.holder.mrz1 : doc.truth.holder.mrz2) << degrees;
            }
    }
    // At 3 degrees the same span drifts by about 68 rows, so the layout must run first. Its
    // rectangles replace the true boxes, and the readings use the image as the layout leaves it.
    for (const double degrees : {-3.0, 2.0, 3.0}) {
        const docgen::Document doc = turned(12, degrees);
        WorkImage image;
        CardLayout layout;
        ASSERT_EQ(LoadWorkImage(image, layout, doc.page), 1);
        ASSERT_EQ(LayoutPassport(image, layout), 0) << degrees;
        Read one, two;
        // On a passport the name rectangle holds the first zone line and the number rectangle the
        // second, so each needs its own alphabet.
        ReadLine(image, layout.NameRect, Line1Alphabet, one);
        ReadLine(image, layout.NumberRect, Line2Alphabet, two);
        EXPECT_EQ(one.text, doc.truth.holder.mrz1) << degrees;
        EXPECT_EQ(two.text, doc.truth.holder.mrz2) << degrees;
    }
}

} // namespace

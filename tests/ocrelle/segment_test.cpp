// Line binarisation and character boxes on small bitmaps built by code.
#include "boxterms.h"
#include "components.h"
#include "ocrtest.h"

#include <gtest/gtest.h>

using namespace ocrtest;
using ocrelle::CharBoxes;
using ocrelle::ComponentBox;
using ocrelle::LineBitmap;
using ocrelle::SegRect;

namespace {

int InkCount(const LineBitmap& b)
{
    int n = 0;
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c)
            n += b.ink(c, r);
    return n;
}

LineBitmap Bits(const std::vector<std::string>& rows)
{
    LineBitmap b;
    b.allocate(int(rows[0].size()), int(rows.size()));
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c)
            if (rows[std::size_t(r)][std::size_t(c)] == '#')
                b.set(c, r);
    return b;
}

// A box whose bitmap is the given pattern, at column left.
ComponentBox Box(int left, const std::vector<std::string>& rows)
{
    const LineBitmap b = Bits(rows);
    ComponentBox x;
    x.Left = left;
    x.Right = left + b.width;
    x.Top = 0;
    x.Bottom = b.height;
    x.Bits = b.bits;
    return x;
}

TEST(OcrelleBinarise, OtsuThresholds)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> levels; // repeated over a 20 x 10 strip
        int threshold;
        int ink;
    };
    const Case cases[] = {
        {"uniform", {120}, 120, 0},
        {"two adjacent levels", {120, 121}, 120, 0},
        // Black and white in equal parts: every t ties, the lowest wins.
        {"black and white", {0, 255}, 1, 100},
        {"dark three quarters", {10, 10, 10, 240}, 11, 150},
    };
    for (const Case& c : cases) {
        ocrelle::WorkImage im;
        Page p = FlatPage(20, 10, 0);
        for (int i = 0; i < 200; ++i)
            p.gray[std::size_t(i)] = c.levels[std::size_t(i) % c.levels.size()];
        LoadPage(im, p);
        LineBitmap out;
        EXPECT_EQ(ocrelle::HistogramThreshold(ocrelle::grayView(im), {0, 0, 20, 10}, out), c.threshold) << c.name;
        EXPECT_EQ(InkCount(out), c.ink) << c.name;
    }
}

TEST(OcrelleBinarise, StripsLeaveTheRemainderWhite)
{
    // Vertical dark bars on white over 103 columns: four strips of 25.
    Page p = FlatPage(103, 30, 240);
    for (int x = 0; x < 103; x += 4)
        p.fill(x, 5, x + 1, 24, 20);
    p.fill(100, 5, 102, 24, 20);
    ocrelle::WorkImage im;
    LoadPage(im, p);
    LineBitmap out;
    ocrelle::BinarizeLine(ocrelle::grayView(im), {0, 0, 103, 30}, out, 4, -0.15f);
    ASSERT_EQ(out.width, 103);
    EXPECT_TRUE(out.ink(96, 10));
    for (int c = 100; c < 103; ++c)
        for (int r = 0; r < 30; ++r)
            ASSERT_FALSE(out.ink(c, r)) << c;
    // Padding bits behind the last column stay clear.
    EXPECT_EQ(out.row(10)[12] & 0x1F, 0);
}

TEST(OcrelleBinarise, InkOnlyWhereBothPassesAgree)
{
    // A wide dark block (dark for Otsu, flat inside for the local rule), a
    // thin black stroke (dark for both) and a faint gray dot (dark only locally).
    Page p = FlatPage(120, 40, 250);
    p.fill(5, 5, 60, 34, 30);
    p.fill(80, 5, 81, 34, 0);
    p.fill(100, 20, 101, 21, 200);
    ocrelle::WorkImage im;
    LoadPage(im, p);
    LineBitmap out, local;
    ocrelle::BinarizeLine(ocrelle::grayView(im), {0, 0, 120, 40}, out, 1, -0.1f);
    ocrelle::LocalThreshold(ocrelle::grayView(im), {0, 0, 120, 40}, local, -0.1f);
    EXPECT_TRUE(out.ink(80, 20));
    EXPECT_TRUE(out.ink(6, 20));     // the block's edge
    EXPECT_FALSE(out.ink(30, 20));   // its flat inside: not below the window mean
    EXPECT_TRUE(local.ink(100, 20)); // the faint dot is dark for its window ...
    EXPECT_FALSE(out.ink(100, 20));  // ... but not for the strip threshold
}

TEST(OcrelleBinarise, RectanglesAreClampedOrEmpty)
{
    Page p = FlatPage(50, 20, 250);
    p.fill(40, 5, 49, 14, 0);
    ocrelle::WorkImage im;
    LoadPage(im, p);
    LineBitmap out;
    ocrelle::BinarizeLine(ocrelle::grayView(im), {30, 0, 80, 20}, out, 1, -0.1f);
    EXPECT_EQ(out.width, 20);
    ocrelle::BinarizeLine(ocrelle::grayView(im), {45, 0, 10, 20}, out, 1, -0.1f);
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(out.bits.empty());
    ocrelle::LocalThreshold(ocrelle::grayView(im), {40, 0, 41, 20}, out, -0.1f);
    EXPECT_EQ(InkCount(out), 0); // one column wide: no window has pixels
}

TEST(OcrelleComponents, LabellingTable)
{
    // Diagonal neighbours are apart; 10 pixels or fewer are dropped.
    const LineBitmap b = Bits({
        "####......###.....",
        "####.....#####....",
        "####....#.........",
        "....####..........",
        "....####.....##...",
        "....####.....##...",
    });
    CharBoxes boxes = ocrelle::FindComponents(b, {0, 0, b.width, b.height});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Left, 0);
    EXPECT_EQ(boxes[0].Right, 4);
    EXPECT_EQ(boxes[0].Bottom, 3);
    EXPECT_EQ(boxes[1].Left, 4);
    EXPECT_EQ(boxes[1].Top, 3);
    EXPECT_EQ(boxes[1].Gap, 0); // touching at a corner
    EXPECT_TRUE(boxes[1].ink(0, 0));
    // An area: coordinates stay the bitmap's.
    boxes = ocrelle::FindComponents(b, {3, 0, 18, 6});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Left, 4);
    EXPECT_TRUE(ocrelle::FindComponents(Bits({"##.##.###"}), {0, 0, 9, 1}).empty());
}

TEST(OcrelleComponents, SmallPiecesJoinedAtCorners)
{
    // A block with a hook of three small pieces meeting at corners (as a
    // thin face's 6 falls apart), a speck, a diagonal hairline of 2-pixel
    // pieces (12 pixels in all), and two blocks touching at a corner.
    const LineBitmap b = Bits({
        "..........##......##............####....",
        ".......###..........##..........####....",
        "....###...............##........####....",
        "####....................##..........####",
        "####......................##........####",
        "####........................##......####",
        "####....................................",
        "####..........##........................",
        "####..........##........................",
    });
    const CharBoxes dropped = ocrelle::FindComponents(b, {0, 0, b.width, b.height});
    ASSERT_EQ(dropped.size(), 3u);
    EXPECT_EQ(dropped[0].Top, 3);
    EXPECT_EQ(dropped[0].Right, 4);

    const CharBoxes joined = ocrelle::FindComponents(b, {0, 0, b.width, b.height}, ocrelle::SmallPieces::JoinedAtCorners);
    ASSERT_EQ(joined.size(), 4u);
    // The hook joins its block, pixels and all; the speck stays dropped.
    EXPECT_EQ(joined[0].Left, 0);
    EXPECT_EQ(joined[0].Top, 0);
    EXPECT_EQ(joined[0].Right, 12);
    EXPECT_EQ(joined[0].Bottom, 9);
    EXPECT_TRUE(joined[0].ink(10, 0));
    EXPECT_TRUE(joined[0].ink(0, 8));
    EXPECT_FALSE(joined[0].ink(4, 3));
    // The hairline is one box of its own.
    EXPECT_EQ(joined[1].Left, 18);
    EXPECT_EQ(joined[1].Right, 30);
    EXPECT_EQ(joined[1].Bottom, 6);
    // Larger components touching at a corner stay apart.
    EXPECT_EQ(joined[2].Left, 32);
    EXPECT_EQ(joined[2].Right, 36);
    EXPECT_EQ(joined[3].Left, 36);
    EXPECT_EQ(joined[3].Gap, 0);
}

TEST(OcrelleComponents, SameLeftOrderedByRightAndGaps)
{
    // The wide bar comes first in scan order, the narrow block first in the list.
    const LineBitmap b = Bits({
        "###########....",
        "...............",
        "####...........",
        "####...........",
        "####...........",
        "...............",
        "...........####",
        "...........####",
        "...........####",
    });
    const CharBoxes boxes = ocrelle::FindComponents(b, {0, 0, b.width, b.height});
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].Right, 4);
    EXPECT_EQ(boxes[1].Right, 11);
    EXPECT_EQ(boxes[2].Left, 11);
    EXPECT_EQ(boxes[1].Gap, -4);
    EXPECT_EQ(boxes[2].Gap, 0);
}

TEST(OcrelleComponents, SplitAtTheRightmostThinnestColumn)
{
    // 14 columns: candidates 4..9; columns 6 and 8 are thinnest.
    CharBoxes boxes{Box(100, {
        "##############",
        "######.#.#####",
        "######.#.#####",
        "##############",
    })};
    // Column 6 and 8 extents are 3 rows (rows 0..3): thin them to one row.
    for (int r = 1; r < 4; ++r)
        for (int c : {6, 8})
            boxes[0].Bits[std::size_t(r) * boxes[0].stride() + std::size_t(c / 8)] &= uint8_t(~(0x80 >> (c % 8)));
    boxes[0].Gap = 7;
    ocrelle::SplitWideBox(boxes, 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Left, 100);
    EXPECT_EQ(boxes[0].width(), 9);
    EXPECT_EQ(boxes[1].Left, 108);
    EXPECT_EQ(boxes[1].width(), 6);
    EXPECT_EQ(boxes[0].Gap, 7);
    EXPECT_EQ(boxes[1].Gap, 0);
    EXPECT_EQ(boxes[1].height(), 4);
    // A box narrower than two columns stays.
    CharBoxes narrow{Box(0, {"#", "#"})};
    ocrelle::SplitWideBox(narrow, 0);
    EXPECT_EQ(narrow.size(), 1u);
}

// A split of a box two or three columns wide leaves a part as wide as the
// box: splitting such boxes while a limit below their width stands must
// stop, not grow the list for ever.
TEST(OcrelleComponents, SplittingWhileWideStopsOnNarrowBoxes)
{
    for (const char* row : {"##", "###"}) {
        CharBoxes boxes{Box(0, {row, row}), Box(10, {"#", "#"})};
        ocrelle::SplitWidestWhile(boxes, [](const CharBoxes&, int) { return 1; });
        EXPECT_LE(boxes.size(), 4u) << row;
    }
    // A wide box still splits down to the limit.
    CharBoxes wide{Box(0, {"################", "################"})};
    ocrelle::SplitWidestWhile(wide, [](const CharBoxes&, int) { return 6; });
    EXPECT_GE(wide.size(), 3u);
    for (const ComponentBox& b : wide)
        EXPECT_LE(b.width(), 6);
}

TEST(OcrelleComponents, MergeDeleteCopyAverage)
{
    CharBoxes boxes;
    for (int k = 0; k < 5; ++k)
        boxes.push_back(Box(10 * k, {"####", "####"}));
    for (std::size_t k = 1; k < boxes.size(); ++k)
        boxes[k].Gap = ocrelle::GapBetween(boxes[k - 1], boxes[k]);
    ocrelle::MergeCharBoxes(boxes, 3, 1);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[1].Left, 10);
    EXPECT_EQ(boxes[1].Right, 34);
    EXPECT_EQ(boxes[1].Gap, 6);
    EXPECT_EQ(boxes[2].Left, 20);
    EXPECT_EQ(boxes[3].Left, 40); // the old box 4, its gap taken anew
    EXPECT_EQ(boxes[3].Gap, 16);
    EXPECT_TRUE(boxes[1].ink(0, 0) && boxes[1].ink(23, 1) && !boxes[1].ink(10, 0));
    int w, h;
    ocrelle::AverageCharBoxSize(boxes, 4, &w, &h);
    EXPECT_EQ(w, (4 + 24 + 4 + 4) / 4);
    EXPECT_EQ(h, 2);
    const CharBoxes copy = ocrelle::CopyCharBoxes(boxes, 1, 2);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].Bits, boxes[1].Bits);
    ocrelle::DeleteCharBoxes(boxes, 0, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Left, 40); // the last box
    ocrelle::AverageCharBoxSize({}, 0, &w, &h);
    EXPECT_EQ(w + h, 0);
}

TEST(OcrelleComponents, MovedEdgesKeepTheirPixelsAndMergeSafely)
{
    // Overlapping boxes trimmed to touch, then the lower one pulled up:
    // their pixels must follow the new edges before a merge reads them.
    CharBoxes boxes{Box(0, {"#########", "#.......#", "#########"}), Box(6, {"###", "#.#", "###"})};
    ComponentBox& a = boxes[0];
    ocrelle::ReshapeCharBox(a, a.Left, a.Top, 6, a.Bottom);
    EXPECT_EQ(a.width(), 6);
    EXPECT_EQ(a.Bits.size(), a.stride() * std::size_t(a.height()));
    EXPECT_TRUE(a.ink(5, 0) && !a.ink(5, 1) && a.ink(0, 1));
    ComponentBox& b = boxes[1];
    ocrelle::ReshapeCharBox(b, b.Left, 1, b.Right, 5);
    EXPECT_EQ(b.height(), 4);
    EXPECT_TRUE(b.ink(1, 1) && !b.ink(1, 0) && !b.ink(0, 3)); // old rows 1-2 now at 0-1, new rows blank
    ocrelle::MergeCharBoxes(boxes, 0, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Right, 9);
    EXPECT_EQ(boxes[0].Bottom, 5);
    EXPECT_TRUE(boxes[0].ink(0, 0) && boxes[0].ink(8, 2) && !boxes[0].ink(7, 1) && !boxes[0].ink(8, 4));
}

TEST(OcrelleComponents, TrimLineBandToTheMainRun)
{
    struct Case {
        int first, last; // ink rows
        int top, bottom;
    };
    const Case cases[] = {{12, 40, 2, 44}, {5, 30, 0, 34}, {20, 59, 10, 60}};
    for (const Case& c : cases) {
        LineBitmap b;
        b.allocate(60, 60);
        for (int r = c.first; r <= c.last; ++r)
            for (int x = 0; x < 60; ++x)
                b.set(x, r);
        SegRect band{0, 0, 60, 60};
        ocrelle::TrimLineBand(b, band);
        EXPECT_EQ(band.top, c.top) << c.first;
        EXPECT_EQ(band.bottom, c.bottom) << c.first;
    }
}

} // namespace

// The generator: one seed gives the same bytes, the ground truth is sound,
// and the holders carry valid check characters.
#include "docgen.h"

#include <gtest/gtest.h>

using docgen::DocType;

namespace {

// Checks the generator from the outside: each test fills an Options, calls Generate and compares
// the page or the truth with rules worked out here. The tests over all types loop over this list,
// so a type missing from it goes unchecked there. The last test also passes pages to the engine's
// binarisation and labelling, using the truth boxes to find the digits.
const DocType AllTypes[] = {DocType::FirstGeneration, DocType::SecondGeneration, DocType::DrivePermit,
                            DocType::Passport, DocType::PassportZone, DocType::WholeArea};

TEST(OcrelleDocgen, OneSeedGivesTheSameBytes)
{
    for (DocType t : AllTypes) {
        docgen::Options o;
        o.type = t;
        o.seed = 7;
        o.noise = 4;
        // Blur costs most on the large pages; once on the small ones is enough.
        o.blur = t == DocType::SecondGeneration || t == DocType::PassportZone ? 0.6 : 0;
        // Two separate calls with equal options, so state carried over from one call to the next
        // would show up as a difference.
        const auto a = docgen::Generate(o), b = docgen::Generate(o);
        EXPECT_EQ(a.page.pixels, b.page.pixels) << docgen::TypeName(t);
        EXPECT_EQ(docgen::SidecarJson(a.truth), docgen::SidecarJson(b.truth));
        o.seed = 8;
        // A changed seed must change the pixels, or a generator that ignored its seed would pass
        // the checks above.
        EXPECT_NE(docgen::Generate(o).page.pixels, a.page.pixels) << docgen::TypeName(t);
    }
}

TEST(OcrelleDocgen, BoxesNestAndStayOnThePage)
{
    for (DocType t : AllTypes)
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            docgen::Options o;
            o.type = t;
            o.seed = seed;
            // Seeds 1 to 6 pair each horizontal offset of 0, 15 and -15 with both vertical ones:
            // seed 1 gives (0, 15), seed 2 (15, -15) and seed 6 (-15, -15).
            o.offsetX = int(seed % 3) * 15 - 15;
            o.offsetY = int(seed % 2) * 30 - 15;
            o.serif = seed % 2;
            const auto d = docgen::Generate(o);
            // Box edges are inclusive, so the last column is width - 1.
            const docgen::Box page{0, 0, d.page.width - 1, d.page.height - 1};
            EXPECT_TRUE(page.contains(d.truth.card));
            for (const auto& l : d.truth.lines) {
                // With no characters the loop below would check nothing and pass, so an empty line
                // ends the test here.
                ASSERT_FALSE(l.chars.empty()) << l.role;
                EXPECT_TRUE(d.truth.card.contains(l.box)) << docgen::TypeName(t) << " " << l.role;
                for (const auto& c : l.chars)
                    EXPECT_TRUE(l.box.contains(c.box)) << l.role;
            }
        }
}

// The wider envelope: other faces, moved fields, a turned and a brighter
// page keep their boxes nested and on the page, and moved fields never
// print over one another.
TEST(OcrelleDocgen, WiderEnvelopeKeepsTheTruthSound)
{
    const docgen::Face faces[] = {docgen::Face::Sans, docgen::Face::Serif, docgen::Face::Hei, docgen::Face::Ming};
    for (DocType t : AllTypes)
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            docgen::Options o;
            o.type = t;
            o.seed = seed;
            // Seeds 1 to 4 give Serif, Hei, Ming and Sans.
            o.face = faces[seed % 4];
            o.ocrbSharp = seed % 2;
            o.layoutShift = 0.05;
            // Seeds 1 to 4 give -11, -2, 7 and 16, so pages are both darkened and brightened.
            o.brightness = int(seed) * 9 - 20;
            // Odd seeds stay level; seed 2 turns by -1.5 degrees and seed 4 by 0.5.
            o.rotation = seed % 2 ? 0 : double(seed) - 3.5;
            const auto d = docgen::Generate(o);
            const docgen::Box page{0, 0, d.page.width - 1, d.page.height - 1};
            EXPECT_TRUE(page.contains(d.truth.card));
            for (std::size_t i = 0; i < d.truth.lines.size(); ++i) {
                const auto& l = d.truth.lines[i];
                ASSERT_FALSE(l.chars.empty()) << l.role;
                EXPECT_TRUE(page.contains(l.box)) << docgen::TypeName(t) << " " << l.role;
                for (const auto& c : l.chars)
                    EXPECT_TRUE(l.box.contains(c.box)) << l.role;
                // The upright box around a slanted line is taller than its text and may reach into
                // a neighbour's, so a turned page is held only to the page and nesting checks
                // above.
                if (o.rotation != 0)
                    continue;
                EXPECT_TRUE(d.truth.card.contains(l.box)) << docgen::TypeName(t) << " " << l.role;
                for (std::size_t j = i + 1; j < d.truth.lines.size(); ++j) {
                    const docgen::Box& a = l.box;
                    const docgen::Box& b = d.truth.lines[j].box;
                    // Two boxes are apart if one ends before the other begins on either axis. The
                    // edges are inclusive, hence the strict comparison: right 100 and left 100
                    // share a column and count as an overlap, 100 and 101 do not.
                    EXPECT_TRUE(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top)
                        << docgen::TypeName(t) << " seed " << seed << ": " << l.role << " over " << d.truth.lines[j].role;
                }
            }
        }
}

TEST(OcrelleDocgen, HoldersCarryValidNumbers)
{
    for (uint32_t seed = 1; seed <= 15; ++seed) {
        docgen::Options o;
        o.seed = seed;
        o.type = DocType::SecondGeneration;
        const auto n = docgen::Generate(o).truth.holder;
        // The length must be settled before the digits are indexed below.
        ASSERT_EQ(n.number.size(), 18u);
        EXPECT_EQ(docgen::IdCheckCharacter(n.number.substr(0, 17)), n.number[17]);
        // The 17th digit carries the sex: odd for male, even for female.
        EXPECT_EQ((n.number[16] - u'0') % 2 == 1, n.sex == u"男");
        EXPECT_GE(n.birthYear, 1930);
        EXPECT_LE(n.birthYear, 2005);
        EXPECT_GE(int(n.name.size()), 2);
        EXPECT_LE(int(n.name.size()), 4);

        o.type = DocType::FirstGeneration;
        // Kept whole because both the holder and the expected slots are read from the same
        // document.
        const auto firstGeneration = docgen::Generate(o);
        const auto& f = firstGeneration.truth.holder;
        ASSERT_EQ(f.number.size(), 15u);
        // The 15-digit number has no check character, so its last digit is the one that carries
        // the sex.
        EXPECT_EQ((f.number[14] - u'0') % 2 == 1, f.sex == u"男");
        const int issueYear = std::stoi(std::string(f.issueDate.begin(), f.issueDate.begin() + 4));
        // The card is issued no earlier than the year the holder turns 16, with that bound capped
        // at 2025: a birth year of 1980 asks for 1996 or later.
        EXPECT_GE(issueYear, std::min(f.birthYear + 16, 2025));
        // Printed "YYYY年MM月DD日"; the reader's slot drops the leading zeros.
        ASSERT_EQ(f.issueDate.size(), 11u);
        const auto text = [](int v) {
            const std::string t = std::to_string(v);
            return std::u16string(t.begin(), t.end());
        };
        // Month and day start at places 5 and 8. "2003年04月09日" gives 4 and 9, and the slot must
        // then read "2003年4月9日".
        const auto part = [&](long at) { return std::stoi(std::string(f.issueDate.begin() + at, f.issueDate.begin() + at + 2)); };
        std::u16string slot;
        for (const auto& [name, value] : firstGeneration.truth.expectedSlots)
            if (name == "IssueDate")
                slot = value;
        EXPECT_EQ(slot, text(issueYear) + u"年" + text(part(5)) + u"月" + text(part(8)) + u"日");

        o.type = DocType::Passport;
        const auto p = docgen::Generate(o).truth.holder;
        ASSERT_EQ(p.mrz1.size(), 44u);
        ASSERT_EQ(p.mrz2.size(), 44u);
        // In the second zone line a check digit follows directly after the field it covers: the
        // number in places 0-8 is checked at 9, the birth date in 13-18 at 19, the expiry date in
        // 21-26 at 27.
        EXPECT_EQ(docgen::MrzCheckDigit(p.mrz2.substr(0, 9)), p.mrz2[9] - '0');
        EXPECT_EQ(docgen::MrzCheckDigit(p.mrz2.substr(13, 6)), p.mrz2[19] - '0');
        EXPECT_EQ(docgen::MrzCheckDigit(p.mrz2.substr(21, 6)), p.mrz2[27] - '0');
        // The last digit covers those fields together with their own check digits, plus the
        // optional data up to place 42. Nationality (10-12) and sex (20) are left out.
        EXPECT_EQ(docgen::MrzCheckDigit(p.mrz2.substr(0, 10) + p.mrz2.substr(13, 7) + p.mrz2.substr(21, 22)),
                  p.mrz2[43] - '0');
    }
    // The well-known example zone, and the check character X.
    EXPECT_EQ(docgen::MrzCheckDigit("L898902C3"), 6);
    // Weights 7, 3, 1 repeat over the digits: 49 + 12 + 0 + 56 + 3 + 2 = 122, which leaves 2
    // modulo 10.
    EXPECT_EQ(docgen::MrzCheckDigit("740812"), 2);
    EXPECT_EQ(docgen::MrzCheckDigit("120415"), 9);
    // The weighted sum of these digits is 167, which leaves 2 modulo 11, the remainder written as
    // X.
    EXPECT_EQ(docgen::IdCheckCharacter(u"11010519491231002"), u'X');
    docgen::Options o;
    o.type = DocType::Passport;
    // Seed 0 lies outside the loop above and must give this exact sample line for a passport.
    o.seed = 0;
    EXPECT_EQ(docgen::Generate(o).truth.holder.mrz2, "L898902C36UTO7408122F1204159ZE184226B<<<<<10");
}

TEST(OcrelleDocgen, NamesAndAddressLinesAsAsked)
{
    for (int n = 2; n <= 4; ++n)
        for (int a = 1; a <= 3; ++a) {
            docgen::Options o;
            o.type = DocType::FirstGeneration;
            // Gives each of the nine combinations its own seed, from 21 to 43.
            o.seed = uint32_t(10 * n + a);
            o.nameLength = n;
            o.addressLines = a;
            const auto d = docgen::Generate(o);
            int addresses = 0;
            for (const auto& l : d.truth.lines) {
                if (l.role == "name") {
                    EXPECT_EQ(int(l.chars.size()), n);
                }
                // Each printed address line is a truth line of its own, so counting roles counts
                // lines.
                addresses += l.role == "address";
            }
            EXPECT_EQ(addresses, a);
        }
}

} // namespace

// Generated number lines through binarisation and labelling: in the Sans
// face every digit is one component before any refinement (thin Serif
// diagonals fall apart under 4-connectivity and need the merges).
#include "components.h"

namespace {

// Counts the components in the part of a number line that starts at firstDigit. The crop comes
// from the truth boxes, so a failure points at the print or the labelling and not at finding the
// line.
int DigitBoxes(const docgen::Document& d, const docgen::LineTruth& line, std::size_t firstDigit)
{
    ocrelle::WorkImage im;
    ocrelle::CardLayout layout;
    ocrelle::LoadWorkImage(im, layout, d.page);
    const docgen::Box& first = line.chars[firstDigit].box;
    // Leaves a margin of 6 pixels around the digits. The truth box is inclusive, so the far edges
    // take one more to end just past the last pixel.
    const ocrelle::SegRect r{first.left - 6, line.box.top - 6, line.box.right + 7, line.box.bottom + 7};
    ocrelle::LineBitmap bits;
    ocrelle::BinarizeLine(ocrelle::grayView(im), r, bits, 4, -0.15f);
    return int(ocrelle::FindComponents(bits, {0, 0, bits.width, bits.height}).size());
}

TEST(OcrelleDocgen, NumberLinesGiveOneComponentPerDigit)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        docgen::Options o;
        o.seed = seed;
        // Noise cycles through 0, 2, 4 and 6 and blur through 0, 0.3 and 0.6, so the 12 seeds meet
        // each pairing once.
        o.noise = double(seed % 4) * 2;
        o.blur = (seed % 3) * 0.3;
        for (auto [type, digits] : {std::pair{DocType::SecondGeneration, 18}, std::pair{DocType::FirstGeneration, 15}}) {
            o.type = type;
            const auto d = docgen::Generate(o);
            for (const auto& l : d.truth.lines)
                if (l.role == "number") {
                    // The digits are the last characters of the line, and anything printed before
                    // them is skipped: with 18 digits in a line of 24 characters, first is 6.
                    const std::size_t first = l.chars.size() - std::size_t(digits);
                    EXPECT_EQ(DigitBoxes(d, l, first), digits) << docgen::TypeName(type) << " seed " << seed;
                }
        }
    }
}

} // namespace

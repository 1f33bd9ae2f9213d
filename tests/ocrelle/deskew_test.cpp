// A page lying askew: its angle found on every document type, a straight
// page left as loaded, and a turned page read as its straight twin, from
// file to text block through the library's own engine.
#include "clock.h"
#include "deskew.h"
#include "docgen.h"
#include "drivers.h"
#include "engine/engine.h"
#include "engine/templates.h"
#include "gbk.h"
#include "imagefile.h"
#include "layers.h"
#include "layout.h"
#include "layouts.h"
#include "ocrelle.h"
#include "province.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using docgen::DocType;

docgen::Document Page(DocType type, uint32_t seed, double degrees)
{
    docgen::Options o;
    o.type = type;
    o.seed = seed;
    o.noise = docgen::EnvelopeNoise(type, double(seed % 4));
    o.offsetX = int(seed % 5) * 3 - 6;
    o.offsetY = int(seed % 3) * 4 - 4;
    o.serif = seed % 2 == 0;
    o.rotation = degrees;
    return docgen::Generate(o);
}

// Within what a straight page reads like: the short lines of the
// second-generation card fix the angle least well.
TEST(OcrelleDeskew, FindsTheTurnOfEveryDocumentType)
{
    const DocType types[] = {DocType::FirstGeneration, DocType::SecondGeneration, DocType::DrivePermit,
                             DocType::Passport, DocType::PassportZone};
    const double angles[] = {-3, -1.3, -0.5, 0.8, 2.2, 3};
    for (DocType t : types)
        for (std::size_t a = 0; a < std::size(angles); ++a) {
            const docgen::Document d = Page(t, uint32_t(a + 1), angles[a]);
            ocrelle::WorkImage image;
            ocrelle::CardLayout layout;
            ASSERT_EQ(ocrelle::LoadWorkImage(image, layout, d.page), 1);
            EXPECT_NEAR(ocrelle::EstimateSkew(image), angles[a], 0.3) << docgen::TypeName(t);
        }
}

TEST(OcrelleDeskew, LeavesAStraightPageAsLoaded)
{
    for (DocType t : {DocType::FirstGeneration, DocType::SecondGeneration, DocType::DrivePermit, DocType::Passport})
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            const docgen::Document d = Page(t, seed, 0);
            ocrelle::WorkImage image;
            ocrelle::CardLayout layout;
            ASSERT_EQ(ocrelle::LoadWorkImage(image, layout, d.page), 1);
            const std::vector<uint8_t> gray = image.GrayRows.block, colour = image.ColourRows.block;
            EXPECT_EQ(ocrelle::DeskewWorkImage(image), 0.0) << docgen::TypeName(t);
            EXPECT_EQ(image.GrayRows.block, gray);
            EXPECT_EQ(image.ColourRows.block, colour);
        }
}

class TurnedPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ocrelle::SetCurrentYear(2026);
        ASSERT_EQ(ocrelle::StartGrayEngine(ocrelle::DefaultTemplatePath()), ocrelle::EngineStatus::Ready);
        const std::string& t = ocrelle::DefaultTemplatePath();
        provinces.LoadProvinceList(t.substr(0, t.rfind('/')) + "/ProvName.txt");
    }
    void TearDown() override { ocrelle::SetCurrentYear(0); }

    int read(const docgen::Document& d, ocrelle::DocKind kind, RecogTextBlock& out)
    {
        const std::string path = dir.file("page.bmp").toStdString();
        EXPECT_TRUE(ocrelle::WriteImageFile(d.page, path.c_str()));
        ocrelle::DriverTools production = ocrelle::ProductionDriverTools();
        ocrelle::DriverTools tools{production.engine, production.cut, 2026, provinces};
        out = {};
        return ocrelle::RecogCardToBlock(tools, kind, path.c_str(), &out, 0, 63, nullptr);
    }

    testsupport::TempDir dir;
    ocrelle::ProvinceList provinces;
};

TEST_F(TurnedPages, ReadAsTheirStraightTwins)
{
    const struct {
        DocType type;
        ocrelle::DocKind kind;
    } kinds[] = {{DocType::FirstGeneration, ocrelle::DocKind::OldId},
                 {DocType::SecondGeneration, ocrelle::DocKind::NewId},
                 {DocType::DrivePermit, ocrelle::DocKind::Permit}};
    for (const auto& k : kinds)
        for (const double degrees : {-1.0, 1.0, 2.5}) {
            const uint32_t seed = uint32_t(std::lround(degrees * 2 + 10));
            RecogTextBlock straight{}, turned{};
            ASSERT_EQ(read(Page(k.type, seed, 0), k.kind, straight), 0) << docgen::TypeName(k.type);
            EXPECT_EQ(read(Page(k.type, seed, degrees), k.kind, turned), 0) << docgen::TypeName(k.type) << degrees;
            for (const auto& [a, b] : {std::pair{straight.Name, turned.Name}, {straight.Sex, turned.Sex},
                                       {straight.Nation, turned.Nation}, {straight.Birth, turned.Birth},
                                       {straight.Address, turned.Address}, {straight.Number, turned.Number}})
                EXPECT_STREQ(b, a) << docgen::TypeName(k.type) << " turned " << degrees;
        }
}

} // namespace

// From hand-built recognition states to the record, the text block, the
// result file and the head photo.
#include "ocrtest.h"
#include "testdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

using namespace ocrtest;
using ocrelle::DocKind;

namespace {

std::string Data(const char* name)
{
    return ReadFile(testsupport::sourceDir().toStdString() + "/tests/ocrelle/data/" + name);
}

// A first-generation reading of every field, the card at (40, 22) of the page.
std::unique_ptr<ocrelle::RecognitionState> OldIdState(int distance = 100)
{
    auto s = std::make_unique<ocrelle::RecognitionState>();
    s->ActiveFieldMask = 63;
    auto& L = s->Layout;
    // The rectangles and cells below are relative to the card. The record adds this corner, so the
    // photo's left 30 and bottom 400 become 70 and 422.
    L.CardRect = {40, 22, 1059, 745};
    L.PhotoRect = {30, 30, 250, 400};
    L.NameRect = {420, 40, 600, 80};
    L.SexNationRect = {420, 100, 700, 140};
    L.BirthRect = {420, 160, 800, 200};
    L.AddressLineCount = 1;
    L.AddressLines[0] = {420, 220, 900, 260};
    L.IssueValidityRect = {300, 600, 900, 640};
    L.NumberRect = {420, 680, 1000, 720};
    SetLine(s->NameChars, u"李四", distance);
    SetCells(s->NameCells, 2, 420, 40, 80);
    SetLine(s->LineChars, u"女回", distance);
    SetCells(s->LineCells, 2, 420, 100, 140);
    SetLine(s->BirthChars, u"1962年11月20日", distance);
    SetCells(s->BirthCells, 11, 420, 160, 200, 25, 5);
    SetLine(s->AddressChars[0], u"河北省石家庄市长安区", distance);
    SetCells(s->AddressCells[0], 10, 420, 220, 260);
    SetLine(s->NumberChars, u"130102621120242", distance);
    SetCells(s->NumberCells, 15, 420, 680, 720, 20, 5);
    // No cells are set for this line. Its 18 characters are the 11 up to 日, the four of 有效期限 and
    // the three of 20年; the split tests depend on these lengths.
    SetLine(s->ValidityChars, u"1988年05月16日有效期限20年");
    return s;
}

TEST(OcrelleRecord, FirstGenerationBlocksInPageCoordinates)
{
    auto s = OldIdState();
    auto rec = std::make_unique<RecogDetailRecord>();
    const auto tally = ocrelle::FillRecord(*s, DocKind::OldId, *rec);
    EXPECT_EQ(rec->PhotoRect.Left, 70);
    EXPECT_EQ(rec->PhotoRect.Bottom, 422);
    EXPECT_EQ(rec->AddressLineCount, 1);
    const auto& name = rec->Fields[ocrelle::NameBlock];
    EXPECT_EQ(name.CharCount, 2);
    EXPECT_EQ(name.Rect.Left, 460);
    EXPECT_EQ(name.Rect.Top, 62);
    // Cells are 30 wide and 10 apart, so cell 1 begins at 420 + 40; the other 40 is the card's
    // left edge.
    EXPECT_EQ(name.Boxes[1].Left, 420 + 40 + 40);
    EXPECT_EQ(name.Boxes[1].Right, 420 + 40 + 70);
    EXPECT_EQ(name.Boxes[1].Width, 30);
    EXPECT_EQ(name.Boxes[1].Height, 40);
    EXPECT_EQ(ocrelle::CharText(name.Chars[1]), G(u"四"));
    const auto& sex = rec->Fields[ocrelle::SexBlock];
    EXPECT_EQ(sex.CharCount, 1);
    // Sex and nation share one line, and each block reaches 10 pixels past its cell: sex ends at
    // 500 and nation begins at 490, so the blocks overlap while the character boxes keep their own
    // edges.
    EXPECT_EQ(sex.Rect.Right, 420 + 30 + 10 + 40); // cell 0's Right + 10
    const auto& nation = rec->Fields[ocrelle::NationBlock];
    EXPECT_EQ(nation.CharCount, 1);
    EXPECT_EQ(nation.Rect.Left, 460 + 40 - 10); // cell 1's Left - 10
    EXPECT_EQ(nation.Boxes[0].Left, 500);
    EXPECT_EQ(ocrelle::CharText(nation.Chars[0]), G(u"回"));
    EXPECT_EQ(rec->Fields[ocrelle::NumberBlock].CharCount, 15);
    EXPECT_EQ(rec->Fields[5].CharCount, 0); // second address line unused
    // Name 2, sex 1, nation 1, birth 11, address 10, number 15.
    EXPECT_EQ(tally.count, 40);
    // Forty characters at distance 100. The 18 of the validity line are not in the tally; with
    // them the count would be 58.
    EXPECT_EQ(tally.sum, 4000);
}

// The issue date runs up to and including 日, and the validity text begins after 限, so the printed
// 有效期限 appears in neither.
TEST(OcrelleRecord, ValidityLineSplitsIntoIssueDateAndPeriod)
{
    auto s = OldIdState();
    auto rec = std::make_unique<RecogDetailRecord>();
    ocrelle::FillRecord(*s, DocKind::OldId, *rec);
    const auto& issue = rec->Fields[ocrelle::IssueBlock];
    const auto& validity = rec->Fields[ocrelle::ValidityBlock];
    EXPECT_EQ(issue.CharCount, 11);
    EXPECT_EQ(ocrelle::LineText(issue.Chars, issue.CharCount), G(u"1988年05月16日"));
    EXPECT_EQ(issue.Rect.Left, 340);
    // The line spans 340 to 940, so the border falls at 730 and the two blocks touch there without
    // overlapping.
    EXPECT_EQ(issue.Rect.Right, 340 + 390); // 0.65 of the width
    EXPECT_EQ(validity.Rect.Left, issue.Rect.Right);
    EXPECT_EQ(validity.Rect.Right, 940);
    // The count takes in the characters after 日, 有效期限 included, while the text stored from place 0
    // is the three of 20年. Code that wants the text must not take the count for its length.
    EXPECT_EQ(validity.CharCount, 18 - 11);
    EXPECT_EQ(ocrelle::LineText(validity.Chars, 3), G(u"20年"));

    const auto split = ocrelle::SplitValidity(s->ValidityChars);
    EXPECT_EQ(split.issue, G(u"1988年05月16日"));
    EXPECT_EQ(split.validity, G(u"20年"));
    RecogTextBlock out;
    ocrelle::FillTextBlock(ocrelle::ReadFieldTexts(*s, DocKind::OldId), out);
    EXPECT_EQ(std::string(out.IssueDate), G(u"1988年05月16日"));
    EXPECT_EQ(std::string(out.Validity), G(u"20年"));
}

TEST(OcrelleRecord, ValiditySplitTable)
{
    struct Case {
        std::u16string line, issue, validity;
        bool hasIssue, hasValidity;
    };
    const Case cases[] = {
        {u"1988年05月16日有效期限20年", u"1988年05月16日", u"20年", true, true},
        {u"20年", u"", u"20年", false, true},                  // no 日: the whole line
        {u"1988年05月16日", u"1988年05月16日", u"", true, false},  // ends in 日
        {u"1988年05月16日有效期限", u"1988年05月16日", u"", true, false},
        {u"1988年05月16日长期", u"1988年05月16日", u"", true, true}, // reached, but nothing after a 限
        {u"", u"", u"", false, false},
    };
    for (const Case& c : cases) {
        ocrelle::RecogCharLine line;
        SetLine(line, c.line);
        // The flags say more than the strings do. 长期 follows 日 without a 限, so hasValidity is true
        // though the text is empty; where the line ends at 限 the flag is false.
        const auto s = ocrelle::SplitValidity(line);
        EXPECT_EQ(s.issue, G(c.issue.c_str())) << G(c.line.c_str());
        EXPECT_EQ(s.validity, G(c.validity.c_str())) << G(c.line.c_str());
        EXPECT_EQ(s.hasIssue, c.hasIssue);
        EXPECT_EQ(s.hasValidity, c.hasValidity);
    }
}

TEST(OcrelleRecord, ReliabilityTurnsAtAMeanAbove400)
{
    // The tallied characters share one distance, so the mean equals it: 16000 / 40 = 400 still
    // passes, 16040 / 40 = 401 does not.
    for (const auto& [distance, reliable] : {std::pair{400, true}, std::pair{401, false}}) {
        auto s = OldIdState(distance);
        auto rec = std::make_unique<RecogDetailRecord>();
        EXPECT_EQ(ocrelle::FillRecord(*s, DocKind::OldId, *rec).reliable(), reliable) << distance;
    }
    // An empty tally has no mean and counts as reliable.
    EXPECT_TRUE(ocrelle::DistanceTally{}.reliable());
}

// Cards and permits print an identity number: a reading of another shape,
// or one whose province does not exist, is no clean read; without the
// number in the mask nothing is judged by it.
TEST(OcrelleRecord, NumbersTheDocumentDisproves)
{
    // The last number differs from the first in its final digit alone. The weighted sum of the
    // first 17 digits is 226, 226 mod 11 is 6, and remainder 6 calls for check digit 6, so a 7 is
    // refused. Fifteen-digit numbers carry no check digit; the one beginning with 10 fails because
    // no province has that code.
    const struct {
        const char* number;
        bool disproved;
    } cases[] = {
        {"330102195602160966", false}, {"110105491231002", false}, {"11010519491231002X", false},
        {"", true},                    {"000000", true},           {"88483880828483", true},
        {"01051984102670X", true},     {"102194100120760", true},  {"330102195602160967", true},
    };
    for (const auto& c : cases) {
        ocrelle::FieldTexts t;
        t.mask = OCRELLE_FIELD_NUMBER;
        t.number = c.number;
        EXPECT_EQ(ocrelle::DisprovedByDocument(t), c.disproved) << c.number;
        t.mask = OCRELLE_FIELD_NAME;
        EXPECT_FALSE(ocrelle::DisprovedByDocument(t)) << c.number;
    }
}

// The sex read from the page and the number's order code are two
// printings of one fact: when they disagree one of them was misread.
TEST(OcrelleRecord, ASexTheNumberContradictsIsNoCleanRead)
{
    // The order code's last digit is odd for 男 and even for 女. It is place 17 of 18, here 6, or
    // place 15 of 15, here 0, so both numbers say 女. Without the sex bit in the mask, or with no
    // sex read, there is nothing to compare.
    const struct {
        const char16_t* sex;
        const char* number;
        int mask;
        bool disproved;
    } cases[] = {
        {u"女", "330102195602160966", OCRELLE_FIELD_ALL, false},
        {u"男", "330102195602160966", OCRELLE_FIELD_ALL, true},
        {u"男", "419831200820000", OCRELLE_FIELD_ALL, true},
        {u"女", "419831200820000", OCRELLE_FIELD_ALL, false},
        {u"男", "330102195602160966", OCRELLE_FIELD_ALL & ~OCRELLE_FIELD_SEX_NATION, false},
        {u"", "330102195602160966", OCRELLE_FIELD_ALL, false},
    };
    for (const auto& c : cases) {
        ocrelle::FieldTexts t;
        t.mask = c.mask;
        t.sex = G(c.sex);
        t.number = c.number;
        EXPECT_EQ(ocrelle::DisprovedByDocument(t), c.disproved) << c.number << " " << c.mask;
    }
}

TEST(OcrelleRecord, MaskZeroLeavesOnlyPhotoAndAddressCount)
{
    auto s = OldIdState();
    s->ActiveFieldMask = 0;
    auto rec = std::make_unique<RecogDetailRecord>();
    // Filling the record with a nonzero byte first shows that FillRecord clears it: a block left
    // untouched would keep 0x5A and fail the memcmp over the whole record.
    std::memset(rec.get(), 0x5A, sizeof *rec);
    ocrelle::FillRecord(*s, DocKind::OldId, *rec);
    auto blank = std::make_unique<RecogDetailRecord>();
    std::memset(blank.get(), 0, sizeof *blank);
    blank->PhotoRect = {70, 52, 290, 422};
    blank->AddressLineCount = 1;
    EXPECT_EQ(std::memcmp(rec.get(), blank.get(), sizeof *rec), 0);
}

TEST(OcrelleRecord, SexAndNationWithFewerThanTwoCells)
{
    for (const DocKind kind : {DocKind::OldId, DocKind::NewId}) {
        for (int cells : {0, 1}) {
            auto s = OldIdState();
            // The characters stay at two while the cells drop to none or one. The sex block's
            // right edge needs cell 0: 420 + 30 + 10 + 40 = 500 with it, otherwise the line's own
            // 700 + 40 = 740. The nation's left edge needs cell 1, missing in both cases.
            SetCells(s->LineCells, cells, 420, 100, 140);
            auto rec = std::make_unique<RecogDetailRecord>();
            ocrelle::FillRecord(*s, kind, *rec);
            const auto& sex = rec->Fields[ocrelle::SexBlock];
            const auto& nation = rec->Fields[ocrelle::NationBlock];
            EXPECT_EQ(sex.Rect.Right, cells ? 500 : 740) << cells;
            EXPECT_EQ(nation.Rect.Left, 460) << cells; // the line's own rectangle
            EXPECT_EQ(nation.Rect.Right, 740);
            EXPECT_EQ(ocrelle::CharText(sex.Chars[0]), G(u"女"));
        }
    }
}

// The state is the one used for the cards, with 回 in the line and the validity line filled in. The
// document kind alone makes FillRecord leave out nation, issue date and validity, and give the sex
// the rectangle of the entire line.
TEST(OcrelleRecord, DrivePermitHasSexWithoutBoxAndNoNation)
{
    auto s = OldIdState();
    auto rec = std::make_unique<RecogDetailRecord>();
    ocrelle::FillRecord(*s, DocKind::Permit, *rec);
    const auto& sex = rec->Fields[ocrelle::SexBlock];
    EXPECT_EQ(sex.Rect.Right, 740);
    EXPECT_EQ(sex.Boxes[0].Right, 0);
    EXPECT_EQ(ocrelle::CharText(sex.Chars[0]), G(u"女"));
    EXPECT_EQ(rec->Fields[ocrelle::NationBlock].CharCount, 0);
    EXPECT_EQ(rec->Fields[ocrelle::IssueBlock].CharCount, 0);
    EXPECT_EQ(rec->Fields[ocrelle::ValidityBlock].Rect.Right, 0);
}

TEST(OcrelleTextBlock, SlotsAreCutOnWholeCharacters)
{
    auto s = OldIdState();
    SetLine(s->NameChars, u"一二三四五六七八九十一二三四五六七八九十"); // 20 characters, 40 bytes
    s->Layout.AddressLineCount = 5;
    for (int k = 0; k < 5; ++k)
        SetLine(s->AddressChars[k], u"一二三四五六七八九十一二三四五六七八九十A"); // 41 bytes each
    RecogTextBlock out;
    // The five address lines are joined without a separator. Four take 164 bytes, which leaves 35
    // of 199: room for 17 two-byte characters and half of another, hence 198 bytes in all.
    ocrelle::FillTextBlock(ocrelle::ReadFieldTexts(*s, DocKind::OldId), out);
    EXPECT_EQ(std::string(out.Name), G(u"一二三四五六七八九十一二三四五六七八九"));
    // Twenty characters would need 40 bytes and a terminator; 19 fit, and the terminator follows
    // them at byte 38.
    EXPECT_EQ(out.Name[38], 0);
    // 199 bytes would end inside the 18th character of the fifth line.
    EXPECT_EQ(std::strlen(out.Address), 4 * 41 + 34u);
    // A slot whose cut would split a character stops before it.
    ocrelle::FieldTexts t;
    // Four letters and three characters make 10 bytes; the last character would be halved and is
    // dropped. With one letter fewer, below, the 9 bytes fit whole.
    t.sex = "ABCD" + G(u"男女男");
    ocrelle::FillTextBlock(t, out);
    EXPECT_EQ(std::string(out.Sex), "ABCD" + G(u"男女"));
    t.sex = "ABC" + G(u"男女男");
    ocrelle::FillTextBlock(t, out);
    EXPECT_EQ(std::string(out.Sex), "ABC" + G(u"男女男"));
    EXPECT_EQ(out.DocCode[0], 0);
}

// A number read in a shape no identity number has (places lost or gained,
// a letter inside, nothing read) is no clean read.
TEST(OcrelleTextBlock, MisshapenNumbersAreDisproved)
{
    // The accepted shapes are fifteen digits, or seventeen digits followed by a digit or X. Six
    // and sixteen places fail by their length and the Y by not being a check character. The six
    // zeros pass once the mask drops the number bit.
    const struct {
        const char* number;
        int mask;
        bool disproved;
    } cases[] = {
        {"330102195602160966", OCRELLE_FIELD_ALL, false},
        {"110105491231002", OCRELLE_FIELD_ALL, false},
        {"000000", OCRELLE_FIELD_ALL, true},
        {"1021951956021609", OCRELLE_FIELD_ALL, true},
        {"11010519491231002Y", OCRELLE_FIELD_ALL, true},
        {"000000", OCRELLE_FIELD_ALL & ~OCRELLE_FIELD_NUMBER, false},
        {"", OCRELLE_FIELD_ALL, true},
    };
    for (const auto& c : cases) {
        ocrelle::FieldTexts t;
        t.mask = c.mask;
        t.number = c.number;
        EXPECT_EQ(ocrelle::DisprovedByDocument(t), c.disproved) << c.number << " " << c.mask;
    }
}

TEST(OcrelleTextBlock, GetIdInfoFromARecordAndTheLastMask)
{
    auto s = OldIdState();
    auto rec = std::make_unique<RecogDetailRecord>();
    ocrelle::FillRecord(*s, DocKind::OldId, *rec);
    RecogTextBlock out;
    // The texts are rebuilt from the record without the state. The validity comes out as 20年
    // although its block counts 7 characters.
    ocrelle::IdInfoFromRecord(*rec, 63, out);
    EXPECT_EQ(std::string(out.Name), G(u"李四"));
    EXPECT_EQ(std::string(out.Sex), G(u"女"));
    EXPECT_EQ(std::string(out.Nation), G(u"回"));
    EXPECT_EQ(std::string(out.Birth), G(u"1962年11月20日"));
    EXPECT_EQ(std::string(out.Address), G(u"河北省石家庄市长安区"));
    EXPECT_EQ(std::string(out.IssueDate), G(u"1988年05月16日"));
    EXPECT_EQ(std::string(out.Validity), G(u"20年"));
    EXPECT_EQ(std::string(out.Number), "130102621120242");
    // Dropping the sex and nation bit empties the nation, while the sex is still given.
    ocrelle::IdInfoFromRecord(*rec, 63 & ~OCRELLE_FIELD_SEX_NATION, out);
    EXPECT_EQ(out.Nation[0], 0);
    EXPECT_EQ(std::string(out.Sex), G(u"女"));
}

TEST(OcrelleResultFile, NamedBesideTheImage)
{
    // The extension begins at the last dot of the file name: the dot in a.b belongs to the folder
    // and stays, and ID01.x.JPG loses .JPG alone.
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/a.b/ID01.bmp", "/tmp/a.b/ID01_result.txt"},
        {"/tmp/a.b/ID01", "/tmp/a.b/ID01_result.txt"},
        {"/tmp/a.b/ID01.x.JPG", "/tmp/a.b/ID01.x_result.txt"},
        {"ID01.tif", "ID01_result.txt"},
        {"noext", "noext_result.txt"},
    };
    for (const auto& [image, result] : cases)
        EXPECT_EQ(ocrelle::ResultFilePath(image), result);
}

TEST(OcrelleResultFile, ByteExactGbkFiles)
{
    testsupport::TempDir dir;
    // The folder name has a dot and the first image name has none, so cutting at the last dot of
    // the entire path would put the result in the wrong place.
    const std::string dotted = dir.file("scan.v2").toStdString();
    std::filesystem::create_directory(dotted);

    auto newId = OldIdState();
    SetLine(newId->NameChars, u"张三");
    SetLine(newId->LineChars, u"男汉");
    SetLine(newId->BirthChars, u"1985年3月7日");
    SetLine(newId->AddressChars[0], u"北京市东城区景山前街4号");
    SetLine(newId->NumberChars, u"110101198503070012");
    ASSERT_TRUE(ocrelle::WriteResultFile(dotted + "/ID01", ocrelle::ReadFieldTexts(*newId, DocKind::NewId), DocKind::NewId));
    EXPECT_EQ(ReadFile(dotted + "/ID01_result.txt"), Data("result_newid.txt"));

    auto oldId = OldIdState();
    // ID01 and ID01.bmp lead to the same result file, so the comparison below also shows that a
    // second write replaces the first.
    ASSERT_TRUE(ocrelle::WriteResultFile(dotted + "/ID01.bmp", ocrelle::ReadFieldTexts(*oldId, DocKind::OldId), DocKind::OldId));
    EXPECT_EQ(ReadFile(dotted + "/ID01_result.txt"), Data("result_oldid.txt"));

    // The characters stay in the state; the empty mask alone keeps them out of the file.
    oldId->ActiveFieldMask = 0;
    ASSERT_TRUE(ocrelle::WriteResultFile(dotted + "/ID01.bmp", ocrelle::ReadFieldTexts(*oldId, DocKind::OldId), DocKind::OldId));
    EXPECT_EQ(ReadFile(dotted + "/ID01_result.txt"), Data("result_empty.txt"));

    RecogTextBlock pass{};
    ocrelle::CopySlot(pass.Name, sizeof pass.Name, "ERIKSSON ANNA MARIA");
    ocrelle::CopySlot(pass.Sex, sizeof pass.Sex, G(u"女"));
    ocrelle::CopySlot(pass.Birth, sizeof pass.Birth, G(u"1974年08月12日"));
    ocrelle::CopySlot(pass.Address, sizeof pass.Address, "UTO");
    ocrelle::CopySlot(pass.Number, sizeof pass.Number, "L898902C3");
    ocrelle::CopySlot(pass.IssueDate, sizeof pass.IssueDate, G(u"2012年04月15日"));
    ocrelle::CopySlot(pass.DocCode, sizeof pass.DocCode, "P");
    ASSERT_TRUE(ocrelle::WritePassportFieldsFile(dir.file("pass.jpg").toStdString(), pass, 63));
    EXPECT_EQ(ReadFile(dir.file("pass_result.txt").toStdString()), Data("result_passport.txt"));
    ASSERT_TRUE(ocrelle::WritePassportLinesFile(dir.file("pass.jpg").toStdString(),
                                                "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                                                "L898902C36UTO7408122F1204159ZE184226B<<<<<10"));
    EXPECT_EQ(ReadFile(dir.file("pass_result.txt").toStdString()), Data("result_passport_lines.txt"));
    // The writer does not create folders: a missing one gives false, which is why the dotted
    // folder is made beforehand.
    EXPECT_FALSE(ocrelle::WriteResultFile(dir.file("missing/ID01.bmp").toStdString(), {}, DocKind::OldId));
}

TEST(OcrelleHeadPhoto, TheBmpIsThePhotoBox)
{
    testsupport::TempDir dir;
    ocrelle::WorkImage image;
    Page page = FlatPage(300, 200, 210);
    // Neighbouring pixels differ, by 7 along a row and by 3 down a column modulo 256, so a box off
    // by one pixel would show in the row comparison.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            page.at(x, y) = uint8_t((x * 7 + y * 3) % 256);
    LoadPage(image, page);
    const std::string path = dir.file("photo.bmp").toStdString();
    // A same-stem JPEG is neither written nor removed.
    dir.write(QStringLiteral("photo.jpg"), "keep");
    // Right and bottom are exclusive: 120 - 20 = 100 columns and 150 - 30 = 120 rows.
    ASSERT_TRUE(ocrelle::WriteHeadPhoto(image, {20, 30, 120, 150}, path.c_str()));
    ocrelle::Bitmap photo;
    ASSERT_TRUE(ocrelle::ReadImageFile(path.c_str(), photo));
    ASSERT_EQ(photo.bitCount, 24);
    ASSERT_EQ(photo.width, 100);
    ASSERT_EQ(photo.height, 120);
    // Row y of the photo is image row 30 + y. The offset 60 is the left edge 20 at three bytes a
    // pixel, and 300 is the 100-pixel width, so row padding is not compared.
    for (int y = 0; y < 120; ++y)
        ASSERT_EQ(std::memcmp(photo.row(y), image.ColourRows.rows[std::size_t(30 + y)] + 60, 300), 0) << y;
    EXPECT_EQ(dir.read(QStringLiteral("photo.jpg")), "keep");

    // Clamped to the image; empty or inverted boxes write nothing.
    ASSERT_TRUE(ocrelle::WriteHeadPhoto(image, {250, 150, 400, 400}, path.c_str()));
    ASSERT_TRUE(ocrelle::ReadImageFile(path.c_str(), photo));
    // The box is cut at the image's own 300 and 200, leaving 50 from each start; the first photo's
    // file is overwritten.
    EXPECT_EQ(photo.width, 50);
    EXPECT_EQ(photo.height, 50);
    const std::string none = dir.file("none.bmp").toStdString();
    EXPECT_FALSE(ocrelle::WriteHeadPhoto(image, {100, 100, 100, 150}, none.c_str()));
    EXPECT_FALSE(ocrelle::WriteHeadPhoto(image, {100, 100, 50, 150}, none.c_str()));
    // This box has width and height but lies beyond the image's right and bottom edges, so nothing
    // remains after clamping.
    EXPECT_FALSE(ocrelle::WriteHeadPhoto(image, {400, 300, 500, 400}, none.c_str()));
    EXPECT_FALSE(Exists(none));
}

} // namespace

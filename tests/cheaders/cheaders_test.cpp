// The libraries' public headers read as C11 by a C caller (exports.c, built
// as C) with the layout that the C++ code of the libraries uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "layout.h"
#include "lexbuild.h"
#include "ocrelle.h"
#include "pelmac.h"
#include "quorvel.h"
#include "testdir.h"
#include "tovfixture.h"
#include "tovrin.h"

using namespace spell;

namespace {

// The C++ view's values, each with its name, in the order of the C program's.
std::vector<std::pair<std::string, int64_t>> CxxLayout()
{
    // The lists in layout.h call these macros once for each entry. exports.c expands the same
    // lists in the same order, so a value's position is all that ties the two sides together.
    std::vector<std::pair<std::string, int64_t>> out;
#define FIELD(type, field) out.push_back({#type "." #field, static_cast<int64_t>(offsetof(type, field))});
#define SIZE(type) out.push_back({"sizeof " #type, static_cast<int64_t>(sizeof(type))});
#define CONSTANT(name) out.push_back({#name, static_cast<int64_t>(name)});
// Gives two values, the offset and then the size. The MEMBER of exports.c has to do the same, or
// all later positions shift.
#define MEMBER(type, field) \
    FIELD(type, field) out.push_back({"sizeof " #type "." #field, static_cast<int64_t>(sizeof(type::field))});
    CHEADERS_FIELDS(FIELD)
    CHEADERS_MEMBERS(MEMBER)
    CHEADERS_SIZES(SIZE)
    CHEADERS_CONSTANTS(CONSTANT)
#undef FIELD
#undef SIZE
#undef CONSTANT
#undef MEMBER
    return out;
}

TEST(CHeaders, TheCViewHasTheLayoutAndValuesOfTheCxxView)
{
    const auto cxx = CxxLayout();
    std::vector<int64_t> c(cxx.size() + 1, -1);
    // Comes before the loop because a different count would pair up unrelated values.
    ASSERT_EQ(CheadersCLayout(c.data(), c.size()), cxx.size());
    for (size_t i = 0; i < cxx.size(); ++i) EXPECT_EQ(c[i], cxx[i].second) << cxx[i].first;
}

TEST(CHeaders, ACCallerReachesEveryExport)
{
    testsupport::TempDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const auto forms = lexbuild::ParseList("hello\nhelp\nworld\n", 16);
    lexbuild::Options o;
    o.suggestions = true;
    std::ofstream(folder + "english.lex", std::ios::binary) << lexbuild::Build(forms, o);
    tovbuild::WriteFile(folder + "polish.tov", tovbuild::Build(tovtest::PolishSpec()));
    // Keeps everything up to and including the last slash: "/a/libtovrin.so" gives "/a/". The C
    // program adds the file name itself.
    const std::string module = tovtest::TovrinPath().substr(0, tovtest::TovrinPath().rfind('/') + 1);
    const std::string word = tovtest::E("kot");
    const std::string image = folder + "none.bmp";
    // Holds bare pointers into the strings above, which must stay alive and unchanged until the
    // call returns.
    const CheadersPaths paths{folder.c_str(), module.c_str(), word.c_str(), image.c_str()};

    int64_t r[CallCount];
    // -100 marks a result that the C program did not reach, as when it stops early without memory
    // for its record.
    std::fill(std::begin(r), std::end(r), -100);
    char message[64] = {};
    RecogTextBlock idInfo;
    // Filled with 'x' so that the empty texts expected below can only come from the library
    // writing them.
    std::memset(&idInfo, 'x', sizeof idInfo);
    CheadersCallEveryExport(&paths, r, message, sizeof message, &idInfo);

    EXPECT_EQ(r[CallLxpd], 0);
    EXPECT_EQ(r[CallCheckClosed], ResultError);
    EXPECT_EQ(r[CallOpen], ResultOk);
    EXPECT_EQ(r[CallCheck], ResultFound);
    EXPECT_EQ(r[CallCheckWrong], ResultNotFound);
    // The test leaves open whether more suggestions remain after the first request.
    EXPECT_TRUE(r[CallSuggest] == ResultMore || r[CallSuggest] == ResultExhausted) << r[CallSuggest];
    EXPECT_EQ(r[CallClose], ResultOk);
    EXPECT_EQ(r[CallCloseAgain], ResultOk);
    EXPECT_EQ(r[CallPolishOpen], ResultOk);
    EXPECT_EQ(r[CallPolishCheck], ResultFound);
    EXPECT_EQ(r[CallLxhuCheck], ResultFound);
    EXPECT_EQ(r[CallPolishClose], ResultOk);
    // The 15 characters of the text plus "\r\n", without the closing zero.
    EXPECT_EQ(r[CallErrorString], 17);
    EXPECT_STREQ(message, "File not found.\r\n");

    // No scanner in the test's SANE set-up, and no image file.
    EXPECT_EQ(r[CallLoadIdcardLibrary], OCRELLE_SETUP_NO_SCANNER);
    // Relies on the recognition calls standing together in the enum, from the first named here to
    // the last.
    for (int c = CallRecogDPALL; c <= CallRecogPassPortOnlyALL_Region; ++c) EXPECT_EQ(r[c], OCRELLE_NO_FILE) << c;
    EXPECT_EQ(r[CallTextBlockUntouched], 1);
    ASSERT_EQ(r[CallRecordAllocated], 1);
    EXPECT_EQ(r[CallRecordUntouched], 1);  // a failed recognition leaves the caller's record alone
    // The library reads the record the C program filled.
    EXPECT_STREQ(idInfo.Name, "\xD5\xC5\xC8\xFD");
    // The C program stored an X after this character; the sex takes the first character alone.
    EXPECT_STREQ(idInfo.Sex, "\xC4\xD0");
    EXPECT_STREQ(idInfo.Nation, "");
    EXPECT_STREQ(idInfo.Birth, "19900307");
    // Two address lines joined. The third, "past", is left out because AddressLineCount is 2.
    EXPECT_STREQ(idInfo.Address, "\xB1\xB1\xBE\xA9\xCA\xD0");
    EXPECT_STREQ(idInfo.IssueDate, "");
    EXPECT_STREQ(idInfo.Number, "110101199003071234");
    EXPECT_STREQ(idInfo.DocCode, "");
    for (int c : {CallScanImage, CallScanImageEx, CallScanImageEx_NoBack}) EXPECT_EQ(r[c], OCRELLE_NO_FILE) << c;
    EXPECT_EQ(r[CallScanImageOther], OCRELLE_SCAN_BAD_SETTING);  // all-zero settings
    EXPECT_EQ(r[CallGetButtonDownType], 0);
    EXPECT_EQ(r[CallScan_IsButtonDown], 0);
    EXPECT_GT(r[CallVersionLength], 0);
}

}  // namespace

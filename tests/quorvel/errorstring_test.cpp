#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "messages.h"
#include "quorvel.h"

namespace {

std::string Text(uint32_t code, int32_t size = 1024)
{
    std::string buf(static_cast<size_t>(size), '\x7F');
    const int32_t n = GetErrorString(code, buf.data(), size);
    // The rest of the buffer is always zeroed, text or not.
    EXPECT_EQ(std::count(buf.begin() + n, buf.end(), '\0'), size - n) << std::hex << code;
    return buf.substr(0, static_cast<size_t>(n));
}

// The code that reaches a table id: ids below 0x1000 directly, document
// manager ids through the facility-4 range.
uint32_t CodeFor(uint16_t id)
{
    return id < 0x1000 ? id : 0x00040000u | id;
}

TEST(GetErrorString, AnswersTheTableTexts)
{
    struct Case {
        uint32_t code;
        std::string text;
    } cases[] = {
        {0x9, "File not found.\r\n"},
        {0x00041009, "File not found.\r\n"},
        {0x80041009, "File not found.\r\n"},
        {0xE0041009, "File not found.\r\n"},
        {0x00042005, "Image source was not set.\r\n"},
        {0x00041000, "Successful operation, no error.\r\n"},
        {0x00042000, ""},  // id 0x1000: not in the table
        {0x00042018, "Document sharing violation.\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.code), c.text) << std::hex << c.code;
    EXPECT_EQ(GetErrorString(0x9, std::string(64, 'x').data(), 64), 17);
}

TEST(GetErrorString, CodesWithoutTextGiveNothing)
{
    for (uint32_t code : {0x00043000u,  // id 0x3000 is not there, and the range has no fallback
                          0x1u, 0x13u, 0xFFFu,           // below 0x1000, not in the table: no system text
                          0x7FFFu, 0x00047FFFu,          // 0x7FFF is in the table, but no code reaches it
                          0x00050009u, 0x00030009u,      // other facilities
                          0x00043001u, 0x00040FFFu, 0x1000u, 0xFFFFFFFFu})
        EXPECT_EQ(Text(code), "") << std::hex << code;
}

TEST(GetErrorString, CopiesOnlyWhatFitsWithItsTerminator)
{
    const std::string full = "File not found.\r\n";
    EXPECT_EQ(Text(0x9, 17), "");
    EXPECT_EQ(Text(0x9, 18), full);
    EXPECT_EQ(Text(0x9, 1), "");
}

TEST(GetErrorString, ALookupWithoutTextAfterOneWithTextReturnsNothing)
{
    char buf[64];
    ASSERT_EQ(GetErrorString(0x9, buf, sizeof buf), 17);
    EXPECT_EQ(GetErrorString(0x1, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf, sizeof buf), std::string(sizeof buf, '\0'));
}

TEST(GetErrorString, WritesNothingWithoutRoom)
{
    // Exactly-sized heap blocks: any write would be seen by AddressSanitizer.
    char* one = new char[1];
    one[0] = 'x';
    EXPECT_EQ(GetErrorString(0x9, one, 0), 0);
    EXPECT_EQ(GetErrorString(0x9, one, -1), 0);
    EXPECT_EQ(GetErrorString(0x9, one, INT32_MIN), 0);
    EXPECT_EQ(one[0], 'x');
    delete[] one;
    EXPECT_EQ(GetErrorString(0x9, nullptr, 64), 0);
}

TEST(MessageTable, EveryDocumentManagerAndLowIdAnswersThroughItsCode)
{
    int reached = 0;
    for (const auto& m : quorvel::MessageTable()) {
        if (m.Id > 0x2018) continue;
        EXPECT_EQ(Text(CodeFor(m.Id)), std::string(m.Text)) << std::hex << m.Id;
        if (m.Id < 0x1000) {
            EXPECT_EQ(Text(0x00041000u + m.Id), std::string(m.Text)) << std::hex << m.Id;
        }
        ++reached;
    }
    EXPECT_EQ(reached, 291);
}

TEST(MessageTable, HoldsTheTextsByteForByte)
{
    const auto table = quorvel::MessageTable();
    EXPECT_EQ(table.size(), 292u);
    int high = 0;
    for (const auto& m : table) {
        ASSERT_GE(m.Text.size(), 3u);
        EXPECT_EQ(m.Text.substr(m.Text.size() - 2), "\r\n") << std::hex << m.Id;
        EXPECT_EQ(m.Text.find_first_of("\r\n"), m.Text.size() - 2) << std::hex << m.Id;
        for (char c : m.Text)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ++high;
                EXPECT_EQ(m.Id, 0x401);
                EXPECT_EQ(static_cast<unsigned char>(c), 0x92);
            }
    }
    EXPECT_EQ(high, 1);
    EXPECT_EQ(quorvel::FindMessage(0x100), "Generic scanner error. \r\n");
    EXPECT_EQ(quorvel::FindMessage(0x2001), "Index is out of range. \r\n");
    EXPECT_NE(quorvel::FindMessage(0x401).find("hasn\x92t been"), std::string_view::npos);
    EXPECT_EQ(quorvel::FindMessage(0x7FFF), "Non-implemented feature.\r\n");

    // Any edit of an id or a text changes this digest (FNV-1a over id, length, bytes).
    uint64_t h = 0xcbf29ce484222325ull;
    auto feed = [&](const void* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 0x100000001b3ull;
        }
    };
    for (const auto& m : table) {
        const uint8_t head[4] = {uint8_t(m.Id), uint8_t(m.Id >> 8), uint8_t(m.Text.size()),
                                 uint8_t(m.Text.size() >> 8)};
        feed(head, 4);
        feed(m.Text.data(), m.Text.size());
    }
    EXPECT_EQ(h, 0x3c9b9e541c99a34full);
}

}  // namespace

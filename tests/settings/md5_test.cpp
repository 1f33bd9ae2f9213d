/*
 * Checks the MD5 context against known digests, then its behaviour across calls: feeding a text in
 * pieces, using one context again, and the state that Final leaves behind. The two helpers turn a
 * text into a digest and a digest into hex, so most checks compare readable strings. Update may be
 * called many times before Final, which writes the 16 bytes and returns the context to its
 * starting state. The last test checks the hex conversion by itself.
 */
#include "settings/Md5class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string hex(const unsigned char digest[16])
{
    // 32 hex digits for 16 bytes, plus one place for the terminating zero that DigestToHex writes
    // after them.
    char text[33];
    DigestToHex(digest, text, 32);
    return text;
}

std::string digestOf(const std::string& text)
{
    MD5_CTX ctx;
    unsigned char digest[16];
    // No length is passed, so the text ends at its first zero byte. Data with zero bytes inside
    // would need Update with a count.
    ctx.DigestString(text.c_str(), digest);
    return hex(digest);
}

const std::string digits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";

} // namespace

TEST(Md5, ReferenceVectors)
{
    struct Case { std::string text; const char* digest; };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {digits80, "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // Around the padding boundary: 55 bytes end in one block, 56 and
        // more need a second one; 64 and 65 fill a whole block first.
        {digits80.substr(0, 55), "C9CCF168914A1BCFC3229F1948E67DA0"},
        {digits80.substr(0, 56), "49F193ADCE178490E34D1B3A4EC0064C"},
        {digits80.substr(0, 63), "C3EB67ECE68488BB394241D4F6A54244"},
        {digits80.substr(0, 64), "EB6C4179C0A7C82CC2828C1E6338E165"},
        {digits80.substr(0, 65), "823CC889FC7318DD33DDE0654A80B70A"},
        // GBK bytes (张三) are digested as they are.
        {"\xD5\xC5\xC8\xFD", "894152FFF4F97E8FB2B8F304C5C56EBB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digestOf(c.text), c.digest) << c.text.size() << " bytes";
}

TEST(Md5, UpdateInPiecesMatchesOneCall)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(digits80.data());
    // The sizes lie on both sides of the 64-byte block. Pieces of 63 leave a block one byte short,
    // 64 fills it exactly, and 65 fills one and carries a byte over.
    for (unsigned int piece : {1u, 3u, 55u, 63u, 64u, 65u}) {
        MD5_CTX ctx;
        // The last piece is cut to what is left: with pieces of 55, the second call gets 80 - 55 =
        // 25 bytes.
        for (unsigned int at = 0; at < digits80.size(); at += piece)
            ctx.Update(bytes + at, std::min<unsigned int>(piece, unsigned(digits80.size()) - at));
        unsigned char digest[16];
        ctx.Final(digest);
        EXPECT_EQ(hex(digest), "57EDF4A22BE3C955AC49DA2E2107B67A") << "pieces of " << piece;
    }
}

TEST(Md5, ContextIsReusableAndWipedAfterFinal)
{
    MD5_CTX ctx;
    unsigned char first[16], second[16];
    // The long text goes first, so anything left over from its 80 bytes would spoil the digest of
    // the short one.
    ctx.DigestString(digits80.c_str(), first);
    ctx.DigestString("abc", second);
    EXPECT_EQ(hex(first), digestOf(digits80));
    EXPECT_EQ(hex(second), "900150983CD24FB0D6963F7D28E17F72");

    // Update without DigestString's own Init also starts afresh after Final.
    ctx.Update(reinterpret_cast<const unsigned char*>("abc"), 3);
    ctx.Final(second);
    EXPECT_EQ(hex(second), "900150983CD24FB0D6963F7D28E17F72");

    // Nothing of the last text is left in the context.
    const MD5_CTX fresh;
    ctx.Update(reinterpret_cast<const unsigned char*>("secret"), 6);
    ctx.Final(second);
    EXPECT_TRUE(std::all_of(std::begin(ctx.Buffer), std::end(ctx.Buffer), [](unsigned char b) { return b == 0; }));
    EXPECT_EQ(ctx.Count[0], 0u);
    EXPECT_EQ(ctx.Count[1], 0u);
    // The state must equal that of a new context, not zero, because the next Update starts from it
    // without an Init.
    EXPECT_EQ(std::memcmp(ctx.State, fresh.State, sizeof ctx.State), 0);
    EXPECT_EQ(std::memcmp(ctx.Padding, fresh.Padding, sizeof ctx.Padding), 0);
}

TEST(Md5, DigestToHexIsUpperCaseAndTerminated)
{
    const unsigned char digest[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                      0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    char text[40];
    // The filler shows how far the function writes: index 32 must become zero, while index 33 must
    // still hold the x.
    std::memset(text, 'x', sizeof text);
    DigestToHex(digest, text, 32);
    EXPECT_EQ(std::string(text, 32), "0123456789ABCDEFFEDCBA9876543210");
    EXPECT_EQ(text[32], '\0');
    EXPECT_EQ(text[33], 'x');
}

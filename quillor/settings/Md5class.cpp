/*
 * Computes MD5 over input that may arrive in pieces of any length. Update collects bytes in Buffer
 * and passes each full 64-byte block to Transform, which folds it into State; Count keeps the
 * message length in bits. Final pads the message, appends that length, writes out State and starts
 * the context anew. Init must come before the first Update of a message, which the constructor and
 * Final already see to.
 */
#include "Md5class.h"

#include <cstring>

namespace {

using u32 = std::uint32_t;

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined; the rounds use 4
// to 23.
constexpr u32 rotl(u32 x, int n) { return (x << n) | (x >> (32 - n)); }
// Bitwise choice: where x has a 1 the bit comes from y, elsewhere from z.
constexpr u32 F(u32 x, u32 y, u32 z) { return (x & y) | (~x & z); }
// The same choice with z as the selector between x and y.
constexpr u32 G(u32 x, u32 y, u32 z) { return (x & z) | (y & ~z); }
constexpr u32 H(u32 x, u32 y, u32 z) { return x ^ y ^ z; }
constexpr u32 I(u32 x, u32 y, u32 z) { return y ^ (x | ~z); }

// One MD5 step: a becomes b + rotl(a + Fn(b, c, d) + x + ac, s). The sums are meant to wrap modulo
// 2^32, which unsigned arithmetic guarantees.
template <u32 (*Fn)(u32, u32, u32)>
inline void step(u32& a, u32 b, u32 c, u32 d, u32 x, int s, u32 ac)
{
    a += Fn(b, c, d) + x + ac;
    a = rotl(a, s) + b;
}

} // namespace

MD5_CTX::MD5_CTX()
{
    // Init leaves Buffer alone, so it is cleared here.
    FillBytes(Buffer, 0, sizeof Buffer);
    Init();
}

MD5_CTX::~MD5_CTX() = default;

// State gets the fixed MD5 start values. Padding is rebuilt as well, because Final wipes it: a
// single 1 bit (0x80) followed by zeros.
void MD5_CTX::Init()
{
    Count[0] = Count[1] = 0;
    State[0] = 0x67452301;
    State[1] = 0xefcdab89;
    State[2] = 0x98badcfe;
    State[3] = 0x10325476;
    FillBytes(Padding, 0, sizeof Padding);
    Padding[0] = 0x80;
}

void MD5_CTX::Update(const unsigned char* input, unsigned int inputLen)
{
    // Count is in bits, so dividing by 8 and taking the rest modulo 64 gives the bytes waiting in
    // Buffer: 536 bits are 67 bytes, leaving 3.
    unsigned int index = (Count[0] >> 3) & 0x3F;
    // A sum smaller than what was added has wrapped, and the carry goes to the high word. The
    // three top bits of inputLen that the shift drops are added to it separately.
    if ((Count[0] += inputLen << 3) < (inputLen << 3))
        Count[1]++;
    Count[1] += inputLen >> 29;

    const unsigned int partLen = 64 - index;
    unsigned int i = 0;
    // With 60 bytes waiting and 70 coming, 4 complete the first block, 64 are transformed straight
    // from the input and 2 remain for Buffer. Buffer is thus never left full.
    if (inputLen >= partLen) {
        CopyBytes(&Buffer[index], input, partLen);
        Transform(State, Buffer);
        for (i = partLen; i + 63 < inputLen; i += 64)
            Transform(State, &input[i]);
        // The tail now starts at the front of Buffer.
        index = 0;
    }
    CopyBytes(&Buffer[index], &input[i], inputLen - i);
}

void MD5_CTX::Final(unsigned char digest[16])
{
    unsigned char bits[8];
    // The length must be saved before padding, because the Update calls below add to Count too.
    Encode(bits, Count, 8);
    const unsigned int index = (Count[0] >> 3) & 0x3F;
    // Padding brings the length to 56 modulo 64, leaving 8 bytes for the bit count. With 3 bytes
    // waiting it adds 53; with 60 there is no room, so it adds 60 and runs into another block. At
    // least one byte is always added.
    const unsigned int padLen = index < 56 ? 56 - index : 120 - index;
    Update(Padding, padLen);
    // These 8 bytes complete the block, so State is final after this call.
    Update(bits, 8);
    Encode(digest, State, 16);

    // Leave no trace of the message behind.
    FillBytes(State, 0, sizeof State);
    FillBytes(Count, 0, sizeof Count);
    FillBytes(Buffer, 0, sizeof Buffer);
    FillBytes(Padding, 0, sizeof Padding);
    FillBytes(bits, 0, sizeof bits);
    // Restores the start values and the padding that were just wiped.
    Init();
}

// Starts afresh, dropping any input taken in before; the terminating NUL is not hashed.
void MD5_CTX::DigestString(const char* text, unsigned char digest[16])
{
    Init();
    Update(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned int>(std::strlen(text)));
    Final(digest);
}

void MD5_CTX::Transform(u32 state[4], const unsigned char block[64])
{
    u32 a = state[0], b = state[1], c = state[2], d = state[3];
    u32 x[16];
    Decode(x, block, 64);

    // Round 1
    step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    // Each step changes the register named first, and the next step uses that result as its b. The
    // argument order therefore rotates, and no step can be moved.
    step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    step<F>(c, d, a, b, x[2], 17, 0x242070db);
    step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    // Round 2
    step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    // This round takes every fifth word modulo 16: 1, 6, 11, 0 and so on.
    step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    step<G>(d, a, b, c, x[10], 9, 0x02441453);
    step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    // Round 3
    step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    // Here every third word is taken, starting from 5.
    step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    // Round 4
    step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    // Here every seventh word is taken, starting from 0.
    step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // The result is added to the old state rather than replacing it, which chains each block to
    // those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    FillBytes(x, 0, sizeof x);
}

// Low byte first on any machine: 0x67452301 becomes 01 23 45 67. len counts bytes and must be a
// multiple of 4.
void MD5_CTX::Encode(unsigned char* output, const u32* input, unsigned int len)
{
    for (unsigned int i = 0, j = 0; j < len; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i] & 0xFF);
        output[j + 1] = static_cast<unsigned char>((input[i] >> 8) & 0xFF);
        output[j + 2] = static_cast<unsigned char>((input[i] >> 16) & 0xFF);
        output[j + 3] = static_cast<unsigned char>((input[i] >> 24) & 0xFF);
    }
}

// The inverse of Encode. Each byte is widened to u32 before the shift, since a promoted int could
// overflow at 24 bits.
void MD5_CTX::Decode(u32* output, const unsigned char* input, unsigned int len)
{
    for (unsigned int i = 0, j = 0; j < len; ++i, j += 4)
        output[i] = u32(input[j]) | (u32(input[j + 1]) << 8) | (u32(input[j + 2]) << 16) | (u32(input[j + 3]) << 24);
}

void MD5_CTX::CopyBytes(unsigned char* output, const unsigned char* input, unsigned int len)
{
    for (unsigned int i = 0; i < len; ++i)
        output[i] = input[i];
}

void MD5_CTX::FillBytes(void* output, unsigned char value, unsigned int len)
{
    // volatile: the wipes of key material must not be optimised away.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(output);
    for (unsigned int i = 0; i < len; ++i)
        p[i] = value;
}

void DigestToHex(const unsigned char* digest, char* output, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    int i = 0;
    for (; i < count; ++i) {
        const unsigned char b = digest[i / 2];
        // Even positions take the high half of a byte and odd ones the low half: 0x3F gives 3,
        // then F.
        output[i] = digits[i % 2 == 0 ? b >> 4 : b & 0x0F];
    }
    output[i] = '\0';
}

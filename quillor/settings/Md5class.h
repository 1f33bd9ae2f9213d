#pragma once
// MD5 (RFC 1321) in the steps of that document's reference implementation.
// User passwords are kept only as this digest.
#include <cstdint>

class MD5_CTX {
public:
    MD5_CTX();
    virtual ~MD5_CTX();

    void Init();
    void Update(const unsigned char* input, unsigned int inputLen);
    // Writes the digest, then wipes the context and makes it ready again.
    void Final(unsigned char digest[16]);
    // Digest of a NUL-terminated text's bytes, exactly as they are.
    void DigestString(const char* text, unsigned char digest[16]);

    std::uint32_t State[4];
    std::uint32_t Count[2]; // bits taken in so far, low word first
    unsigned char Buffer[64];
    unsigned char Padding[64];

private:
    void Transform(std::uint32_t state[4], const unsigned char block[64]);
    static void Encode(unsigned char* output, const std::uint32_t* input, unsigned int len);
    static void Decode(std::uint32_t* output, const unsigned char* input, unsigned int len);
    static void CopyBytes(unsigned char* output, const unsigned char* input, unsigned int len);
    static void FillBytes(void* output, unsigned char value, unsigned int len);
};

// Writes `count` upper-case hexadecimal digits of the digest, high nibble
// first, and a NUL: `output` needs count + 1 bytes, `digest` (count + 1) / 2.
void DigestToHex(const unsigned char* digest, char* output, int count);

// The lexicon container: one little-endian file with a directory of numbered
// sections. Everything the reader relies on is written here once.
//
//   header   int32 reserved, int32 reserved, int32 SectionCount,
//            SectionCount x {int32 SectionId, int32 SectionStart, int32 SectionLength}
//   257-259  block data of word tables A (stems), B (Hungarian derivations), C (endings, reversed)
//   513-515  their indexes: int32 EntryCount, MaxResults, TableBlockSize, DataLength, then per block
//            {key (stored chars, stored NUL), int32 BlockOffset, int16 RowCount, int16 LevelCount,
//             RowCount x (length byte + DataLength bytes)}; the rows are the key's proper prefixes
//            that are words, shortest first; LevelCount counts them all, and rows left out are
//            found through the earlier entries
//   blocks   records {uint8 KeyLen (255 ends the block), uint8 Shared, tail, DataLength bytes}
//   769      two pair bit tables {int8 XMin, XMax, YMin, YMax, bits (least significant first)}
//   1281/2   plain tables P and Q {int32 reserved, int32 RowSize, int32 Rows, Rows x RowSize}
//            P rows: {class character, int16 class flags}; Q rows: {class character,
//            int16 required value, int16 mask}. A and C data start with an int16 row of P or Q;
//            B data hold a P row and then a Q row.
//
// Key characters are stored scrambled: stored = swap-nibbles(c) ^ ScrambleMask.
// The reader validates everything at open (see the limits below) and refuses
// with -204 rather than trusting the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovrin {

inline constexpr uint8_t ScrambleMask = 0xA7;

inline uint8_t Unscramble(uint8_t stored)
{
    const uint8_t x = stored ^ ScrambleMask;
    return static_cast<uint8_t>((x >> 4) | (x << 4));
}
inline uint8_t Scramble(uint8_t c)
{
    return static_cast<uint8_t>(((c >> 4) | (c << 4)) ^ ScrambleMask);
}

enum SectionId : int32_t {
    SecBlocksA = 257, SecBlocksB = 258, SecBlocksC = 259,
    SecIndexA = 513, SecIndexB = 514, SecIndexC = 515,
    SecPairs = 769, SecPlainP = 1281, SecPlainQ = 1282,
};

// Limits checked at open.
inline constexpr int MaxKeyBytes = 255;
inline constexpr int MaxResultsCap = 256;
inline constexpr int MaxBlockSize = 1 << 16;
inline constexpr int MaxEntries = 1 << 20;
inline constexpr int MaxPlainBytes = 1 << 22;

// Errors (negative results never leave the engine).
enum ContainerError : int {
    ErrNoMemory = -401, ErrNotOpened = -202, ErrShortRead = -204, ErrSeek = -206,
    ErrTableMemory = -501, ErrTooManyRows = -520, ErrDirMemory = -2101, ErrDirNotOpened = -2102,
    ErrDirRead = -2104, ErrPairsNotOpened = -302, ErrPairsRead = -304, ErrPairsSeek = -306,
};

// A read-only file read through one 2048-byte buffer.
class BufferedFile {
public:
    static constexpr int BufferSize = 2048;
    static std::unique_ptr<BufferedFile> Open(const std::string& path);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    int GetByte();
    int64_t Seek(int64_t offset, int origin);  // 0 start, 1 current, 2 end; other: position 0
    int ReadItems(void* buffer, int size, int count);
    int ReadInt32(int32_t& v);
    int ReadInt16(int16_t& v);
    bool Error() const { return error_; }

private:
    explicit BufferedFile(int fd) : fd_(fd) {}
    int fd_;
    bool error_ = false, eof_ = false;
    int64_t position_ = 0, bufferStart_ = 0;
    int buffered_ = 0;
    uint8_t buffer_[BufferSize];
};

struct CacheConfig {
    int32_t Slots[3];    // tables A, B, C; 0 = all blocks
    int32_t Preload[3];
};
CacheConfig CacheConfigFor(uint32_t hashMemory);

struct PairTable {
    int8_t XMin = 0, XMax = -1, YMin = 0, YMax = -1;
    std::vector<uint8_t> bits;
};
int TestPair(const PairTable& t, int x, int y);

struct PlainTable {
    int32_t RowSize = 0, Rows = 0;
    std::vector<uint8_t> data;
    const uint8_t* Row(int r) const
    {
        return r >= 0 && r < Rows ? data.data() + static_cast<size_t>(r) * RowSize : nullptr;
    }
};

struct IndexEntry {
    std::string key;
    int32_t blockOffset = 0;
    int16_t rowCount = 0, levelCount = 0;
    std::vector<uint8_t> rows;  // rowCount x (1 + DataLength)
    int linkEntry = -1, linkRow = -1;
};

struct ContainerTable {
    BufferedFile* file = nullptr;
    int64_t dataOffset = 0;
    std::vector<IndexEntry> entries;
    int32_t maxResults = 0, blockSize = 0, dataLength = 0;
    struct Slot {
        std::vector<uint8_t> buffer;
        int32_t block = -1;
    };
    std::vector<Slot> slots;
    int RowBytes() const { return 1 + dataLength; }
};

// Every word of the table that is a prefix of text[0..n), shortest first:
// rows of 1 + DataLength bytes (length, data). Returns the count, or -206,
// -204, -520.
int LookupPrefixes(ContainerTable& t, const uint8_t* text, int n, std::vector<uint8_t>& rows);

struct LexiconContainer {
    int32_t EngineLanguage = 0;
    bool IsHungarian = false;
    PlainTable P, Q;
    std::unique_ptr<BufferedFile> file;  // kept open for block reads
    ContainerTable A, B, C;
    PairTable pairs[2];
};

// 0 or a negative error; the container is complete only on 0.
int OpenLexiconContainer(std::unique_ptr<LexiconContainer>& out, const std::string& path,
                         const CacheConfig& cache, int language);

}  // namespace tovrin

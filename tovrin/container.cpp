// Reading the lexicon container (format in container.h).
#include "container.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace tovrin {

std::unique_ptr<BufferedFile> BufferedFile::Open(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from passing to a program started with exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::unique_ptr<BufferedFile>(new (std::nothrow) BufferedFile(fd));
}

BufferedFile::~BufferedFile()
{
    ::close(fd_);
}

// Serves the byte at position_ from the window [bufferStart_, bufferStart_ + buffered_) and
// refills the window when position_ lies outside it. End of file and a failed read both give -1,
// but only the failure sets error_; position_ stays put in either case.
int BufferedFile::GetByte()
{
    if (position_ < bufferStart_ || position_ >= bufferStart_ + buffered_) {
        // The descriptor is placed before every refill because Seek mostly changes position_
        // alone, and its origin 2 leaves the descriptor at the end of the file.
        if (::lseek(fd_, position_, SEEK_SET) < 0) {
            error_ = true;
            return -1;
        }
        const ssize_t got = ::read(fd_, buffer_, BufferSize);
        if (got < 0) {
            error_ = true;
            buffered_ = 0;
            return -1;
        }
        if (got == 0) {
            eof_ = true;
            buffered_ = 0;
            return -1;
        }
        bufferStart_ = position_;
        buffered_ = static_cast<int>(got);
    }
    return buffer_[position_++ - bufferStart_];
}

// Only sets the logical position; the data is read by the next GetByte. A target past the end is
// accepted here and fails at that read, while a negative target gives -1 and keeps the old
// position.
int64_t BufferedFile::Seek(int64_t offset, int origin)
{
    buffered_ = 0;
    eof_ = false;
    int64_t p = 0;
    if (origin == 0) p = offset;
    else if (origin == 1) p = position_ + offset;
    else if (origin == 2) {
        const off_t end = ::lseek(fd_, 0, SEEK_END);
        if (end < 0) return -1;
        p = end + offset;
    }
    if (p < 0) return -1;
    position_ = p;
    return p;
}

// Returns the number of complete items. If the data ends inside an item, its first bytes are
// already in the buffer but the item is not counted, so callers compare the result with count.
int BufferedFile::ReadItems(void* buffer, int size, int count)
{
    auto* out = static_cast<uint8_t*>(buffer);
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < size; ++b) {
            const int c = GetByte();
            if (c < 0) return i;
            out[i * size + b] = static_cast<uint8_t>(c);
        }
    return count;
}

// Puts the bytes together least significant first, so the result does not depend on the byte order
// of the machine. v is untouched on failure.
int BufferedFile::ReadInt32(int32_t& v)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) {
        const int c = GetByte();
        if (c < 0) return -1;
        u |= static_cast<uint32_t>(c) << (8 * i);
    }
    v = static_cast<int32_t>(u);
    return 0;
}

int BufferedFile::ReadInt16(int16_t& v)
{
    uint16_t u = 0;
    for (int i = 0; i < 2; ++i) {
        const int c = GetByte();
        if (c < 0) return -1;
        u = static_cast<uint16_t>(u | (c << (8 * i)));
    }
    v = static_cast<int16_t>(u);
    return 0;
}

// Only table A scales with the memory given. 10240 gives 10240 / 1024 - 2 = 8 slots for A, filled
// on demand, with B and C held whole and preloaded. Below 1024 each table gets one slot; from 1024
// to 3071 the result is 0 or less and A alone drops to one slot.
CacheConfig CacheConfigFor(uint32_t hashMemory)
{
    if (hashMemory < 1024) return {{1, 1, 1}, {0, 0, 0}};
    const int64_t a = static_cast<int64_t>(hashMemory) / 1024 - 2;
    if (a > 2048) return {{0, 0, 0}, {1, 1, 1}};
    if (a <= 0) return {{1, 0, 0}, {0, 1, 1}};
    return {{static_cast<int32_t>(a), 0, 0}, {1, 1, 1}};
}

int TestPair(const PairTable& t, int x, int y)
{
    // The bounds are signed bytes, so character codes above 127 must wrap the same way: 200
    // becomes -56.
    x = static_cast<int8_t>(x);
    y = static_cast<int8_t>(y);
    if (x < t.XMin || x > t.XMax || y < t.YMin || y > t.YMax) return 0;
    // Bits run along x first. With XMin 1, XMax 10 and YMin 0, the pair (3, 2) gives k = 2 + 2 *
    // 10 = 22, which is bit 6 of byte 2.
    const int k = (x - t.XMin) + (y - t.YMin) * (t.XMax - t.XMin + 1);
    if (static_cast<size_t>(k / 8) >= t.bits.size()) return 0;
    return (t.bits[k / 8] >> (k % 8)) & 1;
}

namespace {

size_t Shared(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

// The directory is flat triples of id, start and length. The first match wins, and -1 for an
// absent section is turned into an error by the readers that receive it.
int64_t SectionOffset(const std::vector<int32_t>& dir, int32_t id)
{
    for (size_t i = 0; i + 2 < dir.size(); i += 3)
        if (dir[i] == id) return dir[i + 1];
    return -1;
}

int ReadPairs(BufferedFile& f, int64_t offset, PairTable pairs[2])
{
    if (offset < 0) return ErrPairsSeek;
    if (f.Seek(offset, 0) < 0) return ErrPairsSeek;
    for (int t = 0; t < 2; ++t) {
        int8_t b[4];
        if (f.ReadItems(b, 1, 4) != 4) return ErrPairsRead;
        // Both bounds are inclusive, so this check guarantees a width and height of at least 1 for
        // the size below and for the index in TestPair.
        if (b[1] < b[0] || b[3] < b[2]) return ErrPairsRead;
        pairs[t].XMin = b[0];
        pairs[t].XMax = b[1];
        pairs[t].YMin = b[2];
        pairs[t].YMax = b[3];
        // Rounded up to whole bytes: 10 by 3 pairs are 30 bits and take 4 bytes. The second table
        // starts right after them.
        const int bytes = ((b[1] - b[0] + 1) * (b[3] - b[2] + 1) + 7) / 8;
        pairs[t].bits.assign(bytes, 0);
        if (f.ReadItems(pairs[t].bits.data(), 1, bytes) != bytes) return ErrPairsRead;
    }
    return 0;
}

int ReadPlain(BufferedFile& f, int64_t offset, PlainTable& t, int minRowSize)
{
    if (offset < 0 || f.Seek(offset, 0) < 0) return ErrNotOpened;
    int32_t reserved = 0;
    if (f.ReadInt32(reserved) || f.ReadInt32(t.RowSize) || f.ReadInt32(t.Rows)) return ErrShortRead;
    // The product is formed in 64 bits so that large values cannot overflow before they meet the
    // limit.
    if (t.RowSize < minRowSize || t.Rows < 0 || static_cast<int64_t>(t.RowSize) * t.Rows > MaxPlainBytes)
        return ErrShortRead;
    t.data.assign(static_cast<size_t>(t.RowSize) * t.Rows, 0);
    if (f.ReadItems(t.data.data(), 1, static_cast<int>(t.data.size())) != static_cast<int>(t.data.size()))
        return ErrShortRead;
    return 0;
}

int OpenTable(BufferedFile& f, int64_t indexOffset, int64_t dataOffset, int slots, int preload,
              int minData, int maxData, ContainerTable& t)
{
    if (indexOffset < 0 || dataOffset < 0) return ErrNotOpened;
    if (f.Seek(indexOffset, 0) < 0) return ErrShortRead;
    int32_t count = 0;
    if (f.ReadInt32(count) || f.ReadInt32(t.maxResults) || f.ReadInt32(t.blockSize) || f.ReadInt32(t.dataLength))
        return ErrShortRead;
    if (count < 0 || count > MaxEntries || t.dataLength < minData || t.dataLength > maxData ||
        t.maxResults < 1 || t.maxResults > MaxResultsCap || t.blockSize < 2 || t.blockSize > MaxBlockSize)
        return ErrShortRead;
    t.dataOffset = dataOffset;
    t.entries.resize(count);
    for (IndexEntry& e : t.entries) {
        for (;;) {
            const int c = f.GetByte();
            if (c < 0) return ErrShortRead;
            // The terminator is scrambled too: a stored 0xA7 becomes 0 and ends the key, while a
            // stored 0 becomes 0x7A and belongs to it.
            const uint8_t ch = Unscramble(static_cast<uint8_t>(c));
            if (!ch) break;
            if (e.key.size() >= MaxKeyBytes) return ErrShortRead;
            e.key.push_back(static_cast<char>(ch));
        }
        if (f.ReadInt32(e.blockOffset) || f.ReadInt16(e.rowCount) || f.ReadInt16(e.levelCount)) return ErrShortRead;
        // LookupPrefixes places inherited rows by level in an array of maxResults rows, so
        // levelCount must not exceed that.
        if (e.blockOffset < 0 || e.rowCount < 0 || e.rowCount > e.levelCount || e.levelCount > t.maxResults)
            return ErrShortRead;
        e.rows.resize(static_cast<size_t>(e.rowCount) * t.RowBytes());
        if (f.ReadItems(e.rows.data(), 1, static_cast<int>(e.rows.size())) != static_cast<int>(e.rows.size()))
            return ErrShortRead;
    }
    // An entry with fewer rows than levels is linked to the nearest earlier entry that has a
    // usable row. A row is usable if its length is within the prefix both keys share, since its
    // word then begins this key as well. Scanning r downwards picks the longest such row. Links
    // point only to lower indexes, so following them ends.
    for (size_t j = 1; j < t.entries.size(); ++j) {
        IndexEntry& e = t.entries[j];
        if (e.rowCount == e.levelCount) continue;
        for (size_t i = j; i-- > 0 && e.linkEntry < 0;) {
            const IndexEntry& p = t.entries[i];
            const size_t s = Shared(p.key, e.key);
            for (int r = p.rowCount - 1; r >= 0; --r)
                if (p.rows[static_cast<size_t>(r) * t.RowBytes()] <= s) {
                    e.linkEntry = static_cast<int>(i);
                    e.linkRow = r;
                    break;
                }
        }
    }
    // At least one slot is made even for an empty table, because LookupPrefixes takes the block
    // number modulo the slot count.
    const int n = (slots <= 0 || slots > count) ? std::max(count, 1) : slots;
    t.slots.resize(n);
    for (int k = 0; k < n; ++k) {
        t.slots[k].buffer.assign(t.blockSize, 0xFF);
        if (preload && k < count) {
            if (f.Seek(dataOffset + t.entries[k].blockOffset, 0) < 0) return ErrSeek;
            if (f.ReadItems(t.slots[k].buffer.data(), 1, t.blockSize) != t.blockSize) return ErrShortRead;
            t.slots[k].block = k;
        }
    }
    return 0;
}

}  // namespace

// Finds the one block that can hold the longer matches, takes the shorter words from the index
// rows and then scans the block for the rest. text is unscrambled, like the keys in memory; the
// tails in a block are still scrambled. A call may reload a slot and move the shared file
// position, so calls on one container must not overlap.
int LookupPrefixes(ContainerTable& t, const uint8_t* text, int n, std::vector<uint8_t>& rows)
{
    const int rb = t.RowBytes();
    rows.assign(static_cast<size_t>(t.maxResults) * rb, 0);
    if (t.entries.empty()) return 0;
    const std::string_view tv(reinterpret_cast<const char*>(text), n);
    // Picks the last entry whose key is not greater than the text, which needs the entries in
    // ascending byte order. Text before the first key has no matches.
    auto it = std::upper_bound(t.entries.begin(), t.entries.end(), tv,
                               [](std::string_view v, const IndexEntry& e) { return v < std::string_view(e.key); });
    if (it == t.entries.begin()) return 0;
    const int j = static_cast<int>(it - t.entries.begin()) - 1;
    const IndexEntry& entry = t.entries[j];
    size_t c = 0;
    while (c < entry.key.size() && c < static_cast<size_t>(n) && entry.key[c] == tv[c]) ++c;

    // The inherited rows, filled from the highest level down.
    int count = 0;
    int level = entry.levelCount;
    for (int e = j, r = entry.rowCount - 1; e >= 0 && level > 0;) {
        const IndexEntry& holder = t.entries[e];
        const size_t s = e == j ? holder.key.size() : Shared(holder.key, entry.key);
        for (; r >= 0 && level > 0; --r) {
            const uint8_t* row = holder.rows.data() + static_cast<size_t>(r) * rb;
            if (row[0] > s) continue;
            // A row uses up its level even when it is too long for the text, so shorter rows keep
            // their places. For key abcd with prefix words of lengths 1, 2 and 3 and text abz, c
            // is 2: length 3 takes index 2 uncopied, lengths 2 and 1 fill indexes 1 and 0, and
            // count is 2.
            --level;
            if (row[0] <= c) {
                std::memcpy(rows.data() + static_cast<size_t>(level) * rb, row, rb);
                count = std::max(count, level + 1);
            }
        }
        r = holder.linkRow;
        e = holder.linkEntry;
    }

    // The block.
    ContainerTable::Slot& slot = t.slots[j % t.slots.size()];
    if (slot.block != j) {
        // Marked empty before reading, so that a failed read cannot leave the slot claiming its
        // former block over partly replaced bytes.
        slot.block = -1;
        if (t.file->Seek(t.dataOffset + entry.blockOffset, 0) < 0) return ErrSeek;
        if (t.file->ReadItems(slot.buffer.data(), 1, t.blockSize) != t.blockSize) return ErrShortRead;
        slot.block = j;
    }
    const uint8_t* b = slot.buffer.data();
    const int size = t.blockSize;
    int pos = 0;
    if (size < 2 || b[0] == 255) return count;
    // cc is how far the previous key agrees with the text. The first record has no predecessor in
    // the block, so the entry key stands in, limited to the characters that record leaves out.
    size_t cc = std::min<size_t>(c, b[1]);
    size_t e = cc;
    while (pos + 2 <= size) {
        const int keyLen = b[pos];
        const int shared = b[pos + 1];
        // Keys ascend, so one that shares less with its predecessor than the text has already
        // matched lies beyond the text, as do all after it. For text abc and keys ab, abb, abbz,
        // abc, abd: ab matches, abb stops at 2, abbz shares 3 and is skipped with the same
        // mismatch, abc matches, and abd shares 2 of 3 and ends the scan.
        if (keyLen == 255 || static_cast<size_t>(shared) < e) break;
        const int tail = keyLen - shared;
        if (tail < 0 || pos + 2 + tail + t.dataLength > size) break;  // a record past the block
        const uint8_t* rec = b + pos + 2;
        if (static_cast<size_t>(shared) <= cc) {
            size_t m = shared;
            while (m < static_cast<size_t>(keyLen) && m < static_cast<size_t>(n) &&
                   Unscramble(rec[m - shared]) == text[m])
                ++m;
            if (m == static_cast<size_t>(keyLen)) {
                if (count >= t.maxResults) return ErrTooManyRows;
                uint8_t* out = rows.data() + static_cast<size_t>(count) * rb;
                out[0] = static_cast<uint8_t>(keyLen);
                std::memcpy(out + 1, rec + tail, t.dataLength);
                ++count;
            }
            cc = m;
            e = std::max(e, m);
        }
        pos += 2 + tail + t.dataLength;
    }
    return count;
}

// Builds everything in a local container and hands it over at the end, so out is null after any
// error. Table B is read only for language 14; otherwise it stays empty and lookups in it return
// 0.
int OpenLexiconContainer(std::unique_ptr<LexiconContainer>& out, const std::string& path,
                         const CacheConfig& cache, int language)
{
    out.reset();
    std::unique_ptr<LexiconContainer> c(new (std::nothrow) LexiconContainer());
    if (!c) return ErrNoMemory;
    c->EngineLanguage = language;
    c->IsHungarian = language == 14;
    try {
        std::unique_ptr<BufferedFile> f = BufferedFile::Open(path);
        if (!f) return ErrDirNotOpened;
        int32_t reserved = 0, sections = 0;
        if (f->ReadInt32(reserved) || f->ReadInt32(reserved) || f->ReadInt32(sections)) return ErrDirRead;
        if (sections < 0 || sections > 4096) return ErrDirRead;
        std::vector<int32_t> dir(static_cast<size_t>(sections) * 3);
        for (int32_t& v : dir)
            if (f->ReadInt32(v)) return ErrDirRead;
        if (int r = ReadPairs(*f, SectionOffset(dir, SecPairs), c->pairs)) return r;
        // The last numbers bound the data length: A and C need room for one int16 row number, B
        // for two.
        if (int r = OpenTable(*f, SectionOffset(dir, SecIndexC), SectionOffset(dir, SecBlocksC), cache.Slots[2],
                              cache.Preload[2], 2, 4, c->C))
            return r;
        if (c->IsHungarian)
            if (int r = OpenTable(*f, SectionOffset(dir, SecIndexB), SectionOffset(dir, SecBlocksB), cache.Slots[1],
                                  cache.Preload[1], 4, 6, c->B))
                return r;
        if (int r = OpenTable(*f, SectionOffset(dir, SecIndexA), SectionOffset(dir, SecBlocksA), cache.Slots[0],
                              cache.Preload[0], 2, 4, c->A))
            return r;
        if (int r = ReadPlain(*f, SectionOffset(dir, SecPlainP), c->P, 3)) return r;
        if (int r = ReadPlain(*f, SectionOffset(dir, SecPlainQ), c->Q, 5)) return r;
        c->file = BufferedFile::Open(path);
        if (!c->file) return ErrNotOpened;
        // The tables borrow this reader from the container. The pointers survive the move below,
        // which transfers ownership without relocating the object.
        c->A.file = c->B.file = c->C.file = c->file.get();
    } catch (const std::bad_alloc&) {
        return ErrTableMemory;
    }
    out = std::move(c);
    return 0;
}

}  // namespace tovrin

// Loading a lexicon after its header: sections, hash records, class table
// and pair weights, in file order.
#include <algorithm>
#include <new>

#include "lexicon.h"
#include "spellutil.h"
#include "suggest/suggest.h"

namespace pelmac {

using namespace spell;
using namespace lexicon;

namespace {

// It holds 10922 whole records, so no record is split between two reads.
constexpr int ReadPiece = 65532;  // a multiple of the 6-byte record

// A power of two shares no bit with its predecessor: 16 & 15 is 0 and passes, while 12 & 11 is 8
// and fails. Zero is refused by the lower bound.
bool IsFourTimesPowerOfTwo(uint32_t v)
{
    return v >= 4 && (v & (v - 1)) == 0;
}

// Every plain code must lie inside the pool, every pair child below its code.
bool CodesAreSound(const Session& s)
{
    const auto& table = s.sections[SecCodeTable];
    const auto& lengths = s.sections[SecCodeLengths];
    const int codes = 1 << s.lexicon.CodeWidth;
    const int split = s.lexicon.CodeSplit;
    const int pool = static_cast<int>(s.sections[SecCodeStrings].size());
    // Code 0 is left out because BlockReader takes it as the end of a segment, not as text.
    // HeaderIsSound has made both tables long enough for the highest code, so the indexing needs
    // no test here.
    for (int c = 1; c < codes; ++c) {
        if (c <= split) {
            const int length = lengths[c];
            const int offset = static_cast<int16_t>(table[2 * c] | table[2 * c + 1] << 8);
            if (length > 0 && (offset < 0 || offset + length > pool)) return false;
        } else {
            // A pair packs two 12-bit codes into three bytes. Table bytes 0x34, 0x12 with length
            // byte 0x56 give first 0x123 and second 0x456.
            const int first = table[2 * c + 1] << 4 | table[2 * c] >> 4;
            const int second = (table[2 * c] & 0x0F) << 8 | lengths[c];
            // Children strictly below their code rule out cycles, so the expansion in ExpandCodes
            // comes to an end.
            if (first <= 0 || first >= c || second <= 0 || second >= c) return false;
        }
    }
    return true;
}

// Expands every code once, depth first with an explicit stack; the load has
// checked that pair children are smaller than their code.
bool ExpandCodes(Session& s)
{
    const auto& table = s.sections[SecCodeTable];
    const auto& lengths = s.sections[SecCodeLengths];
    const auto& pool = s.sections[SecCodeStrings];
    const int codes = 1 << s.lexicon.CodeWidth;
    try {
        s.expansionStart.assign(static_cast<size_t>(codes) + 1, 0);
        s.expansion.clear();
        std::vector<int> stack;
        for (int code = 1; code < codes; ++code) {
            const size_t start = s.expansion.size();
            s.expansionStart[code] = static_cast<uint32_t>(start);
            stack.assign(1, code);
            bool tooLong = false;
            while (!stack.empty() && !tooLong) {
                const int c = stack.back();
                stack.pop_back();
                if (c <= s.lexicon.CodeSplit) {
                    const int offset = static_cast<int16_t>(table[2 * c] | table[2 * c + 1] << 8);
                    s.expansion.insert(s.expansion.end(), pool.begin() + offset, pool.begin() + offset + lengths[c]);
                } else {
                    // The second child goes on the stack first, so that the first is popped and
                    // written before it.
                    stack.push_back((table[2 * c] & 0x0F) << 8 | lengths[c]);
                    stack.push_back(table[2 * c + 1] << 4 | table[2 * c] >> 4);
                }
                tooLong = s.expansion.size() - start > MaxExpansion;
            }
            if (tooLong) {
                // The partial text is taken back, so the next code starts where this one did. The
                // marker then stands in place of a start, and BlockReader must step over it when
                // it looks for the end of the code before.
                s.expansion.resize(start);
                s.expansionStart[code] = TooLong;
            }
        }
        // The extra entry closes the last code and stops the walk of NextStart when the codes
        // before it are marked TooLong.
        s.expansionStart[codes] = static_cast<uint32_t>(s.expansion.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

// Works on the raw header alone, before memory is sized from it. LoadLexicon and the block reader
// index by these values without testing them again, so a new use of a header field may need its
// bound added here.
bool HeaderIsSound(const uint8_t* h)
{
    const int blockSize = Be16(h + HdrBlockSize);
    const int headerBlocks = Be16(h + HdrHeaderBlocks);
    // The signed reading turns a count above 32767 negative, and the test below refuses it.
    const int blockCount = static_cast<int16_t>(Be16(h + HdrBlockCount));
    const int width = Be16(h + HdrCodeWidth);
    const uint32_t elision = Be16(h + HdrElisionTableSize);
    if (blockSize <= 0 || HeaderSize % blockSize != 0 || headerBlocks * blockSize != HeaderSize) return false;
    // The key length is the low byte of its field. KeyValue shifts by 32 - 8 * KeyLength, so a
    // length of 0 would shift a 32-bit number by 32, which is undefined.
    if (blockCount <= 0 || h[HdrKeyLength + 1] > 4 || h[HdrKeyLength + 1] == 0) return false;
    // Pair children have 12 bits, and the reader's three-byte window must hold a code starting at
    // up to bit 7: 7 + 12 is 19 of its 24 bits.
    if (width < 9 || width > 12) return false;
    if (Be16(h + HdrBlockKeysSize) < 4 * blockCount) return false;
    // Two table bytes and one length byte per code: width 12 needs 8192 and 4096.
    if (Be16(h + HdrCodeTableSize) < (2 << width) || Be16(h + HdrCodeLengthsSize) < (1 << width)) return false;
    if (Be16(h + HdrPairsSize) > MaxPairsSize) return false;
    if (elision != 0 && !IsFourTimesPowerOfTwo(elision)) return false;
    return true;
}

// Reads the file front to back after one detour to the word blocks, so the order of the steps is
// the order of the file. FileHandle and BodyOffset are used but not set here and must be in place
// before the call. A failure returns at once and leaves the session partly filled.
int LoadLexicon(Session& s, const uint8_t* h, SpellRequestBlock& block)
{
    LexiconInfo& lex = s.lexicon;
    const int32_t fd = lex.FileHandle;
    auto fail = [&](uint16_t status) {
        block.Status |= status;
        return ResultError;
    };

    s.affix.TableSize = Be16(h + HdrElisionTableSize);
    s.CompoundJoinsSize = Be16(h + HdrCompoundJoinsSize);
    s.FormatLevel = Be16(h + HdrFormatLevel);
    if (s.FormatLevel < MinFormatLevel) {
        block.Detail |= DetailNotOpen;
        return fail(StatusOldFormat);
    }
    lex.BlockSize = Be16(h + HdrBlockSize);
    lex.KeyLength = h[HdrKeyLength + 1];
    lex.BlockCount = static_cast<int16_t>(Be16(h + HdrBlockCount));
    // BlockReader's word buffer is sized by MaxWord, and SearchWord turns away words longer than
    // this value.
    lex.MaxWordLength = static_cast<int16_t>(std::min<int>(Be16(h + HdrMaxWordLength), MaxWord));
    lex.CodeWidth = static_cast<int16_t>(Be16(h + HdrCodeWidth));
    lex.PrefixTableSize = Be16(h + HdrPrefixTableSize);
    lex.FormClassesSize = static_cast<int16_t>(Be16(h + HdrFormClassesSize));
    lex.CompoundTableSize = Be16(h + HdrCompoundTableSize);
    lex.PairsSize = Be16(h + HdrPairsSize);
    lex.StrategyTableSize = Be16(h + HdrStrategyTableSize);
    lex.SuggestListSize = Be16(h + HdrSuggestListSize);
    s.headerBlocks = Be16(h + HdrHeaderBlocks);
    s.tailSkip = Be16(h + HdrTailSkip);
    s.RecordBytes = Be32(h + HdrRecordBytes);
    // The probes mask with SlotCount - 1, which reaches the whole table when the count is a power
    // of two. With 0 slots no records are read and the hash functions return at once.
    s.SlotCount = static_cast<int32_t>(block.HashMemory / 4);

    try {
        for (int i = 0; i < SectionCount; ++i) s.sections[i].assign(Be16(h + SectionSizeField[i]), 0);
        s.slots.assign(static_cast<size_t>(s.SlotCount), 0);
        s.prints.assign(static_cast<size_t>(s.SlotCount), 0);
    } catch (const std::bad_alloc&) {
        return fail(StatusNoMemory);
    }
    // This points into the vector, so resizing slots later would leave it dangling.
    s.HashChunks[0] = {s.slots.data(), reinterpret_cast<uint8_t*>(s.slots.data())};

    // The word blocks are read once, so that a lookup costs no file access;
    // when that fails they are read one at a time as they are needed.
    s.body.clear();
    const size_t bodyBytes = static_cast<size_t>(lex.BlockCount) * static_cast<size_t>(lex.BlockSize);
    if (bodyBytes <= MaxBodyInMemory && SeekFile(fd, lex.BodyOffset, 0) == 0) {
        try {
            s.body.resize(bodyBytes);
            int32_t got = 0;
            // An empty body is what tells LoadBlock to read from the file, so a short read must
            // not leave a partial one behind.
            if (ReadBytes(fd, static_cast<int32_t>(bodyBytes), s.body.data(), got) != 0 ||
                got != static_cast<int32_t>(bodyBytes))
                s.body.clear();
        } catch (const std::bad_alloc&) {
            s.body.clear();
        }
    }
    // The attempt above may have left the file anywhere, so the position is set from the start of
    // the file again.
    if (SeekFile(fd, (lex.BlockCount + s.headerBlocks) * lex.BlockSize, 0) != 0) return fail(StatusSeekFailed);
    // HashLookup tries slots 0 to MaxProbes, eleven in all, which covers the ten places the loop
    // below can use.
    s.MaxProbes = 10;

    // The records that fit the table are read; a trailing partial record is
    // dropped and the rest are skipped.
    const uint32_t wanted = std::min<uint64_t>(s.RecordBytes, static_cast<uint64_t>(s.SlotCount) * HashRecordSize);
    std::vector<uint8_t> piece(std::min<uint32_t>(wanted, ReadPiece));
    uint32_t done = 0;
    while (done < wanted) {
        const int32_t n = static_cast<int32_t>(std::min<uint32_t>(wanted - done, ReadPiece));
        int32_t got = 0;
        if (ReadBytes(fd, n, piece.data(), got) != 0 || got != n) return fail(StatusReadFailed);
        for (int r = 0; r + HashRecordSize <= n; r += HashRecordSize) {
            const uint8_t* v = piece.data() + r;
            // The six bytes form one big-endian number. 00 28 12 32 00 42 gives form 5, hash
            // 0x123, length 4 and check 0x42, stored as slot 0x00520042. Bit 19 is not carried
            // over, so a loaded entry starts without the single mark.
            const uint64_t value = static_cast<uint64_t>(Be16(v)) << 32 | Be32(v + 2);
            const uint32_t form = static_cast<uint32_t>(value >> 35) & 0xFFF;
            const uint32_t hash = static_cast<uint32_t>(value >> 20) & 0x7FFF;
            const uint32_t length = static_cast<uint32_t>(value >> 15) & 0xF;
            const uint32_t check = static_cast<uint32_t>(value) & 0x7FFF;
            const uint32_t mask = static_cast<uint32_t>(s.SlotCount - 1);
            uint32_t slot = hash & mask;
            // The steps must stay the same as those of Probe, or lookups would miss loaded
            // entries. A low check byte of 5 gives steps 8, 18 and 28, so the slots tried lie 0,
            // 8, 26 and 54 past the start.
            int step = 3 - static_cast<int>(check & 0xFF);
            // A record that finds all ten places taken is dropped without an error; the table is a
            // cache, and the block search still knows the word.
            for (int probe = 0; probe < 10; ++probe) {
                uint32_t& entry = s.slots[slot];
                if ((entry >> 16) == 0 && (entry & 0xF00) == 0) {
                    entry = form << 20 | length << 15 | check;
                    break;
                }
                step += 2 * static_cast<int>(check & 0xFF);
                // A step equal to the table size would be masked to no move at all and try the
                // same slot twice.
                if (step == s.SlotCount) step += 2 * static_cast<int>(check & 0xFF);
                slot = static_cast<uint32_t>(static_cast<int>(slot) + step) & mask;
            }
        }
        done += static_cast<uint32_t>(n);
    }
    if (done < s.RecordBytes && SeekFile(fd, static_cast<int32_t>(s.RecordBytes - done), 1) != 0)
        return fail(StatusSeekFailed);

    // Sections lie in the file in index order, and one of size 0 takes up no bytes.
    for (auto& section : s.sections) {
        if (section.empty()) continue;
        int32_t got = 0;
        const int32_t n = static_cast<int32_t>(section.size());
        if (ReadBytes(fd, n, section.data(), got) != 0 || got != n) return fail(StatusReadFailed);
    }
    for (int i = 0; i < SectionCount; ++i) s.Sections[i] = {s.sections[i].data(), s.sections[i].data()};

    const auto& table = s.sections[SecCodeTable];
    // Code 0's table entry holds the number of pair codes, big-endian unlike the others. With
    // width 12 and 1000 pairs the split is 4096 - 1000 - 1 = 3095: codes 1 to 3095 are plain, 3096
    // to 4095 are pairs.
    lex.CodeSplit = static_cast<int16_t>((1 << lex.CodeWidth) - Be16(table.data()) - 1);
    // CodesAreSound needs the split, and ExpandCodes relies on its checks, so these three steps
    // keep this order.
    if (lex.CodeSplit < 1 || !CodesAreSound(s)) return fail(StatusBadHeader);
    if (!ExpandCodes(s)) return fail(StatusNoMemory);
    if (!LoadCompoundTables(s, h)) return fail(StatusBadHeader);
    lex.StrategyCount = static_cast<uint8_t>(lex.StrategyTableSize / 13);
    const int pairs = lex.PairsSize / 8;
    const uint8_t* pairText = s.sections[SecSubstitutionPairs].data();
    for (int i = 0; i < pairs; ++i) {
        // Each pair is two texts of four bytes, padded with spaces and without a terminator, so
        // they must be read with the lengths below. "ab" and two spaces has length 2; a full text
        // has 4.
        lex.PairFirst[i] = pairText + 8 * i;
        lex.PairSecond[i] = pairText + 8 * i + 4;
        auto length = [](const uint8_t* t) {
            uint8_t n = 0;
            while (n < 4 && t[n] != ' ') ++n;
            return n;
        };
        lex.PairFirstLength[i] = length(lex.PairFirst[i]);
        lex.PairSecondLength[i] = length(lex.PairSecond[i]);
    }

    // The suggestion tables are walked by index: every index is checked here.
    if (!suggest::PrefixTableIsSound(s) || !suggest::PairsAreSound(s)) return fail(StatusBadHeader);
    lex.PrefixTable = s.sections[SecPrefixTable].data();

    if (s.tailSkip && SeekFile(fd, s.tailSkip, 1) != 0) return fail(StatusSeekFailed);

    if (s.FormatLevel < ClassTableLevel) {
        // Older formats carry no class table, so it is chosen by language; a language without one
        // cannot be opened.
        lex.ClassTable = CharClassTableFor(block.Language);
        if (!lex.ClassTable) return fail(StatusOldFormat);
    } else {
        uint8_t raw[1024];
        int32_t got = 0;
        if (ReadBytes(fd, sizeof raw, raw, got) != 0 || got != static_cast<int32_t>(sizeof raw))
            return fail(StatusReadFailed);
        try {
            s.classTable.resize(256);
        } catch (const std::bad_alloc&) {
            return fail(StatusNoMemory);
        }
        for (int i = 0; i < 256; ++i) s.classTable[i] = Be32(raw + 4 * i);
        lex.ClassTable = s.classTable.data();
    }

    // There is one weight fewer than there are pairs, so a single pair has none to read.
    if (pairs > 1) {
        if (s.FormatLevel < WeightsLevel) {
            std::fill(lex.PairWeights, lex.PairWeights + pairs - 1, uint8_t{7});
        } else {
            int32_t got = 0;
            if (ReadBytes(fd, pairs - 1, lex.PairWeights, got) != 0 || got != pairs - 1)
                return fail(StatusReadFailed);
        }
    }
    // The decoded blocks and the word index are not made here; PrepareWordIndex does that on first
    // use.
    return ResultOk;
}

}  // namespace pelmac

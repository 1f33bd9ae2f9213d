// The exact search: block range by key, block loading, code expansion and
// the word records of a block.
#include <algorithm>
#include <cstring>

#include "lexicon.h"
#include "romance/romance.h"
#include "spellutil.h"

namespace pelmac {

using namespace spell;
using namespace lexicon;

void DecodeFormClass(Session& s, int markPosition, int slot, uint16_t formIndex, bool forHash)
{
    FoundForm& f = s.forms[slot];
    const uint8_t* b = s.sections[SecFormClasses].data() + (formIndex - 1) * FormClassSize;
    const int language = s.lexicon.LanguageCode;
    f = FoundForm{};
    f.FormIndex = formIndex;
    f.CaseClass = static_cast<uint8_t>(b[2] >> 5);
    if (language == 16) {
        const int high = b[0] >> 3;
        const int either = (high != 1 ? 0x40 : 0) | (high != 2 ? 0x20 : 0);
        int flags = 0;
        switch ((b[6] >> 3) & 7) {
        case 1: flags = 128; break;
        case 2: flags = either; break;
        case 3: flags = 144 | either; break;
        case 4: flags = 16; break;
        default: break;
        }
        switch (b[2] & 0x1F) {
        case 2: case 6: case 9: flags |= 8; break;
        case 12: flags |= 4; break;
        case 13: flags |= 2; break;
        case 19: flags |= 1; break;
        default: break;
        }
        f.SubsetFlags = static_cast<uint8_t>(flags);
    } else {
        f.SubsetFlags = static_cast<uint8_t>((b[0] << 3) & (forHash ? 0xC0 : 0xF0));
    }
    static constexpr uint16_t b3Flags[] = {0, 0x0800, 0x0400, 0x4000};
    f.FormFlags = b3Flags[b[3] & 3];
    if ((b[6] & 3) == 1) f.FormFlags |= 0x1000;
    if ((b[6] & 3) == 2) f.FormFlags |= 0x2000;

    if (s.lexicon.CompoundTableSize) {
        if (b[0] & 1) f.FormFlags |= 0x0200;
        if (b[1] >= 64) f.FormFlags |= 0x0004;
        static constexpr uint16_t joins[] = {0, 0x0008, 0x0002, 0x000A};
        f.FormFlags |= joins[(b[1] >> 3) & 3];
        if (b[1] & 6) f.FormFlags |= 0x0100;
        if (b[1] & 1) f.FormFlags |= 0x0001;
        if (b[4] & 0x80) f.FormFlags |= 0x0040;
        if (b[6] & 4) f.FormFlags |= 0x0010;
        if (b[5] & 1) f.FormFlags |= language == 6 ? 0x0020 : language == 11 ? 0x0080 : 0;
        f.AttributeA = static_cast<uint8_t>((b[4] >> 1) & 0x3F);
        f.AttributeB = static_cast<uint8_t>((b[4] & 1 ? 0x80 : 0) | ((b[5] >> 1) & 0x7C) | ((b[5] >> 1) & 3));
        if (markPosition) {
            if ((f.FormFlags & 0x60) == 0x60) MaskSet(s.check.MarkMask, markPosition - 1);
            else f.Extra = static_cast<uint8_t>(markPosition);
        }
    } else if (s.affix.TableSize) {
        // The attribute is spread over the affix masks by the elision rules.
        int attribute = (b[1] >> 3) & 7;
        if (language != 12) attribute <<= 4;
        attribute |= (b[4] >> 1) & 0xF;
        if (language == 8 && (b[4] & 1)) attribute |= 0x80;
        f.AttributeA = static_cast<uint8_t>(attribute);
        const int variant = (b[1] >> 1) & 3;
        if (variant == 1) f.Extra |= 0x10;
        if (variant == 2) f.Extra |= 0x20;
        f.Extra |= static_cast<uint8_t>(b[5] >> 6 | ((b[5] >> 3) & 3) << 2);
        f.SubsetFlags |= static_cast<uint8_t>(((b[5] >> 1) & 3) << 3 | (b[5] & 1) << 2 | ((b[6] >> 1) & 2));
        SpreadElisionAttribute(s, attribute, slot);
    } else if (language == 1 || language == 2) {
        f.Extra |= static_cast<uint8_t>((b[4] >> 1) & 0x3F);
    } else if (language == 15 || language == 16) {
        if ((b[1] & 6) == 2) f.Extra = 1;
        if ((b[1] & 6) == 4) f.Extra = 2;
        if (language == 15) {
            if (b[6] & 4) f.FormFlags |= 0x0010;
            if (b[1] & 1) f.FormFlags |= 0x0001;
            if (b[4] & 1) f.FormFlags |= 0x0200;
        }
    }
}

bool FormMeetsSubsets(const Session& s, uint8_t flags)
{
    const int subsets = s.check.Subsets;
    return (flags & subsets & 0xF0) && (!(flags & 0x0F) || (flags & subsets & 0x0F));
}

namespace {

void KeyOf(const LexiconInfo& lex, const char* text, int first, int last, uint8_t key[4])
{
    std::memset(key, ' ', 4);
    for (int i = 0; i < lex.KeyLength && first + i <= last; ++i) key[i] = static_cast<uint8_t>(text[first + i]);
}

int CompareKey(const LexiconInfo& lex, const Session& s, int blockNumber, const uint8_t key[4])
{
    return std::memcmp(s.sections[SecBlockKeys].data() + 4 * blockNumber, key, lex.KeyLength);
}

bool LoadBlock(Session& s, int n)
{
    if (s.blockNumber == n) return true;
    const LexiconInfo& lex = s.lexicon;
    s.blockNumber = NoBlock;
    if (!s.body.empty()) {
        std::memcpy(s.block.data(), s.body.data() + static_cast<size_t>(n) * lex.BlockSize, static_cast<size_t>(lex.BlockSize));
        s.blockNumber = static_cast<uint16_t>(n);
        return true;
    }
    int32_t got = 0;
    if (SeekFile(lex.FileHandle, n * lex.BlockSize + lex.BodyOffset, 0) != 0) return false;
    if (ReadBytes(lex.FileHandle, lex.BlockSize, s.block.data(), got) != 0 || got != lex.BlockSize) return false;
    s.blockNumber = static_cast<uint16_t>(n);
    return true;
}

// Reads one block's records in order. Every read stays inside the block; a
// stream that breaks the grammar marks the block corrupt.
class BlockReader {
public:
    BlockReader(const Session& s, int restartBound)
        : s_(s), lex_(s.lexicon), blk_(s.block.data()), size_(s.lexicon.BlockSize), bound_(restartBound)
    {
        width_ = lex_.CodeWidth;
        entry_ = size_ - 1 - (lex_.Version == RestartVersion ? 1 : 0);
        codeLimit_ = 8 * (size_ - (lex_.Version == RestartVersion ? 1 : 0) - 3);
    }

    bool corrupt() const { return corrupt_; }

    // The next record; false at the end of the block (or on corruption).
    bool Next()
    {
        for (;;) {
            int u = NextByte();
            if (u == SegmentEnd) {
                if (!TakeEntry(true)) return false;
                continue;
            }
            if (u < 0) return false;
            const int kept = std::max(0, std::min(prevLength_, 63) - (u & 0x3F));
            const bool ownMarks = u & 0x40;
            uint32_t mask[2] = {0, 0};
            if (ownMarks && prevOwnMarks_) {
                // The previous word's capitals, cut to the kept characters.
                for (int p = 0; p < kept && p < 64; ++p)
                    if (MaskTest(mask_, p)) MaskSet(mask, p);
            }
            if (u & 0x80) mask[0] |= 0x80000000u;
            else if (ownMarks) mask[0] &= 0x7FFFFFFFu;
            length_ = std::min(kept, length_);
            kept_ = length_;
            int c;
            while ((c = NextByte()) >= 8) {
                if (length_ >= MaxWord) return Fail();
                if (ownMarks && (ClassOf(lex_.ClassTable, static_cast<char>(c)) & ClsUpper)) {
                    MaskSet(mask, length_);
                    c += 32;
                }
                word_[length_++] = static_cast<char>(c);
            }
            if (c < 0) return Fail();
            const int b = NextByte();
            const int d = NextByte();
            if (b < 0 || d < 0) return Fail();
            mark_ = b >> 3;
            form_ = static_cast<uint16_t>((b & 7) << 8 | d);
            mask_[0] = mask[0];
            mask_[1] = mask[1];
            prevOwnMarks_ = ownMarks;
            restart_ = kept < bound_;
            prevLength_ = length_;
            return true;
        }
    }

    // A restart word owns the next entry; with jump the reading goes on at it.
    bool TakeEntry(bool jump)
    {
        if (entry_ < 2) return Fail();
        const int skip = blk_[entry_];
        const int t = blk_[entry_ - 1] | (blk_[entry_ - 2] & 3) << 8;
        const int prev = blk_[entry_ - 2] >> 2;
        if (skip == 0 || t == 0) return !jump;  // the end of the block; the pointer stays here
        entry_ -= 3;
        if (!jump) return true;
        bitPos_ = (t - 1) * width_;
        at_ = end_ = nullptr;
        if (!ReadCode()) return corrupt_ ? false : Fail();
        if (skip - 1 > end_ - at_) return Fail();
        at_ += skip - 1;
        prevLength_ = prev;
        return true;
    }

    const char* word() const { return word_; }
    int length() const { return length_; }
    int kept() const { return kept_; }
    uint16_t form() const { return form_; }
    int mark() const { return mark_; }
    bool restart() const { return restart_; }
    const uint32_t* mask() const { return mask_; }

private:
    static constexpr int SegmentEnd = -2;

    bool Fail()
    {
        corrupt_ = true;
        return false;
    }

    // Reads the code at the bit position and takes its expansion; false at a code 0.
    bool ReadCode()
    {
        if (bitPos_ < 0 || bitPos_ + width_ > codeLimit_) return Fail();
        const uint8_t* p = blk_ + (bitPos_ >> 3);
        const uint32_t window = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        const int code = static_cast<int>(window >> (24 - (bitPos_ & 7) - width_)) & ((1 << width_) - 1);
        bitPos_ += width_;
        if (code == 0) return false;
        const uint32_t from = s_.expansionStart[static_cast<size_t>(code)];
        if (from == TooLong) return Fail();
        uint32_t to = s_.expansionStart[static_cast<size_t>(code) + 1];
        if (to == TooLong) to = NextStart(code);
        at_ = s_.expansion.data() + from;
        end_ = s_.expansion.data() + to;
        return true;
    }

    uint32_t NextStart(int code) const
    {
        size_t c = static_cast<size_t>(code) + 1;
        while (s_.expansionStart[c] == TooLong) ++c;
        return s_.expansionStart[c];
    }

    // The next byte of the expanded stream, SegmentEnd at a code 0, -1 on failure.
    int NextByte()
    {
        while (at_ == end_) {
            if (!ReadCode()) return corrupt_ ? -1 : SegmentEnd;
        }
        return *at_++;
    }

    const Session& s_;
    const LexiconInfo& lex_;
    const uint8_t* blk_;
    int size_;
    int bound_;
    int width_ = 12;
    int entry_;
    int codeLimit_;
    int bitPos_ = 0;
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    char word_[MaxWord + 1] = {};
    int length_ = 0;
    int kept_ = 0;
    int prevLength_ = 0;
    bool prevOwnMarks_ = false;
    uint32_t mask_[2] = {0, 0};
    uint16_t form_ = 0;
    int mark_ = 0;
    bool restart_ = false;
    bool corrupt_ = false;
};


// Scans one block for the word. 1: beyond the word (stop), 0: go on, -1: corrupt.
int ScanBlockExact(Session& s, const char* word, int length)
{
    const bool restarts = s.lexicon.Version == RestartVersion;
    const int bound = restarts ? s.block[s.lexicon.BlockSize - 1] : 0;
    // A jump passes over the words that share the restart word's head; they
    // share at most m characters with it, so the head is never longer than m.
    const int head = std::min({bound >= 5 ? 5 : 4, bound, length});
    const int formClasses = s.lexicon.FormClassesSize / FormClassSize;
    BlockReader r(s, bound);
    // The comparison is kept incrementally: the previous word's common prefix
    // with the search word and its order.
    int common = 0, order = 0;
    bool known = false;
    while (r.Next()) {
        const int kept = r.kept();
        if (!known || kept <= common) {
            common = known ? kept : 0;
            known = true;
            const int n = std::min(r.length(), length);
            while (common < n && r.word()[common] == word[common]) ++common;
            if (common < n)
                order = static_cast<unsigned char>(r.word()[common]) < static_cast<unsigned char>(word[common]) ? -1 : 1;
            else
                order = r.length() < length ? -1 : r.length() > length ? 1 : 0;
        }
        const int cmp = order;
        if (restarts && r.restart()) {
            // Every word up to the next restart word shares this one's head:
            // when the head already sorts below the word, they all do.
            const bool jump = cmp < 0 && common < head;
            if (!r.TakeEntry(jump)) return r.corrupt() ? -1 : 0;
            if (jump) {
                known = false;
                continue;
            }
        }
        if (cmp > 0) return 1;
        if (cmp < 0) continue;
        if (r.form() == 0 || r.form() > formClasses) return -1;
        if (s.check.FormCount >= MaxForms) continue;
        const int at = s.check.FormCount;
        DecodeFormClass(s, r.mark(), at, r.form(), false);
        FoundForm& f = s.forms[at];
        if (!FormMeetsSubsets(s, f.SubsetFlags)) continue;
        if (f.CaseClass == CaseInitial) MaskSet(f.CapitalMask, 0);
        else if (f.CaseClass == CaseAllUpper)
            for (int p = 0; p < length; ++p) MaskSet(f.CapitalMask, p);
        else if (f.CaseClass == CaseMixed) {
            f.CapitalMask[0] = r.mask()[0];
            f.CapitalMask[1] = r.mask()[1];
        }
        ++s.check.FormCount;
    }
    return r.corrupt() ? -1 : 0;
}

}  // namespace

int FindBlockRange(const Session& s, const char* text, int first, int last, int& count)
{
    const LexiconInfo& lex = s.lexicon;
    uint8_t key[4];
    KeyOf(lex, text, first, last, key);
    count = 0;
    int lo = 0, hi = lex.BlockCount - 1, result = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareKey(lex, s, mid, key);
        if (c == 0) {
            result = mid;
            break;
        }
        if (c < 0) {
            result = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    // A word with this head may also end the block before the first equal key.
    while (result > 0 && CompareKey(lex, s, result, key) == 0) {
        --result;
        ++count;
    }
    while (result + count + 1 < lex.BlockCount && CompareKey(lex, s, result + count + 1, key) == 0) ++count;
    return result;
}

int SearchWord(Session& s, const char* word, int length)
{
    if (length <= 0 || length > s.lexicon.MaxWordLength) return ResultNotFound;
    s.check.SelectedFormFlags = 0;
    s.check.FormCount = 0;
    int count = 0;
    int first = FindBlockRange(s, word, 0, length - 1, count);
    int lastBlock = std::min<int>(first + count, s.lexicon.BlockCount - 1);
    if (count > 1) {
        // Several blocks share the key: their first words tell which two or
        // three can hold the word.
        int b = first + 1;
        int order = 0;
        for (;; ++b) {
            if (!LoadBlock(s, b)) return ResultNotFound;
            BlockReader r(s, 0);
            if (!r.Next()) return ResultNotFound;  // a block without a first word is corrupt
            const int n = std::min(r.length(), length);
            const int c = std::memcmp(r.word(), word, static_cast<size_t>(n));
            order = c != 0 ? c : r.length() - length;
            if (order >= 0 || b >= lastBlock) break;
        }
        first = b - 1;
        lastBlock = std::min<int>(first + (order == 0 ? 2 : 1), s.lexicon.BlockCount - 1);
    }
    for (int n = first; n <= lastBlock; ++n) {
        if (!LoadBlock(s, n)) {
            s.check.FormCount = 0;
            return ResultNotFound;
        }
        const int r = ScanBlockExact(s, word, length);
        if (r < 0) {
            s.check.FormCount = 0;
            return ResultNotFound;
        }
        if (r > 0) break;
    }
    if (s.check.FormCount == 0) return ResultNotFound;
    const uint8_t code = s.check.CaseCode;
    for (int i = 0; i < s.check.FormCount; ++i) {
        const uint8_t cls = s.forms[i].CaseClass;
        if (cls == code || (cls == 4 && code == 0)) {
            s.check.SelectedFormFlags = s.forms[i].FormFlags;
            break;
        }
    }
    return ResultFound;
}

int VisitBlock(Session& s, int n, RecordVisitor& visitor)
{
    if (n < 0 || n >= s.lexicon.BlockCount || !LoadBlock(s, n)) return -1;
    const bool restarts = s.lexicon.Version == RestartVersion;
    const int bound = restarts ? s.block[s.lexicon.BlockSize - 1] : 0;
    BlockReader r(s, bound);
    while (r.Next()) {
        const BlockRecord record{r.word(), r.length(), r.kept(), r.form(), r.mark(), restarts && r.restart(), r.mask()};
        const RecordStep step = visitor.Visit(record);
        if (step == RecordStep::Stop) return 1;
        if (record.restart && !r.TakeEntry(step == RecordStep::Jump)) break;
    }
    return r.corrupt() ? -1 : 0;
}

}  // namespace pelmac

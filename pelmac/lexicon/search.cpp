// The exact search: block range by key, block loading, code expansion and
// the word records of a block.
#include <algorithm>
#include <cstring>
#include <optional>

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

uint32_t KeyValue(const LexiconInfo& lex, const uint8_t* key)
{
    return Be32(key) & (0xFFFFFFFFu << (32 - 8 * lex.KeyLength));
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

    // Whether both readers go on alike from here.
    bool SameState(const BlockReader& o) const
    {
        return bitPos_ == o.bitPos_ && at_ == o.at_ && end_ == o.end_ && entry_ == o.entry_ && length_ == o.length_ &&
               std::memcmp(word_, o.word_, static_cast<size_t>(length_)) == 0 && prevLength_ == o.prevLength_ &&
               prevOwnMarks_ == o.prevOwnMarks_ && mask_[0] == o.mask_[0] && mask_[1] == o.mask_[1] &&
               form_ == o.form_ && mark_ == o.mark_ && restart_ == o.restart_ && !corrupt_ && !o.corrupt_;
    }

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


// Without compounds and elisions the decoding depends on the form index
// alone: every form index decoded once, through the slot at.
[[gnu::noinline]] void DecodePlainForms(Session& s, int at)
{
    const size_t formClasses = static_cast<size_t>(s.lexicon.FormClassesSize / FormClassSize);
    s.plainForms.resize(formClasses);
    for (size_t i = 0; i < formClasses; ++i) {
        DecodeFormClass(s, 0, at, static_cast<uint16_t>(i + 1), false);
        s.plainForms[i] = s.forms[at];
    }
}

// Adds the form of a record that matches the word, when there is room and it meets the subsets.
inline void TakeForm(Session& s, int mark, uint16_t form, const uint32_t mask[2], int length)
{
    if (s.check.FormCount >= MaxForms) return;
    const int at = s.check.FormCount;
    FoundForm& f = s.forms[at];
    if (!s.lexicon.CompoundTableSize && !s.affix.TableSize) {
        if (s.plainForms.empty()) DecodePlainForms(s, at);
        f = s.plainForms[form - 1u];
    } else {
        DecodeFormClass(s, mark, at, form, false);
    }
    if (!FormMeetsSubsets(s, f.SubsetFlags)) return;
    if (f.CaseClass == CaseInitial) MaskSet(f.CapitalMask, 0);
    else if (f.CaseClass == CaseAllUpper)
        for (int p = 0; p < length; ++p) MaskSet(f.CapitalMask, p);
    else if (f.CaseClass == CaseMixed) {
        f.CapitalMask[0] = mask[0];
        f.CapitalMask[1] = mask[1];
    }
    ++s.check.FormCount;
}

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
        TakeForm(s, r.mark(), r.form(), r.mask(), length);
    }
    return r.corrupt() ? -1 : 0;
}

uint64_t HeadOf(const char* text, int length)
{
    uint64_t h = 0;
    for (int i = 0; i < 8; ++i) h = h << 8 | (i < length ? static_cast<unsigned char>(text[i]) : 0u);
    return h;
}

// Letters are never 0, so equal heads mean equal first 8 letters and, for
// words shorter than that, equal lengths.
int CompareRecord(const DecodedRecord& r, const char* letters, uint64_t head, const char* word, int length)
{
    if (r.head != head) return r.head < head ? -1 : 1;
    if (r.length <= 8 || length <= 8) return r.length - length;
    const int c = std::memcmp(letters + r.text + 8, word + 8, static_cast<size_t>(std::min<int>(r.length, length) - 8));
    return c != 0 ? c : r.length - length;
}

// Either text may be empty with a null pointer (a record without letters).
int CompareText(const char* a, int an, const char* b, int bn)
{
    const int n = std::min(an, bn);
    const int c = n > 0 ? std::memcmp(a, b, static_cast<size_t>(n)) : 0;
    return c != 0 ? c : an - bn;
}

int CommonPrefix(const char* a, int an, const char* b, int bn)
{
    int n = 0;
    while (n < an && n < bn && a[n] == b[n]) ++n;
    return n;
}

// Decodes the loaded block n into d. The decoded records stand in for the
// scan only where they answer as it does: the block reads to its end without
// fault, its words are in order, and every restart jump passes over words
// that share the restart word's head and lands where reading on arrives.
void DecodeBlock(Session& s, DecodedBlock& d)
{
    d.state = DecodedBlock::AsItStands;
    d.records.clear();
    d.letters.clear();
    const bool restarts = s.lexicon.Version == RestartVersion;
    const int bound = restarts ? s.block[s.lexicon.BlockSize - 1] : 0;
    const int head = std::min(bound >= 5 ? 5 : 4, bound);
    BlockReader r(s, bound);
    // The jump of the last restart word: where it lands, or the block's end.
    std::optional<BlockReader> jumped;
    bool pending = false, jumpEnds = false;
    int restartAt = -1;
    auto text = [&](int i) { return d.letters.data() + d.records[static_cast<size_t>(i)].text; };
    while (r.Next()) {
        const int at = static_cast<int>(d.records.size());
        if (pending && r.restart() && !jumpEnds) {
            if (!r.SameState(*jumped)) return;
            pending = false;
        } else if (pending) {
            // Passed over by the jump: must share the restart word's head.
            const DecodedRecord& from = d.records[static_cast<size_t>(restartAt)];
            if (CommonPrefix(text(restartAt), from.length, r.word(), r.length()) < head) return;
        }
        if (at > 0) {
            const DecodedRecord& prev = d.records.back();
            if (CompareText(text(at - 1), prev.length, r.word(), r.length()) > 0) return;
        }
        DecodedRecord rec{};
        rec.head = HeadOf(r.word(), r.length());
        rec.text = static_cast<uint32_t>(d.letters.size());
        rec.length = static_cast<uint8_t>(r.length());
        rec.mark = static_cast<uint8_t>(r.mark());
        rec.form = r.form();
        rec.mask[0] = r.mask()[0];
        rec.mask[1] = r.mask()[1];
        d.letters.insert(d.letters.end(), r.word(), r.word() + r.length());
        d.records.push_back(rec);
        if (restarts && r.restart()) {
            if (pending) return;  // the previous jump landed on no restart word
            jumped.emplace(r);
            if (!r.TakeEntry(false)) return;
            if (jumped->TakeEntry(true)) {
                if (!jumped->Next()) {
                    if (jumped->corrupt()) return;
                    jumpEnds = true;
                } else {
                    jumpEnds = false;
                }
            } else {
                if (jumped->corrupt()) return;
                jumpEnds = true;
            }
            pending = true;
            restartAt = at;
        }
    }
    if (r.corrupt() || (pending && !jumpEnds)) return;
    d.state = DecodedBlock::Decoded;
    d.records.shrink_to_fit();
    d.letters.shrink_to_fit();
}

// The decoded block n, or nullptr when it is scanned as it stands (or cannot be read).
const DecodedBlock* Decoded(Session& s, int n, bool& readable)
{
    readable = true;
    DecodedBlock& d = s.decoded[static_cast<size_t>(n)];
    if (d.state == DecodedBlock::Unread) {
        if (!LoadBlock(s, n)) {
            readable = false;
            return nullptr;
        }
        if (s.decodedBytes > MaxDecodedBytes) {
            for (DecodedBlock& other : s.decoded) other = DecodedBlock{};
            s.decodedBytes = 0;
        }
        DecodeBlock(s, d);
        s.decodedBytes += d.records.capacity() * sizeof(DecodedRecord) + d.letters.capacity();
    }
    return d.state == DecodedBlock::Decoded ? &d : nullptr;
}

// ScanBlockExact over a decoded block.
int ScanDecoded(Session& s, const DecodedBlock& d, const char* word, int length)
{
    const auto& recs = d.records;
    const char* letters = d.letters.data();
    const uint64_t head = HeadOf(word, length);
    const auto at = std::partition_point(recs.begin(), recs.end(), [&](const DecodedRecord& r) {
        return CompareRecord(r, letters, head, word, length) < 0;
    });
    const int formClasses = s.lexicon.FormClassesSize / FormClassSize;
    for (auto it = at; it != recs.end(); ++it) {
        if (CompareRecord(*it, letters, head, word, length) > 0) return 1;
        if (it->form == 0 || it->form > formClasses) return -1;
        if (s.index.capture) {
            s.index.capture->push_back(&*it);
            continue;
        }
        TakeForm(s, it->mark, it->form, it->mask, length);
    }
    return 0;
}

}  // namespace

int FindBlockRange(const Session& s, const char* text, int first, int last, int& count)
{
    const LexiconInfo& lex = s.lexicon;
    uint8_t key[4];
    KeyOf(lex, text, first, last, key);
    count = 0;
    int lo = 0, hi = lex.BlockCount - 1, result = 0;
    const bool fast = s.keyValues.size() == static_cast<size_t>(lex.BlockCount);
    const uint32_t value = KeyValue(lex, key);
    auto compare = [&](int n) {
        if (!fast) return CompareKey(lex, s, n, key);
        const uint32_t other = s.keyValues[static_cast<size_t>(n)];
        return other < value ? -1 : other > value ? 1 : 0;
    };
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = compare(mid);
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
    while (result > 0 && compare(result) == 0) {
        --result;
        ++count;
    }
    while (result + count + 1 < lex.BlockCount && compare(result + count + 1) == 0) ++count;
    return result;
}

namespace {

// The forms of the word in the blocks its key points at; false when the
// search finds nothing (a damaged or unreadable block).
bool CollectForms(Session& s, const char* word, int length)
{
    int count = 0;
    int first = FindBlockRange(s, word, 0, length - 1, count);
    int lastBlock = std::min<int>(first + count, s.lexicon.BlockCount - 1);
    if (count > 1) {
        // Several blocks share the key: their first words tell which two or
        // three can hold the word.
        int b = first + 1;
        int order = 0;
        for (;; ++b) {
            bool readable = true;
            if (const DecodedBlock* d = Decoded(s, b, readable)) {
                if (d->records.empty()) return false;
                const DecodedRecord& r = d->records.front();
                order = CompareText(d->letters.data() + r.text, r.length, word, length);
            } else {
                if (!readable || !LoadBlock(s, b)) return false;
                BlockReader r(s, 0);
                if (!r.Next()) return false;  // a block without a first word is corrupt
                order = CompareText(r.word(), r.length(), word, length);
            }
            if (order >= 0 || b >= lastBlock) break;
        }
        first = b - 1;
        lastBlock = std::min<int>(first + (order == 0 ? 2 : 1), s.lexicon.BlockCount - 1);
    }
    for (int n = first; n <= lastBlock; ++n) {
        bool readable = true;
        const DecodedBlock* d = Decoded(s, n, readable);
        if (!d && (!readable || !LoadBlock(s, n))) return false;
        const int r = d ? ScanDecoded(s, *d, word, length) : ScanBlockExact(s, word, length);
        if (r < 0) return false;
        if (r > 0) break;
    }
    return true;
}

uint64_t Load64(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t Load32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint64_t Mix(uint64_t a, uint64_t b)
{
    const uint64_t x = (a ^ (b * 0xD6E8FEB86659FD93ull)) * 0x9E3779B97F4A7C15ull;
    return x ^ (x >> 31);
}

// The index lives only in memory, so its hash is free to read the word a
// word at a time; every read stays inside the letters.
inline uint32_t IndexHash(const char* word, int length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(word);
    const int n = std::max(length, 0);
    uint64_t a = 0, b = 0;
    if (n >= 8) {
        a = Load64(p);
        b = Load64(p + n - 8);
        for (int i = 8; i < n - 8; i += 8) a = Mix(a ^ Load64(p + i), 0xA0761D6478BD642Full);
    } else if (n >= 4) {
        a = Load32(p);
        b = Load32(p + n - 4);
    } else if (n > 0) {
        a = static_cast<uint64_t>(p[0]) << 16 | static_cast<uint64_t>(p[n / 2]) << 8 | p[n - 1];
    }
    const uint64_t h = Mix(a ^ 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(n), b ^ 0xD6E8FEB86659FD93ull);
    return static_cast<uint32_t>(h ^ (h >> 32));
}

// Words are short: loads of 8 or 4 bytes beat the library call. Two loads
// that overlap cover 4 to 8 bytes; every read stays inside the letters.
bool SameLetters(const uint8_t* a, const char* word, int length)
{
    const auto* b = reinterpret_cast<const unsigned char*>(word);
    if (length >= 8) {
        for (int i = 0; i + 8 <= length; i += 8)
            if (Load64(a + i) != Load64(b + i)) return false;
        return Load64(a + length - 8) == Load64(b + length - 8);
    }
    if (length >= 4) return Load32(a) == Load32(b) && Load32(a + length - 4) == Load32(b + length - 4);
    for (int i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

const uint8_t* LettersOf(const WordIndex& x, const WordIndex::Slot& slot)
{
    return slot.inlined ? reinterpret_cast<const uint8_t*>(slot.letters) : x.data.data() + slot.data;
}

// The slot of the word in the index: its own, or the empty one where it would go.
inline WordIndex::Slot& IndexSlot(Session& s, const char* word, int length)
{
    WordIndex& x = s.index;
    const uint32_t hash = IndexHash(word, length);
    const uint16_t tag = static_cast<uint16_t>(hash >> 16);
    const uint32_t mask = static_cast<uint32_t>(x.slots.size() - 1);
    for (uint32_t at = hash & mask;; at = (at + 1) & mask) {
        WordIndex::Slot& slot = x.slots[at];
        if (slot.length == 0) return slot;
        if (slot.tag == tag && slot.length == length && SameLetters(LettersOf(x, slot), word, length)) return slot;
    }
}

// Whether TakeForm reads the capital mask for this form index.
bool FormIsMixed(const Session& s, uint16_t form)
{
    const uint8_t* b = s.sections[SecFormClasses].data() + (form - 1) * FormClassSize;
    return (b[2] >> 5) == CaseMixed;
}

// Decodes every block and searches every word once. Refused when the
// lexicon is large or any block has to be scanned as it stands. The decoded
// blocks are let go once the index holds what the search needs.
void BuildIndex(Session& s)
{
    WordIndex& x = s.index;
    x.state = WordIndex::Refused;
    const size_t blocks = s.decoded.size();
    if (blocks * static_cast<size_t>(s.lexicon.BlockSize) > MaxIndexedBody) return;
    size_t words = 0;
    for (size_t n = 0; n < blocks; ++n) {
        bool readable = true;
        const DecodedBlock* d = Decoded(s, static_cast<int>(n), readable);
        if (!d) return;
        words += d->records.size();
    }
    for (const DecodedBlock& d : s.decoded)
        if (d.state != DecodedBlock::Decoded) return;  // dropped on the way
    size_t size = 16;
    while (size < 2 * words) size *= 2;
    x.slots.assign(size, WordIndex::Slot{});
    x.data.clear();
    std::vector<const DecodedRecord*> found;
    x.capture = &found;
    bool fits = true;
    for (const DecodedBlock& d : s.decoded) {
        for (const DecodedRecord& r : d.records) {
            const char* text = d.letters.data() + r.text;
            WordIndex::Slot& slot = IndexSlot(s, text, r.length);
            if (slot.length) continue;
            found.clear();
            const bool any = CollectForms(s, text, r.length);
            fits = fits && found.size() < WordIndex::NoMatch && x.data.size() < 0xFFFF0000u;
            slot.length = r.length;
            slot.tag = static_cast<uint16_t>(IndexHash(text, r.length) >> 16);
            slot.count = any ? static_cast<uint8_t>(found.size()) : WordIndex::NoMatch;
            // A mask is read only for a form of mixed capitals.
            const DecodedRecord* only = found.size() == 1 ? found[0] : nullptr;
            if (only && r.length <= WordIndex::InlineLetters &&
                ((only->mask[0] | only->mask[1]) == 0 || !FormIsMixed(s, only->form))) {
                slot.inlined = 1;
                slot.mark = only->mark;
                slot.form = only->form;
                std::memcpy(slot.letters, text, r.length);
                continue;
            }
            slot.data = static_cast<uint32_t>(x.data.size());
            x.data.insert(x.data.end(), text, text + r.length);
            for (const DecodedRecord* m : found) {
                const uint8_t match[WordIndex::MatchSize] = {
                    static_cast<uint8_t>(m->form), static_cast<uint8_t>(m->form >> 8), m->mark,
                    static_cast<uint8_t>(m->mask[0]), static_cast<uint8_t>(m->mask[0] >> 8),
                    static_cast<uint8_t>(m->mask[0] >> 16), static_cast<uint8_t>(m->mask[0] >> 24),
                    static_cast<uint8_t>(m->mask[1]), static_cast<uint8_t>(m->mask[1] >> 8),
                    static_cast<uint8_t>(m->mask[1] >> 16), static_cast<uint8_t>(m->mask[1] >> 24)};
                x.data.insert(x.data.end(), match, match + WordIndex::MatchSize);
            }
        }
    }
    x.capture = nullptr;
    if (!fits) {
        x.slots = {};
        x.data = {};
        return;
    }
    x.data.shrink_to_fit();
    for (DecodedBlock& d : s.decoded) d = DecodedBlock{};
    s.decodedBytes = 0;
    x.state = WordIndex::Built;
}

// What the search would find, from the index.
bool IndexedForms(Session& s, const char* word, int length)
{
    const WordIndex::Slot& slot = IndexSlot(s, word, length);
    if (slot.length == 0) return true;  // in no record: nothing to find
    if (slot.count == WordIndex::NoMatch) return false;
    if (slot.inlined) {
        static constexpr uint32_t none[2] = {0, 0};
        TakeForm(s, slot.mark, slot.form, none, length);
        return true;
    }
    const uint8_t* m = s.index.data.data() + slot.data + length;
    for (int k = 0; k < slot.count; ++k, m += WordIndex::MatchSize) {
        const uint32_t mask[2] = {
            static_cast<uint32_t>(m[3]) | static_cast<uint32_t>(m[4]) << 8 | static_cast<uint32_t>(m[5]) << 16 |
                static_cast<uint32_t>(m[6]) << 24,
            static_cast<uint32_t>(m[7]) | static_cast<uint32_t>(m[8]) << 8 | static_cast<uint32_t>(m[9]) << 16 |
                static_cast<uint32_t>(m[10]) << 24};
        TakeForm(s, m[2], static_cast<uint16_t>(m[0] | m[1] << 8), mask, length);
    }
    return true;
}

}  // namespace

bool PrepareWordIndex(Session& s)
{
    const size_t blocks = static_cast<size_t>(s.lexicon.BlockCount);
    if (s.decoded.size() != blocks) {
        s.decoded.assign(blocks, {});
        s.keyValues.resize(blocks);
        for (size_t n = 0; n < blocks; ++n) s.keyValues[n] = KeyValue(s.lexicon, s.sections[SecBlockKeys].data() + 4 * n);
    }
    if (s.index.state == WordIndex::Unbuilt) BuildIndex(s);
    return s.index.state == WordIndex::Built;
}

int SearchWord(Session& s, const char* word, int length)
{
    if (length <= 0 || length > s.lexicon.MaxWordLength) return ResultNotFound;
    s.check.SelectedFormFlags = 0;
    s.check.FormCount = 0;
    const bool any = WordIndexReady(s) ? IndexedForms(s, word, length) : CollectForms(s, word, length);
    if (!any) {
        s.check.FormCount = 0;
        return ResultNotFound;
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

// Token machine, segmentation into stem, prefix element, derivation, ending
// and compound members, and the special forms (numbers with suffixes,
// hyphenated words, particles).
#include "analyse.h"

#include <algorithm>
#include <cstring>

namespace tovrin {

namespace {

// WordAnalysis::Segment passes this as the limit at which Segmenter::Stop ends the search.
constexpr int MaxAnalyses = 32;
// Longest text in bytes. marks_ has one more entry because it is indexed by end position, which
// runs from 0 to the text length itself.
constexpr int MaxText = 64;

// Puts the bytes together one by one, so neither row alignment nor host byte order matters: bytes
// 25 80 give 0x8025.
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A piece found in a word table: its class from P (and, for a B piece, its
// requirements from Q).
struct Piece {
    // start and len are byte positions in the whole text, also for endings, which are found in the
    // reversed text and converted back.
    int start = 0, len = 0;
    bool ok = false;
    uint8_t cls = 0;      // P class character (A, B) or Q class character (C)
    uint16_t flags = 0;   // P flags
    uint8_t qCls = 0;     // Q class character (B, C)
    // Condition on the piece to the left: under mask, its flags must equal required. Join makes
    // the test.
    uint16_t required = 0, mask = 0;
};

// Fills the class and flags that describe the piece as a left neighbour or as the word's end.
// Returns false when the table gives no row, and the callers then drop the piece.
bool ReadP(const PlainTable& p, int row, Piece& x)
{
    const uint8_t* r = p.Row(row);
    if (!r) return false;
    x.cls = r[0];
    x.flags = Le16(r + 1);
    return true;
}

// Fills what the piece demands from its left neighbour. The class goes to qCls, so a B piece keeps
// its own P class in cls beside it.
bool ReadQ(const PlainTable& q, int row, Piece& x)
{
    const uint8_t* r = q.Row(row);
    if (!r) return false;
    x.qCls = r[0];
    x.required = Le16(r + 1);
    x.mask = Le16(r + 3);
    return true;
}

// Searches one text for all its segmentations. Run picks the stems from table A and groups them
// into member lists. Ending tries to reach the end of the text from the last member, directly,
// through an ending, or through a B piece with or without an ending. Accept then applies the flag
// rules for the path taken, and Record stores the result. An object serves one text: its marks and
// its list of endings belong to that text.
class Segmenter {
public:
    // The container, text and result list are held by reference and must outlive the object. The
    // text may not be longer than MaxText, or end positions would run past marks_; SegmentWord
    // checks this first.
    Segmenter(Analyser& a, const std::string& t, int flags, std::vector<Analysis>& out, int max)
        : a_(a), c_(*a.container), t_(t), n_(static_cast<int>(t.size())), flags_(flags), out_(out), max_(max)
    {
        std::memset(marks_, 0, sizeof marks_);
    }

    int Run();

private:
    bool Hu() const { return c_.IsHungarian; }
    // A table error, a full result list or a compound over the syllable limit ends the whole
    // search, not just the current branch. Analyses already recorded stay in out_.
    bool Stop() const
    {
        return err_ < 0 || static_cast<int>(out_.size()) >= max_ || (a_.outcomeFlags & OutSyllables);
    }
    // The Polish mask leaves bits 0x40 and 0x80 free, so 0x8025, 0x8065, 0x80A5 and 0x80E5 all
    // count as prefixes; Polish2 tells those four apart.
    static bool Prefix(const Piece& p, bool hu)
    {
        return hu ? (p.flags & 0x800F) == 0x8001 : (p.flags & 0x803F) == 0x8025;
    }
    // In Hungarian bit 0 is left out of the test, and Usable reads it to choose the outcome. The
    // Polish pattern has bit 0 set, so there the outcome is OutRefusedForm.
    static bool Restricted(const Piece& p, bool hu)
    {
        return hu ? (p.flags & 0x800E) == 0x800E : (p.flags & 0x80FF) == 0x80F5;
    }
    // The comparison is for equality, so a position that also carries OutRestricted stays blocked
    // even under FlagExcused.
    bool Excused(int mark) const { return mark == OutRefusedForm && (flags_ & FlagExcused); }
    // Bit 0x8000 of the left piece selects which of the two pair tables governs what may follow
    // it.
    const PairTable& Sign(uint16_t flags) const { return c_.pairs[(flags & 0x8000) ? 1 : 0]; }
    // Asks whether a piece may be the last one in the word, by pairing its class with a
    // pseudo-class for the word end: 'd' for Hungarian pieces with bit 0x8000 clear, 'a'
    // otherwise.
    bool EndTest(uint8_t cls, uint16_t flags) const
    {
        const char end = (Hu() && !(flags & 0x8000)) ? 'd' : 'a';
        return TestPair(Sign(flags), static_cast<int8_t>(cls), end);
    }
    // Both the class pair and the masked flags must fit. With required 0x0002 and mask 0x0006,
    // left flags 0x8002 pass, while 0x8006 differs in bit 4 and fails.
    bool Join(const Piece& left, uint8_t rightCls, uint16_t required, uint16_t mask) const
    {
        return TestPair(Sign(left.flags), static_cast<int8_t>(left.cls), static_cast<int8_t>(rightCls)) &&
               ((left.flags ^ required) & mask) == 0;
    }

    // Pieces of table A or B starting at `start`.
    std::vector<Piece> Lookup(ContainerTable& table, int start, bool bTable);
    const std::vector<Piece>& Endings();
    bool Usable(const Piece& p);
    void Ending(const std::vector<Piece>& members, int rule);
    void Record(const std::vector<Piece>& members, const Piece* b, const Piece* e);
    // shape says what follows the last member: 0 nothing, 1 an ending, 2 a B piece, 3 a B piece
    // and an ending. b is null for shapes 0 and 1, and e is null for shapes 0 and 2.
    bool Accept(int rule, int shape, const std::vector<Piece>& m, const Piece* b, const Piece* e) const;
    bool Polish1(int shape, const Piece& c, const Piece* e) const;
    bool Polish2(const std::vector<Piece>& m, const Piece* e) const;
    bool Compound(int shape, const std::vector<Piece>& m, const Piece* b) const;
    int Vowels(int from, int to) const;

    Analyser& a_;
    LexiconContainer& c_;
    const std::string& t_;
    int n_;
    int flags_;
    std::vector<Analysis>& out_;
    int max_;
    int err_ = 0;
    // Outcome bits per end position, left by restricted pieces that end there. They block other
    // segmentations with a boundary at the same place, so the order in which pieces are visited
    // affects the result.
    uint8_t marks_[MaxText + 1];
    bool endingsRead_ = false;
    std::vector<Piece> endings_;
    // Scratch rows shared by Lookup and Endings. Both copy what they need into Piece objects
    // before returning, so nested lookups may overwrite it.
    std::vector<uint8_t> rows_;
};

// Names the path by which Run built the member list, because the same flags are judged differently
// after a prefix, after "leg" or in a compound.
enum Rule { RuleSimple = 1, RulePrefix = 2, RuleSuperlative = 3, RuleCompound2 = 4, RuleCompound3 = 5 };

// Returns by value, since callers loop over one result while looking up the next. The list is
// empty at the end of the text, after an earlier error, or when this lookup fails; in the last
// case err_ holds the code and Run returns it.
std::vector<Piece> Segmenter::Lookup(ContainerTable& table, int start, bool bTable)
{
    std::vector<Piece> pieces;
    if (start >= n_ || err_ < 0) return pieces;
    const int r = LookupPrefixes(table, reinterpret_cast<const uint8_t*>(t_.data()) + start, n_ - start, rows_);
    if (r < 0) {
        err_ = r;
        return pieces;
    }
    const int rb = table.RowBytes();
    for (int i = 0; i < r; ++i) {
        const uint8_t* row = rows_.data() + static_cast<size_t>(i) * rb;
        Piece p;
        p.start = start;
        p.len = row[0];
        // A zero length would add an empty piece, and a length past the text would give an end
        // position outside marks_.
        if (p.len == 0 || start + p.len > n_) continue;
        // A row holds the length in byte 0, the P row number in bytes 1-2 and, in table B, the Q
        // row number in bytes 3-4. The numbers are read as signed.
        p.ok = ReadP(c_.P, static_cast<int16_t>(Le16(row + 1)), p);
        if (p.ok && bTable) p.ok = ReadQ(c_.Q, static_cast<int16_t>(Le16(row + 3)), p);
        if (p.ok) pieces.push_back(p);
    }
    return pieces;
}

// Finds the endings once per text and keeps them, because each stem and B piece is matched against
// the same list.
const std::vector<Piece>& Segmenter::Endings()
{
    if (endingsRead_) return endings_;
    // Set before the lookup, so that an empty or failed lookup is not repeated.
    endingsRead_ = true;
    // Table C is searched with the text reversed, which turns endings into prefixes. In a text of
    // 7 bytes a match of length 3 therefore starts at 4.
    std::string rev(t_.rbegin(), t_.rend());
    const int r = LookupPrefixes(c_.C, reinterpret_cast<const uint8_t*>(rev.data()), n_, rows_);
    if (r < 0) {
        err_ = r;
        return endings_;
    }
    const int rb = c_.C.RowBytes();
    for (int i = 0; i < r; ++i) {
        const uint8_t* row = rows_.data() + static_cast<size_t>(i) * rb;
        Piece e;
        e.len = row[0];
        e.start = n_ - e.len;
        if (e.len == 0 || e.len > n_) continue;
        if (ReadQ(c_.Q, static_cast<int16_t>(Le16(row + 1)), e)) {
            // Endings have no P row. Their Q class is copied to cls, where Join's callers and the
            // Polish rules read it.
            e.cls = e.qCls;
            endings_.push_back(e);
        }
    }
    return endings_;
}

// Decides whether a piece of table A may take part at all. It has side effects: it can mark an end
// position or raise outcomeFlags, so Run stores the answer for the first stems instead of asking
// again.
bool Segmenter::Usable(const Piece& p)
{
    const int end = p.start + p.len;
    if (Restricted(p, Hu())) {
        // The piece only leaves a mark here. outcomeFlags is raised later, when another piece or
        // the end of the word meets that mark.
        marks_[end] |= (p.flags & 1) ? OutRefusedForm : OutRestricted;
        return false;
    }
    if (marks_[end] && !Excused(marks_[end])) {
        a_.outcomeFlags |= marks_[end];
        return false;
    }
    if (Hu() && p.cls == 'C' && (p.flags & 0x8010) == 0x8010) return false;
    // For numerals each stem needs bits 2 and 4 set and bit 8 clear, with bit 1 free. A Hungarian
    // prefix such as 0x8001 gives 0x8000 under this mask and is refused too.
    if ((flags_ & FlagNumeral) && (p.flags & 0x800E) != 0x8006) return false;
    return true;
}

// The member list must not be empty.
void Segmenter::Record(const std::vector<Piece>& m, const Piece* b, const Piece* e)
{
    Analysis an;
    an.memberCount = static_cast<int>(m.size());
    // memberFlags has room for three members, the most that Run combines.
    for (size_t i = 0; i < m.size() && i < 3; ++i) an.memberFlags[i] = static_cast<int16_t>(m[i].flags);
    an.lastFlags = static_cast<int16_t>(m.back().flags);
    // Without a B piece the last member's flags stand in, so Hyphenated can compare bFlags of two
    // analyses without asking how they were built.
    an.bFlags = static_cast<int16_t>(b ? b->flags : m.back().flags);
    an.endingClass = e ? e->cls : 0;
    out_.push_back(an);
}

// Counts the vowels in [from, to). The class table is indexed by engine bytes, so each byte of the
// language code page is converted first.
int Segmenter::Vowels(int from, int to) const
{
    int v = 0;
    for (int i = from; i < to; ++i)
        v += (a_.alphabet->cls[a_.alphabet->toEngine[static_cast<uint8_t>(t_[i])]] & AlVowel) ? 1 : 0;
    return v;
}

// Polish rule for a stem without prefix, reached with shape 0 or 1, since Ending leaves before the
// B pieces in Polish.
bool Segmenter::Polish1(int shape, const Piece& c, const Piece* e) const
{
    if (shape == 0) {
        if (flags_ & FlagParticleLi) return false;
        // Before a split-off person ending a bare stem needs bit 0x8000 and a class other than
        // '6'.
        if (flags_ & FlagPersonEnding) return (c.flags & 0x8000) && c.cls != '6';
        return true;
    }
    if (shape != 1) return false;
    const uint8_t ec = e->cls;
    if (flags_ & FlagParticleLi) {
        // Before -li the stem must have bit 0x8000 clear and carry an ending of class h to k.
        if ((c.flags & 0x8000) || ec < 'h' || ec > 'k') return false;
    }
    // Class f is kept for the left part of a hyphenated word when the stem's 0x8003 bits read
    // 0x8000.
    if ((c.flags & 0x8003) == 0x8000 && ec == 'f' && !(flags_ & FlagLeftPart)) return false;
    if ((flags_ & FlagPersonEnding) && !(c.flags & 0x8000) && (ec < 'r' || ec > 'u')) return false;
    return (c.flags & 0x800F) != 0x8005;
}

// Polish rule for prefix plus stem. An ending is required, so a prefixed stem that fills the text
// to its end is refused.
bool Segmenter::Polish2(const std::vector<Piece>& m, const Piece* e) const
{
    if (!e || (flags_ & FlagParticleLi)) return false;
    const Piece& prefix = m[0];
    const Piece& c = m.back();
    const uint8_t ec = e->cls;
    if ((flags_ & FlagPersonEnding) && !(c.flags & 0x8000) && (ec < 'r' || ec > 'u')) return false;
    if ((c.flags & 0x8003) == 0x8000 && ec == 'f' && !(flags_ & FlagLeftPart)) return false;
    const bool inRstu = ec >= 'r' && ec <= 'u';
    // For these stems the prefix's flags decide. 0x80E5 has no further condition; 0x8065 and
    // 0x80A5 want the ending's 0x1300 bits clear, and 0x8065 also a small letter after the prefix;
    // 0x8025 wants at least one of the 0x1300 bits. If none fits, the test below refuses, because
    // the stem has bit 0x8000.
    if ((c.flags & 0x8003) == 0x8000) {
        const int pf = prefix.flags & 0x80FF;
        const uint8_t after = static_cast<uint8_t>(t_[prefix.len]);
        const bool lowerAfter = (a_.alphabet->cls[a_.alphabet->toEngine[after]] & AlLower) != 0;
        if (pf == 0x8065 && (e->required & 0x9303) == 0x8000 && lowerAfter) return true;
        if (pf == 0x80E5) return true;
        if (pf == 0x8025 && (e->required & 0x8003) == 0x8000 && (e->required & 0x1300)) return true;
        if (pf == 0x80A5 && (e->required & 0x9303) == 0x8000) return true;
    }
    if ((c.flags & 0x8000) || (e->required & 0x8000)) return false;
    return inRstu;
}

// The length is tested first, so a position at or near the end of the text gives false instead of
// an exception from compare.
bool StartsWith(const std::string& s, size_t at, const char* lit)
{
    const size_t n = std::strlen(lit);
    return s.size() >= at + n && s.compare(at, n, lit) == 0;
}

// Judges a Hungarian compound whose pieces already fit by class. Spelling at the joints comes
// first, then the syllable limit, then the flag combinations for two or three members.
bool Segmenter::Compound(int shape, const std::vector<Piece>& m, const Piece* b) const
{
    const uint16_t a = m[0].flags;
    const uint16_t last = m.back().flags;
    const uint16_t bf = b ? b->flags : 0;
    const int joinEnd = m.back().start + m.back().len;
    // Three equal letters, doubled digraphs meeting, or the same member twice.
    for (size_t k = 1; k < m.size(); ++k) {
        // j is the first byte of the right member. Positions outside the text read as '\0', so the
        // tests also work for one-letter members.
        const int j = m[k].start;
        auto at = [&](int i) { return i >= 0 && i < n_ ? t_[i] : '\0'; };
        if ((at(j - 2) == at(j - 1) && at(j - 1) == at(j)) || (at(j - 1) == at(j) && at(j) == at(j + 1)))
            return false;
        for (const char* dg : {"ggy", "lly", "nny", "tty", "ddz", "ssz", "ccs", "zzs"}) {
            std::string d(dg), lowEnd, lowStart;
            for (int i = std::max(0, j - 3); i < j; ++i)
                lowEnd.push_back(static_cast<char>(a_.alphabet->lower[static_cast<uint8_t>(t_[i])]));
            for (int i = j; i < std::min(n_, j + 2); ++i)
                lowStart.push_back(static_cast<char>(a_.alphabet->lower[static_cast<uint8_t>(t_[i])]));
            // Refuses a joint such as "ssz" followed by "sz": the left side ends in the doubled
            // digraph and the right begins with its last two letters.
            if (lowEnd == d && lowStart == d.substr(1)) return false;
        }
    }
    if (t_.compare(m[0].start, m[0].len, t_, m.back().start, m.back().len) == 0 && m[0].len == m.back().len)
        return false;
    if (!(flags_ & FlagExcused)) {
        bool limit;
        if (m.size() == 2) {
            // Bits 0x8003 must all be set, but 0x8006 under mask 0x800E is exempt: 0x8003 is
            // heavy, 0x8007 is not.
            auto heavy = [](uint16_t x) { return (x & 0x8003) == 0x8003 && (x & 0x800E) != 0x8006; };
            limit = heavy(a) || heavy(m[1].flags);
        } else {
            limit = Vowels(m[1].start, m[1].start + m[1].len) > 1 || (a & 0x8003) == 0x8003 ||
                    (last & 0x8003) == 0x8003;
        }
        // The count includes the B piece but not the ending, so inflection does not push a
        // compound over the limit.
        const int to = b ? b->start + b->len : joinEnd;
        // Six vowels still pass and seven do not. Setting OutSyllables also makes Stop end the
        // search for this text.
        if (limit && Vowels(0, to) > 6) {
            a_.outcomeFlags |= OutSyllables;
            return false;
        }
    }
    // Joins two numerals, both 0x8006 under mask 0x800E. Bit 0x10 ranks them: 0x8006 before 0x8016
    // is accepted at once, and two with the bit clear are accepted unless the second begins with a
    // form of "ezer". Other pairs, such as 0x8016 before 0x8006, pass only if the whole word
    // starts with "ezer" or "egyezer".
    auto numeral = [&]() {
        const uint16_t mm = m[1].flags;
        if ((a & 0x800E) == 0x8006 && (mm & 0x800E) == 0x8006) {
            if ((a & 0x801E) == 0x8006) {
                if ((mm & 0x801E) == 0x8016) return true;
                if ((mm & 0x801E) == 0x8006) {
                    const size_t s = m[1].start;
                    if (!StartsWith(t_, s, "ezer") && !StartsWith(t_, s, "egyezer") && !StartsWith(t_, s, "ezr") &&
                        !StartsWith(t_, s, "egyezr"))
                        return true;
                }
            }
            return StartsWith(t_, 0, "ezer") || StartsWith(t_, 0, "egyezer");
        }
        return false;
    };
    if (m.size() == 2) {
        const uint16_t mm = m[1].flags;
        if (shape <= 1) {
            if (shape == 1 && (mm & 0x800F) == 0x8000) return false;
            // The first member's mask leaves bit 8 free, so 0x800A may stand first, but as the
            // second member it fails.
            if ((a & 0x8006) == 0x8002 && (mm & 0x800E) == 0x8002) return true;
            return numeral();
        }
        if (shape == 3 && (bf & 0x800F) == 0x8000) return false;
        if ((mm & 0x800F) == 0x8000) return false;
        if ((bf & 0x8010) == 0x8010 && (bf & 0xE) != 6) return false;
        // A B piece can supply the required pattern when the second member itself lacks it,
        // because the derived word counts and not its base.
        if ((a & 0x8006) == 0x8002 && ((mm & 0x800E) == 0x8002 || (bf & 0x8006) == 0x8002)) return true;
        if ((a & 0x800E) == 0x800A && ((mm & 0x800E) == 0x8002 || (bf & 0x800E) == 0x8002)) return true;
        if ((a & 0x800F) == 0x8006 && (a & 0x8003) != 0x8003 && (mm & 0x800E) == 0x8002 &&
            (mm & 0x8003) != 0x8003) {
            // A numeral before a noun is accepted only when the noun continues with one of the
            // texts below. They are matched as beginnings, so further letters may follow.
            const size_t s = m[1].start + m[1].len;
            // These texts are written in the Hungarian code page.
            static const char* const kAfter[] = {"\xA3", "\x96", "j\xA3", "j\x96", "nyi", "s", "os", "es", "as",
                                                 "\x94s", "nk\x82nt", "onk\x82nt", "enk\x82nt", "ank\x82nt",
                                                 "\x94nk\x82nt"};
            for (const char* k : kAfter)
                if (StartsWith(t_, s, k)) return true;
            const std::string first = t_.substr(0, m[0].len);
            if (StartsWith(t_, s, "i") && (first == "nap" || first == "het" || first == "hav" || first == "\x82v"))
                return true;
        }
        return numeral();
    }
    // Three members need a derivation: bare or merely inflected forms are refused.
    if (shape < 2) return false;
    if (shape == 3 && (bf & 0x800F) == 0x8000) return false;
    // The last stem must have bit 0x8000 clear and the B piece must bring 0x8002. For example,
    // first 0x8002, last 0x0001 and B piece 0x8002 are accepted.
    return (last & 0x800F) != 0x8000 && !(last & 0x8000) && (bf & 0x8006) == 0x8002 &&
           !((bf & 0x8010) == 0x8010 && (bf & 0xE) != 6) && (a & 0x8006) == 0x8002;
}

// Applies the flag rules for one path and shape after the class pairs have matched. For compounds
// it may also raise OutSyllables in the analyser, although it is const.
bool Segmenter::Accept(int rule, int shape, const std::vector<Piece>& m, const Piece* b, const Piece* e) const
{
    const uint16_t c = m.back().flags;
    const uint16_t bf = b ? b->flags : 0;
    switch (rule) {
    case RuleSimple:
        if (!Hu()) return Polish1(shape, m.back(), e);
        switch (shape) {
        // Bit 0x1000 without 0x8000 means the piece cannot close the word: 0x1002 is refused,
        // 0x9002 is accepted.
        case 0: return (c & 0x9000) != 0x1000;
        case 1: return (c & 0x800F) != 0x8000;
        case 2: return (c & 0x800F) != 0x8000 && (bf & 0x9000) != 0x1000;
        // A piece reading 0x8000 under mask 0x800F takes nothing after it. That is tested on
        // whichever piece has something following: the stem, the B piece or both.
        default: return (c & 0x800F) != 0x8000 && (bf & 0x800F) != 0x8000;
        }
    case RulePrefix:
        if (!Hu()) return shape == 1 && Polish2(m, e);
        switch (shape) {
        case 0: return (c & 0x9000) == 0;
        case 1: return !(c & 0x8000);
        // After a prefix, the stem or the derivation must have bit 0x8000 clear. When only the B
        // piece does, the stem must still be one that accepts a continuation.
        case 2: return !(c & 0x8000) || ((bf & 0x9000) == 0 && (c & 0x800F) != 0x8000);
        default:
            return (!(c & 0x8000) && (bf & 0x800F) != 0x8000) || (!(bf & 0x8000) && (c & 0x800F) != 0x8000);
        }
    case RuleSuperlative: {
        if (shape < 2 || (shape == 3 && (bf & 0x800F) == 0x8000) || (c & 0x800F) == 0x8000) return false;
        const size_t after = m.back().start + m.back().len;
        // "bb" must come after the last stem. If "nagy" is that stem in "legnagyobb", the search
        // starts at 7 and finds it at 8.
        return t_.find("bb", after) != std::string::npos;
    }
    default:
        return Compound(shape, m, b);
    }
}

// Completes a member list in each way the tables allow and records what Accept passes. The list
// must be non-empty and its last piece is the left neighbour for what follows.
void Segmenter::Ending(const std::vector<Piece>& m, int rule)
{
    if (Stop()) return;
    const Piece& s = m.back();
    const int p = s.start + s.len;
    // A mark at the very end blocks any completion, since they all end there. This is where a
    // restricted whole word raises its outcome.
    if (marks_[n_] && !Excused(marks_[n_])) {
        a_.outcomeFlags |= marks_[n_];
        return;
    }
    if (p == n_) {
        if (EndTest(s.cls, s.flags) && Accept(rule, 0, m, nullptr, nullptr)) Record(m, nullptr, nullptr);
        return;
    }
    // Polish stems of class A stand without an ending or not at all.
    if (!Hu() && s.cls == 'A') return;
    for (const Piece& e : Endings()) {
        if (Stop()) return;
        // Unlike the tests at the word end, this one makes no exception for FlagExcused: any mark
        // at the stem's end rules out an ending there.
        if (e.start != p || marks_[p]) continue;
        if (!Join(s, e.cls, e.required, e.mask) || !Accept(rule, 1, m, nullptr, &e)) continue;
        // Endings of class n must begin with the stem's last letter doubled, as when a stem in t
        // is followed by an ending in t.
        if (Hu() && (s.flags & 0x8000) && e.cls == 'n' && !(p > 0 && t_[p] == t_[p - 1])) continue;
        Record(m, nullptr, &e);
    }
    if (!Hu() || Stop()) return;
    for (const Piece& b : Lookup(c_.B, p, true)) {
        if (Stop()) return;
        const int q = b.start + b.len;
        // A blocked end position abandons the remaining B pieces as well, not just this one.
        if (marks_[q] && !Excused(marks_[q])) {
            a_.outcomeFlags |= marks_[q];
            return;
        }
        // A B piece has two faces: its Q class and requirements are matched against the stem on
        // its left, and its P class and flags against the ending or word end on its right.
        if (!Join(s, b.qCls, b.required, b.mask)) continue;
        if (q == n_) {
            if (EndTest(b.cls, b.flags) && Accept(rule, 2, m, &b, nullptr)) Record(m, &b, nullptr);
            continue;
        }
        for (const Piece& e : Endings()) {
            if (e.start != q) continue;
            if (!Join(b, e.cls, e.required, e.mask) || !Accept(rule, 3, m, &b, &e)) continue;
            if ((b.flags & 0x8000) && e.cls == 'n' && !(t_[q] == t_[q - 1])) continue;
            Record(m, &b, &e);
        }
    }
}

// Makes two passes over the stems at the start of the text: first single words, prefixed words and
// superlatives, then Hungarian compounds. Returns the number of analyses or a negative table
// error.
int Segmenter::Run()
{
    a_.outcomeFlags = 0;
    std::vector<Piece> stems = Lookup(c_.A, 0, false);
    // Answers from the first pass, reused in the second. A stem not reached before the search
    // stopped stays 0.
    std::vector<char> usable(stems.size());
    // Goes from the last match to the first. Marks set by a stem visited here act on those visited
    // after it.
    for (size_t i = stems.size(); i-- > 0 && !Stop();) {
        const Piece& s = stems[i];
        usable[i] = Usable(s);
        if (!usable[i]) continue;
        if (Prefix(s, Hu())) {
            // A Hungarian prefix that fills the text is a word of its own unless FlagPrefixOnly is
            // set. With that flag the lookup at the text's end finds nothing, so nothing is
            // recorded.
            if (s.len < n_ || (flags_ & FlagPrefixOnly)) {
                for (const Piece& second : Lookup(c_.A, s.len, false)) {
                    if (Stop()) break;
                    // Two prefixes in a row are not combined.
                    if (Usable(second) && !Prefix(second, Hu())) Ending({s, second}, RulePrefix);
                }
            } else if (Hu()) {
                Record({s}, nullptr, nullptr);
            }
            continue;
        }
        // The superlative path needs both the exact flags and the exact spelling. A prefix may
        // stand between "leg" and the stem, hence the third lookup.
        if (Hu() && s.flags == 0x8000 &&
            ((s.len == 3 && StartsWith(t_, 0, "leg")) || (s.len == 8 && StartsWith(t_, 0, "legesleg")))) {
            for (const Piece& second : Lookup(c_.A, s.len, false)) {
                if (Stop()) break;
                if (!Usable(second)) continue;
                if (!Prefix(second, true)) {
                    Ending({s, second}, RuleSuperlative);
                    continue;
                }
                for (const Piece& third : Lookup(c_.A, second.start + second.len, false))
                    if (!Stop() && Usable(third)) Ending({s, second, third}, RuleSuperlative);
            }
            continue;
        }
        if (!(flags_ & FlagPrefixOnly)) Ending({s}, RuleSimple);
    }
    if (Hu() && !(flags_ & FlagNoCompound)) {
        // Members with bits 0x8010 are kept out of compounds unless they are numerals: 0x8012 is
        // excluded, 0x8016 is not. FlagExcused lifts this.
        auto heavy = [&](const Piece& p) {
            return (p.flags & 0x8010) == 0x8010 && (p.flags & 0xE) != 6 && !(flags_ & FlagExcused);
        };
        for (size_t i = stems.size(); i-- > 0 && !Stop();) {
            const Piece& s = stems[i];
            // The first member must be able to end a word by itself, since it stands before the
            // joint uninflected.
            if (!usable[i] || Prefix(s, true) || s.len >= n_ || !EndTest(s.cls, s.flags) || heavy(s)) continue;
            for (const Piece& second : Lookup(c_.A, s.len, false)) {
                if (Stop()) break;
                if (!Usable(second) || heavy(second)) continue;
                if (!Prefix(second, true)) {
                    Ending({s, second}, RuleCompound2);
                    continue;
                }
                // A prefix in second place is not a member in its own right and needs a stem after
                // it, which makes the three-piece form.
                for (const Piece& third : Lookup(c_.A, second.start + second.len, false))
                    if (!Stop() && Usable(third)) Ending({s, second, third}, RuleCompound3);
            }
        }
    }
    // An error outweighs analyses found before it.
    if (err_ < 0) return err_;
    return static_cast<int>(out_.size());
}

// --- the special forms ---------------------------------------------------

bool IsHyphen(uint8_t c)
{
    return c == '-' || c == 17 || c == 18 || c == 0xC4;
}

// Tries the forms a word can take, each time handing plain strings to SegmentWord. Letters peels
// off particles and calls Hyphenated, which tries the whole word before splitting it; NumberSuffix
// puts a spoken number before a suffix through TryReading. Results are positive when accepted, 0
// when nothing fits and negative on error. Each segmentation clears outcomeFlags, so afterwards
// they describe the last attempt.
class WordAnalysis {
public:
    WordAnalysis(Analyser& a) : a_(a), hu_(a.container->IsHungarian) {}

    // SegmentWord answers an empty text with an error, so callers must not pass one. keep receives
    // the analyses whatever the result.
    int Segment(const std::string& t, int flags, std::vector<Analysis>* keep = nullptr)
    {
        std::vector<Analysis> out;
        const int r = SegmentWord(a_, t, flags, out, MaxAnalyses);
        if (keep) *keep = std::move(out);
        return r;
    }
    int Letters(const std::string& w, int flags);
    int Hyphenated(const std::string& w, int flags);
    int NumberSuffix(const std::string& lead, const std::string& s, int flags);

private:
    std::string Lang(std::string_view engine) const
    {
        std::string out;
        for (char c : engine) out.push_back(static_cast<char>(a_.alphabet->toLanguage[static_cast<uint8_t>(c)]));
        return out;
    }
    // The lower-case table is indexed by engine bytes, so the byte goes to the engine alphabet and
    // back.
    uint8_t LowerLang(uint8_t c) const
    {
        const AlphabetRecord& al = *a_.alphabet;
        return al.toLanguage[al.lower[al.toEngine[c]]];
    }
    bool VowelLang(uint8_t c) const { return a_.alphabet->cls[a_.alphabet->toEngine[c]] & AlVowel; }
    int TryReading(const std::string& reading, const std::string& s, int flags);

    Analyser& a_;
    bool hu_;
};

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int WordAnalysis::Letters(const std::string& w, int flags)
{
    const int n = static_cast<int>(w.size());
    if (hu_ && n > 1) {
        // A trailing hyphen is dropped and the rest tried first. If that gives nothing, the word
        // is tried as it stands.
        if (IsHyphen(static_cast<uint8_t>(w[n - 1]))) {
            const int r = Hyphenated(w.substr(0, n - 1), flags);
            if (r) return r;
        }
        // "x-e" is tried as x. The length test leaves at least one byte for it.
        if (n > 2 && w[n - 1] == 'e' && IsHyphen(static_cast<uint8_t>(w[n - 2]))) {
            const int r = Hyphenated(w.substr(0, n - 2), flags);
            if (r) return r;
        }
    }
    const int r = Hyphenated(w, flags);
    if (hu_ || (flags & FlagNoCompound) || r != 0) return r;
    // Polish particle -li and movable person endings: the ending chooses one try.
    const std::string sAcute = Lang(EngineText("ś"));
    // cut is the tail's length in bytes, and the byte just before it must be a vowel. ś is one
    // byte in the language code page, so "śmy" counts 3: in "byliśmy" the byte before it is i, and
    // "byli" is analysed.
    auto vowelBefore = [&](int cut) { return n - cut - 1 >= 0 && VowelLang(static_cast<uint8_t>(w[n - cut - 1])); };
    // The first ending that matches decides, and its result is final even when 0. The flag tells
    // the Polish rules which stems may stand before the removed tail.
    if (EndsWith(w, "li") && n > 2) return Hyphenated(w.substr(0, n - 2), flags + FlagParticleLi);
    if (EndsWith(w, sAcute + "my") && vowelBefore(3)) return Hyphenated(w.substr(0, n - 3), flags + FlagPersonEnding);
    if (EndsWith(w, sAcute + "cie") && vowelBefore(4))
        return Hyphenated(w.substr(0, n - 4), flags + FlagPersonEnding);
    if ((EndsWith(w, sAcute) || EndsWith(w, "m")) && vowelBefore(1))
        return Hyphenated(w.substr(0, n - 1), flags + FlagPersonEnding);
    return 0;
}

// Tries the word whole, then split at each inner hyphen or slash. If no split works, a Hungarian
// word with two or more separators is tried as a chain of numerals.
int WordAnalysis::Hyphenated(const std::string& w, int flags)
{
    const int n = static_cast<int>(w.size());
    if (n == 0) return 0;
    int r = Segment(w, flags);
    if (r) return r;
    int hyphens = 0;
    static const char* const kLecie[] = {"lecie", "lecia", "leciu", "leciem", "wieczny", "wiecznego",
                                         "wiecznemu", "wiecznym", "wieczne", "wieczna", "wiecznej",
                                         "wieczn\xA5", "wieczni", "wiecznych"};
    // The limits keep both sides non-empty: a separator at either end is not a split.
    for (int j = 1; j < n - 1; ++j) {
        const auto ch = static_cast<uint8_t>(w[j]);
        if (!IsHyphen(ch) && ch != '/') continue;
        ++hyphens;
        const std::string left = w.substr(0, j), right = w.substr(j + 1);
        std::vector<Analysis> la, ra;
        int lr = Segment(left, flags + 0x2100, &la);
        if (lr < 0) return lr;
        if (lr > 0) {
            // FlagExcused makes the right part less strict: refused-form marks, the syllable limit
            // and the ban on certain compound members no longer apply.
            int rr = Segment(right, flags + FlagExcused, &ra);
            if (rr < 0) return rr;
            if (rr == 0 && !hu_ && (a_.alphabet->cls[a_.alphabet->toEngine[static_cast<uint8_t>(right[0])]] & AlUpper)) {
                std::string low = right;
                // A Polish right part with a capital that was not found is tried again with a
                // small first letter.
                low[0] = static_cast<char>(LowerLang(static_cast<uint8_t>(low[0])));
                rr = Segment(low, flags + FlagExcused, &ra);
                if (rr < 0) return rr;
            }
            if (rr > 0) {
                // Any two parts will do in Polish. In Hungarian at least one pair of analyses must
                // agree in bit 0x8000, so that both halves are of the same kind.
                if (!hu_) return 1;
                for (const Analysis& x : la)
                    for (const Analysis& y : ra)
                        if ((x.bFlags & 0x8000) == (y.bFlags & 0x8000)) return 1;
            }
        }
        if (!hu_) {
            const int v = RomanValue(left);
            // "XX-lecie" gives 20 and is accepted. RomanValue returns -1 for other text, which
            // this range also excludes.
            if (v >= 1 && v <= 39)
                for (const char* k : kLecie)
                    if (right == k) return 1;
        }
    }
    if (!hu_ || hyphens < 2) return 0;
    int last = 0, parts = 0;
    size_t from = 0;
    // Runs one step past the end to close the last part. An empty part or a fifth one refuses the
    // word.
    for (size_t i = 0; i <= w.size(); ++i) {
        if (i < w.size() && !IsHyphen(static_cast<uint8_t>(w[i])) && w[i] != '/') continue;
        if (++parts > 4 || i == from) return 0;
        // Each part must be a numeral by itself, and the caller's flags are not passed on.
        last = Segment(w.substr(from, i - from), FlagNumeral);
        if (last <= 0) return last;
        from = i + 1;
    }
    return last;
}

// Joins a spoken number and a suffix as they would be written in full, then segments the whole as
// one word.
int WordAnalysis::TryReading(const std::string& reading, const std::string& s, int flags)
{
    std::string r = reading;
    if (r.size() >= 2 && s.size() >= 2 && r.compare(r.size() - 2, 2, s, 0, 2) == 0) {
        static const char* const kDigraphs[] = {"gy", "ly", "ny", "ty", "cs", "zs", "sz", "dz"};
        for (const char* d : kDigraphs)
            if (s.compare(0, 2, d) == 0) {
                // A shared digraph is written in shortened double form: "négy" and "gyel" lose one
                // y and become "néggyel".
                r.pop_back();
                break;
            }
    }
    // Too long is treated as no match here, because SegmentWord would report an error and end the
    // other attempts.
    if (r.size() + s.size() > MaxText) return 0;
    return Segment(r + s, flags);
}

// Spoken forms of one number word in the Hungarian code page. Unused cardinal slots are null and
// skipped; a missing ordinal or fraction becomes an empty string, and that attempt is left out.
struct NumberReadings {
    const char* cardinal[3];
    const char* ordinal;
    const char* fraction;
};

// s is in the language code page. The order of attempts is symbol readings, cardinals, ordinal,
// then fraction or decimal, and the first that yields an analysis wins.
int WordAnalysis::NumberSuffix(const std::string& lead, const std::string& s, int flags)
{
    // lead ends with the hyphen; engine alphabet.
    if (lead.size() < 2 || s.empty()) return 0;
    const auto before = static_cast<uint8_t>(lead[lead.size() - 2]);
    const AlphabetRecord& al = *a_.alphabet;
    if (al.cls[before] & (AlSymbol | AlSymbolWord)) {
        for (int i = 0; i < al.readingCount; ++i)
            if (al.readings[i].Character == before) {
                const int r = TryReading(Lang(std::string_view(al.readings[i].Text, al.readings[i].Length)), s, flags);
                if (r) return r;
            }
    }
    // Polish numbers are not read out: the suffix must be a word by itself, and after a full stop
    // it is refused.
    if (!hu_) return before == '.' ? 0 : Segment(s, flags);

    // 0 plain number, 1 followed by a full stop, 2 decimals, 3 denominator after a slash.
    int state = 0;
    int pos = static_cast<int>(lead.size()) - 2;
    if (lead[pos] == '.') state = 1, --pos;
    bool nonzero = false;
    int decimals = 0;
    const int lastDigit = pos;
    int i = pos;
    // Walks left over the last run of digits. For "3,25-" with a decimal comma it stops at 1,
    // giving digits "25" and decimals 2.
    for (; i >= 0; --i) {
        const auto ch = static_cast<uint8_t>(lead[i]);
        if (ch >= '0' && ch <= '9') {
            nonzero |= ch != '0';
            continue;
        }
        if (ch == '/') {
            state = 3;
            break;
        }
        if (al.cls[ch] & AlDecimal) {
            // A closing full stop takes precedence, so such a number is still read as an ordinal.
            if (state != 1) {
                state = 2;
                decimals = lastDigit - i;
            }
            break;
        }
        break;
    }
    const std::string digits = lead.substr(i + 1, lastDigit - i);
    // Also catches a symbol whose readings did not fit.
    if (digits.empty()) return 0;
    // Readings in the Hungarian code page.
    std::vector<std::string> cardinal;
    std::string ordinal, fraction;
    if (!nonzero) {
        cardinal = {"nulla", "null\xA0"};
        ordinal = "nulladik";
    } else {
        static const NumberReadings kUnits[10] = {
            {{}, nullptr, nullptr},
            {{"egy"}, "tizenegyedik", "tizenegyed"},
            {{"kett\x93", "kett", "k\x82t"}, "tizenkettedik", "ketted"},
            {{"h\xA0rom", "h\xA0rm"}, "harmadik", "harmad"},
            {{"n\x82gy"}, "negyedik", "negyed"},
            {{"\x94t"}, "\x94t\x94" "dik", "\x94t\x94" "d"},
            {{"hat"}, "hatodik", "hatod"},
            {{"h\x82t", "het"}, "hetedik", "heted"},
            {{"nyolc"}, "nyolcadik", "nyolcad"},
            {{"kilenc"}, "kilencedik", "kilenced"},
        };
        static const NumberReadings kTens[10] = {
            {{}, nullptr, nullptr},
            {{"t\xA1z", "tiz"}, "tizedik", "tized"},
            {{"h\xA3sz", "husz", "h\xA3s"}, "huszadik", "huszad"},
            {{"harminc"}, "harmincadik", "harmincad"},
            {{"negyven"}, "negyvenedik", "negyvened"},
            {{"\x94tven"}, "\x94tvenedik", "\x94tvened"},
            {{"hatvan"}, "hatvanadik", "hatvanad"},
            {{"hetven"}, "hetvenedik", "hetvened"},
            {{"nyolcvan"}, "nyolcvanadik", "nyolcvanad"},
            {{"kilencven"}, "kilencvenedik", "kilencvened"},
        };
        // Trailing zeros select the word the spoken number ends in, the only part that touches the
        // suffix: 25 uses the unit 5, 120 the ten 2, 300 "száz" and 5000 "ezer". As one digit is
        // nonzero, row 0 of either table is not reached.
        int zeros = 0;
        while (zeros < static_cast<int>(digits.size()) && digits[digits.size() - 1 - zeros] == '0') ++zeros;
        const NumberReadings* row = nullptr;
        NumberReadings big{};
        if (zeros == 0) {
            row = &kUnits[digits.back() - '0'];
        } else if (zeros == 1) {
            row = &kTens[digits[digits.size() - 2] - '0'];
        } else if (zeros == 2) {
            big = {{"sz\xA0z"}, "sz\xA0zadik", "sz\xA0zad"};
        } else if (zeros <= 5) {
            big = {{"ezer", "ezr"}, "ezredik", "ezred"};
        } else if (zeros <= 8) {
            big = {{"milli\xA2"}, "milliomodik", "milliomod"};
        } else {
            big = {{"milli\xA0rd"}, "milli\xA0rdadik", nullptr};
        }
        if (!row) row = &big;
        for (const char* c : row->cardinal)
            if (c) cardinal.push_back(c);
        ordinal = row->ordinal ? row->ordinal : "";
        fraction = row->fraction ? row->fraction : "";
        // Alone, 1 and 2 have ordinals of their own, while 21 keeps the compound form. "else"
        // serves suffixes without a full stop: "1-jén" becomes "elsején".
        if (digits == "1") ordinal = state == 1 ? "els\x93" : "else";
        if (digits == "2") ordinal = "m\xA0sodik";
    }
    // After a full stop the number is ordinal, so cardinals are skipped.
    if (state != 1)
        for (const std::string& c : cardinal)
            if (int r = TryReading(c, s, FlagNumeral)) return r;
    bool tryOrdinal = state == 1;
    // Without a full stop the suffix shows whether an ordinal is meant. A leading j is passed
    // over. For "5-én" the é is followed by a consonant, so "ötödikén" is tried if no cardinal has
    // fitted.
    if (state == 0 && !ordinal.empty()) {
        size_t k = s[0] == 'j' ? 1 : 0;
        auto vowelOrEnd = [&](size_t at) { return at >= s.size() || VowelLang(static_cast<uint8_t>(s[at])); };
        if (k < s.size()) {
            const auto c = static_cast<uint8_t>(s[k]);
            if ((c == 'a' || c == 'e' || c == 'i') && vowelOrEnd(k + 1)) tryOrdinal = true;
            if ((c == 'i' || c == 0x82 || c == 0xA0) && !vowelOrEnd(k + 1)) tryOrdinal = true;
        }
    }
    if (tryOrdinal && !ordinal.empty())
        if (int r = TryReading(ordinal, s, FlagNumeral)) return r;
    if (state == 3 && !fraction.empty())
        if (int r = TryReading(fraction, s, FlagNumeral)) return r;
    if (state == 2) {
        // The number of decimals names the fraction: one gives "tized", two "század", three to
        // five "ezred", six to eight "milliomod". Beyond that there is no reading.
        const char* reading = decimals == 1 ? "tized" : decimals == 2 ? "sz\xA0zad"
                              : decimals <= 5 ? "ezred" : decimals <= 8 ? "milliomod" : nullptr;
        if (reading)
            if (int r = TryReading(reading, s, FlagNumeral)) return r;
    }
    return 0;
}

}  // namespace

// Entry to the segmenter. Clears out even when it fails, and returns -410 for text that is empty
// or longer than MaxText.
int SegmentWord(Analyser& a, const std::string& text, int flags, std::vector<Analysis>& out, int max)
{
    out.clear();
    if (text.empty() || text.size() > MaxText) return -410;
    Segmenter s(a, text, flags, out, max);
    return s.Run();
}

// Reads Roman numerals in capitals, with one optional full stop at the end, by a state table that
// admits letters only in a regular order. IX is read but IIX and IIII are refused. Returns -1 for
// anything else, for empty text and for totals from 11000 up.
int RomanValue(const std::string& text)
{
    // Columns M D C L X V I; -1 = refused.
    static const int8_t kNext[23][7] = {
        {1, 3, 5, 10, 12, 17, 19},     {1, 3, 5, 10, 12, 17, 19},     {-1, -1, -1, 10, 12, 17, 19},
        {-1, -1, 6, 10, 12, 17, 19},   {-1, -1, -1, 10, 12, 17, 19},  {2, 4, 7, 10, 12, 17, 19},
        {-1, -1, 7, 10, 12, 17, 19},   {-1, -1, 8, 10, 12, 17, 19},   {-1, -1, -1, 10, 12, 17, 19},
        {-1, -1, -1, -1, -1, 17, 19},  {-1, -1, -1, -1, 13, 17, 19},  {-1, -1, -1, -1, -1, 17, 19},
        {-1, -1, 9, 11, 14, 17, 19},   {-1, -1, -1, -1, 14, 17, 19},  {-1, -1, -1, -1, 15, 17, 19},
        {-1, -1, -1, -1, -1, 17, 19},  {-1, -1, -1, -1, -1, -1, -1},  {-1, -1, -1, -1, -1, -1, 20},
        {-1, -1, -1, -1, -1, -1, -1},  {-1, -1, -1, -1, 16, 18, 21},  {-1, -1, -1, -1, -1, -1, 21},
        {-1, -1, -1, -1, -1, -1, 22},  {-1, -1, -1, -1, -1, -1, -1},
    };
    // What entering a state adds. In a subtractive pair the second letter adds the rest: C gives
    // 100, then M 800, so CM is 900. MCMXCIX adds 1000, 100, 800, 10, 80, 1 and 8 to make 1999.
    static const int kValue[23] = {0,   1000, 800, 500, 300, 100, 100, 100, 100, 80, 50, 30,
                                   10,  10,   10,  10,  8,   5,   3,   1,   1,   1,  1};
    size_t n = text.size();
    if (n && text[n - 1] == '.') --n;
    if (n == 0) return -1;
    int state = 0, total = 0;
    for (size_t i = 0; i < n; ++i) {
        const char* cols = "MDCLXVI";
        const char* at = std::strchr(cols, text[i]);
        // strchr also finds the terminating zero, so a zero byte in the text has to be refused
        // separately or it would index past the row.
        if (!text[i] || !at) return -1;
        state = kNext[state][at - cols];
        if (state < 0) return -1;
        total += kValue[state];
        // M may repeat without limit in the table, so the bound is kept here: ten are accepted,
        // eleven are not.
        if (total >= 11000) return -1;
    }
    return total;
}

// Judges one word in three steps: a scan of its characters for a plausible form, conversion to the
// language code page with letter counts, then analysis. Returns a negative error, 0 with the
// reason in Outcome, or a positive number when accepted.
int AnalyseWord(Analyser& a, MorphWord& w)
{
    if (w.TextLength > MaxText || w.TextLength < 0) return -810;
    w.Start = 0;
    w.End = w.TextLength;
    w.Outcome = 0;
    w.Foreign = w.InitialCapital = w.Capitals = w.Lowercase = 0;
    const std::string text(w.Text, w.TextLength);
    // Compares the raw engine text, punctuation included, so an entry like "np." needs its full
    // stop. The list must be sorted as BuiltInWords leaves it. On a hit the letter counts stay 0.
    if ((w.Mode & 1) && std::binary_search(a.builtIns.begin(), a.builtIns.end(), text)) return 1;

    const AlphabetRecord& al = *a.alphabet;
    // States: 1 start, 2 letters, 3 symbol, 4 after a hyphen or similar mark, 5 digits, 6 after a
    // full stop, 7 and 8 after a mark that needs more, 9 two full stops, 10 closing quote, 11
    // final punctuation, 12 ellipsis. 0 is refusal and is never left.
    int state = 1;
    bool letterMet = false, hyphenMark = false, decimalMark = false;
    int leadEnd = -1;       // the leading part is text[0..leadEnd)
    int keepFrom = 0;
    std::vector<int> dropped;
    for (int i = 0; i < w.TextLength; ++i) {
        const auto ch = static_cast<uint8_t>(text[i]);
        const uint32_t f = al.cls[ch];
        const bool letter = f & AlLetter;
        // Taken before letterMet changes, so that state 4 can tell the word's first letter from a
        // later one.
        const bool metBefore = letterMet;
        if (letter) letterMet = true;
        switch (state) {
        case 0: break;
        case 1:
            if (letter) state = 2;
            else if (f & AlHyphen) state = (al.cls[static_cast<uint8_t>('-')] & AlDash) ? 7 : 4;
            else if (f & (AlDash | AlPlus)) state = 8;
            else if (f & AlDigit) state = 5;
            else if (f & AlQuote) state = 4;
            else if (f & (AlSymbol | AlSymbolWord)) state = 3;
            else if (f & AlDecimal) state = 6;
            else if (f & (AlThousands | AlSlash)) state = 7;
            else state = 0;
            break;
        case 2:
            if (letter) state = 2;
            else if (f & AlDigit) state = 5;
            else if (f & AlFullStop) state = 6;
            else if (f & AlEllipsis) state = 12;
            else if (f & AlPunct) state = 11;
            else if (f & AlHyphen) state = 4, hyphenMark = true;
            else if (f & (AlQuote | AlMark90 | AlMark8C | AlSlash)) state = 4;
            else if (f & AlDoubleQuote) state = (f & AlCloses) ? 10 : 0;
            else state = 0;
            break;
        case 3:
            if (f & AlHyphen) state = 4, hyphenMark = true;
            else if (f & AlPunct) state = 11;
            else state = 0;
            break;
        case 4:
            if (letter) {
                // A hyphen before the first letter ends a leading number or symbol. In "5.-ös" the
                // lead is "5.-" and the word starts at 3; in "a-b" a letter came earlier, so there
                // is no lead.
                if (hyphenMark && leadEnd < 0 && !metBefore) {
                    leadEnd = i;
                    keepFrom = i;
                }
                state = 2;
            } else if (f & AlPunct) state = 11;
            else if (f & AlDigit) state = 5;
            else state = 0;
            break;
        case 5:
            if (f & AlDigit) state = 5;
            else if (f & AlHyphen) state = 4, hyphenMark = true;
            else if (f & AlFullStop) state = 6, decimalMark = true;
            else if (f & (AlDecimal | AlThousands | AlSlash)) state = 7;
            else if (f & AlPunct) state = 11;
            else if (f & AlSymbolWord) state = 3;
            else if (letter) state = 2;
            else if (f & AlQuote) state = 4;
            else state = 0;
            break;
        case 6:
            if (f & AlFullStop) state = 9;
            else if (f & AlPunct) state = 11;
            else if (f & AlHyphen) {
                state = 4;
                if (decimalMark) decimalMark = false, hyphenMark = true;
            } else if (letter) state = 2;
            else if (!(al.cls[static_cast<uint8_t>('.')] & (AlDecimal | AlThousands))) state = 0;
            else state = (f & AlDigit) ? 5 : 0;
            break;
        case 7: state = (f & AlDigit) ? 5 : letter ? 2 : 0; break;
        case 8: state = (f & AlDigit) ? 5 : 0; break;
        case 9: state = (f & AlFullStop) ? 12 : 0; break;
        case 10:
            if (f & AlHyphen) {
                state = 4;
                // A closing quote followed by a hyphen is taken out together with the hyphen, so
                // the quoted word and its suffix are analysed as one.
                dropped.push_back(i - 1);
                dropped.push_back(i);
            } else state = (f & AlPunct) ? 11 : 0;
            break;
        case 11:
            // Sentence-end marks other than the full stop may repeat, as in "!?". Anything else
            // after final punctuation refuses the word.
            if (letter) state = 0;
            else state = ((f & AlSentenceEnd) && !(f & AlFullStop)) ? 11 : 0;
            break;
        case 12:
            if ((f & AlPunct) && !(f & AlFullStop)) state = 11;
            else if ((f & (AlDoubleQuote | AlQuote)) && (f & AlCloses)) state = 10;
            else state = 0;
            break;
        }
    }
    // Text without letters is accepted whatever state the scan ended in, so this test must come
    // before the one for refusal.
    if (!letterMet) {
        w.Outcome = 1;
        return 1;
    }
    // Exactly two full stops at the end, state 9, count as a malformed ellipsis.
    if (state == 0 || state == 9) {
        w.Outcome = 2;
        return 0;
    }
    std::string word;
    bool first = true;
    // Starts after the leading number or symbol, so that part adds nothing to the letter counts.
    for (int i = keepFrom; i < w.TextLength; ++i) {
        if (std::find(dropped.begin(), dropped.end(), i) != dropped.end()) continue;
        auto ch = static_cast<uint8_t>(text[i]);
        const uint32_t f = al.cls[ch];
        if (f & AlUpper) {
            ++w.Capitals;
            // first stays true over non-letters, so a capital after an opening mark still counts
            // as initial.
            if (first) w.InitialCapital = 1;
        } else if (f & AlLower) {
            ++w.Lowercase;
        }
        if (f & AlLetter) first = false;
        uint8_t out = (ch == 17 || ch == 18) ? '-' : al.toLanguage[ch];
        // A zero from the table means the language's code page has no such character.
        if (!out) ++w.Foreign;
        word.push_back(static_cast<char>(out));
    }
    // Stops before the analysis, because the word now contains zero bytes.
    if (w.Foreign > 0) {
        w.Outcome = 16;
        return 0;
    }
    WordAnalysis wa(a);
    // Bit 0 only controls the built-in list; the other mode bits go on as segmentation flags.
    const int flags = w.Mode & ~1;
    int r = leadEnd < 0 ? wa.Letters(word, flags) : wa.NumberSuffix(text.substr(0, leadEnd), word, flags);
    if (r < 0) return r;
    if (r == 0 && w.Outcome == 0) {
        const int o = a.outcomeFlags;
        // Reports the strongest reason: refused form, then restricted, then syllable limit, and 8
        // when no reason was noted.
        w.Outcome = (o & OutRefusedForm) ? 32 : (o & OutRestricted) ? 64 : (o & OutSyllables) ? 128 : 8;
    }
    return r;
}

// Returns the words in the engine alphabet, the form in which AnalyseWord compares them. A
// language other than the two gives an empty list.
std::vector<std::string> BuiltInWords(int language)
{
    static const char* const kHungarian[] = {"a", "az", "azt", "csak", "de", "egy", "ez", "ezt", "ha", "hogy",
                                             "is", "még", "már", "mert", "mint", "nem", "sem", "van", "volt",
                                             "én", "és", "úgy"};
    static const char* const kPolish[] = {
        "w", "W", "i", "się", "nie", "Nie", "z", "na", "do", "to", "że", "jest", "o", "a", "jak", "od", "po",
        "co", "ale", "za", "dla", "przez", "tym", "tak", "tylko", "są", "czy", "już", "tego", "ma", "może",
        "ich", "być", "jego", "ze", "które", "był", "też", "bo", "jednak", "było", "jako", "ten", "będzie",
        "przy", "który", "jeszcze", "można", "roku", "by", "mnie", "tej", "ja", "pod", "pan", "tu", "więc",
        "tych", "bardzo", "nawet", "go", "przed", "jej", "dnia", "sobie", "oraz", "także", "lub", "mi",
        "kiedy", "gdy", "bez", "te", "lat", "nr", "nas", "np.", "on", "niż", "nad", "trzeba", "jeśli", "tam",
        "była", "również", "pracy", "których", "wszystko", "którzy", "mu", "mają", "teraz", "która", "ani",
        "nich", "żeby", "między", "dziś", "u", "Polsce", "gdzie", "ludzi", "wszystkich", "we", "coś", "nic",
        "polski", "właśnie", "lecz", "sposób", "dwa", "wtedy", "przecież", "takie", "ci", "ta", "jeden",
        "będą", "sam", "były", "innych", "je", "nim", "więcej", "zawsze", "dlatego", "aby"};
    std::vector<std::string> words;
    if (language == LangHungarian)
        for (const char* w : kHungarian) words.push_back(EngineText(w));
    if (language == LangPolish)
        for (const char* w : kPolish) words.push_back(EngineText(w));
    // Sorted after conversion, since accented letters have other byte values in UTF-8 and the
    // binary search needs the order of the converted bytes.
    std::sort(words.begin(), words.end());
    return words;
}

}  // namespace tovrin

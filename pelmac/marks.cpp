// Quotation marks, apostrophes and brackets inside a word: are they balanced
// (counting the punctuation split off either side as partners), and what are
// the word's bare form (marks removed) and corrected form (doubled marks once)?
#include <cstring>

#include "speller.h"
#include "spellutil.h"

namespace pelmac {

using namespace spell;

namespace {

// CheckMarkBalance copies a word without marks straight through and hands other words to a Balance
// built for that one call. Scan walks the word once, writing the bare and corrected forms as it
// goes: symmetric and two-way marks go into counters, openers and closers onto two stacks with
// their positions. Run then reduces the counters in Cancel and matches the stacks in Pair, in that
// order, because Pair spends what Cancel leaves in curly_. What is left over raises
// DetailMarksSetRight. InsertMaskBit stands apart: it shifts a 64-position bit mask to make room
// for one position.
enum class Kind { None, Punct, TwoWay, Closer, Opener };

// The position is kept so that Pair can insist on at least one character between an opener and its
// closer.
struct Mark {
    unsigned char c;
    int position;
};

bool In(unsigned char c, std::initializer_list<int> set)
{
    for (int v : set)
        if (c == v) return true;
    return false;
}

// The use letter tells where the partner was found: 'i' both marks inside the word, 't' the closer
// in the trailing punctuation, 'l' the opener in the leading punctuation. For example 130 with 146
// pairs in language 11 under 't', but not under 'i'.
bool Pairs(unsigned char open, unsigned char close, int language, char use)
{
    struct P {
        int open, close;
        const char* uses;
        int languages[2];  // 0: all
    } static constexpr table[] = {
        {40, 41, "itl", {0, 0}},     {91, 93, "itl", {0, 0}},     {123, 125, "itl", {0, 0}},  {60, 62, "itl", {0, 0}},
        {62, 60, "itl", {0, 0}},     {171, 187, "itl", {0, 0}},   {187, 171, "itl", {0, 0}},  {155, 139, "itl", {0, 0}},
        {145, 146, "itl", {0, 0}},   {147, 148, "itl", {0, 0}},   {130, 145, "itl", {0, 0}},  {132, 147, "itl", {0, 0}},
        {145, 148, "t", {11, 11}},   {147, 146, "t", {11, 11}},   {130, 146, "t", {11, 11}},  {130, 148, "t", {11, 11}},
        {132, 146, "t", {10, 11}},   {132, 148, "t", {10, 11}},   {146, 147, "l", {10, 10}},  {148, 147, "l", {10, 10}},
        {175, 171, "itl", {1, 1}},   {130, 161, "itl", {1, 1}},   {132, 163, "itl", {1, 1}},  {139, 140, "itl", {15, 15}},
        {221, 222, "itl", {15, 15}}, {223, 224, "itl", {15, 15}}, {156, 147, "itl", {2, 2}},  {181, 189, "itl", {2, 2}},
    };
    for (const P& p : table) {
        if (p.open != open || p.close != close || !std::strchr(p.uses, use)) continue;
        // Two languages in a row are alternatives, so {10, 11} serves either one; a row for one
        // language names it twice.
        if (p.languages[0] == 0 || p.languages[0] == language || p.languages[1] == language) return true;
    }
    return false;
}

class Balance {
public:
    Balance(const SpellRequestBlock& block, CharClassTable table) : b_(block), t_(table), lang_(block.Language) {}

    // Both buffers receive a terminated text. The result is 0 when the marks balance, else
    // DetailMarksSetRight.
    uint32_t Run(char* bare, char* corrected)
    {
        const char* w = b_.Word;
        const int n = static_cast<int>(strnlen(w, MaxWord));
        for (int i = 0; i < n; ++i) Scan(static_cast<unsigned char>(w[i]), i);
        // In language 11 a backtick can partner an apostrophe: one of each gives 2, which is even
        // and so balanced.
        if (lang_ == 11) apos_ += backtick_;
        // One doubled apostrophe stands for a real one. With "don''t" EndSymmetricRun leaves apos_
        // at 1 and aposPairs_ at 1, so the count is cleared and both forms read "don't".
        if (aposPairs_ && apos_ == 1) {
            apos_ = 0;
        } else {
            // Otherwise the apostrophes that EndSymmetricRun put into the bare form come out
            // again. The squeeze works in place, since k cannot pass i.
            int k = 0;
            for (int i = 0; i < bl_; ++i)
                if (bare_[i] != '\'') bare_[k++] = bare_[i];
            bl_ = k;
        }
        Cancel();
        if (!openers_.empty() || !closers_.empty()) Pair();
        // The ends are set this late because Pair may still shorten corr_ when it closes a last
        // run.
        bare_[bl_] = corr_[cl_] = '\0';
        std::memcpy(bare, bare_, static_cast<size_t>(bl_) + 1);
        std::memcpy(corrected, corr_, static_cast<size_t>(cl_) + 1);
        // backtick_ is left out: language 11 has already added it to apos_, and elsewhere it stays
        // 0.
        const bool odd = apos_ || dquote_ || guil187_ || curly_ || angle_ || guillemet_;
        return (!openers_.empty() || !closers_.empty() || odd) ? DetailMarksSetRight : 0;
    }

    // Whether a character takes part in the balance.
    static bool IsMark(unsigned char c, int language, CharClassTable table)
    {
        return SymmetricIn(language, c) || KindIn(table, c) != Kind::None;
    }
    static bool AnyMark(const char* w, size_t n, int language, CharClassTable table)
    {
        for (size_t i = 0; i < n; ++i)
            if (IsMark(static_cast<unsigned char>(w[i]), language, table)) return true;
        return false;
    }

private:
    // A word gives at most MaxWord marks, so push has room for them. pop stops at empty, but top
    // needs an entry, so callers test empty first.
    struct Stack {
        Mark m[MaxWord];
        int n = 0;
        bool empty() const { return n == 0; }
        void push(Mark x) { if (n < MaxWord) m[n++] = x; }
        void pop(int k = 1) { n = n > k ? n - k : 0; }
        const Mark& top() const { return m[n - 1]; }
    };

    // Marks that look the same on both sides can only be counted, not matched by direction. Scan
    // asks this first, so 187 in language 7 goes to guil187_ and does not reach the guillemet
    // count.
    static bool SymmetricIn(int language, unsigned char c)
    {
        return c == 39 || c == 34 || (language == 7 && c == 187) || (language == 11 && c == 96);
    }
    bool Symmetric(unsigned char c) const { return SymmetricIn(lang_, c); }
    // Pass only what Symmetric accepts: other bytes would fall through to the backtick counter.
    int& SymCount(unsigned char c)
    {
        return c == 39 ? apos_ : c == 34 ? dquote_ : c == 187 ? guil187_ : backtick_;
    }
    // Two-way marks share one counter for each family, whatever their direction. Null means that
    // the mark is not counted.
    int* Family(unsigned char c)
    {
        if (c == 60 || c == 62) return &angle_;
        if (c >= 145 && c <= 148) return &curly_;
        if (In(c, {139, 155, 171, 187})) return &guillemet_;
        return nullptr;
    }
    Kind KindOf(unsigned char c) const { return KindIn(t_, c); }
    // The class table decides, not the byte: a paired mark that may both lead and trail is
    // two-way, and the sentence-end bit rules out the paired kinds. Unpaired punctuation counts
    // only if it is also a delimiter and may end a sentence or trail.
    static Kind KindIn(CharClassTable t, unsigned char c)
    {
        const uint32_t k = t[c];
        const bool open = (k & ClsPaired) && (k & ClsMayLead) && !(k & ClsSentenceEnd);
        const bool close = (k & ClsPaired) && (k & ClsMayTrail) && !(k & ClsSentenceEnd);
        if (open && close) return Kind::TwoWay;
        if (close) return Kind::Closer;
        if (open) return Kind::Opener;
        if ((k & ClsPunct) && (k & ClsDelimiter) && !(k & ClsPaired) && (k & (ClsSentenceEnd | ClsMayTrail)))
            return Kind::Punct;
        return Kind::None;
    }
    // These marks form a run only with themselves. Other marks of the same kind carry on the run
    // before them, even when the bytes differ.
    bool OwnRun(Kind kind, unsigned char c) const
    {
        switch (kind) {
        case Kind::Punct: return std::strchr("!,./:;?", c) != nullptr;
        case Kind::TwoWay: return In(c, {60, 62, 139, 145, 146, 147, 148, 155, 171, 187});
        case Kind::Closer:
            return In(c, {41, 60, 62, 93, 125, 139, 145, 146, 147, 148, 171, 187, 222, 224}) ||
                   (lang_ == 15 && c == 140) || (lang_ == 1 && (c == 161 || c == 163)) || (lang_ == 2 && c == 189);
        case Kind::Opener:
            return In(c, {40, 60, 62, 91, 123, 130, 132, 139, 145, 147, 155, 171, 187, 221, 223}) ||
                   (lang_ == 2 && (c == 156 || c == 181)) || (lang_ == 1 && c == 175);
        default: return false;
        }
    }

    // A doubled mark becomes one: the corrected form loses a byte and the count falls from 2 to 1.
    // For apostrophes the bare form also gets one back, which Run keeps or removes.
    void EndSymmetricRun()
    {
        if (symRun_ == 2) {
            --cl_;
            if (lastMark_ == 39) {
                bare_[bl_++] = '\'';
                --apos_;
                ++aposPairs_;
            } else {
                --SymCount(lastMark_);
            }
        } else if (symRun_ >= 3) {
            // Three or more in a row are taken as a row of marks: they stay in the corrected form
            // and leave the balance untouched.
            SymCount(lastMark_) -= symRun_;
        }
        symRun_ = 0;
    }

    // Ends a run of one kind. If the table has 40 as opener and 41 as closer, "a((b)" loses one
    // opener from the stack and one byte from corr_, giving "a(b)" and the bare form "ab". A run
    // of three or more keeps its bytes but leaves the counters and stacks.
    void EndKindRun()
    {
        if (runLen_ == 2) {
            --cl_;
            if (kind_ == Kind::Punct) --bl_;
            if (kind_ == Kind::TwoWay) {
                if (int* f = Family(runChar_)) --*f;
            }
            if (kind_ == Kind::Opener) openers_.pop();
            if (kind_ == Kind::Closer) closers_.pop();
        } else if (runLen_ >= 3) {
            if (kind_ == Kind::TwoWay) {
                if (int* f = Family(runChar_)) *f -= runLen_;
            }
            if (kind_ == Kind::Opener) openers_.pop(runLen_);
            if (kind_ == Kind::Closer) closers_.pop(runLen_);
        }
        kind_ = Kind::None;
        runLen_ = 0;
        runChar_ = 0;
    }

    void Scan(unsigned char c, int position)
    {
        if (Symmetric(c)) {
            // The old run has to end before lastMark_ changes, because EndSymmetricRun finds its
            // counter through lastMark_.
            if (c != lastMark_) EndSymmetricRun();
            ++symRun_;
            ++SymCount(c);
            lastMark_ = c;
            corr_[cl_++] = static_cast<char>(c);
            return;
        }
        EndSymmetricRun();
        const Kind kind = KindOf(c);
        if (kind == Kind::None) {
            EndKindRun();
            bare_[bl_++] = corr_[cl_++] = static_cast<char>(c);
            return;
        }
        // A new run starts when the kind changes, or when a mark that runs only with itself
        // differs from the run's first byte.
        if (kind_ != kind || (OwnRun(kind, c) && c != runChar_)) {
            EndKindRun();
            kind_ = kind;
            runChar_ = c;
        }
        ++runLen_;
        corr_[cl_++] = static_cast<char>(c);
        switch (kind) {
        // Punctuation is the one kind that stays in the bare form, which is why EndKindRun
        // shortens bare_ for it as well.
        case Kind::Punct: bare_[bl_++] = static_cast<char>(c); break;
        case Kind::TwoWay:
            if (OwnRun(kind, c)) {
                if (int* f = Family(c)) ++*f;
            }
            break;
        case Kind::Closer: closers_.push({c, position}); break;
        case Kind::Opener: openers_.push({c, position}); break;
        default: break;
        }
    }

    // An odd count is cancelled by a partner just after or before the word.
    void Cancel()
    {
        // Only the neighbours touching the word count: the first trailing byte and the last
        // leading one. Zero means there is none.
        const unsigned char after = static_cast<unsigned char>(b_.TrailPunct[0]);
        const size_t ln = strnlen(b_.LeadPunct, MaxWord);
        const unsigned char before = ln ? static_cast<unsigned char>(b_.LeadPunct[ln - 1]) : 0;
        // Pairs inside the word cancel first, so 3 becomes 1; a listed neighbour then takes that
        // last one to 0. For example, in language 7 an odd curly_ followed by 146 is settled.
        auto settle = [&](int& count, std::initializer_list<int> trail, std::initializer_list<int> lead) {
            count &= 1;
            if (count && ((after && In(after, trail)) || (before && In(before, lead)))) count = 0;
        };
        if (!(apos_ || aposPairs_ || dquote_ || guil187_ || backtick_ || curly_ || angle_ || guillemet_)) return;
        if (lang_ == 11) settle(apos_, {39}, {39, 96});
        else settle(apos_, {39}, {39});
        settle(dquote_, {34}, {34});
        if (lang_ == 7) settle(guil187_, {187}, {187});
        else guil187_ &= 1;
        switch (lang_) {
        case 13: settle(curly_, {146, 148}, {146, 148}); break;
        case 14: settle(curly_, {146, 147, 148}, {146, 147, 148}); break;
        case 7: settle(curly_, {146, 148}, {146, 148}); break;
        case 11: settle(curly_, {146, 148}, {146, 147, 148, 145, 132, 130}); break;
        case 10: settle(curly_, {146, 148, 147}, {146, 148, 132}); break;
        default: curly_ &= 1; break;
        }
        if (lang_ == 11) settle(angle_, {60, 62}, {60, 62});
        else if (lang_ == 14) settle(angle_, {62}, {62});
        else angle_ &= 1;
        if (lang_ == 11) settle(guillemet_, {171, 187, 155, 139}, {171, 187, 155, 139});
        else if (lang_ == 14) settle(guillemet_, {187, 155}, {187, 155});
        else guillemet_ &= 1;
    }

    // Matches the last opener with the last closer and works back from there. It returns at the
    // first mismatch and leaves the stacks filled, which Run reads as unbalanced.
    void Pair()
    {
        // A run that reaches the end of the word has had no later character to end it, so a
        // doubled bracket there is reduced here, before matching.
        if (kind_ == Kind::Opener || kind_ == Kind::Closer) EndKindRun();
        const char* trail = b_.TrailPunct;
        const int trailLength = static_cast<int>(strnlen(trail, MaxWord));
        int tp = 0;
        int lp = static_cast<int>(strnlen(b_.LeadPunct, MaxWord));
        for (;;) {
            if (!openers_.empty() && !closers_.empty()) {
                const Mark o = openers_.top(), c = closers_.top();
                // In "(a)" the positions are 0 and 2 and the pair holds; in "()" they are 0 and 1,
                // and with nothing between them it fails.
                if (!Pairs(o.c, c.c, lang_, 'i') || o.position > c.position - 2) return;
                openers_.pop();
                closers_.pop();
            } else if (!openers_.empty()) {
                const unsigned char o = openers_.top().c;
                // Leftover openers take their closers from the trailing punctuation, from the word
                // outwards, and tp moves on so that no byte serves twice.
                if (tp < trailLength && Pairs(o, static_cast<unsigned char>(trail[tp]), lang_, 't')) {
                    openers_.pop();
                    ++tp;
                } else if (curly_ && ((lang_ == 11 && In(o, {130, 132, 145, 147})) || (lang_ == 10 && o == 132))) {
                    openers_.pop();
                    // Cancel left curly_ at 0 or 1, so this can serve one opener. Lowering it also
                    // keeps Run from reporting the same mark as odd.
                    --curly_;
                } else {
                    return;
                }
            } else if (!closers_.empty()) {
                const unsigned char c = closers_.top().c;
                // Leftover closers look the other way, from the end of the leading punctuation
                // back to its start.
                if (lp > 0 && Pairs(static_cast<unsigned char>(b_.LeadPunct[lp - 1]), c, lang_, 'l')) {
                    closers_.pop();
                    --lp;
                } else if (lang_ == 10 && c == 147 && curly_) {
                    closers_.pop();
                    --curly_;
                } else {
                    return;
                }
            } else {
                return;
            }
        }
    }

    const SpellRequestBlock& b_;
    CharClassTable t_;
    int lang_;
    int apos_ = 0, aposPairs_ = 0, dquote_ = 0, guil187_ = 0, backtick_ = 0;
    int angle_ = 0, curly_ = 0, guillemet_ = 0;
    Stack openers_, closers_;
    unsigned char lastMark_ = 0;
    int symRun_ = 0;
    Kind kind_ = Kind::None;
    unsigned char runChar_ = 0;
    int runLen_ = 0;
    // Each scanned character adds at most one byte to either form, so neither grows longer than
    // the word.
    char bare_[WordTextSize + 1] = {};
    char corr_[WordTextSize + 1] = {};
    int bl_ = 0, cl_ = 0;
};

}  // namespace

bool IsBalanceMark(unsigned char c, int language, CharClassTable table)
{
    return Balance::IsMark(c, language, table);
}

// Each output buffer needs room for MaxWord characters and the NUL.
uint32_t CheckMarkBalance(char* bare, char* corrected, const SpellRequestBlock& block, CharClassTable table)
{
    // Most words hold no mark at all: both forms are the word itself.
    const size_t n = strnlen(block.Word, MaxWord);
    if (!Balance::AnyMark(block.Word, n, block.Language, table)) {
        std::memcpy(bare, block.Word, n);
        std::memcpy(corrected, block.Word, n);
        bare[n] = corrected[n] = '\0';
        return 0;
    }
    return Balance(block, table).Run(bare, corrected);
}

// Position 0 is the top bit of mask[0] and position 63 the lowest bit of mask[1]. Positions from
// the given one move back by one and the last drops out. With mask[0] 0x80000000, inserting a set
// bit at position 1 gives 0xC0000000. A position outside 0 to 63 changes nothing.
void InsertMaskBit(uint32_t mask[2], int position, bool bit)
{
    if (position < 0 || position >= 64) return;
    uint64_t m = static_cast<uint64_t>(mask[0]) << 32 | mask[1];
    // Position 0 is handled apart because shifting a 64-bit value by 64 is undefined.
    const uint64_t high = position ? (m >> (64 - position)) << (64 - position) : 0;  // positions before
    const uint64_t low = position < 63 ? (m << position) >> position : m & 1;           // positions from here
    m = high | (low >> 1) | (bit ? (uint64_t{1} << (63 - position)) : 0);
    mask[0] = static_cast<uint32_t>(m >> 32);
    mask[1] = static_cast<uint32_t>(m);
}

}  // namespace pelmac

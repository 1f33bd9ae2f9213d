// The candidate strategies and the confusion tables.
#include "generator.h"

#include <algorithm>

namespace tovrin {

namespace {

constexpr int MaxCandidate = 64;

// One strategy's table as text. Both languages must keep the same bits in the same order:
// InitGenerator fills tables[] by row number, and TableIndex finds the row in the Polish table for
// Hungarian too.
struct TableText {
    uint32_t bit;
    const char* pairs;  // "from>to" pairs separated by blanks, UTF-8
};

// Hungarian and Polish confusion tables; each pair works both ways.
constexpr TableText kHungarian[9] = {
    {0x40, "y>z Y>Z"},
    {0x80, "j>ly J>Ly J>LY jj>lly JJ>LLY"},
    {0x100, "i>í o>ó ö>ő u>ú ü>ű I>Í O>Ó Ö>Ő U>Ú Ü>Ű"},
    {0x200, "a>á e>é A>Á E>É"},
    {0x400, "gy>dj ggy>dj ny>nj nny>nj jj>lj ts>cs tt>dt ty>tj tty>tj ggy>gyj ss>szs cc>tc m>n"},
    {0x800, "b>p c>dz d>t f>v g>k s>zs z>sz cs>dzs gy>ty"},
    {0x1000, "i>y j>y J>Y v>w V>W c>cz cs>ch cs>ts t>th t>dt g>gh s>sh sh>sch s>sch"},
    {0x2000, "é>á ő>ú ű>ú ö>ü ü>ó ó>ű á>ű q>w w>e e>r r>t t>y t>z y>u z>u u>i i>o o>p p>ő a>s s>d d>f "
             "f>g g>h h>j j>k k>l l>é í>z í>y z>x y>x x>c c>v v>b b>n n>m ->ü ->Ü 0>ö 0>Ö"},
    {0x4000, "0>O 0>o 1>l"},
};
constexpr TableText kPolish[9] = {
    {0x40, "y>z Y>Z"},
    {0x80, "ż>rz ó>u Ż>Rz Ż>RZ Ó>U sz>s sz>z cz>c cz>z ch>c ch>h dz>d dz>z rz>r rz>z dż>d dż>ż dź>d dź>ź "
           "Sz>S Cz>C Ch>C Dz>D Rz>R Dż>D Dź>D"},
    {0x100, "ź>ż Ź>Ż"},
    {0x200, "ą>a ć>c ę>e ł>l ń>n ś>s ó>o ź>x ź>z ż>z Ą>A Ć>C Ę>E Ł>L Ń>N Ś>S Ó>O Ź>X Ź>Z Ż>Z"},
    {0x400, "i>j ke>kie ge>gie ę>en ę>em ą>on ą>om ń>ni ś>si ź>zi ć>ci i>y I>J Ke>Kie Ge>Gie Ń>Ni Ś>Si Ź>Zi "
            "Ć>Ci I>Y KE>KIE GE>GIE Ń>NI Ś>SI Ź>ZI Ć>CI"},
    {0x800, "b>p d>t f>w g>k s>z c>dz"},
    {0x1000, "x>ks q>qu v>w Q>QU V>W"},
    {0x2000, "q>w w>e e>r r>t t>y t>z y>u z>u u>i i>o o>p p>ż P>ń ż>ś ń>ć a>s s>d d>f f>g g>h h>j j>k "
             "k>l l>ł L>ę ł>ą ę>ź ą>ó z>x y>x x>c c>v v>b b>n n>m"},
    {0x4000, "0>O 0>o 1>l"},
};

// Splits at blanks, then at '>': "y>z Y>Z" gives {y, z} and {Y, Z}. Both sides pass through
// EngineText because Table later compares them byte by byte with words in the engine alphabet.
PairList ParsePairs(const char* text)
{
    PairList out;
    std::string s(text);
    size_t i = 0;
    while (i < s.size()) {
        size_t end = s.find(' ', i);
        if (end == std::string::npos) end = s.size();
        const std::string item = s.substr(i, end - i);
        // Starting at the second byte leaves at least one byte on the left side; in "->ü" the
        // hyphen is the source.
        const size_t gt = item.find('>', 1);
        out.emplace_back(EngineText(item.substr(0, gt)), EngineText(item.substr(gt + 1)));
        i = end + 1;
    }
    return out;
}

int TableIndex(uint32_t bit)
{
    for (int i = 0; i < 9; ++i)
        if (kPolish[i].bit == bit) return i;
    return -1;
}

// One pass over the strategies for a word. All picks the edits, Table and CaseChange build
// candidates, and Emit decides by its kind what becomes of each. Settings and results live in the
// shared generator, so check and collect must be set before a pass. A negative result ends the
// pass.
class Run {
public:
    Run(CandidateGenerator& g, int depth) : g_(g), depth_(depth) {}

    // Every strategy selected by bits, in order; the last strategy's result.
    int All(const std::string& w, int bits);
    int Table(const std::string& w, const PairList& pairs, int kind);
    int CaseChange(const std::string& w, int kind);

private:
    bool Selected(int bits, uint32_t bit) const { return bits == -1 || (static_cast<uint32_t>(bits) & bit); }
    uint32_t Cls(char c) const { return g_.alphabet->cls[static_cast<uint8_t>(c)]; }
    bool Hungarian() const { return g_.alphabet->language == LangHungarian; }
    int Emit(const std::string& c, int mode, int kind);
    int Check(const std::string& c, int mode)
    {
        // A candidate that has grown too long is refused, not reported as an error: doubling a
        // letter of a 64-byte word gives 65 bytes and ends here.
        if (c.size() > MaxCandidate) return 0;
        return g_.check(c, mode);
    }

    CandidateGenerator& g_;
    int depth_;
};

// Kind 1 tests a candidate and collects it, 2 tests the halves of a split, 3 runs every strategy
// on it, and the default adds a second replacement. In kinds 1 and 2 a refusal still calls collect
// with null, so the collector hears of the try and can stop the pass with a negative value.
int Run::Emit(const std::string& c, int mode, int kind)
{
    switch (kind) {
    case 1: {
        const int r = Check(c, mode);
        if (r < 0) return r;
        if (r > 0) {
            g_.AnyFound = 1;
            return g_.collect(&c);
        }
        return g_.collect(nullptr);
    }
    case 2: {
        const size_t blank = c.find(' ');
        std::string first = c.substr(0, blank), second = c.substr(blank + 1);
        // One closing mark is left out of the test but stays in the suggestion: for "kot, pies"
        // the parts tested are "kot" and "pies", and the whole text is collected.
        if (!first.empty() && std::string(".,:;!?").find(first.back()) != std::string::npos) first.pop_back();
        if (first.empty() || second.empty()) return g_.collect(nullptr);
        int r = Check(first, mode);
        if (r < 0) return r;
        if (r > 0) {
            r = Check(second, mode);
            if (r < 0) return r;
        }
        if (r > 0) {
            g_.AnyFound = 1;
            return g_.collect(&c);
        }
        return g_.collect(nullptr);
    }
    case 3:
        if (depth_ > 0) return 1;
        return Run(g_, depth_ + 1).All(c, -1);
    default: {
        const int r = Check(c, mode);
        if (r < 0) return r;
        if (r > 0) return 1;  // the one-step strategies offer it
        // The candidate already carries one replacement and was refused, so each of these tables
        // adds one more at any position. Kind 1 ends the chain there. In Hungarian "yar" becomes
        // "zar" by y>z and then "zár" by a>á.
        for (uint32_t bit : {0x40u, 0x100u, 0x200u, 0x4000u}) {
            const int t = Table(c, g_.tables[TableIndex(bit)], 1);
            if (t < 0) return t;
        }
        return 1;
    }
    }
}

// Replaces one occurrence at a time, trying each pair in both directions at every position. With
// the Hungarian pair j>ly, "mely" matches "ly" at position 2 in the reverse direction and gives
// "mej". The result is that of the last candidate, or 1 when nothing matched.
int Run::Table(const std::string& w, const PairList& pairs, int kind)
{
    int r = 1;
    for (size_t i = 0; i < w.size(); ++i) {
        for (int dir = 0; dir < 2; ++dir)
            for (const auto& p : pairs) {
                const std::string& from = dir ? p.second : p.first;
                const std::string& to = dir ? p.first : p.second;
                // compare stops at the end of the word, so a source longer than the rest cannot
                // match. An empty side would match everywhere and is passed over.
                if (from.empty() || w.compare(i, from.size(), from) != 0) continue;
                r = Emit(w.substr(0, i) + to + w.substr(i + from.size()), g_.CheckMode, kind);
                if (r < 0) return r;
            }
    }
    return r;
}

int Run::CaseChange(const std::string& w, int kind)
{
    if (w.empty()) return 1;
    int r = 1;
    const auto c = static_cast<uint8_t>(w[0]);
    if (Cls(w[0]) & AlLower) {
        std::string u = w;
        u[0] = static_cast<char>(g_.alphabet->upper[c]);
        if ((r = Emit(u, 0, kind)) < 0) return r;
    }
    if (Cls(w[0]) & AlUpper) {
        std::string l = w;
        l[0] = static_cast<char>(g_.alphabet->lower[c]);
        if ((r = Emit(l, 0, kind)) < 0) return r;
    }
    return r;
}

int Run::All(const std::string& w, int bits)
{
    const int n = static_cast<int>(w.size());
    const int mode = g_.CheckMode;
    int r = 1;
    auto step = [&](auto&& body) {
        if (g_.RunStatus > 0 && r >= 0) r = body();
    };
    auto letter = [&](int i) { return i >= 0 && i < n && (Cls(w[i]) & AlLetter); };
    if (Selected(bits, 0x1) && ((Hungarian() && (g_.LatchedValue & 0x20)) || w.find_first_of(".,;:!?") != std::string::npos))
        step([&] {
            int x = 1;
            // The second part keeps at least two bytes: "abcde" gives "a bcde", "ab cde" and "abc
            // de".
            for (int i = 1; i <= n - 2 && x >= 0; ++i) x = Emit(w.substr(0, i) + " " + w.substr(i), 0, 2);
            return x;
        });
    if (Selected(bits, 0x2) && Hungarian() && (g_.LatchedValue & 0x80))
        step([&] {
            int x = 1;
            for (int i = 1; i <= n - 2 && x >= 0; ++i) x = Emit(w.substr(0, i) + "-" + w.substr(i), 0, 1);
            return x;
        });
    if (Selected(bits, 0x4) && g_.LatchedValue) step([&] { return CaseChange(w, 1); });
    if (Selected(bits, 0x8))
        step([&] {
            int x = 1;
            // A letter is dropped only if it has a letter beside it, so the x of "x-kot" stays.
            for (int i = 0; i < n && x >= 0; ++i)
                if (letter(i) && (letter(i - 1) || letter(i + 1))) x = Emit(w.substr(0, i) + w.substr(i + 1), mode, 1);
            return x;
        });
    if (Selected(bits, 0x10))
        step([&] {
            int x = 1;
            for (int i = 0; i + 1 < n && x >= 0; ++i)
                if (letter(i) && letter(i + 1) && w[i] != w[i + 1]) {
                    std::string c = w;
                    std::swap(c[i], c[i + 1]);
                    x = Emit(c, mode, 1);
                }
            return x;
        });
    if (Selected(bits, 0x20)) {
        step([&] {
            int x = 1;
            // Letters already doubled are left alone: "kasa" gives "kassa", but neither s of
            // "kassa" is doubled again.
            for (int i = 0; i < n && x >= 0; ++i)
                if (letter(i) && (i == 0 || w[i - 1] != w[i]) && (i + 1 >= n || w[i + 1] != w[i]))
                    x = Emit(w.substr(0, i + 1) + w[i] + w.substr(i + 1), mode, 1);
            // After a hyphen that follows a symbol with readings: each reading's last consonant.
            const size_t h = w.find('-');
            if (h != std::string::npos && h > 0 && (Cls(w[h - 1]) & (AlSymbol | AlSymbolWord)))
                for (int k = 0; k < g_.alphabet->readingCount && x >= 0; ++k) {
                    const SymbolReading& rd = g_.alphabet->readings[k];
                    if (rd.Character != static_cast<uint8_t>(w[h - 1]) || rd.Length == 0) continue;
                    const char last = rd.Text[rd.Length - 1];
                    // If the reading ends in k, the symbol with "-al" becomes the symbol with
                    // "-kal".
                    if (Cls(last) & AlConsonant) x = Emit(w.substr(0, h + 1) + last + w.substr(h + 1), mode, 1);
                }
            return x;
        });
        if (g_.LatchedValue && n < MaxCandidate && w.find('-') == std::string::npos &&
            std::none_of(w.begin(), w.end(), [&](char c) { return Cls(c) & (AlMark8C | AlMark8D); }))
            step([&] { return Emit(w + ".", mode, 1); });
    }
    for (uint32_t bit : {0x40u, 0x80u, 0x100u, 0x200u, 0x400u, 0x800u, 0x1000u})
        if (Selected(bits, bit)) step([&] { return Table(w, g_.tables[TableIndex(bit)], 1); });
    if (Selected(bits, 0x4) && g_.LatchedValue)
        step([&] {
            int x = 1;
            for (int i = 0; i < n && x >= 0; ++i) {
                const auto c = static_cast<uint8_t>(w[i]);
                std::string v = w;
                if (Cls(w[i]) & AlLower) v[i] = static_cast<char>(g_.alphabet->upper[c]);
                else if (Cls(w[i]) & AlUpper) v[i] = static_cast<char>(g_.alphabet->lower[c]);
                else continue;
                x = Emit(v, 0, 1);
            }
            return x;
        });
    if (Selected(bits, 0x2000)) step([&] { return Table(w, g_.tables[TableIndex(0x2000)], 1); });
    if (Selected(bits, 0x4000)) step([&] { return Table(w, g_.tables[TableIndex(0x4000)], 1); });
    if (Selected(bits, 0x8000)) step([&] { return Table(w, g_.userPairs, 1); });
    return r;
}

}  // namespace

// Keeps a pointer to the alphabet, which must outlive the generator. Any language but Hungarian
// gets the Polish tables. RunStatus 0 means that no run has started, so a call with a later bit
// returns without trying anything.
void InitGenerator(CandidateGenerator& g, const AlphabetRecord& alphabet)
{
    g.alphabet = &alphabet;
    g.OptionBits = -1;
    g.RunStatus = 0;
    const TableText* t = alphabet.language == LangHungarian ? kHungarian : kPolish;
    for (int i = 0; i < 9; ++i) g.tables[i] = ParsePairs(t[i].pairs);
}

// Bits 1 and -1 start a run, latching value and clearing the found mark. Other bits continue that
// run and ignore the value passed with them. An error stays in RunStatus and comes back from each
// later call until a new start clears it.
int GenerateCandidates(CandidateGenerator& g, const std::string& word, int value, int bits)
{
    if (word.size() > MaxCandidate) return -1010;
    if (bits == 1 || bits == -1) {
        g.LatchedValue = value;
        g.AnyFound = 0;
        g.RunStatus = 1;
    } else if (g.RunStatus == 0) {
        return g.AnyFound;
    }
    if (g.RunStatus < 0) return g.RunStatus;
    g.Strategies = bits;
    g.CheckMode = 1024;
    Run run(g, 0);
    int r = run.All(word, bits);
    g.RunStatus = r;
    const auto ub = static_cast<uint32_t>(bits);
    // While nothing has been accepted, the high bits ask for two-step edits. 0x10000 to 0x80000
    // choose the table of the first replacement: k = 2 tests 0x40000 and uses table 0x200. Since
    // -1 has all these bits set, a single call can reach every fallback.
    if (g.RunStatus >= 0 && !g.AnyFound) {
        g.Strategies = -1;
        const uint32_t extra[4] = {0x40, 0x100, 0x200, 0x4000};
        for (int k = 0; k < 4 && g.RunStatus >= 0; ++k)
            if (ub & (0x10000u << k)) {
                const int tr = run.Table(word, g.tables[TableIndex(extra[k])], 4);
                if (tr < 0) g.RunStatus = tr;
            }
        if ((ub & 0x100000u) && !g.AnyFound && g.RunStatus >= 0) {
            const int cr = run.CaseChange(word, 3);
            if (cr < 0) g.RunStatus = cr;
        }
    }
    // The last fallback repeats all strategies in mode 0 instead of 1024. Run reads the mode from
    // the generator, so it has to be changed there.
    if (g.alphabet->language == LangHungarian && !g.AnyFound && (ub & 0x200000u) && g.RunStatus >= 0) {
        g.CheckMode = 0;
        const int lr = run.All(word, -1);
        if (lr < 0) g.RunStatus = lr;
        g.CheckMode = 1024;
    }
    return g.RunStatus;
}

}  // namespace tovrin

// The container builder.
#include "tovbuild.h"

#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include "container.h"

namespace tovbuild {

namespace {

void Put32(std::vector<uint8_t>& o, int32_t v)
{
    // Little-endian, low byte first: 0x01020304 goes out as 04 03 02 01. The shift works on an
    // unsigned copy, so negative values keep their bit pattern.
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}
void Put16(std::vector<uint8_t>& o, int v)
{
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
// Overwrites four bytes that must already exist; Build uses it to fill in directory slots it has
// reserved.
void Set32(std::vector<uint8_t>& o, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i) o[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// One converter per code page, opened once (a benchmark converts millions of words).
struct Converter {
    iconv_t cd;
    explicit Converter(const char* to) : cd(iconv_open(to, "UTF-8"))
    {
        // iconv_open reports failure as -1, not null. Throwing from the constructor means the
        // destructor does not run on a descriptor that was never opened.
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv");
    }
    ~Converter() { iconv_close(cd); }
    // The struct owns the descriptor; a copy would close it twice.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
};

iconv_t ConverterFor(const char* to)
{
    static std::map<std::string, std::unique_ptr<Converter>> open;
    auto& c = open[to];
    // If opening throws, the map keeps an empty entry, so the next call for that code page tries
    // again. The map owns the converter until the program ends, and callers must not close what
    // they get.
    if (!c) c = std::make_unique<Converter>(to);
    return c->cd;
}

std::string Iconv(const char* to, const std::string& in)
{
    iconv_t cd = ConverterFor(to);
    // Puts the shared descriptor back into its initial state, in case an earlier conversion
    // stopped halfway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Ample for the single-byte code pages used here, where a character takes one byte and no more
    // than it took in UTF-8.
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size(), dstLeft = out.size();
    char* dst = out.data();
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r == static_cast<size_t>(-1)) throw std::runtime_error("not in the code page: " + in);
    // dstLeft is the unused rest: "ab" gets 8 bytes, leaves 6, and the result is cut to 2.
    out.resize(out.size() - dstLeft);
    return out;
}

struct Key {
    std::string key;
    std::vector<uint8_t> data;
};

size_t Shared(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

// Index then blocks of one word table.
void WriteTable(std::vector<Key> words, int dataLength, const Spec& spec, bool isA, std::vector<uint8_t>& index,
                std::vector<uint8_t>& blocks)
{
    // The prefix search further down uses lower_bound and needs this byte order. A stable sort
    // keeps the rows of one key in the order the spec lists them.
    std::stable_sort(words.begin(), words.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
    const int bs = spec.blockSize;
    std::vector<size_t> firstOfBlock;
    size_t i = 0;
    while (i < words.size()) {
        firstOfBlock.push_back(i);
        std::vector<uint8_t> block;
        std::string prev;
        bool first = true;
        // A lookup reads one block: the rows of one key never straddle two.
        size_t runStart = i, runBytes = 0;
        while (i < words.size()) {
            const Key& w = words[i];
            // Remembers where the rows of the current key begin, both in words and in the block,
            // so that a run that does not fit can be taken back whole.
            if (first || w.key != prev) runStart = i, runBytes = block.size();
            // The first record shares nothing, so a block can be decoded without the one before
            // it. The cap of 254 keeps this byte different from the 255 used as padding.
            const size_t shared = first ? 0 : std::min<size_t>(Shared(prev, w.key), 254);
            // Two length bytes, the unshared tail and the data. "kotami" after "kot" shares 3 and,
            // with 2 data bytes, needs 2 + 3 + 2 = 7.
            const size_t need = 2 + (w.key.size() - shared) + dataLength;
            if (!first && block.size() + need > static_cast<size_t>(bs)) {
                // The run already starts the block, so taking it back would leave the block empty
                // and the outer loop would start the same one again without end.
                if (runStart == firstOfBlock.back()) throw std::runtime_error("the rows of a key do not fit one block");
                // Cuts off the rows of this key written so far and restarts at the first of them.
                // With a, b, b in the block and no room for a third b, the block keeps a and the
                // next one opens with the first b. If w starts a new key, nothing is cut.
                block.resize(runBytes);
                i = runStart;
                break;
            }
            if (first && need > static_cast<size_t>(bs)) throw std::runtime_error("word too long for the block");
            block.push_back(static_cast<uint8_t>(w.key.size()));
            block.push_back(static_cast<uint8_t>(shared));
            // Only the unshared tail is scrambled; the two length bytes and the data stay plain.
            for (size_t k = shared; k < w.key.size(); ++k)
                block.push_back(tovrin::Scramble(static_cast<uint8_t>(w.key[k])));
            // The record claims a key of 200 bytes while its real tail is the one that follows.
            if (isA && spec.corruption == Corruption::RecordPastBlock && i == 0) block[0] = 200;
            block.insert(block.end(), w.data.begin(), w.data.end());
            prev = w.key;
            first = false;
            ++i;
        }
        // Padding to a fixed size is what lets the index give the place of block b as b * bs.
        block.resize(bs, 255);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    Put32(index, static_cast<int32_t>(firstOfBlock.size()));
    const int maxResults = (isA && spec.corruption == Corruption::HugeMaxResults) ? 0x40000000 : spec.maxResults;
    Put32(index, maxResults);
    Put32(index, bs);
    Put32(index, (isA && spec.corruption == Corruption::DataLengthA) ? 7 : dataLength);
    for (size_t b = 0; b < firstOfBlock.size(); ++b) {
        const std::string& key = words[firstOfBlock[b]].key;
        const std::string prevKey = b ? words[firstOfBlock[b - 1]].key : std::string();
        std::vector<const Key*> prefixes, stored;
        // Collects the stored words that are proper prefixes of the block's first key. They sort
        // before that key and may lie in earlier blocks, which a lookup that reads one block would
        // miss. A block that opens with "kotami" thus carries the rows of a stored "kot" in its
        // index entry.
        for (size_t l = 1; l < key.size(); ++l) {
            const std::string head = key.substr(0, l);
            auto lo = std::lower_bound(words.begin(), words.end(), head,
                                       [](const Key& a, const std::string& k) { return a.key < k; });
            for (; lo != words.end() && lo->key == head; ++lo) prefixes.push_back(&*lo);
        }
        for (const Key* w : prefixes) {
            const bool inPrevious = b > 0 && w->key.size() < prevKey.size() &&
                                    prevKey.compare(0, w->key.size(), w->key) == 0;
            // With links, a prefix that is also a proper prefix of the previous entry's key is
            // left out, as that entry has it already. For keys "kota" and "kotu" and the word
            // "kot", the second entry stores 0 rows but counts 1 level.
            if (!spec.links || !inPrevious) stored.push_back(w);
        }
        std::string k = key;
        if (isA && b == 0 && spec.corruption == Corruption::KeyTooLong) k.append(300, 'x');
        for (char c : k) index.push_back(tovrin::Scramble(static_cast<uint8_t>(c)));
        index.push_back(tovrin::Scramble(0));
        Put32(index, static_cast<int32_t>(b * bs));
        int rows = static_cast<int>(stored.size()), levels = static_cast<int>(prefixes.size());
        // The first key of the table has no prefix words, since they would sort before it. So rows
        // is 0 here, and levels becomes -1, written as FF FF.
        if (isA && b == 0 && spec.corruption == Corruption::RowsOverLevels) levels = rows - 1;
        if (isA && b == 0 && spec.corruption == Corruption::LevelsOverMax) levels = spec.maxResults + 1;
        Put16(index, rows);
        Put16(index, levels);
        for (const Key* w : stored) {
            // The length is enough to name the word, because its text is the start of the entry's
            // key.
            index.push_back(static_cast<uint8_t>(w->key.size()));
            index.insert(index.end(), w->data.begin(), w->data.end());
        }
    }
}

std::vector<Key> Keys(const Spec& spec, const std::vector<Entry>& entries, bool reversed, bool both)
{
    std::vector<Key> keys;
    for (const Entry& e : entries) {
        Key k;
        k.key = CodePage(spec.language, e.utf8);
        // Endings are stored backwards so that a prefix lookup can match them from the end of a
        // word: "ami" becomes "ima". This must follow the conversion, when a letter is a single
        // byte; reversed UTF-8 would be invalid.
        if (reversed) std::reverse(k.key.begin(), k.key.end());
        const int first = reversed ? e.q : e.p;
        k.data = {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8)};
        // Makes the data 4 bytes instead of 2. The dataLength that Build passes to WriteTable has
        // to agree with this flag.
        if (both) k.data.insert(k.data.end(), {static_cast<uint8_t>(e.q), static_cast<uint8_t>(e.q >> 8)});
        keys.push_back(std::move(k));
    }
    return keys;
}

void WritePairs(const Spec& spec, std::vector<uint8_t>& out)
{
    for (int t = 0; t < 2; ++t) {
        int xmin = 127, xmax = -128, ymin = 127, ymax = -128;
        for (auto [x, y] : spec.pairs[t]) {
            xmin = std::min<int>(xmin, x), xmax = std::max<int>(xmax, x);
            ymin = std::min<int>(ymin, y), ymax = std::max<int>(ymax, y);
        }
        // Without pairs the bounds would stay at their inverted start values; this gives a table
        // of one cell whose bit is clear.
        if (spec.pairs[t].empty()) xmin = ymin = 0, xmax = ymax = 0;
        if (spec.corruption == Corruption::PairsInverted && t == 0) std::swap(xmin, xmax);
        out.insert(out.end(), {static_cast<uint8_t>(xmin), static_cast<uint8_t>(xmax), static_cast<uint8_t>(ymin),
                               static_cast<uint8_t>(ymax)});
        const int w = std::abs(xmax - xmin) + 1, h = ymax - ymin + 1;
        std::vector<uint8_t> bits((w * h + 7) / 8, 0);
        for (auto [x, y] : spec.pairs[t]) {
            // Row by row, x fastest: with both minima 0 and a width of 4, pair (1, 1) is bit 5, so
            // byte 0 gets 0x20.
            const int k = (x - xmin) + (y - ymin) * w;
            // With swapped bounds k can fall outside the bitmap; such pairs are dropped.
            if (k >= 0 && k / 8 < static_cast<int>(bits.size())) bits[k / 8] |= static_cast<uint8_t>(1 << (k % 8));
        }
        out.insert(out.end(), bits.begin(), bits.end());
    }
}

}  // namespace

std::string CodePage(Language language, const std::string& utf8)
{
    if (language == Language::Polish) return Iconv("CP852", utf8);
    // Code page 437 with eight positions given to Hungarian letters.
    static const std::pair<const char*, char> kReplaced[] = {{"Í", '\x8D'}, {"Á", '\x8F'}, {"ő", '\x93'},
                                                             {"Ó", '\x95'}, {"ű", '\x96'}, {"Ú", '\x97'},
                                                             {"Ű", '\x98'}, {"Ő", '\xA7'}};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        size_t len = 1;
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the UTF-8 character: "ő" is C5 91, so two bytes are
        // taken and become 0x93.
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        const std::string ch = utf8.substr(i, len);
        i += len;
        bool done = false;
        for (auto [u, c] : kReplaced)
            if (ch == u) out.push_back(c), done = true;
        // Asked last, because code page 437 lacks some of the replaced letters, such as "ő", and
        // Iconv would throw on them.
        if (!done) out += Iconv("CP437", ch);
    }
    return out;
}

std::vector<uint8_t> Build(const Spec& spec)
{
    const bool hu = spec.language == Language::Hungarian;
    std::vector<uint8_t> pairs, plainP, plainQ, indexA, blocksA, indexB, blocksB, indexC, blocksC;
    WritePairs(spec, pairs);
    Put32(plainP, 0);
    // The size of a row in bytes: one for the class and two for the flags. Q has a second 16-bit
    // field, hence 5.
    Put32(plainP, 3);
    Put32(plainP, static_cast<int32_t>(spec.P.size()));
    for (const PRow& r : spec.P) {
        plainP.push_back(static_cast<uint8_t>(r.cls));
        Put16(plainP, r.flags);
    }
    Put32(plainQ, 0);
    Put32(plainQ, 5);
    Put32(plainQ, static_cast<int32_t>(spec.Q.size()));
    for (const QRow& r : spec.Q) {
        plainQ.push_back(static_cast<uint8_t>(r.cls));
        Put16(plainQ, r.required);
        Put16(plainQ, r.mask);
    }
    // Only the stem table is written with isA set, so the corruptions inside WriteTable touch no
    // other table.
    WriteTable(Keys(spec, spec.stems, false, false), 2, spec, true, indexA, blocksA);
    WriteTable(Keys(spec, spec.endings, true, false), 2, spec, false, indexC, blocksC);
    const bool withB = hu && spec.corruption != Corruption::NoTableB;
    if (withB) WriteTable(Keys(spec, spec.derivations, false, true), 4, spec, false, indexB, blocksB);

    std::vector<std::pair<int32_t, const std::vector<uint8_t>*>> sections;
    if (spec.corruption != Corruption::NoPairs) sections.push_back({tovrin::SecPairs, &pairs});
    sections.push_back({tovrin::SecPlainP, &plainP});
    sections.push_back({tovrin::SecPlainQ, &plainQ});
    sections.push_back({tovrin::SecBlocksA, &blocksA});
    sections.push_back({tovrin::SecIndexA, &indexA});
    if (withB) {
        sections.push_back({tovrin::SecBlocksB, &blocksB});
        sections.push_back({tovrin::SecIndexB, &indexB});
    }
    sections.push_back({tovrin::SecBlocksC, &blocksC});
    sections.push_back({tovrin::SecIndexC, &indexC});

    std::vector<uint8_t> out;
    Put32(out, 0x564F5452);  // reserved
    Put32(out, 1);           // reserved
    Put32(out, static_cast<int32_t>(sections.size()));
    const size_t dir = out.size();
    // Reserves 12 bytes per section (id, offset, size), filled in as the sections are appended.
    // With the 7 sections of a sound Polish container the first one starts at 12 + 84 = 96.
    out.resize(out.size() + sections.size() * 12);
    for (size_t s = 0; s < sections.size(); ++s) {
        Set32(out, dir + s * 12, sections[s].first);
        // Must be taken before the insert below, while the end of out is still the start of this
        // section.
        Set32(out, dir + s * 12 + 4, static_cast<int32_t>(out.size()));
        Set32(out, dir + s * 12 + 8, static_cast<int32_t>(sections[s].second->size()));
        out.insert(out.end(), sections[s].second->begin(), sections[s].second->end());
    }
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Tested after the write, so it also catches a file that could not be opened.
    if (!f) throw std::runtime_error("cannot write " + path);
}

}  // namespace tovbuild

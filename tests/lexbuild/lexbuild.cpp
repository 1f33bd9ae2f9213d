/*
 * Assembles a complete lexicon file in memory from word forms and options, and reads the text
 * lists that describe such forms. ParseList and ParseAffixes turn UTF-8 lines into forms and
 * affixes through ToAlphabet. Build numbers the distinct form classes, sorts the words, derives a
 * code dictionary from their record bytes and packs the coded records into blocks of fixed size.
 * The other tables are gathered by section number and follow the blocks and hash records, with
 * their sizes in the header fields of sizeField. SectionBoundaries reads those same fields back to
 * find where the parts end, so both must agree on the order.
 */
#include "lexbuild.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <stdexcept>

#include "spellutil.h"

namespace lexbuild {

namespace {

// In each range the lower-case letter lies exactly 32 above its capital, which Lower relies on.
// Language 15 has its 31 capitals at 153 to 183.
bool IsUpper(uint8_t c, int language)
{
    if (c >= 'A' && c <= 'Z') return true;
    if (language == 2) return (c >= 0x80 && c <= 0x8F && c != 0x8D) || (c >= 0xC0 && c <= 0xDF);
    if (language == 15) return c >= 153 && c <= 183;
    return c >= 0xC0 && c <= 0xDE;
}

std::string Lower(const std::string& s, int language)
{
    std::string out = s;
    for (char& c : out)
        if (IsUpper(static_cast<uint8_t>(c), language)) c = static_cast<char>(static_cast<uint8_t>(c) + 32);
    return out;
}

// Returns 0 for no capitals, 1 for a first capital only, 2 for all capitals and 3 for anything
// else. A single capital letter gives 1, and "A-B" gives 3 because the hyphen is not a capital.
int CaseClassOf(const std::string& s, int language)
{
    int capitals = 0;
    bool firstCapital = false;
    for (size_t i = 0; i < s.size(); ++i)
        if (IsUpper(static_cast<uint8_t>(s[i]), language)) {
            ++capitals;
            if (i == 0) firstCapital = true;
        }
    if (capitals == 0) return 0;
    if (capitals == 1 && firstCapital) return 1;
    if (capitals == static_cast<int>(s.size()) && s.size() > 1) return 2;
    return 3;
}

// The header offsets of the section sizes, in file order.
constexpr int sizeField[14] = {518, 520, 522, 490, 512, 492, 494, 496, 498, 508, 506, 510, 514, 516};

// Writes the high byte first. Only the low 16 bits of the value survive.
void Put16(std::string& f, size_t at, unsigned v)
{
    f[at] = static_cast<char>(v >> 8);
    f[at + 1] = static_cast<char>(v);
}

struct Record {
    // Sort order, prefix sharing, block keys and hashes all work on this spelling.
    std::string letters;   // lower case
    // Stored in the file only for case class 3; for other words the capitals follow from the class
    // and the flag byte.
    std::string written;   // as written
    int caseClass;
    int form;              // 1-based form class index
    // Shares a byte with the top three bits of the form index, so only its low five bits are
    // written.
    uint8_t mark;
};

// Packs codes without gaps, highest bit first, and appends a zero byte whenever the last one is
// full. Putting 1 and then 0 at width 12 gives the bytes 00 10 00. The string must outlive the
// writer and start out empty.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void Put(int code, int width)
    {
        for (int i = width - 1; i >= 0; --i) {
            if (bit_ % 8 == 0) out_.push_back('\0');
            if (code >> i & 1) out_.back() = static_cast<char>(out_.back() | (0x80 >> (bit_ % 8)));
            ++bit_;
        }
    }

private:
    std::string& out_;
    int bit_ = 0;
};

// The code dictionary: a plain code per byte value, then pair codes for the
// commonest byte pairs and nested codes of such a pair and one more byte.
struct Codes {
    int width;
    // The last code before the pair codes. Anything above it expands through two children.
    int split;
    std::map<std::string, int> byText;  // expansion -> code
    std::vector<std::pair<int, int>> pairs;  // children, in code order from split + 1

    // Byte b has code b + 1, because code 0 is kept to close a block.
    int Plain(uint8_t b) const { return b + 1; }
};

// Picks the commonest byte pairs first and then the commonest triples that begin with one of them.
// The number of codes actually found, which may be below the number asked for, decides where the
// pair codes begin.
Codes MakeCodes(const std::vector<std::string>& streams, const Options& o)
{
    Codes codes;
    codes.width = o.codeWidth;
    std::map<std::string, int> bigrams, trigrams;
    for (const auto& s : streams)
        for (size_t i = 0; i + 1 < s.size(); ++i) ++bigrams[s.substr(i, 2)];
    // Counts are negated so that an ascending sort puts the commonest text first. Equal counts
    // fall back to byte order, which keeps the result reproducible.
    auto top = [](const std::map<std::string, int>& counts, int n) {
        std::vector<std::pair<int, std::string>> v;
        for (const auto& [k, c] : counts) v.push_back({-c, k});
        std::sort(v.begin(), v.end());
        std::vector<std::string> out;
        for (int i = 0; i < n && i < static_cast<int>(v.size()); ++i) out.push_back(v[i].second);
        return out;
    };
    const auto pairTexts = top(bigrams, o.pairCodes);
    std::map<std::string, bool> isPair;
    for (const auto& p : pairTexts) isPair[p] = true;
    // A triple counts only if its first two bytes already have a code, since that code becomes its
    // first child.
    for (const auto& s : streams)
        for (size_t i = 0; i + 2 < s.size(); ++i)
            if (isPair.count(s.substr(i, 2))) ++trigrams[s.substr(i, 3)];
    const auto nestedTexts = top(trigrams, o.nestedCodes);
    const int total = static_cast<int>(pairTexts.size() + nestedTexts.size());
    // Pair codes fill the top of the code range. At width 12 with 300 of them, split is 3795 and
    // they run from 3796 to 4095.
    codes.split = (1 << o.codeWidth) - total - 1;
    // Plain codes take 1 to 256, so a lower split would let the two kinds overlap.
    if (codes.split < 256) throw std::runtime_error("code width too small");
    for (int b = 0; b < 256; ++b) codes.byText[std::string(1, static_cast<char>(b))] = b + 1;
    int next = codes.split + 1;
    for (const auto& p : pairTexts) {
        codes.pairs.push_back({codes.byText[p.substr(0, 1)], codes.byText[p.substr(1, 1)]});
        codes.byText[p] = next++;
    }
    // Runs after the pairs because it looks up the codes they have just been given.
    for (const auto& t : nestedTexts) {
        codes.pairs.push_back({codes.byText[t.substr(0, 2)], codes.byText[t.substr(2, 1)]});
        codes.byText[t] = next++;
    }
    return codes;
}

// Greedy: at each position the longest text with a code wins, three bytes before two before one.
// Every single byte has a code, so each round moves forward and the loop ends.
std::vector<int> Encode(const std::string& s, const Codes& codes)
{
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        for (size_t n = 3; n >= 1; --n) {
            if (i + n > s.size()) continue;
            auto it = codes.byText.find(s.substr(i, n));
            if (it != codes.byText.end()) {
                out.push_back(it->second);
                i += n;
                break;
            }
        }
    }
    return out;
}

// Greek: each accented vowel follows its plain one, lower case from 185,
// upper case from 153; final sigma 253, the diaeresis letters at 249-252.
uint32_t GreekByte(uint32_t cp)
{
    // Both strings list the letters in the same order, which keeps the two cases 32 apart. Gamma
    // is at index 3 and gives 188 in lower case and 156 in upper case.
    static constexpr char16_t lower[] = u"αάβγδεέζηήθιίκλμνξοόπρστυύφχψωώ";
    static constexpr char16_t upper[] = u"ΑΆΒΓΔΕΈΖΗΉΘΙΊΚΛΜΝΞΟΌΠΡΣΤΥΎΦΧΨΩΏ";
    static constexpr char16_t diaeresis[] = u"ϊΐϋΰ";
    for (uint32_t i = 0; lower[i]; ++i) {
        if (lower[i] == cp) return 185 + i;
        if (upper[i] == cp) return 153 + i;
    }
    for (uint32_t i = 0; diaeresis[i]; ++i)
        if (diaeresis[i] == cp) return 249 + i;
    if (cp == 0x3C2) return 253;
    // 0x100 is above any byte and makes ToAlphabet throw.
    return cp < 0x80 ? cp : 0x100;
}

// The elision attribute in the form-class bytes: its high part in b1 bits
// 5-3, its low nibble in b4 bits 4-1 and Spanish bit 0x80 in b4 bit 0;
// Portuguese keeps the whole (small) value in b1.
void PutElision(int attribute, int language, std::string& fc)
{
    // A negative attribute means none, and the bytes stay as the form set them. Otherwise the bits
    // are ORed in, over places that the tail, el and req notes also use.
    if (attribute < 0) return;
    if (language == 12) {
        fc[1] = static_cast<char>(fc[1] | (attribute & 7) << 3);
        return;
    }
    // Attribute 0xA5 adds 0x10 to b1 and 0x0A to b4. The mask drops its bit 0x80, so language 8
    // saves that in the lowest bit of b4, giving 0x0B.
    fc[1] = static_cast<char>(fc[1] | ((attribute >> 4) & 7) << 3);
    fc[4] = static_cast<char>(fc[4] | (attribute & 0xF) << 1 | (language == 8 && (attribute & 0x80) ? 1 : 0));
}

// Open addressing as the reader probes: the secondary key picks the slot, the
// primary key (the check value) the step. Bit 15 keeps every entry nonzero.
std::string ElisionTable(const Options& o)
{
    const size_t size = static_cast<size_t>(o.elisionTableSize);
    std::string t(size, '\0');
    const int slots = static_cast<int>(size / 4);
    if (o.corruption == Corruption::ElisionFull) {
        // Every entry becomes 7F 7F 7F FF, so a probe never meets an empty one.
        for (size_t i = 0; i < size; ++i) t[i] = static_cast<char>(i % 4 == 3 ? 0xFF : 0x7F);
        return t;
    }
    for (const Affix& a : o.affixes) {
        // HashWord takes the index of the last letter, so the text needs at least one.
        if (a.text.empty() || slots == 0) throw std::runtime_error("an affix needs text and a table");
        uint16_t check = 0, hash = 0;
        spell::HashWord(a.text.data(), 0, static_cast<int16_t>(a.text.size() - 1), check, hash);
        const int k = check & 7;
        // With a table of 1024 bytes the mask is 255, the last of its 256 slots.
        int at = hash & ((static_cast<int>(size) - 1) >> 2), step = 3 - k;
        bool placed = false;
        for (int probe = 0; probe < 11 && !placed; ++probe) {
            char* e = &t[static_cast<size_t>(4 * at)];
            // Four zero bytes mean a free entry.
            if (!e[0] && !e[1] && !e[2] && !e[3]) {
                // Flags fill the upper half, and the low 15 bits of the check value the lower one.
                // Flags 3 with check 0x1234 give 0x00039234, stored high byte first.
                const uint32_t v = static_cast<uint32_t>(a.flags) << 16 | 0x8000u | (check & 0x7FFF);
                for (int b = 0; b < 4; ++b) e[b] = static_cast<char>(v >> (24 - 8 * b));
                placed = true;
            }
            // The jumps widen by 2k each time: for k = 2 they are 5, 9 and 13.
            step += 2 * k;
            at = ((at + step) % slots + slots) % slots;
        }
        if (!placed) throw std::runtime_error("the elision table is too small for its affixes");
    }
    return t;
}

// A pair text: at most four letters, padded with spaces.
std::string Padded(const std::string& text)
{
    // Longer texts are cut without an error.
    std::string out = text.substr(0, 4);
    out.resize(4, ' ');
    return out;
}

// The prefix table of format.h: the four-letter heads of the words, grouped
// by their first two letters; letters 3 and 4 coded through the 254 commonest
// pairs of them, other entries written out after a 255.
std::string PrefixTable(const std::vector<std::string>& words, Corruption corruption)
{
    std::map<std::string, std::vector<std::string>> groups;  // first two letters -> letters 3 and 4
    std::map<std::string, int> tails;
    for (const std::string& w : words) {
        std::string head = w.substr(0, 4);
        // Short words are padded with spaces, so "a" falls into the group of "a" and a space.
        head.resize(4, ' ');
        auto& tail = groups[head.substr(0, 2)];
        const std::string t = head.substr(2);
        // Each tail is listed once per group. The counts therefore tell how many groups use a
        // tail, not how many words, and so measure the bytes a code saves.
        if (std::find(tail.begin(), tail.end(), t) == tail.end()) {
            tail.push_back(t);
            ++tails[t];
        }
    }
    std::vector<std::pair<int, std::string>> byCount;
    for (const auto& [t, n] : tails) byCount.push_back({-n, t});
    std::sort(byCount.begin(), byCount.end());
    std::map<std::string, int> code;
    // Codes run from 1 to 254, which keeps 255 free as the escape.
    for (size_t i = 0; i < byCount.size() && i < 254; ++i) code[byCount[i].second] = static_cast<int>(i) + 1;

    const int g = static_cast<int>(groups.size());
    // Six header bytes are followed by g first letters, g second letters, g + 1 group starts of
    // two bytes, the pair codes and then the entries. For 100 groups the starts lie at 206, the
    // pair codes at 408 and the entries at 918.
    const int start = 6, ends = start + 2 * g, pairCodes = ends + 2 * (g + 1), entries = pairCodes + 510;
    std::string t(static_cast<size_t>(entries), '\0');
    std::string body;
    std::vector<int> starts;
    int k = 0;
    for (auto& [two, list] : groups) {
        // Compares bytes as unsigned, since plain char may be signed and would put accented
        // letters before ASCII.
        std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [](char x, char y) { return uint8_t(x) < uint8_t(y); });
        });
        t[static_cast<size_t>(start + k)] = two[0];
        t[static_cast<size_t>(start + g + k)] = two[1];
        starts.push_back(entries + static_cast<int>(body.size()));
        for (const std::string& tail : list) {
            const auto it = code.find(tail);
            if (it != code.end()) {
                body += static_cast<char>(it->second);
            } else {
                body += '\xFF';
                body += tail;
            }
        }
        ++k;
    }
    // One start more than there are groups marks the end of the last group.
    starts.push_back(entries + static_cast<int>(body.size()));
    for (const auto& [tail, e] : code) {
        // The second letters lie 256 bytes after the first ones. Code 254 therefore uses offsets
        // 253 and 509, the last of the 510 bytes.
        t[static_cast<size_t>(pairCodes + e - 1)] = tail[0];
        t[static_cast<size_t>(pairCodes + e + 255)] = tail[1];
    }
    t += body;
    // Starts are stored in 16 bits.
    if (t.size() > 0xFFFF) throw std::runtime_error("the prefix table does not fit 64 KB");
    // Offsets in this table are written counting from 1, which is why 1 is added here and in the
    // header fields below.
    for (size_t i = 0; i < starts.size(); ++i) Put16(t, static_cast<size_t>(ends) + 2 * i, static_cast<unsigned>(starts[i] + 1));
    Put16(t, 0, static_cast<unsigned>(start + 1));
    Put16(t, 2, static_cast<unsigned>(g));
    Put16(t, 4, static_cast<unsigned>(pairCodes + 1));
    if (corruption == Corruption::PrefixStart) Put16(t, 0, 0);
    if (corruption == Corruption::GroupStartZero) Put16(t, static_cast<size_t>(ends), 0);
    if (corruption == Corruption::GroupStartBeyond) Put16(t, static_cast<size_t>(ends) + 2 * static_cast<size_t>(g), static_cast<unsigned>(t.size() + 9));
    // Leaves only 256 bytes from the pair codes to the end of the table, fewer than the 510 they
    // take.
    if (corruption == Corruption::PairCodeBeyond) Put16(t, 4, static_cast<unsigned>(t.size() - 255));
    return t;
}

}  // namespace

// Used by Build when the options bring no strategies. Each row is one strategy of 13 values, and
// Build stores the table turned, value by value.
std::vector<Strategy> EnglishStrategies()
{
    //  head, type, E  V  S  P  L, head E V S P, short words, -
    return {
        {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},  // the suggest list
        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0},  // one change within the first five letters
        {0, 4, 2, 2, 1, 1, 2, 0, 0, 0, 0, 1, 0},  // the word's own head, accents and pairs aside
        {0, 3, 2, 1, 1, 1, 2, 1, 0, 0, 1, 1, 0},  // a pair at the start
        {0, 6, 2, 2, 1, 1, 1, 0, 0, 0, 0, 1, 0},  // another vowel at the start
        {3, 2, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0},  // the fourth letter changed or missing
        {2, 2, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0},  // the third letter
        {1, 2, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0},  // the second letter
        {0, 2, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 0},  // the first letter, the last one right
        {1, 7, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0},  // short words: the second letter wrong
        {2, 8, 0, 0, 0, 0, 1, 2, 1, 2, 1, 1, 0},  // very short words: a pair or a letter too many
        {0, 1, 2, 2, 2, 1, 2, 2, 1, 1, 1, 0, 0},  // two changes
    };
}

// Returns the bytes of the whole file. The corruption option spoils one chosen spot while the rest
// is built as usual. Throws when the code width is too small, a word does not fit a block or a
// table cannot hold its entries.
std::string Build(std::vector<Form> forms, const Options& o)
{
    using C = Corruption;
    const int language = o.language;
    // Form classes, deduplicated.
    std::map<std::string, int> classIndex;
    // Seven bytes per class in order of first appearance, so class n starts at 7 * (n - 1).
    std::string classes;
    std::vector<Record> records;
    std::vector<std::string> heads;
    for (Form& f : forms) {
        if (o.compounds.enabled && IsHeadForm(f)) heads.push_back(Lower(f.text, language));
        // A case class given with the form wins over the one read from its spelling.
        const int cc = f.caseClass >= 0 ? f.caseClass : CaseClassOf(f.text, language);
        std::string fc(7, '\0');
        fc[0] = static_cast<char>((f.subsets & 3) << 3);
        fc[1] = static_cast<char>(f.b1);
        // Case class 2 with category 9 gives 0x49.
        fc[2] = static_cast<char>(cc << 5 | (f.category & 0x1F));
        fc[3] = static_cast<char>(f.b3);
        fc[4] = static_cast<char>(f.b4);
        fc[5] = static_cast<char>(f.b5);
        // For language 16 a form with none of bits 3 to 5 set gets 0x08, so b6 = 1 becomes 9.
        fc[6] = static_cast<char>(f.b6 | (language == 16 && !(f.b6 & 0x38) ? 0x08 : 0));
        // Must come before the lookup below, because the elision bits are part of what makes two
        // classes equal.
        PutElision(f.elision, language, fc);
        // Indexes start at 1. Records and hashes keep 11 bits of them, which allows 2047 classes.
        auto [it, added] = classIndex.try_emplace(fc, static_cast<int>(classIndex.size()) + 1);
        if (added) classes += fc;
        records.push_back({Lower(f.text, language), f.text, cc, it->second, f.mark});
    }
    // Unsigned byte order keeps letters above 127 after ASCII. The sort is stable, so forms with
    // equal letters, such as a name and a common word, stay in list order.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return std::lexicographical_compare(a.letters.begin(), a.letters.end(), b.letters.begin(), b.letters.end(),
                                            [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    // Applied after sorting. Seventy letters go beyond the 63 that a record can share or drop.
    if (o.corruption == C::LongWord && !records.empty()) records[0].letters = std::string(70, records[0].letters[0]);
    if (o.corruption == C::EmptyFirstWord && !records.empty()) records[0].letters.clear(), records[0].written.clear();
    if (o.corruption == C::LongWordInside && !records.empty()) {
        std::string& letters = records[records.size() / 2].letters;
        letters = std::string(70, letters[0]);
    }

    // The byte stream of each record, given the word before it in its block.
    const bool restarts = o.version == 6;
    // A record is a flag byte, the letters not shared with the previous word, a zero byte and two
    // bytes of mark and form index. The previous word is taken in lower case even if it was itself
    // stored as written.
    auto recordBytes = [&](const Record& r, const std::string* prev, int& kept) {
        // Mixed-case words are stored whole as written and share nothing.
        const bool own = r.caseClass == 3;
        kept = 0;
        if (prev && !own) {
            while (kept < static_cast<int>(std::min(prev->size(), r.letters.size())) && kept < 63 &&
                   (*prev)[kept] == r.letters[kept])
                ++kept;
        }
        // Capped at 63 like kept, so the difference is never negative and fits six bits.
        const int prevLength = prev ? std::min<int>(static_cast<int>(prev->size()), 63) : 0;
        std::string s;
        const bool firstCapital = IsUpper(static_cast<uint8_t>(r.written[0]), language);
        // The low six bits say how many letters to drop from the end of the previous word, not how
        // many to keep. "walking" after "walked" keeps 4 of 6, so they hold 2 and "ing" follows.
        s += static_cast<char>((firstCapital ? 0x80 : 0) | (own ? 0x40 : 0) | ((prevLength - kept) & 0x3F));
        s += own ? r.written.substr(static_cast<size_t>(kept)) : r.letters.substr(static_cast<size_t>(kept));
        s += '\0';
        int form = r.form;
        if (o.corruption == C::FormZero) form = 0;
        // Lies past the last class in the table.
        if (o.corruption == C::FormBeyond) form = static_cast<int>(classIndex.size()) + 5;
        s += static_cast<char>(r.mark << 3 | (form >> 8 & 7));
        s += static_cast<char>(form & 0xFF);
        return s;
    };
    // Here each record follows its neighbour in the whole list, while in a block the first word
    // has none. The difference only affects which codes are chosen, because Encode can write any
    // bytes.
    std::vector<std::string> sample;
    for (size_t i = 0; i < records.size(); ++i) {
        int kept = 0;
        sample.push_back(recordBytes(records[i], i ? &records[i - 1].letters : nullptr, kept));
    }
    const Codes codes = MakeCodes(sample, o);

    // Blocks.
    std::string body;
    std::string keys;
    const int bs = o.blockSize;
    size_t next = 0;
    while (next < records.size()) {
        std::vector<std::vector<int>> encoded;
        std::vector<bool> restartWord;
        // A block must be readable by itself, so its first word shares no letters.
        const std::string* prev = nullptr;
        int bits = o.codeWidth;  // the closing code 0
        int restartCount = 0;
        size_t i = next;
        for (; i < records.size(); ++i) {
            int kept = 0;
            auto codesOf = Encode(recordBytes(records[i], prev, kept), codes);
            // A word that keeps fewer letters than the bound is a restart word. The first word of
            // a block keeps none.
            const bool restart = restarts && kept < o.restartBound;
            const int entries = restartCount + (restart ? 1 : 0);  // restart words after the first, plus the end
            // Three bytes per entry and, in version 6, one for the bound: five restart words need
            // 16 bytes. At least the end entry is there in any version.
            const int trailer = (restarts ? 1 : 0) + 3 * std::max(entries, 1);
            const int need = bits + static_cast<int>(codesOf.size()) * o.codeWidth;
            // Bits are rounded up to whole bytes: a closing code and 20 codes of 12 bits make 252
            // bits, or 32 bytes. The test precedes all updates, so a rejected record leaves no
            // trace in the counts.
            if ((need + 7) / 8 + trailer > bs) break;
            bits = need;
            restartCount = entries;
            restartWord.push_back(restart);
            encoded.push_back(std::move(codesOf));
            prev = &records[i].letters;
        }
        // Without this an oversized word would keep the outer loop from ever advancing.
        if (i == next) throw std::runtime_error("a word does not fit a block");
        std::string block;
        BitWriter w(block);
        // Positions are counted in codes, not in bits or bytes.
        std::vector<int> restartIndex;  // code index of each restart word
        int codeIndex = 0;
        for (size_t r = 0; r < encoded.size(); ++r) {
            if (restartWord[r]) restartIndex.push_back(codeIndex);
            for (int c : encoded[r]) {
                w.Put(c, o.codeWidth);
                ++codeIndex;
            }
        }
        w.Put(0, o.codeWidth);
        if (o.corruption == C::Garbage)
            for (size_t k = 0; k < block.size(); k += 3) block[k] = static_cast<char>(0xFF);
        // The coded words fill the block from the front and the restart entries from the back. The
        // size test above keeps them apart.
        block.resize(static_cast<size_t>(bs), '\0');
        int at = bs - 1;
        if (restarts) block[static_cast<size_t>(at--)] = static_cast<char>(o.restartBound);
        // Each restart word points at the next one; the last at the end.
        size_t wordAt = next;
        std::vector<int> prevLengths;
        // The drop count in a flag byte is relative to the word before, so a reader that jumps in
        // needs that word's length.
        for (size_t r = 0; r < encoded.size(); ++r, ++wordAt)
            if (restartWord[r]) prevLengths.push_back(r ? static_cast<int>(records[wordAt - 1].letters.size()) : 0);
        // Begins at 1 because the first restart word is the start of the block and needs no
        // pointer.
        for (size_t k = 1; k < restartIndex.size(); ++k) {
            // Makes the first entry skip a restart word.
            const size_t to = (o.corruption == C::RestartTooFar && k == 1 && restartIndex.size() > 2) ? 2 : k;
            const int t = restartIndex[to] + 1;
            block[static_cast<size_t>(at)] = 1;  // skip 0: records start on code boundaries
            block[static_cast<size_t>(at - 1)] = static_cast<char>(t & 0xFF);
            // Six bits of length sit above the top two bits of the ten-bit position. Position 300
            // after a six-letter word gives 0x2C in the byte above and 0x19 here.
            block[static_cast<size_t>(at - 2)] = static_cast<char>((std::min(prevLengths[to], 63) << 2) | (t >> 8 & 3));
            at -= 3;
        }
        // Three zero bytes end the chain.
        block[static_cast<size_t>(at)] = 0;
        block[static_cast<size_t>(at - 1)] = 0;
        block[static_cast<size_t>(at - 2)] = 0;
        body += block;
        // Short first words are padded with spaces. The key has four bytes, so keyLength may not
        // exceed 4.
        std::string key(4, ' ');
        for (int k = 0; k < o.keyLength && k < static_cast<int>(records[next].letters.size()); ++k)
            key[static_cast<size_t>(k)] = records[next].letters[static_cast<size_t>(k)];
        keys += key;
        // The record that did not fit opens the next block and is encoded afresh there, without a
        // previous word.
        next = i;
    }
    const int blockCount = static_cast<int>(body.size()) / bs;

    // Hash records of every form shorter than 18 that is not mixed case.
    std::string hashes;
    if (o.hashRecords)
        for (const Record& r : records) {
            if (r.caseClass == 3 || r.letters.size() >= 18) continue;
            uint16_t check = 0, hash = 0;
            spell::HashWord(r.letters.data(), 0, static_cast<int16_t>(r.letters.size() - 1), check, hash);
            // From the top: 11 bits of form index, 15 of hash, a spare bit, 4 of length and 15 of
            // check value. Lengths 16 and 17 are stored as 0 and 1.
            const uint64_t v = static_cast<uint64_t>(r.form & 0x7FF) << 35 | static_cast<uint64_t>(hash & 0x7FFF) << 20 |
                               static_cast<uint64_t>(r.letters.size() & 0xF) << 15 | (check & 0x7FFF);
            // Six bytes per record, high byte first.
            for (int b = 5; b >= 0; --b) hashes += static_cast<char>(v >> (8 * b));
        }

    // Code sections.
    const int ncodes = 1 << o.codeWidth;
    std::string pool(256, '\0'), table(static_cast<size_t>(2 * ncodes), '\0'), lengths(static_cast<size_t>(ncodes), '\0');
    // The pool holds each byte value at its own offset, so "a" (97) is code 98 with offset 97 and
    // length 1.
    for (int b = 0; b < 256; ++b) {
        pool[static_cast<size_t>(b)] = static_cast<char>(b);
        const int c = b + 1;
        table[static_cast<size_t>(2 * c)] = static_cast<char>(b & 0xFF);  // little-endian offset
        table[static_cast<size_t>(2 * c + 1)] = static_cast<char>(b >> 8);
        lengths[static_cast<size_t>(c)] = 1;
    }
    for (size_t k = 0; k < codes.pairs.size(); ++k) {
        const int c = codes.split + 1 + static_cast<int>(k);
        int first = codes.pairs[k].first, second = codes.pairs[k].second;
        // Makes the first pair code its own child, so its expansion has no end.
        if (o.corruption == C::PairChild && k == 0) first = c;
        // Two 12-bit children share the two table bytes and the length byte. Children 0x123 and
        // 0x456 are stored as 0x34, 0x12 and, in the length table, 0x56.
        table[static_cast<size_t>(2 * c)] = static_cast<char>((first & 0xF) << 4 | (second >> 8 & 0xF));
        table[static_cast<size_t>(2 * c + 1)] = static_cast<char>(first >> 4);
        lengths[static_cast<size_t>(c)] = static_cast<char>(second & 0xFF);
    }
    // Moves the offset of code 200 to 0x7FC7, far past the 256 bytes of the pool.
    if (o.corruption == C::PlainOutsidePool) table[2 * 200 + 1] = static_cast<char>(0x7F);
    // Code 0 has no expansion, so its table entry is free to hold the number of pair codes, high
    // byte first.
    Put16(table, 0, static_cast<unsigned>(codes.pairs.size()));
    if (o.corruption == C::CodeTable) table.resize(table.size() - 2);
    if (o.corruption == C::CodeLengths) lengths.resize(lengths.size() - 1);
    if (o.corruption == C::BlockKeys) keys.resize(keys.size() - 4);
    std::vector<Pair> pairList = o.pairs;
    // Guarantees at least one real pair after the placeholder.
    if (pairList.empty()) pairList.push_back({"a", "e"});
    // Sorted by the padded text, as it is written. The weights at the end of the file are taken
    // from this same list and so stay in step.
    std::stable_sort(pairList.begin(), pairList.end(), [](const Pair& a, const Pair& b) {
        return Padded(a.from) < Padded(b.from);
    });
    if (o.corruption == C::PairsUnsorted && pairList.size() > 1) std::swap(pairList.front(), pairList.back());
    std::string pairs = "    " "    ";  // the placeholder
    for (const Pair& p : pairList) pairs += Padded(p.from) + Padded(p.to);
    // Pads the section with blank entries to 1002 of eight bytes.
    if (o.corruption == C::Pairs) pairs.resize(8016, ' ');

    // Keys are section numbers, which also index sizeField. A section that is not entered keeps
    // size 0 in the header and adds no bytes.
    std::map<int, std::string> sections = {
        {spell::SecCodeStrings, pool}, {spell::SecCodeTable, table}, {spell::SecCodeLengths, lengths},
        {spell::SecBlockKeys, keys},   {spell::SecFormClasses, classes}, {spell::SecSubstitutionPairs, pairs},
    };
    if (o.elisionTableSize) sections[spell::SecElisionTable] = ElisionTable(o);
    if (o.suggestions) {
        std::vector<std::string> words;
        for (const Record& r : records) words.push_back(r.letters);
        sections[spell::SecPrefixTable] = PrefixTable(words, o.corruption);
        const std::vector<Strategy> strategies = o.strategies.empty() ? EnglishStrategies() : o.strategies;
        std::string table(13 * strategies.size(), '\0');
        for (size_t c = 0; c < strategies.size(); ++c)
            for (size_t r = 0; r < 13; ++r) table[r * strategies.size() + c] = static_cast<char>(strategies[c][r]);
        if (o.corruption == C::StrategyGarbage)
            for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char>(i % 13 == 1 ? i : 0xFF);
        sections[spell::SecStrategyTable] = table;
        std::string list;
        // Each entry is two strings, both ended by a zero byte.
        for (const auto& [wrong, right] : o.suggestList) list += wrong + '\0' + right + '\0';
        if (o.corruption == C::SuggestListUnterminated && !list.empty()) list.pop_back();
        if (!list.empty()) sections[spell::SecSuggestList] = list;
    }
    CompoundSections compound;
    if (o.compounds.enabled) {
        // The heads were gathered in lower case while the forms were read, and
        // MakeCompoundSections removes the repeats.
        compound = MakeCompoundSections(heads, o);
        sections[spell::SecCompoundTable] = compound.heads;
        sections[spell::SecCompoundParts] = compound.elements;
        if (!compound.alternatives.empty()) sections[spell::SecCompoundJoins] = compound.alternatives;
    }

    // Header.
    std::string f(1024, '\0');
    f[0] = o.corruption == C::Magic ? 'X' : 'C';
    Put16(f, 384, o.corruption == C::Kind ? 7 : 6);
    // Language 19 is written as 0.
    Put16(f, 386, static_cast<unsigned>(language == 19 ? 0 : language));
    Put16(f, 388, o.corruption == C::Version ? 4 : static_cast<unsigned>(o.version));
    Put16(f, 392, o.corruption == C::BlockSize ? 300 : static_cast<unsigned>(bs));
    // The size of the header in blocks, for example 2 with blocks of 512 bytes.
    Put16(f, 394, static_cast<unsigned>(1024 / bs));
    std::memcpy(&f[405], o.variantLetters.data(), std::min<size_t>(3, o.variantLetters.size()));
    Put16(f, 478, o.subsetMask);
    Put16(f, 488, o.tailSkip);
    Put16(f, 500, o.corruption == C::KeyLength ? 5 : static_cast<unsigned>(o.keyLength));
    Put16(f, 502, o.corruption == C::BlockCount ? 0 : static_cast<unsigned>(blockCount));
    Put16(f, 504, static_cast<unsigned>(o.maxWordLength));
    Put16(f, 524, o.corruption == C::CodeWidth ? 13 : static_cast<unsigned>(o.codeWidth));
    const uint32_t hashBytes = static_cast<uint32_t>(hashes.size());
    f[526] = static_cast<char>(hashBytes >> 24);
    f[527] = static_cast<char>(hashBytes >> 16);
    f[528] = static_cast<char>(hashBytes >> 8);
    f[529] = static_cast<char>(hashBytes);
    Put16(f, 700, o.corruption == C::FormatLevel ? 305 : static_cast<unsigned>(o.formatLevel));
    // Sizes are 16-bit, so a section has to stay below 64 KB.
    for (const auto& [sec, bytes] : sections) Put16(f, static_cast<size_t>(sizeField[sec]), static_cast<unsigned>(bytes.size()));
    // Claims 12 bytes for the elision table whatever its real size; 494 is the size field of that
    // section.
    if (o.corruption == C::ElisionSize) Put16(f, 494, 12);
    if (o.compounds.enabled) {
        Put16(f, 712, static_cast<unsigned>(compound.longest));
        Put16(f, 714, static_cast<unsigned>(compound.shortest));
    }

    // The order from here on is fixed: blocks, hash records, sections by number, tail, class
    // table, weights. SectionBoundaries adds up sizes in the same order.
    f += body;
    f += hashes;
    for (int sec = 0; sec < 14; ++sec)
        if (sections.count(sec)) f += sections[sec];
    // Filler whose length stands in the header at 488, so a reader can step over it.
    f += std::string(o.tailSkip, '\x55');
    // The class table holds 256 values of four bytes, high byte first, and comes only from level
    // 308 on. Weights start at level 307, so a 307 file has them directly after the tail.
    if (o.formatLevel >= 308) {
        const uint32_t* t = spell::CharClassTableFor(static_cast<uint8_t>(language));
        for (int i = 0; i < 256; ++i)
            for (int b = 3; b >= 0; --b) f += static_cast<char>(t[i] >> (8 * b));
    }
    if (o.formatLevel >= 307)
        for (const Pair& p : pairList) f += static_cast<char>(p.weight);  // one weight per pair after the placeholder
    return f;
}

// Lists offsets at which cutting the file short loses something a reader needs. Sizes come from
// the header, so the file must be one whose header was not damaged.
std::vector<size_t> SectionBoundaries(const std::string& file)
{
    auto be16 = [&](size_t at) { return static_cast<size_t>(uint8_t(file[at]) << 8 | uint8_t(file[at + 1])); };
    const size_t bs = be16(392), blocks = be16(502);
    const size_t records = static_cast<size_t>(uint8_t(file[526])) << 24 | static_cast<size_t>(uint8_t(file[527])) << 16 |
                           static_cast<size_t>(uint8_t(file[528])) << 8 | uint8_t(file[529]);
    // The start, the middle and the end of the header.
    std::vector<size_t> out = {0, 512, 1024};
    size_t at = 1024 + blocks * bs;
    out.push_back(at);
    at += records;
    out.push_back(at);
    for (int f : sizeField) {
        const size_t n = be16(static_cast<size_t>(f));
        // Empty sections add no offset, as it would repeat the one before.
        if (n) out.push_back(at += n);
    }
    // The tail is skipped by seeking, so only a file that goes on after it
    // (class table, weights) shows a cut there.
    if (be16(700) >= 307) {
        out.push_back(at + be16(488));
        // Cuts off just the last byte.
        out.push_back(file.size() - 1);
    } else {
        out.pop_back();  // the end of the last section is all there is to read
    }
    return out;
}

// Converts UTF-8 to one byte per character in the alphabet of the language. The input must be well
// formed, since sequences are not checked.
std::string ToAlphabet(std::string_view utf8, int language)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = c;
        int n = 1;
        // The lead byte gives the length and the top bits, and each following byte adds six. C5 93
        // becomes 0x153, which is mapped to 0xF7 below.
        if (c >= 0xF0) { cp = c & 7; n = 4; }
        else if (c >= 0xE0) { cp = c & 0xF; n = 3; }
        else if (c >= 0xC0) { cp = c & 0x1F; n = 2; }
        for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
        i += static_cast<size_t>(n);
        uint32_t b = cp;
        // The 64 letters from 0x410 to 0x44F land on 0xC0 to 0xFF. The two letters outside that
        // run go to 0x81 and 0xA1, again 32 apart for Lower.
        if (language == 2 && cp >= 0x410 && cp <= 0x44F) b = cp - 0x410 + 0xC0;
        else if (language == 2 && cp == 0x451) b = 0xA1;
        else if (language == 2 && cp == 0x401) b = 0x81;
        else if (language == 15) b = GreekByte(cp);
        else if (cp == 0x153) b = 0xF7;
        else if (cp == 0x152) b = 0xD7;
        // Characters without a mapping keep their code point, which fits a byte only up to 0xFF.
        if (b > 0xFF) throw std::runtime_error("no byte for a character of the list");
        out += static_cast<char>(b);
    }
    return out;
}

namespace {

// Calls visit(line) for every line of a list.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit)
{
    size_t pos = 0;
    // A last line without a newline is still visited, and a final newline adds no empty line after
    // it. Blank lines in between are visited as empty text.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

}  // namespace

// A line holds a word and then key=value notes, separated by blanks. Text after # is ignored.
std::vector<Form> ParseList(std::string_view text, int language)
{
    std::vector<Form> out;
    ForEachLine(text, [&](std::string_view view) {
        std::string line(view);
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::vector<std::string> parts;
        for (size_t a = 0; a < line.size();) {
            while (a < line.size() && (line[a] == ' ' || line[a] == '\t' || line[a] == '\r')) ++a;
            size_t b = a;
            while (b < line.size() && line[b] != ' ' && line[b] != '\t' && line[b] != '\r') ++b;
            if (b > a) parts.push_back(line.substr(a, b - a));
            a = b;
        }
        // Lines that begin with = are affixes and belong to ParseAffixes, so one list can serve
        // both functions.
        if (parts.empty() || parts[0][0] == '=') return;
        Form f;
        f.text = ToAlphabet(parts[0], language);
        for (size_t k = 1; k < parts.size(); ++k) {
            const size_t eq = parts[k].find('=');
            if (eq == std::string::npos) continue;
            const std::string key = parts[k].substr(0, eq);
            // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0. A value that is
            // not a number throws.
            const int v = std::stoi(parts[k].substr(eq + 1), nullptr, 0);
            // Notes apply from left to right. A key such as b4 replaces the whole byte, so it has
            // to stand before el or req to keep their bits.
            if (key == "s") f.subsets = static_cast<uint8_t>(v);
            else if (key == "c") f.caseClass = v;
            else if (key == "m") f.mark = static_cast<uint8_t>(v);
            else if (key == "cat") f.category = static_cast<uint8_t>(v);
            else if (key == "b1") f.b1 = static_cast<uint8_t>(v);
            else if (key == "b3") f.b3 = static_cast<uint8_t>(v);
            else if (key == "b4") f.b4 = static_cast<uint8_t>(v);
            else if (key == "b5") f.b5 = static_cast<uint8_t>(v);
            else if (key == "b6") f.b6 = static_cast<uint8_t>(v);
            else if (key == "e") f.elision = v;
            else ApplyCompoundNote(f, key, v);
        }
        out.push_back(f);
    });
    return out;
}

}  // namespace lexbuild

namespace lexbuild {

// Takes only lines whose very first character is =, and passes over the rest.
std::vector<Affix> ParseAffixes(std::string_view text, int language)
{
    std::vector<Affix> out;
    ForEachLine(text, [&](std::string_view line) {
        if (line.empty() || line[0] != '=') return;
        const size_t space = line.find(' ');
        Affix a;
        // The text runs from after the = to the first space: "=l' f=0x3" gives "l'" with flags 3.
        a.text = ToAlphabet(line.substr(1, space == std::string_view::npos ? std::string_view::npos : space - 1), language);
        if (const size_t f = line.find("f="); f != std::string_view::npos)
            a.flags = static_cast<uint16_t>(std::stoi(std::string(line.substr(f + 2)), nullptr, 0));
        out.push_back(a);
    });
    return out;
}

}  // namespace lexbuild

// The builder's compound step: the head table and the two element tables,
// written as pelmac/lexicon/format.h describes them.
#include <algorithm>
#include <set>
#include <stdexcept>

#include "lexbuild.h"
#include "spellutil.h"

namespace lexbuild {

// A head is marked in either of two ways: b1 with bit 0x40 or 0x80 set, or the low two bits of b6
// exactly 1. Values 2 and 3 there do not count.
bool IsHeadForm(const Form& f) { return f.b1 >= 64 || (f.b6 & 3) == 1; }

// Notes set bit fields inside b1 to b6, with multi-bit values masked to their width, so tail=2
// puts 0x10 into b1. An unknown key leaves the form alone and returns false.
bool ApplyCompoundNote(Form& f, const std::string& key, int v)
{
    if (key == "head") f.b1 = static_cast<uint8_t>(f.b1 | (v ? 64 : 0));
    else if (key == "head2") f.b6 = static_cast<uint8_t>((f.b6 & ~3) | (v ? 1 : 0));
    else if (key == "tail") f.b1 = static_cast<uint8_t>((f.b1 & ~0x18) | (v & 3) << 3);
    else if (key == "hyph") f.b3 = static_cast<uint8_t>((f.b3 & ~3) | (v ? 2 : 0));
    else if (key == "el") f.b4 = static_cast<uint8_t>((f.b4 & ~0x7E) | (v & 0x3F) << 1);
    else if (key == "req") f.b4 = static_cast<uint8_t>((f.b4 & ~1) | (v ? 1 : 0));
    else if (key == "var") f.b4 = static_cast<uint8_t>((f.b4 & ~0x80) | (v ? 0x80 : 0));
    else if (key == "grp") f.b5 = static_cast<uint8_t>((f.b5 & ~0xF8) | (v & 0x1F) << 3);
    else if (key == "seam") f.b5 = static_cast<uint8_t>((f.b5 & ~6) | (v & 3) << 1);
    else if (key == "run") f.b5 = static_cast<uint8_t>((f.b5 & ~1) | (v ? 1 : 0));
    else if (key == "num") f.b6 = static_cast<uint8_t>((f.b6 & ~4) | (v ? 4 : 0));
    else if (key == "stop") f.b1 = static_cast<uint8_t>((f.b1 & ~1) | (v ? 1 : 0));
    else return false;
    return true;
}

namespace {

struct HeadKey {
    int slot;
    int k;
    uint8_t signature;
};

// The head must not be empty, because HashWord gets the index of its last letter. Zero marks a
// free slot in the table, so a key byte of 0 is stored as signature 1.
HeadKey KeyOf(const std::string& head, int slots)
{
    uint16_t primary = 0, secondary = 0;
    spell::HashWord(head.data(), 0, static_cast<int16_t>(head.size() - 1), primary, secondary);
    const int k = primary & 0xFF;
    return {secondary % slots, k, static_cast<uint8_t>(k ? k : 1)};
}

// Places every head; false when one could not be reached (a slot of an equal
// signature or 50 probes before its own).
bool PlaceHeads(const std::vector<std::string>& heads, int slots, std::string& table)
{
    // Each attempt starts from an empty table, which lets the caller retry with more slots.
    table.assign(static_cast<size_t>(slots), '\0');
    for (const std::string& head : heads) {
        HeadKey key = KeyOf(head, slots);
        // The step grows by 2k before every jump. With k = 5 it starts at -2, and the jumps are 8,
        // 18, 28 and so on, modulo the table size.
        int slot = key.slot, step = 3 - key.k, probe = 0;
        for (; probe < 50; ++probe) {
            const uint8_t b = static_cast<uint8_t>(table[static_cast<size_t>(slot)]);
            if (b == 0) break;
            // Only the signature is stored, so a head behind an equal one on its probe path could
            // not be told from it.
            if (b == key.signature) return false;
            step += 2 * key.k;
            slot = ((slot + step) % slots + slots) % slots;
        }
        if (probe == 50) return false;
        table[static_cast<size_t>(slot)] = static_cast<char>(key.signature);
    }
    return true;
}

std::string Padded(const std::string& text, size_t width)
{
    if (text.size() > width) throw std::runtime_error("a compound element is too long");
    std::string out = text;
    out.resize(width, '\0');
    return out;
}

}  // namespace

CompoundSections MakeCompoundSections(const std::vector<std::string>& headList, const Options& o)
{
    CompoundSections out;
    const CompoundOptions& c = o.compounds;
    // The set drops duplicates, which would otherwise meet their own signature and fail in
    // PlaceHeads, and makes placement independent of the order of the list.
    std::set<std::string> unique(headList.begin(), headList.end());
    unique.erase(std::string());
    const std::vector<std::string> heads(unique.begin(), unique.end());
    int shortest = 64, longest = 1;
    for (const std::string& h : heads) {
        shortest = std::min<int>(shortest, static_cast<int>(h.size()));
        longest = std::max<int>(longest, static_cast<int>(h.size()));
    }
    // Without heads the starting values would leave shortest at 64, above longest.
    if (heads.empty()) shortest = longest = 1;
    out.shortest = c.shortestHead ? c.shortestHead : shortest;
    out.longest = c.longestHead ? c.longestHead : longest;

    // A slot count given in the options is binding: the table is not enlarged, and heads that do
    // not fit raise an error.
    if (c.headSlots) {
        if (!PlaceHeads(heads, c.headSlots, out.heads)) throw std::runtime_error("the heads do not fit the head table");
    } else {
        // The table starts with at least four slots per head, so 100 heads get 512. It doubles
        // until every head can be placed, up to 32768 slots.
        int slots = 64;
        while (slots < 4 * static_cast<int>(heads.size())) slots *= 2;
        while (!PlaceHeads(heads, slots, out.heads)) {
            slots *= 2;
            if (slots > 32768) throw std::runtime_error("the heads do not fit the head table");
        }
    }
    // The noise runs from 1 to 255 and is never 0, so no slot looks free.
    if (o.corruption == Corruption::HeadTableNoise)
        for (size_t i = 0; i < out.heads.size(); ++i) out.heads[i] = static_cast<char>(1 + (i * 37) % 255);

    const size_t width = o.language == 17 ? 5 : 4;
    // An empty entry comes first, so the real elements count from 1.
    out.elements = std::string(width, '\0');
    for (const std::string& e : c.elements) out.elements += Padded(e, width);
    if (!c.groups.empty()) {
        // Twelve zero bytes form an empty group of three four-byte elements, so real groups also
        // count from 1. Elements here stay four bytes wide even for language 17.
        out.alternatives = std::string(12, '\0');
        for (const auto& group : c.groups) {
            if (group.size() > 3) throw std::runtime_error("an alternative group holds three elements");
            for (size_t k = 0; k < 3; ++k) out.alternatives += Padded(k < group.size() ? group[k] : std::string(), 4);
        }
    }
    if (o.corruption == Corruption::HeadLengths) out.shortest = 0;
    // One extra byte leaves the size no longer a multiple of the element width.
    if (o.corruption == Corruption::ElementTable) out.elements += '\x01';
    if (o.corruption == Corruption::AlternativeTable) out.alternatives += "abc";
    return out;
}

}  // namespace lexbuild

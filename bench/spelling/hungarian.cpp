/*
 * Turns a Hunspell .aff and .dic pair into a tovbuild::Spec in two passes. The first groups the
 * suffix lines by flag and by distinct (strip, condition) pair; a pair's place in its flag's list
 * fixes both a class character and one condition bit. The second tests the roots against those
 * pairs and records the bits they meet under the same numbering, so that a stem row carries an
 * ending's bit where the pair applied. Rows of the P and Q tables are shared through maps, and
 * counts of what was taken or left out go to the caller's Stats.
 */
#include "hungarian.h"

#include "catalogues.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace hungarian {

namespace {

using catalogues::Decode;

// One position of a condition: any character, or a set (negated or not).
struct CondChar {
    bool any = false, negate = false;
    std::u32string set;
};
using Condition = std::vector<CondChar>;

// Works on decoded characters, so a multi-byte letter fills one position: "[^ab]c" gives the
// negated set {a, b} and then the set {c}. A lone "." gives an empty condition, which EndMatches
// accepts for any word. A '[' with no ']' takes the rest of the text as its set.
Condition ParseCondition(const std::string& text)
{
    Condition out;
    if (text == ".") return out;
    const std::u32string c = Decode(text);
    for (size_t i = 0; i < c.size();) {
        CondChar cc;
        if (c[i] == U'[') {
            size_t close = c.find(U']', i);
            if (close == std::u32string::npos) close = c.size();
            size_t from = i + 1;
            if (from < close && c[from] == U'^') cc.negate = true, ++from;
            cc.set = c.substr(from, close - from);
            i = close + 1;
        } else {
            if (c[i] == U'.') cc.any = true;
            else cc.set = std::u32string(1, c[i]);
            ++i;
        }
        out.push_back(cc);
    }
    return out;
}

bool EndMatches(const Condition& cond, const std::u32string& word)
{
    // A word shorter than the condition fails here, which also keeps the subtraction below from
    // wrapping.
    if (word.size() < cond.size()) return false;
    const size_t from = word.size() - cond.size();
    for (size_t i = 0; i < cond.size(); ++i) {
        const CondChar& c = cond[i];
        if (c.any) continue;
        const bool in = c.set.find(word[from + i]) != std::u32string::npos;
        // Covers both refusals at once: a character absent from a plain set, and one present in a
        // negated set. With [^ab], 'a' gives in = true and negate = true, so the word fails.
        if (in == c.negate) return false;
    }
    return true;
}

// The conversion is run only for its exception: a throw is read as "no form in the code page", and
// the converted text is dropped.
bool InCodePage(const std::string& utf8)
{
    try {
        tovbuild::CodePage(tovbuild::Language::Hungarian, utf8);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The suffixes of one flag: the distinct (strip, condition) pairs, each with
// its suffix texts.
struct StripCondition {
    // The condition is kept as written too, because that text, with the strip, tells one pair from
    // another.
    std::string strip, condText;
    Condition cond;
    std::vector<std::string> adds;  // "" where the suffix adds nothing
};

// The class bits an ending may require: every bit but 12 and 15, which the
// engine reads (a stem standing alone, the second pair table).
constexpr uint16_t kBits[14] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x2000, 0x4000};
// Set apart for whole words and for the piece in table B; classFor steps over both characters, so
// no suffix class can coincide with them.
constexpr char kStandalone = 'W';
constexpr char kNoJoin = 'z';

std::vector<std::string> Split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string x; in >> x;) f.push_back(x);
    return f;
}

}  // namespace

tovbuild::Spec FromHunspell(const std::string& affPath, const std::string& dicPath, size_t maxStems, Stats& stats)
{
    std::ifstream aff(affPath, std::ios::binary);
    if (!aff) throw std::runtime_error("cannot read " + affPath);
    // Hunspell counts aliases from 1, so the empty entry at 0 makes aliases[k] the k-th alias. The
    // AF line that gives the count is all digits and is not stored.
    std::vector<std::string> aliases{""};
    std::map<unsigned char, std::vector<StripCondition>> suffixes;
    std::string needAffix, onlyInCompound, forbidden;
    for (std::string line; std::getline(aff, line);) {
        const auto f = Split(line);
        if (f.size() < 2) continue;
        if (f[0] == "AF" && !std::all_of(f[1].begin(), f[1].end(), ::isdigit)) aliases.push_back(f[1]);
        if (f[0] == "NEEDAFFIX") needAffix = f[1];
        if (f[0] == "ONLYINCOMPOUND") onlyInCompound = f[1];
        if (f[0] == "FORBIDDENWORD") forbidden = f[1];
        if (f[0] == "PFX" && f.size() >= 5) ++stats.prefixEntries;
        // A rule's header, such as "SFX A Y 5", has four fields and drops out here, as do flags
        // longer than one byte.
        if (f[0] != "SFX" || f.size() < 5 || f[1].size() != 1) continue;
        std::string strip = f[2] == "0" ? "" : f[2];
        std::string add = f[3];
        // The flags after the slash must come off before the test for "0", so that "0/X" also ends
        // as an empty suffix.
        const size_t slash = add.find('/');
        if (slash != std::string::npos) {
            add.resize(slash);
            ++stats.continuationEntries;
        }
        if (add == "0") add.clear();
        if (!InCodePage(strip) || !InCodePage(add)) {
            ++stats.skippedEntries;
            continue;
        }
        auto& list = suffixes[static_cast<unsigned char>(f[1][0])];
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const StripCondition& s) { return s.strip == strip && s.condText == f[4]; });
        // New pairs go to the end and existing ones keep their place, since the index of a pair
        // becomes its class and bit in both passes.
        if (it == list.end()) {
            list.push_back({strip, f[4], ParseCondition(f[4]), {}});
            it = list.end() - 1;
        }
        it->adds.push_back(add);
    }

    tovbuild::Spec spec;
    spec.language = tovbuild::Language::Hungarian;
    spec.blockSize = 1024;
    spec.links = true;
    spec.maxResults = 256;
    // A class character per flag and group of 14 (strip, condition) pairs.
    std::map<std::pair<unsigned char, size_t>, char> classOf;
    int next = 1;
    // Makes the class on first use and pairs it with itself in pairs[0]. The pair at index 16
    // falls in group 16 / 14 = 1 with bit kBits[16 % 14] = 0x4.
    auto classFor = [&](unsigned char flag, size_t group) {
        auto [it, added] = classOf.try_emplace({flag, group}, 0);
        if (added) {
            while (next == 'a' || next == 'd' || next == 'n' || next == kStandalone || next == kNoJoin) ++next;
            if (next > 255) throw std::runtime_error("more suffix classes than class characters");
            it->second = static_cast<char>(next++);
            spec.pairs[0].push_back({it->second, it->second});
        }
        return it->second;
    };
    spec.pairs[0].push_back({kStandalone, 'd'});
    std::map<std::pair<char, uint16_t>, int> pRows;
    auto pRow = [&](char cls, uint16_t flags) {
        // The current table size is the index a new row will get; a known key keeps its old index,
        // so a row is stored once.
        auto [it, added] = pRows.try_emplace({cls, flags}, static_cast<int>(spec.P.size()));
        if (added) spec.P.push_back({cls, flags});
        return it->second;
    };
    std::map<std::tuple<char, uint16_t, uint16_t>, int> qRows;
    auto qRow = [&](char cls, uint16_t bit) {
        auto [it, added] = qRows.try_emplace({cls, bit, bit}, static_cast<int>(spec.Q.size()));
        if (added) spec.Q.push_back({cls, bit, bit});
        return it->second;
    };

    // Endings.
    std::set<std::pair<std::string, int>> endings;
    // An empty suffix text makes no ending; the stem pass handles it as a whole word instead.
    for (const auto& [flag, list] : suffixes)
        for (size_t j = 0; j < list.size(); ++j)
            for (const std::string& add : list[j].adds)
                if (!add.empty()) endings.insert({add, qRow(classFor(flag, j / 14), kBits[j % 14])});
    for (const auto& [text, q] : endings) spec.endings.push_back({text, 0, q});
    stats.endings = endings.size();

    // Stems.
    std::ifstream dic(dicPath, std::ios::binary);
    if (!dic) throw std::runtime_error("cannot read " + dicPath);
    std::string line;
    std::getline(dic, line);  // the count
    std::map<std::pair<std::string, char>, uint16_t> rows;  // stem text and class: the condition bits met
    std::set<std::string> standalone;
    auto has = [](const std::string& flags, const std::string& f) { return !f.empty() && flags.find(f[0]) != std::string::npos; };
    while (std::getline(dic, line)) {
        // Skipped stems count towards the limit as well. Both counters live in stats, so the
        // caller must pass it zeroed.
        if (maxStems && stats.stems + stats.skippedStems >= maxStems) break;
        const std::string entry = line.substr(0, line.find_first_of("\t "));
        if (entry.empty()) continue;
        const size_t slash = entry.find('/');
        const std::string root = entry.substr(0, slash);
        std::string flags = slash == std::string::npos ? "" : entry.substr(slash + 1);
        if (!flags.empty() && std::all_of(flags.begin(), flags.end(), ::isdigit)) {
            const size_t k = std::stoul(flags);
            flags = k < aliases.size() ? aliases[k] : "";
        }
        if (root.empty() || root.size() > 64 || has(flags, forbidden) || !InCodePage(root)) {
            ++stats.skippedStems;
            continue;
        }
        ++stats.stems;
        if (!has(flags, needAffix) && !has(flags, onlyInCompound)) standalone.insert(root);
        const std::u32string decoded = Decode(root);
        for (unsigned char flag : flags) {
            const auto it = suffixes.find(flag);
            if (it == suffixes.end()) continue;
            const auto& list = it->second;
            for (size_t j = 0; j < list.size(); ++j) {
                const StripCondition& sc = list[j];
                // At least one byte must remain after the strip, so a root equal to the strip is
                // passed over.
                if (root.size() <= sc.strip.size() || root.compare(root.size() - sc.strip.size(), sc.strip.size(), sc.strip) != 0)
                    continue;
                // The condition is tested on the whole root, before the strip comes off.
                if (!EndMatches(sc.cond, decoded)) continue;
                const std::string stem = root.substr(0, root.size() - sc.strip.size());
                // Different roots or pairs can leave the same stem under one class; their bits are
                // merged into one row.
                rows[{stem, classFor(flag, j / 14)}] |= kBits[j % 14];
                // A suffix that only strips leaves a complete word, which has to be accepted with
                // no ending.
                if (std::find(sc.adds.begin(), sc.adds.end(), std::string()) != sc.adds.end()) standalone.insert(stem);
            }
        }
    }
    for (const std::string& w : standalone) spec.stems.push_back({w, pRow(kStandalone, 0)});
    for (const auto& [key, bits] : rows) spec.stems.push_back({key.first, pRow(key.second, bits)});
    stats.standalone = standalone.size();
    stats.stemRows = rows.size();
    stats.classes = classOf.size();
    // The engine wants a table B for Hungarian: one piece that joins nothing.
    spec.derivations.push_back({"qqqq", pRow(kNoJoin, 0), qRow(kNoJoin, 0)});
    return spec;
}

}  // namespace hungarian

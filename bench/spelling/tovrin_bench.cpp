// Tovrin's checks per second through Pelmac (Lxspl) and straight through
// Tovrin (Lxhu), against Hunspell's spell() on the same tokens.
// Polish (the default): 200,000 tokens, half dictionary forms of pl_PL, half
// seeded single-edit misspellings that are not forms; the container holds
// every form that a small expander of the .aff rules makes of the .dic, in
// table A under a class that stands alone.
// --hungarian: the words of the Hungarian message catalogues of this machine
// against hu_HU, with a container of hu_HU's stems and suffix classes
// (hungarian.h).
// Run one engine per process: --benchmark_filter=Lxspl, =Lxhu or =Hunspell.
// --agreement prints the verdict matrix of Tovrin and Hunspell instead
// (for Hungarian with the disagreements classified).
// --smoke: the smallest data (a few thousand stems and tokens), one iteration.
#include <benchmark/benchmark.h>
#include <hunspell.hxx>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "benchmemory.h"
#include "catalogues.h"
#include "hungarian.h"
#include "pelmac.h"
#include "smoke.h"
#include "tovbuild.h"
#include "tovrin.h"
#include "wordlist.h"

namespace {

using spellbench::PeakRssKb;

// This switch and the next decide which data is built, so main must set them before the first call
// of TheData, which builds it once and keeps it.
bool gSmoke = benchsmoke::on();
bool gHungarian = false;

const char* const kAff = "/usr/share/hunspell/pl_PL.aff";
const char* const kDic = "/usr/share/hunspell/pl_PL.dic";

struct Affix {
    bool prefix = false, cross = false;
    std::string strip, add;
    // A set keeps its brackets and its '^', as MatchOne tells a set from a single character by the
    // leading '['.
    std::vector<std::string> condition;  // one character set per position ("" = any)
    bool continues = false;              // the affix carries flags of its own (not expanded)
};

// Works byte by byte, which is enough because the Polish files are in ISO 8859-2, one byte a
// letter. "[^c]y" gives the two entries "[^c]" and "y". A '[' is expected to have its ']'.
std::vector<std::string> ParseCondition(const std::string& c)
{
    std::vector<std::string> out;
    if (c == ".") return out;
    for (size_t i = 0; i < c.size();) {
        if (c[i] == '[') {
            const size_t close = c.find(']', i);
            out.push_back(c.substr(i, close - i + 1));
            i = close + 1;
        } else {
            out.push_back(c[i] == '.' ? std::string() : std::string(1, c[i]));
            ++i;
        }
    }
    return out;
}

bool MatchOne(const std::string& set, char ch)
{
    if (set.empty()) return true;
    if (set[0] != '[') return set[0] == ch;
    const bool negate = set[1] == '^';
    // The closing bracket is the last character, so a hit there does not count, and npos is larger
    // than any valid position. For "[^ae]" the search starts at 2: 'a' is found at 2, below 4, and
    // is refused; 'b' is not found and passes.
    const bool in = set.find(ch, negate ? 2 : 1) < set.size() - 1;
    return negate ? !in : in;
}

bool Matches(const Affix& a, const std::string& w)
{
    const size_t n = a.condition.size();
    if (w.size() < n) return false;
    // A prefix condition is laid over the start of the word, a suffix condition over its end.
    const size_t from = a.prefix ? 0 : w.size() - n;
    for (size_t i = 0; i < n; ++i)
        if (!MatchOne(a.condition[i], w[from + i])) return false;
    return true;
}

struct Expansion {
    std::vector<std::string> forms;  // ISO 8859-2, sorted, unique
    size_t stems = 0, unknownFlags = 0, continuationAffixes = 0;
};

// Reads the rules by flag, then makes for each stem the bare form, its suffixed forms, and the
// prefixed forms of all of these. Flags that an affix carries itself are counted but not followed,
// so no form has two suffixes.
Expansion Expand()
{
    std::map<char, std::vector<Affix>> affixes;
    std::ifstream aff(kAff, std::ios::binary);
    std::string line;
    Expansion e;
    while (std::getline(aff, line)) {
        std::istringstream in(line);
        std::string kind, flag, a, b, c;
        in >> kind >> flag >> a >> b >> c;
        if ((kind != "PFX" && kind != "SFX") || flag.size() != 1) continue;
        if (c.empty()) continue;  // the header line of a rule
        Affix x;
        x.prefix = kind == "PFX";
        x.strip = a == "0" ? "" : a;
        x.add = b == "0" ? "" : b;
        // Only the flags are cut off; the affix itself still takes part in the expansion.
        const size_t slash = x.add.find('/');
        if (slash != std::string::npos) {
            x.add.resize(slash);
            x.continues = true;
            ++e.continuationAffixes;
        }
        x.condition = ParseCondition(c);
        affixes[flag[0]].push_back(x);
    }
    // Cross products are allowed for every rule of pl_PL (its headers say Y).
    std::ifstream dic(kDic, std::ios::binary);
    // The first line of a .dic is the number of entries, not a word.
    std::getline(dic, line);
    std::vector<std::string> forms;
    while (std::getline(dic, line)) {
        if (line.empty()) continue;
        if (gSmoke && e.stems >= 3000) break;
        const size_t slash = line.find('/');
        const std::string stem = line.substr(0, slash);
        const std::string flags = slash == std::string::npos ? "" : line.substr(slash + 1);
        ++e.stems;
        forms.push_back(stem);
        // Starts with the bare stem and gathers its suffixed forms, so the prefix loop below
        // reaches both: one suffixed form and one prefix can give the prefix on the stem and on
        // the suffixed form.
        std::vector<std::string> suffixed{stem};
        for (char f : flags) {
            auto it = affixes.find(f);
            if (it == affixes.end()) {
                // Counted in this loop only; the prefix loop goes over the same flags and would
                // count them twice.
                ++e.unknownFlags;
                continue;
            }
            for (const Affix& a : it->second) {
                // The length test has to stand before the compare below, where stem.size() -
                // a.strip.size() would otherwise wrap.
                if (a.prefix || !Matches(a, stem) || stem.size() < a.strip.size()) continue;
                if (stem.compare(stem.size() - a.strip.size(), a.strip.size(), a.strip) != 0) continue;
                std::string w = stem.substr(0, stem.size() - a.strip.size()) + a.add;
                forms.push_back(w);
                suffixed.push_back(w);
            }
        }
        for (char f : flags) {
            auto it = affixes.find(f);
            if (it == affixes.end()) continue;
            for (const Affix& a : it->second) {
                if (!a.prefix) continue;
                for (const std::string& base : suffixed) {
                    // No length test is needed here: a base shorter than the strip compares
                    // unequal.
                    if (!Matches(a, base) || base.compare(0, a.strip.size(), a.strip) != 0) continue;
                    forms.push_back(a.add + base.substr(a.strip.size()));
                }
            }
        }
    }
    std::sort(forms.begin(), forms.end());
    // std::unique drops only neighbours that are equal, hence the sort first. The removal after it
    // keeps the order, so the list ends up sorted.
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    forms.erase(std::remove_if(forms.begin(), forms.end(), [](const std::string& w) { return w.empty() || w.size() > 64; }),
                forms.end());
    e.forms = std::move(forms);
    return e;
}

// The descriptor is opened once and shared by all calls, so calls must not overlap. The call with
// null arguments puts it back in its initial state. Three bytes a character is ample, as ISO
// 8859-2 letters need at most two in UTF-8; dl then holds the unused room, which is cut off.
std::string Utf8(const std::string& latin2)
{
    static iconv_t cd = iconv_open("UTF-8", "ISO-8859-2");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(latin2.size() * 3 + 4, '\0');
    char* src = const_cast<char*>(latin2.data());
    char* dst = out.data();
    size_t sl = latin2.size(), dl = out.size();
    iconv(cd, &src, &sl, &dst, &dl);
    out.resize(out.size() - dl);
    return out;
}

// ISO 8859-2 to the engine alphabet: the capitals of A1-AF stand 16 lower.
std::string Engine(std::string w)
{
    // Moves 0xA1 to 0x91 and 0xA3 to 0x93, for example. The five codes left out are signs, not
    // letters, in ISO 8859-2 and keep their values. EngineUtf8 must undo exactly this set.
    for (char& c : w) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xA1 && b <= 0xAF && b != 0xA2 && b != 0xA4 && b != 0xA7 && b != 0xA8 && b != 0xAD)
            c = static_cast<char>(b - 16);
    }
    return w;
}

// tokens and engineTokens run in parallel: the same index is the same word, once in the encoding
// Hunspell's dictionary reads and once in the engine's alphabet. For Hungarian the first is UTF-8.
// The agreement reports depend on the two staying in step.
struct Data {
    std::vector<std::string> tokens;  // ISO 8859-2
    std::vector<std::string> engineTokens;
    std::string folder, file, aff, dic;
    int language = 18;
    virtual ~Data() { std::system(("rm -rf " + folder).c_str()); }
};

struct PolishData : Data {
    Expansion expansion;
    // The expansion serves as the source of correct tokens, as the list that misspellings are
    // checked against, and as the content of the container, so all three agree on what a form is.
    PolishData()
    {
        expansion = Expand();
        const auto& all = expansion.forms;
        const size_t half = gSmoke ? 1000 : 100000;
        std::vector<std::string> words;
        // A stride through the sorted forms spreads the sample over the alphabet and wraps at the
        // end; if there are fewer forms than wanted, some come more than once.
        for (size_t i = 0; words.size() < half; i = (i + 7919) % all.size()) words.push_back(all[i]);
        std::vector<std::string> wrong;
        // One seed may give fewer misspellings than wanted, so the seeds 17, 18 and so on are used
        // until there are enough, and the surplus is cut off.
        for (unsigned seed = 17; wrong.size() < half; ++seed) {
            auto more = spelltest::Misspellings(words, all, seed);
            wrong.insert(wrong.end(), more.begin(), more.end());
        }
        wrong.resize(half);
        // Correct forms fill the first half and misspellings the second, in equal numbers;
        // Agreement splits the list at the middle on that assumption.
        tokens = words;
        tokens.insert(tokens.end(), wrong.begin(), wrong.end());
        for (const auto& t : tokens) engineTokens.push_back(Engine(t));

        char tmpl[] = "/tmp/tovbenchXXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        file = "pl.tov";
        aff = kAff;
        dic = kDic;
        tovbuild::Spec spec;
        spec.language = tovbuild::Language::Polish;
        // One P row is enough: each form is a stem with row index 0, and no endings are given, so
        // words are accepted only as whole stems.
        spec.P = {{'n', 0x0001}};
        spec.Q = {{'b', 0, 0}};
        spec.pairs[0] = {{'n', 'a'}};
        spec.blockSize = 1024;
        spec.links = true;
        spec.stems.reserve(all.size());
        for (const auto& w : all) spec.stems.push_back({Utf8(w), 0});
        tovbuild::WriteFile(folder + "pl.tov", tovbuild::Build(spec));
        std::fprintf(stderr, "pl_PL: %zu stems, %zu forms; %zu affixes with flags of their own and %zu unknown flags not expanded\n",
                     expansion.stems, all.size(), expansion.continuationAffixes, expansion.unknownFlags);
    }
};

const char* const kHuAff = "/usr/share/hunspell/hu_HU.aff";
const char* const kHuDic = "/usr/share/hunspell/hu_HU.dic";

// ok turns false when a character has no place in ISO 8859-2, and the text returned then ends
// before that character. The output is never longer than the UTF-8 input, so the buffer is large
// enough. Like Utf8, it shares one descriptor between calls.
std::string Latin2(const std::string& utf8, bool& ok)
{
    static iconv_t cd = iconv_open("ISO-8859-2", "UTF-8");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(utf8.size() + 4, '\0');
    char* src = const_cast<char*>(utf8.data());
    char* dst = out.data();
    size_t sl = utf8.size(), dl = out.size();
    ok = iconv(cd, &src, &sl, &dst, &dl) != static_cast<size_t>(-1);
    out.resize(out.size() - dl);
    return out;
}

struct HungarianData : Data {
    hungarian::Stats stats;
    size_t textTokens = 0;
    HungarianData()
    {
        language = 4;
        file = "hu.tov";
        aff = kHuAff;
        dic = kHuDic;
        // A limit of 0 reads the whole dictionary; the smoke run stops after 3000 entries, so more
        // of its words are refused.
        const tovbuild::Spec spec = hungarian::FromHunspell(kHuAff, kHuDic, gSmoke ? 3000 : 0, stats);
        const auto text = catalogues::TextTokens("hu", gSmoke ? 2000 : 0);
        textTokens = text.size();
        for (const auto& t : text) {
            bool ok = false;
            const std::string l = Latin2(t, ok);
            // A token that cannot be converted is left out of both lists, which keeps their
            // indexes aligned; the line printed at the end shows how many remain.
            if (!ok) continue;
            tokens.push_back(t);  // Hunspell's hu_HU reads UTF-8
            engineTokens.push_back(Engine(l));
        }
        char tmpl[] = "/tmp/tovbenchXXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        tovbuild::WriteFile(folder + file, tovbuild::Build(spec));
        std::fprintf(stderr,
                     "hu_HU: %zu stems (%zu skipped), %zu standing alone, %zu stem rows in %zu suffix classes, %zu endings; "
                     "not built: %zu continuation entries, %zu prefix entries; %zu entries outside the code page\n"
                     "text: %zu tokens of the message catalogues, %zu in ISO 8859-2\n",
                     stats.stems, stats.skippedStems, stats.standalone, stats.stemRows, stats.classes, stats.endings,
                     stats.continuationEntries, stats.prefixEntries, stats.skippedEntries, textTokens, tokens.size());
    }
};

// Builds the data on the first call, after main has read the switches. Doing it here keeps the
// cost out of a run that never asks for it and gives all benchmarks the same tokens.
const Data& TheData()
{
    static const Data* d = gHungarian ? static_cast<const Data*>(new HungarianData) : new PolishData;
    return *d;
}

// An open engine for the lifetime of the object. The block holds a pointer to the paths member
// beside it, so a Session has to stay where it was made: a copy would still point into the old
// one.
struct Session {
    spell::SpellRequestBlock block{};
    spell::ModulePathTexts paths{};
    explicit Session(uint32_t memory)
    {
        const std::string lib = std::string(QUILLOR_BIN_DIR) + "/";
        std::strcpy(paths.Folder, lib.c_str());
        std::strcpy(paths.File, "libtovrin.so");
        block.ModulePaths = &paths;
        std::strcpy(block.LexiconDir, TheData().folder.c_str());
        std::strcpy(block.LexiconFile, TheData().file.c_str());
        block.Language = static_cast<uint8_t>(TheData().language);
        block.Subsets = 16;
        // Larger sizes are first opened at the bound, because the open through Pelmac is needed in
        // either case.
        block.HashMemory = memory <= 131072 ? memory : 131072;  // Pelmac's own bound
        block.Command = spell::CmdOpen;
        // Without an open container each later call would measure nothing, so the run ends here.
        if (Lxspl("", &block) != 0) std::abort();
        // For 64 << 20, that is 67108864, Pelmac is opened with 131072 and then Tovrin again with
        // the full size.
        if (memory > 131072) {
            // Tovrin takes any size: reopen the engine alone with it.
            block.HashMemory = memory;
            block.Command = spell::CmdOpen;
            if (Lxhu(&block, "") != 0) std::abort();
        }
        // Left at the check command so that the timed loops need to pass only the word.
        block.Command = spell::CmdCheck;
    }
    ~Session()
    {
        block.Command = spell::CmdClose;
        Lxspl("", &block);
    }
};

void BenchLxspl(benchmark::State& state)
{
    const auto& tokens = TheData().engineTokens;
    // The benchmark's argument is the HashMemory size, so each registered size runs with an engine
    // of its own.
    Session s(static_cast<uint32_t>(state.range(0)));
    for (const auto& t : tokens) ::Lxspl(t.c_str(), &s.block);  // warm
    for (auto _ : state)
        for (const auto& t : tokens) benchmark::DoNotOptimize(::Lxspl(t.c_str(), &s.block));
    // Items are tokens, so the items per second reported are words per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

void BenchLxhu(benchmark::State& state)
{
    const auto& tokens = TheData().engineTokens;
    // Opened through Pelmac like the other benchmark, though the loops below call Tovrin directly;
    // the gap between the two results is the cost of Pelmac's layer.
    Session s(static_cast<uint32_t>(state.range(0)));
    for (const auto& t : tokens) ::Lxhu(&s.block, t.c_str());
    for (auto _ : state)
        for (const auto& t : tokens) benchmark::DoNotOptimize(::Lxhu(&s.block, t.c_str()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

void BenchHunspell(benchmark::State& state)
{
    const auto& d = TheData();
    ::Hunspell h(d.aff.c_str(), d.dic.c_str());
    // Loading the dictionary and this first round both lie outside the timed loop.
    for (const auto& t : d.tokens) h.spell(t);
    for (auto _ : state)
        for (const auto& t : d.tokens) benchmark::DoNotOptimize(h.spell(t));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * d.tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

int Agreement()
{
    const auto& d = TheData();
    ::Hunspell h(kAff, kDic);
    Session s(131072);
    // The first half holds the dictionary forms and the second the misspellings, as PolishData
    // lays them out.
    const size_t halfSize = d.tokens.size() / 2;
    for (size_t half = 0; half < 2; ++half) {
        size_t counts[4] = {};
        std::vector<std::string> examples[4];
        for (size_t i = half * halfSize; i < (half + 1) * halfSize; ++i) {
            const bool t = ::Lxspl(d.engineTokens[i].c_str(), &s.block) == spell::ResultFound;
            const bool hs = h.spell(d.tokens[i]);
            // Index 0 is both accept, 1 only Tovrin, 2 only Hunspell, 3 both reject. Only 1 and 2
            // are disagreements, so only their examples are printed below.
            const int k = t && hs ? 0 : t ? 1 : hs ? 2 : 3;
            ++counts[k];
            if (examples[k].size() < 6) examples[k].push_back(Utf8(d.tokens[i]));
        }
        std::printf("%s: both accept %zu, only Tovrin %zu, only Hunspell %zu, both reject %zu\n",
                    half ? "misspellings" : "dictionary forms", counts[0], counts[1], counts[2], counts[3]);
        for (int k = 1; k <= 2; ++k) {
            std::printf("  %s:", k == 1 ? "only Tovrin" : "only Hunspell");
            for (const auto& x : examples[k]) std::printf(" %s", x.c_str());
            std::printf("\n");
        }
    }
    return 0;
}

// Tovrin's verdict on one engine-alphabet token, and what a refused one offers.
int Verdict(Session& s, const std::string& engine)
{
    // Set on each call, because Offers leaves the block at the suggest command.
    s.block.Command = spell::CmdCheck;
    return ::Lxspl(engine.c_str(), &s.block);
}

// Asks for one batch and does not go on to CmdMoreSuggestions. The texts are copied out of the
// block, so the list stays valid after the next call. The block is left at CmdSuggest, so a caller
// that goes on to check must set the command again.
std::vector<std::string> Offers(Session& s, const std::string& engine)
{
    s.block.Command = spell::CmdSuggest;
    ::Lxspl(engine.c_str(), &s.block);
    std::vector<std::string> out;
    for (int i = 0; i < s.block.SuggestionCount; ++i) out.push_back(s.block.Suggestions + s.block.SuggestionOffsets[i]);
    return out;
}

// Engine alphabet (ISO 8859-2 with the capitals of A1-AF 16 lower) to UTF-8.
std::string EngineUtf8(std::string w)
{
    // The reverse of Engine: 0x91 goes back to 0xA1 and 0x93 to 0xA3, with the same five gaps 16
    // lower. Changing one of the two ranges means changing the other.
    for (char& c : w) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x91 && b <= 0x9F && b != 0x92 && b != 0x94 && b != 0x97 && b != 0x98 && b != 0x9D)
            c = static_cast<char>(b + 16);
    }
    return Utf8(w);
}

// A lower-case letter followed by a capital: a case no word of the text has.
bool MixedCase(const std::string& utf8)
{
    // Goes by bytes: in the C locale only ASCII letters count, and the bytes of accented letters
    // are passed over. "abC" is mixed, "Abc" and "ABC" are not.
    bool lower = false;
    for (unsigned char c : utf8) {
        if (std::islower(c)) lower = true;
        else if (std::isupper(c) && lower) return true;
    }
    return false;
}

// Puts each token in one class by comparing the two verdicts, and looks for a cause where only
// Hunspell accepts. It then asks for suggestions on the refused words and counts those with
// unexpected capitals.
int HungarianAgreement()
{
    const auto& d = TheData();
    ::Hunspell h(d.aff.c_str(), d.dic.c_str());
    Session s(131072);
    // tokens counts occurrences and words keeps the distinct spellings, so a frequent word weighs
    // more in the first figure than in the second.
    struct Class {
        explicit Class(const char* n) : name(n) {}
        const char* name;
        size_t tokens = 0;
        std::set<std::string> words;
    };
    Class both{"both accept"}, neither{"both reject"}, onlyTovrin{"only Tovrin accepts"}, error{"Tovrin error (8)"};
    Class caseOnly{"only Hunspell: Tovrin offers another case (2)"}, compound{"only Hunspell: two words Tovrin accepts (a compound)"},
        inflected{"only Hunspell: Tovrin accepts Hunspell's stem (a suffix not built)"},
        letter{"only Hunspell: a single letter (Pelmac's tokeniser gives 4)"}, other{"only Hunspell: other"};
    // The same word parts come up in many tokens, so a verdict is asked for once and then
    // remembered by its engine text.
    std::map<std::string, int> cache;
    auto accepts = [&](const std::string& engine) {
        auto [it, added] = cache.try_emplace(engine, 0);
        if (added) it->second = Verdict(s, engine);
        return it->second == spell::ResultFound;
    };
    for (size_t i = 0; i < d.tokens.size(); ++i) {
        const std::string& u = d.tokens[i];
        const std::string& e = d.engineTokens[i];
        const int t = Verdict(s, e);
        const bool hs = h.spell(u);
        Class* c = nullptr;
        // The order of the tests matters: an error is set apart before any comparison, and the
        // special results are looked at only once Hunspell is known to accept the word.
        if (t == spell::ResultError) c = &error;
        else if (t == spell::ResultFound) c = hs ? &both : &onlyTovrin;
        else if (!hs) c = &neither;
        else if (t == spell::ResultChanged) c = &caseOnly;
        else if (t == spell::ResultNoWord) c = &letter;
        else {
            c = &other;
            // Both parts need at least two characters: a word of six is cut after 2, 3 and 4. The
            // search stops at the first cut that works.
            for (size_t k = 2; k + 2 <= e.size() && c == &other; ++k)
                if (accepts(e.substr(0, k)) && accepts(e.substr(k))) c = &compound;
            // Stems are tried only when no cut was found, so a word that fits both explanations is
            // counted as a compound.
            if (c == &other) {
                // Hunspell gives its stems in UTF-8 here, so they pass through the same two
                // conversions as the tokens before Tovrin sees them.
                for (const std::string& stem : h.stem(u)) {
                    bool ok = false;
                    const std::string l = Latin2(stem, ok);
                    if (ok && accepts(Engine(l))) c = &inflected;
                }
            }
        }
        ++c->tokens;
        c->words.insert(u);
    }
    std::printf("Hungarian: %zu tokens (%zu distinct words) of the message catalogues, Tovrin (Pelmac, HashMemory 131072) against Hunspell hu_HU\n",
                d.tokens.size(), [&] { std::set<std::string> w(d.tokens.begin(), d.tokens.end()); return w.size(); }());
    const size_t agree = both.tokens + neither.tokens;
    // The divisor is at least 1, so an empty token list prints 0 % and does not divide by zero.
    std::printf("agreement: %.1f %% of tokens (%zu of %zu)\n", 100.0 * agree / std::max<size_t>(d.tokens.size(), 1), agree,
                d.tokens.size());
    for (const Class* c : {&both, &neither, &onlyTovrin, &error, &caseOnly, &letter, &compound, &inflected, &other}) {
        std::printf("  %-62s %7zu tokens %6zu words:", c->name, c->tokens, c->words.size());
        int n = 0;
        for (const auto& w : c->words) {
            // The counts above cover the whole class; only the first eight words, in the set's
            // byte order, are shown.
            if (n++ == 8) break;
            std::printf(" %s", w.c_str());
        }
        std::printf("\n");
    }
    // The faults seen on an outside container: a lower-case word refused
    // with its capitalised form offered, and candidates of mixed case.
    size_t capitalOffers = 0, mixedLists = 0, lists = 0;
    std::vector<std::string> capitalExamples, mixedExamples;
    // Refused words written in lower case first: their candidates must not gain capitals.
    std::vector<std::string> refused(caseOnly.words.begin(), caseOnly.words.end());
    // Two rounds, the first for words that begin with a lower-case ASCII letter. The order matters
    // because the loop below stops asking after a fixed number of lists, and those words are the
    // ones it should reach.
    for (int lowerFirst = 1; lowerFirst >= 0; --lowerFirst)
        for (const Class* c : {&neither, &compound, &inflected, &other, &letter})
            for (const std::string& u : c->words)
                if ((std::islower(static_cast<unsigned char>(u[0])) != 0) == (lowerFirst != 0)) refused.push_back(u);
    for (const std::string& u : refused) {
        bool ok = false;
        const std::string e = Engine(Latin2(u, ok));
        // Only words really asked about count towards the limit of 2000, or 50 in a smoke run.
        if (!ok || lists >= (gSmoke ? 50u : 2000u)) continue;
        // The verdict is taken before the offers, since both calls use the same block and the
        // second overwrites its result.
        const int t = Verdict(s, e);
        const auto offers = Offers(s, e);
        ++lists;
        // Looks at the first byte of each text, so a word or an offer beginning with an accented
        // letter is not counted. "budapest" refused with "Budapest" offered first would be.
        if (t == spell::ResultChanged && !offers.empty() && std::islower(static_cast<unsigned char>(u[0])) &&
            std::isupper(static_cast<unsigned char>(EngineUtf8(offers[0])[0]))) {
            ++capitalOffers;
            if (capitalExamples.size() < 6) capitalExamples.push_back(u + " -> " + EngineUtf8(offers[0]));
        }
        // A word adds at most one to the count, however many mixed-case candidates it has, and
        // words that are mixed themselves are left out.
        for (const auto& o : offers)
            if (MixedCase(EngineUtf8(o)) && !MixedCase(u)) {
                ++mixedLists;
                if (mixedExamples.size() < 6) mixedExamples.push_back(u + " -> " + EngineUtf8(o));
                break;
            }
    }
    std::printf("suggestions (command 100) for %zu refused words: %zu lower-case words offered a capitalised form first,"
                " %zu lists with a mixed-case candidate\n", lists, capitalOffers, mixedLists);
    for (const auto& x : capitalExamples) std::printf("  capitalised: %s\n", x.c_str());
    for (const auto& x : mixedExamples) std::printf("  mixed case: %s\n", x.c_str());
    return 0;
}

// --check: Tovrin's and Hunspell's verdicts on the words that follow, with
// Tovrin's suggestions (command 100).
int CheckWords(const std::vector<std::string>& words)
{
    const auto& d = TheData();
    ::Hunspell h(d.aff.c_str(), d.dic.c_str());
    Session s(131072);
    for (const std::string& u : words) {
        bool ok = false;
        const std::string l = Latin2(u, ok);
        const std::string e = Engine(l);
        const int t = Verdict(s, e);
        s.block.Command = spell::CmdCheck;
        // Asks Tovrin directly with the same block and word, so that a difference from the number
        // before it can be put down to Pelmac's layer.
        const int engine = ::Lxhu(&s.block, e.c_str());
        // Hunspell gets UTF-8 for Hungarian and ISO 8859-2 for Polish, the encodings of their
        // dictionaries.
        std::printf("%s: Tovrin %d (Lxhu alone %d), Hunspell %d; offers:", u.c_str(), t, engine, h.spell(gHungarian ? u : l) ? 1 : 0);
        for (const auto& o : Offers(s, e)) std::printf(" %s", EngineUtf8(o).c_str());
        std::printf("\n");
        for (const auto& a : h.analyze(gHungarian ? u : l)) std::printf("  Hunspell: %s\n", a.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    bool agreement = false;
    std::vector<std::string> check;
    // Arguments not meant for this program are moved to the front of argv and argc is cut to
    // match, so the benchmark library sees only its own. With "--smoke --benchmark_filter=Lxhu"
    // the filter moves to argv[1] and argc becomes 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // --check takes the whole rest of the line as words, so any other switch has to stand
        // before it.
        if (std::strcmp(argv[i], "--agreement") == 0) agreement = true;
        else if (std::strcmp(argv[i], "--check") == 0) {
            while (i + 1 < argc) check.push_back(argv[++i]);
        }
        else if (std::strcmp(argv[i], "--hungarian") == 0) gHungarian = true;
        else if (std::strcmp(argv[i], "--smoke") == 0) gSmoke = true;
        else argv[kept++] = argv[i];
    }
    argc = kept;
    // Words to check win over --agreement when both are given, and neither mode starts the
    // benchmarks.
    if (!check.empty()) return CheckWords(check);
    if (agreement) return gHungarian ? HungarianAgreement() : Agreement();
    for (auto* b : {benchmark::RegisterBenchmark("Lxspl", BenchLxspl), benchmark::RegisterBenchmark("Lxhu", BenchLxhu)}) {
        // Both Tovrin benchmarks run at 131072, Pelmac's bound; a full run adds 64 << 20 bytes,
        // which makes Session open Tovrin a second time.
        b->Arg(131072)->Unit(benchmark::kMillisecond);
        if (gSmoke) b->Iterations(1);
        else b->Arg(64 << 20);
    }
    auto* hs = benchmark::RegisterBenchmark("Hunspell", BenchHunspell)->Unit(benchmark::kMillisecond);
    if (gSmoke) hs->Iterations(1);
    // Comes after the registrations and after argc was cut, and takes the library's own options
    // out of argv.
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    return status;
}

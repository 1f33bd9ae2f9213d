// Polish checks per second through Pelmac (Lxspl) and straight through
// Tovrin (Lxhu), against Hunspell's spell() with pl_PL, on 200,000 tokens:
// half dictionary forms, half seeded single-edit misspellings that are not
// forms. The container holds every form that a small expander of the .aff
// rules makes of the .dic, in table A under a class that stands alone.
// Run one engine per process: --benchmark_filter=Lxspl, =Lxhu or =Hunspell.
// --agreement prints the verdict matrix of Tovrin and Hunspell instead.
#include <benchmark/benchmark.h>
#include <hunspell.hxx>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_set>

#include "benchmemory.h"
#include "pelmac.h"
#include "smoke.h"
#include "tovbuild.h"
#include "tovrin.h"
#include "wordlist.h"

namespace {

using spellbench::PeakRssKb;

const char* const kAff = "/usr/share/hunspell/pl_PL.aff";
const char* const kDic = "/usr/share/hunspell/pl_PL.dic";

struct Affix {
    bool prefix = false, cross = false;
    std::string strip, add;
    std::vector<std::string> condition;  // one character set per position ("" = any)
    bool continues = false;              // the affix carries flags of its own (not expanded)
};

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
    const bool in = set.find(ch, negate ? 2 : 1) < set.size() - 1;
    return negate ? !in : in;
}

bool Matches(const Affix& a, const std::string& w)
{
    const size_t n = a.condition.size();
    if (w.size() < n) return false;
    const size_t from = a.prefix ? 0 : w.size() - n;
    for (size_t i = 0; i < n; ++i)
        if (!MatchOne(a.condition[i], w[from + i])) return false;
    return true;
}

struct Expansion {
    std::vector<std::string> forms;  // ISO 8859-2, sorted, unique
    size_t stems = 0, unknownFlags = 0, continuationAffixes = 0;
};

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
    std::getline(dic, line);
    std::vector<std::string> forms;
    // The smoke run expands every 50th stem.
    for (long n = 0; std::getline(dic, line); ++n) {
        if (line.empty() || (benchsmoke::on() && n % 50)) continue;
        const size_t slash = line.find('/');
        const std::string stem = line.substr(0, slash);
        const std::string flags = slash == std::string::npos ? "" : line.substr(slash + 1);
        ++e.stems;
        forms.push_back(stem);
        std::vector<std::string> suffixed{stem};
        for (char f : flags) {
            auto it = affixes.find(f);
            if (it == affixes.end()) {
                ++e.unknownFlags;
                continue;
            }
            for (const Affix& a : it->second) {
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
                    if (!Matches(a, base) || base.compare(0, a.strip.size(), a.strip) != 0) continue;
                    forms.push_back(a.add + base.substr(a.strip.size()));
                }
            }
        }
    }
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    forms.erase(std::remove_if(forms.begin(), forms.end(), [](const std::string& w) { return w.empty() || w.size() > 64; }),
                forms.end());
    e.forms = std::move(forms);
    return e;
}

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
    for (char& c : w) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xA1 && b <= 0xAF && b != 0xA2 && b != 0xA4 && b != 0xA7 && b != 0xA8 && b != 0xAD)
            c = static_cast<char>(b - 16);
    }
    return w;
}

struct Data {
    Expansion expansion;
    std::vector<std::string> tokens;  // ISO 8859-2
    std::vector<std::string> engineTokens;
    std::string folder;
    Data()
    {
        expansion = Expand();
        const auto& all = expansion.forms;
        std::vector<std::string> words;
        const size_t half = benchsmoke::pick<size_t>(100000, 1000);
        for (size_t i = 0; words.size() < half; i = (i + 7919) % all.size()) words.push_back(all[i]);
        std::vector<std::string> wrong;
        for (unsigned seed = 17; wrong.size() < half; ++seed) {
            auto more = spelltest::Misspellings(words, all, seed);
            wrong.insert(wrong.end(), more.begin(), more.end());
        }
        wrong.resize(half);
        tokens = words;
        tokens.insert(tokens.end(), wrong.begin(), wrong.end());
        for (const auto& t : tokens) engineTokens.push_back(Engine(t));

        char tmpl[] = "/tmp/tovbenchXXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        tovbuild::Spec spec;
        spec.language = tovbuild::Language::Polish;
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
    ~Data() { std::system(("rm -rf " + folder).c_str()); }
};

const Data& TheData()
{
    static const Data d;
    return d;
}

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
        std::strcpy(block.LexiconFile, "pl.tov");
        block.Language = 18;
        block.Subsets = 16;
        block.HashMemory = memory <= 131072 ? memory : 131072;  // Pelmac's own bound
        block.Command = spell::CmdOpen;
        if (Lxspl("", &block) != 0) std::abort();
        if (memory > 131072) {
            // Tovrin takes any size: reopen the engine alone with it.
            block.HashMemory = memory;
            block.Command = spell::CmdOpen;
            if (Lxhu(&block, "") != 0) std::abort();
        }
        block.Command = spell::CmdCheck;
    }
    ~Session()
    {
        block.Command = spell::CmdClose;
        Lxspl("", &block);
    }
};

void Lxspl(benchmark::State& state)
{
    const auto& tokens = TheData().engineTokens;
    Session s(static_cast<uint32_t>(state.range(0)));
    for (const auto& t : tokens) ::Lxspl(t.c_str(), &s.block);  // warm
    for (auto _ : state)
        for (const auto& t : tokens) benchmark::DoNotOptimize(::Lxspl(t.c_str(), &s.block));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}
BENCHMARK(Lxspl)->Arg(131072)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void Lxhu(benchmark::State& state)
{
    const auto& tokens = TheData().engineTokens;
    Session s(static_cast<uint32_t>(state.range(0)));
    for (const auto& t : tokens) ::Lxhu(&s.block, t.c_str());
    for (auto _ : state)
        for (const auto& t : tokens) benchmark::DoNotOptimize(::Lxhu(&s.block, t.c_str()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}
BENCHMARK(Lxhu)->Arg(131072)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void Hunspell(benchmark::State& state)
{
    const auto& d = TheData();
    ::Hunspell h(kAff, kDic);
    for (const auto& t : d.tokens) h.spell(t);
    for (auto _ : state)
        for (const auto& t : d.tokens) benchmark::DoNotOptimize(h.spell(t));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * d.tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}
BENCHMARK(Hunspell)->Unit(benchmark::kMillisecond);

int Agreement()
{
    const auto& d = TheData();
    ::Hunspell h(kAff, kDic);
    Session s(131072);
    for (int half = 0; half < 2; ++half) {
        size_t counts[4] = {};
        std::vector<std::string> examples[4];
        for (size_t i = half * 100000; i < (half + 1) * 100000u; ++i) {
            const bool t = ::Lxspl(d.engineTokens[i].c_str(), &s.block) == spell::ResultFound;
            const bool hs = h.spell(d.tokens[i]);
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

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--agreement") == 0) return Agreement();
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    return status;
}

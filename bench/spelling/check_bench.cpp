// Command-3 checks per second on 200,000 tokens (half Debian word-list words,
// half seeded single-edit misspellings that are not words) and on real
// English text (every run of letters in /usr/share/common-licenses and the
// copyright files of /usr/share/doc, in file order), against Hunspell's
// spell() with a .dic/.aff made of the lexicon's own words, on the same tokens.
// Run one engine per process: --benchmark_filter=Pelmac or =Hunspell.
// engine_heap_kb is the heap the engine adds (open and warm-up);
// open_first_check_ms is the open and the first check;
// peak_rss_kb is the whole process, test data included.
// --agreement prints the token-by-token comparison of the verdicts instead;
// --verdicts MEMORY [text] prints Pelmac's whole answer for every token, of
// the word-list set or of the real text (to compare two builds of the library).
#include <benchmark/benchmark.h>
#include <hunspell.hxx>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "benchmemory.h"
#include "lexbuild.h"
#include "pelmac.h"
#include "smoke.h"
#include "wordlist.h"

namespace {

using spellbench::HeapKb;
using spellbench::PeakRssKb;

// The runs of ASCII letters of the license texts and the packages'
// copyright files, files in name order; the smoke run reads a few files.
std::vector<std::string> RealTextTokens()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code e;
    for (fs::directory_iterator it("/usr/share/common-licenses", e), end; !e && it != end; it.increment(e))
        if (it->is_regular_file()) files.push_back(it->path());
    for (fs::directory_iterator it("/usr/share/doc", e), end; !e && it != end; it.increment(e))
        if (fs::is_regular_file(it->path() / "copyright")) files.push_back(it->path() / "copyright");
    std::sort(files.begin(), files.end());
    if (benchsmoke::on() && files.size() > 8) files.resize(8);
    std::vector<std::string> tokens;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string token;
        for (char c; in.get(c);) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
                token += c;
            } else if (!token.empty()) {
                if (token.size() <= 64) tokens.push_back(token);
                token.clear();
            }
        }
        if (!token.empty() && token.size() <= 64) tokens.push_back(token);
    }
    return tokens;
}

struct Data {
    std::vector<std::string> tokens;
    std::vector<std::string> text;
    // The first half of tokens are words of the list.
    size_t words = 0;
    std::string folder;
    Data()
    {
        const auto all = spelltest::DictionaryWords();
        const size_t half = benchsmoke::pick<size_t>(100000, 1000);
        std::vector<std::string> words;
        for (size_t i = 0; words.size() < half; i = (i + 7919) % all.size()) words.push_back(all[i]);
        auto wrong = spelltest::Misspellings(words, all, 17);
        for (size_t i = 0; wrong.size() < half; ++i) {
            auto more = spelltest::Misspellings(words, all, static_cast<unsigned>(100 + i));
            wrong.insert(wrong.end(), more.begin(), more.end());
        }
        wrong.resize(half);
        tokens = words;
        this->words = words.size();
        tokens.insert(tokens.end(), wrong.begin(), wrong.end());
        text = RealTextTokens();

        char tmpl[] = "/tmp/spellbenchXXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        // Version 6 blocks with restart bound 5; SPELL_BENCH_LAYOUT=version,blocksize,bound picks another.
        lexbuild::Options o;
        o.version = 6;
        o.restartBound = 5;
        if (const char* v = std::getenv("SPELL_BENCH_LAYOUT")) std::sscanf(v, "%d,%d,%d", &o.version, &o.blockSize, &o.restartBound);
        std::ofstream(folder + "en.lex", std::ios::binary) << lexbuild::Build(spelltest::FormsOf(all), o);
        std::ofstream dic(folder + "en.dic", std::ios::binary);
        dic << all.size() << "\n";
        for (const auto& w : all) dic << w << "\n";
        std::ofstream(folder + "en.aff", std::ios::binary) << "SET ISO8859-1\n";
    }
    ~Data() { std::filesystem::remove_all(folder); }
};

const Data& TheData()
{
    static const Data d;
    return d;
}



std::unique_ptr<spell::SpellRequestBlock> OpenPelmac(uint32_t memory)
{
    auto b = std::make_unique<spell::SpellRequestBlock>();
    std::strcpy(b->LexiconDir, TheData().folder.c_str());
    std::strcpy(b->LexiconFile, "en.lex");
    b->Language = 16;
    b->Subsets = 16;
    b->HashMemory = memory;
    b->Command = spell::CmdOpen;
    if (Lxspl("", b.get()) != 0) std::abort();
    b->Command = spell::CmdCheck;
    b->SplitSwitch = 1;
    return b;
}

const std::vector<std::string>& WordListTokens() { return TheData().tokens; }
const std::vector<std::string>& TextTokens() { return TheData().text; }
using TokenSet = const std::vector<std::string>& (*)();

// Both engines accept every word of the list, and Hunspell's verdicts on
// the text are set beside Pelmac's: how many tokens each accepted.
size_t pelmacTextAccepted = 0, hunspellTextAccepted = 0;

void Pelmac(benchmark::State& state, TokenSet set)
{
    const auto& tokens = set();
    if (tokens.empty()) {
        benchsmoke::skip(state, "no tokens: wamerican or the documentation texts are not installed");
        return;
    }
    const long before = HeapKb();
    const auto start = std::chrono::steady_clock::now();
    auto b = OpenPelmac(static_cast<uint32_t>(state.range(0)));
    Lxspl(tokens.front().c_str(), b.get());  // the first check prepares the search
    state.counters["open_first_check_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const auto& t : tokens) Lxspl(t.c_str(), b.get());  // warm
    state.counters["engine_heap_kb"] = static_cast<double>(HeapKb() - before);
    for (auto _ : state)
        for (const auto& t : tokens) benchmark::DoNotOptimize(Lxspl(t.c_str(), b.get()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
    state.counters["tokens"] = static_cast<double>(tokens.size());
    size_t accepted = 0;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (Lxspl(tokens[i].c_str(), b.get()) == spell::ResultFound && (set == TextTokens || i < TheData().words))
            ++accepted;
    if (set == TextTokens)
        pelmacTextAccepted = accepted;
    else
        benchsmoke::check(state, accepted == TheData().words, "every word of the list accepted");
    b->Command = spell::CmdClose;
    Lxspl("", b.get());
}
BENCHMARK_CAPTURE(Pelmac, words, WordListTokens)->Arg(131072)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(Pelmac, real_text, TextTokens)->Arg(131072)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));

void Hunspell(benchmark::State& state, TokenSet set)
{
    const auto& d = TheData();
    const auto& tokens = set();
    if (tokens.empty()) {
        benchsmoke::skip(state, "no tokens: wamerican or the documentation texts are not installed");
        return;
    }
    const long before = HeapKb();
    const auto start = std::chrono::steady_clock::now();
    ::Hunspell h((d.folder + "en.aff").c_str(), (d.folder + "en.dic").c_str());
    h.spell(tokens.front());
    state.counters["open_first_check_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const auto& t : tokens) h.spell(t);  // warm
    state.counters["engine_heap_kb"] = static_cast<double>(HeapKb() - before);
    for (auto _ : state)
        for (const auto& t : tokens) benchmark::DoNotOptimize(h.spell(t));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * tokens.size()));
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
    state.counters["tokens"] = static_cast<double>(tokens.size());
    size_t accepted = 0;
    for (size_t i = 0; i < tokens.size(); ++i)
        if (h.spell(tokens[i]) && (set == TextTokens || i < d.words)) ++accepted;
    if (set == TextTokens) {
        hunspellTextAccepted = accepted;
        // The same words in both: the engines differ only in what the
        // list's words allow (case forms, splits), a few in a hundred at most.
        if (pelmacTextAccepted)
            benchsmoke::check(state, pelmacTextAccepted * 100 >= hunspellTextAccepted * 97 &&
                                         hunspellTextAccepted * 100 >= pelmacTextAccepted * 97,
                              "Pelmac and Hunspell accept about the same tokens of the text");
    } else {
        benchsmoke::check(state, accepted == d.words, "every word of the list accepted");
    }
}
BENCHMARK_CAPTURE(Hunspell, words, WordListTokens)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK_CAPTURE(Hunspell, real_text, TextTokens)->Unit(benchmark::kMillisecond)->MinTime(benchsmoke::minTime(0.5));

int Agreement()
{
    const auto& d = TheData();
    ::Hunspell h((d.folder + "en.aff").c_str(), (d.folder + "en.dic").c_str());
    auto b = OpenPelmac(131072);
    size_t same = 0, shown = 0;
    std::map<std::string, size_t> kinds;
    for (const auto& t : d.tokens) {
        const int r = Lxspl(t.c_str(), b.get());
        const bool pelmacAccepts = r == spell::ResultFound;
        const bool hunspellAccepts = h.spell(t);
        if (pelmacAccepts == hunspellAccepts) {
            ++same;
            continue;
        }
        const std::string kind = "pelmac " + std::to_string(r) + (hunspellAccepts ? " / hunspell ok" : " / hunspell no");
        ++kinds[kind];
        if (shown++ < 25) std::printf("  %-24s %s\n", t.c_str(), kind.c_str());
    }
    std::printf("agreement: %zu of %zu tokens\n", same, d.tokens.size());
    for (const auto& [k, n] : kinds) std::printf("  %8zu  %s\n", n, k.c_str());
    return 0;
}

int Verdicts(uint32_t memory, bool text)
{
    const auto& d = TheData();
    auto b = OpenPelmac(memory);
    for (int pass = 0; pass < 2; ++pass)  // the second pass meets a full hash table
        for (const auto& t : text ? d.text : d.tokens) {
            const int r = Lxspl(t.c_str(), b.get());
            std::printf("%s\t%d\t%x\t%x\t%s", t.c_str(), r, b->Detail, b->Flags, b->Word);
            for (int i = 0; i < b->SuggestionCount; ++i) std::printf("\t%s", b->Suggestions + b->SuggestionOffsets[i]);
            std::printf("\n");
        }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--agreement") == 0) return Agreement();
        else if (std::strcmp(argv[i], "--verdicts") == 0 && i + 1 < argc)
            return Verdicts(static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10)),
                            i + 2 < argc && std::strcmp(argv[i + 2], "text") == 0);
    benchmark::Initialize(&argc, argv);
    const int status = benchsmoke::runAll();
    benchmark::Shutdown();
    return status;
}

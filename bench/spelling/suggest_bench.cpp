// Suggestions per second against Hunspell's suggest() on a seeded subset of
// the misspelled half of the check benchmark's tokens, with the same word
// list as lexicon and dictionary. Pelmac runs command 100 and then 101 until
// 21 or 22 in mode 0 (neither SuggestAll nor SuggestStep), or the mode given
// as the third argument. One engine per process, single-threaded, warm
// (one untimed pass first), median of 5 timed passes:
//   spell_suggest_bench pelmac|hunspell [count] [mode]
// Prints words per second, the peak resident set, and how often the word a
// misspelling was made from is in the list and is first in it.
#include <hunspell.hxx>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "benchmemory.h"
#include "lexbuild.h"
#include "pelmac.h"
#include "wordlist.h"

namespace {

using spellbench::HeapKb;
using spellbench::PeakRssKb;

using Clock = std::chrono::steady_clock;

// Builds everything both engines need from one word list: the test cases, a lexicon for Pelmac,
// and a .dic and .aff for Hunspell. Finished before a heap reading is taken, so its own memory
// stays out of the engine figures.
struct Data {
    std::vector<std::pair<std::string, std::string>> cases;  // misspelling, source
    std::string folder;
    explicit Data(size_t count)
    {
        const auto all = spelltest::DictionaryWords();
        std::vector<std::string> words;
        // Strides through the list so that the sample is spread over the alphabet: with 100000
        // words the indexes run 0, 7919, 15838 and so on, and after 95028 wrap to 2947. A list
        // shorter than the target is gone through more than once.
        for (size_t i = 0; words.size() < 100000; i = (i + 7919) % all.size()) words.push_back(all[i]);
        auto pairs = spelltest::MisspellingPairs(words, all, 17);
        // Fixed seeds here and in the call above give the same cases on each run with the same
        // library. The shuffle comes before the cut, so a small count still samples the whole
        // range.
        std::mt19937 rng(23);
        std::shuffle(pairs.begin(), pairs.end(), rng);
        pairs.resize(std::min(count, pairs.size()));
        cases = pairs;

        char tmpl[] = "/tmp/suggestbenchXXXXXX";
        folder = std::string(mkdtemp(tmpl)) + "/";
        lexbuild::Options o;
        o.version = 6;
        o.restartBound = 5;
        o.formatLevel = 307;
        o.suggestions = true;
        // A pair is one-directional, so most swaps are entered in both orders; "z" to "s" and "ou"
        // to "o" are entered in one only.
        o.pairs = {{"ie", "ei"}, {"ei", "ie"}, {"f", "ph"}, {"ph", "f"}, {"k", "c"}, {"c", "k"}, {"s", "c"},
                   {"c", "s"},   {"z", "s"},   {"ee", "ea"}, {"ea", "ee"}, {"ou", "o"}, {"er", "re", 1}, {"re", "er", 1}};
        std::ofstream(folder + "en.lex", std::ios::binary) << lexbuild::Build(spelltest::FormsOf(all), o);
        std::ofstream dic(folder + "en.dic", std::ios::binary);
        // A Hunspell dictionary starts with a line giving the number of entries.
        dic << all.size() << "\n";
        for (const auto& w : all) dic << w << "\n";
        std::ofstream(folder + "en.aff", std::ios::binary) << "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n";
    }
};



struct Pass {
    double seconds = 0;
    size_t inList = 0, first = 0, offered = 0;
};

template <class Suggest>
void Report(const char* engine, const Data& d, long heapBefore, Suggest&& suggest)
{
    // The heap is read after this pass, so memory the engine takes only when first used is
    // included, while the results of the timed passes are not.
    suggest(true);  // warm
    const long engineHeap = HeapKb() - heapBefore;
    std::vector<Pass> passes;
    for (int i = 0; i < 5; ++i) passes.push_back(suggest(false));
    std::vector<double> times;
    for (const Pass& p : passes) times.push_back(p.seconds);
    std::sort(times.begin(), times.end());
    // The quality counts come from the first timed pass alone; only the times are combined over
    // the five.
    const Pass& p = passes.front();
    const double n = static_cast<double>(d.cases.size());
    std::printf("%s: %zu words, median %.3f s, %.1f words/s, peak RSS %ld KB, engine heap %ld KB\n", engine,
                d.cases.size(), times[2], n / times[2], PeakRssKb(), engineHeap);
    std::printf("  source in list %.1f%%, first %.1f%%, some suggestion %.1f%%\n", 100.0 * p.inList / n,
                100.0 * p.first / n, 100.0 * p.offered / n);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string engine = argc > 1 ? argv[1] : "pelmac";
    const size_t count = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2000;
    const int mode = argc > 3 ? std::atoi(argv[3]) : 0;
    const Data d(count);
    if (engine == "hunspell") {
        // Read after the data is built and before the engine exists, so the difference covers
        // loading the dictionary.
        const long before = HeapKb();
        Hunspell h((d.folder + "en.aff").c_str(), (d.folder + "en.dic").c_str());
        Report("hunspell", d, before, [&](bool) {
            Pass p;
            const auto start = Clock::now();
            for (const auto& [wrong, source] : d.cases) {
                const auto list = h.suggest(wrong);
                p.offered += !list.empty();
                p.inList += std::find(list.begin(), list.end(), source) != list.end();
                // The test for an empty list must come first, since front() on an empty list is
                // undefined.
                p.first += !list.empty() && list.front() == source;
            }
            p.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            return p;
        });
        return 0;
    }
    const long before = HeapKb();
    // make_unique zeroes the block. It is allocated after the heap reading and therefore counts as
    // part of the engine's heap.
    auto b = std::make_unique<spell::SpellRequestBlock>();
    std::strcpy(b->LexiconDir, d.folder.c_str());
    std::strcpy(b->LexiconFile, "en.lex");
    b->Language = 16;
    b->Subsets = 16;
    b->HashMemory = 131072;
    b->Command = spell::CmdOpen;
    if (Lxspl("", b.get()) != 0) return 1;
    b->SplitSwitch = 1;
    // The mode is a pair of bits: 1 sets SuggestStep, 2 sets SuggestAll, and 3 sets both.
    b->SuggestAll = (mode & 2) ? 1 : 0;
    b->SuggestStep = (mode & 1) ? 1 : 0;
    std::printf("pelmac mode %d\n", mode);
    Report("pelmac", d, before, [&](bool) {
        Pass p;
        const auto start = Clock::now();
        for (const auto& [wrong, source] : d.cases) {
            // The command has to be set again for each word, because the loop below may have left
            // it at CmdMoreSuggestions. The follow-up calls pass an empty word and go on while the
            // engine answers ResultMore.
            b->Command = spell::CmdSuggest;
            int r = Lxspl(wrong.c_str(), b.get());
            while (r == spell::ResultMore) {
                b->Command = spell::CmdMoreSuggestions;
                r = Lxspl("", b.get());
            }
            // Counted once the search has ended, from the list the block holds after the last
            // call.
            p.offered += b->SuggestionCount > 0;
            // Prints each source that is missing or not in first place. The output falls between
            // the two clock readings and repeats in each pass, so a run with this variable set is
            // for reading the cases, not for speed.
            if (std::getenv("SUGGEST_BENCH_MISSES")) {
                bool found = false;
                for (int i = 0; i < b->SuggestionCount; ++i) found |= source == b->Suggestions + b->SuggestionOffsets[i];
                if (found && source != b->Suggestions + b->SuggestionOffsets[0]) std::printf("  late %s -> %s (%s)\n", wrong.c_str(), source.c_str(), b->Suggestions + b->SuggestionOffsets[0]);
                if (!found) std::printf("  miss %s -> %s (%s)\n", wrong.c_str(), source.c_str(), b->SuggestionCount ? b->Suggestions + b->SuggestionOffsets[0] : "-");
            }
            for (int i = 0; i < b->SuggestionCount; ++i)
                if (source == b->Suggestions + b->SuggestionOffsets[i]) {
                    ++p.inList;
                    p.first += i == 0;
                }
        }
        p.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return p;
    });
    b->Command = spell::CmdClose;
    Lxspl("", b.get());
    return 0;
}

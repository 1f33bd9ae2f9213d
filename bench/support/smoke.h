#pragma once
// The smoke run of a benchmark (QUILLOR_BENCH_SMOKE set, as the test suite
// runs every benchmark): the smallest data and one iteration, so that a
// benchmark that no longer runs, or whose answer no longer agrees with its
// peer's, fails the suite. The full runs leave the variable unset.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchsmoke {

inline bool on()
{
    static const bool smoke = std::getenv("QUILLOR_BENCH_SMOKE") != nullptr;
    return smoke;
}

// The full run's figure, or the smoke run's.
template <typename T>
T pick(T full, T smoke)
{
    return on() ? smoke : full;
}
inline int iterations(int full) { return pick(full, 1); }
// MinTime of a full run; one iteration in the smoke run.
inline double minTime(double seconds) { return pick(seconds, 1e-9); }

// The exit status CTest reads as "skipped".
constexpr int SkippedStatus = 77;

// A part that needs what this machine has not set up: said on stderr and
// in the benchmark's row, and not counted as a failure.
inline void skip(benchmark::State& state, const std::string& why)
{
    std::fprintf(stderr, "skipped: %s\n", why.c_str());
    state.SkipWithError(("skipped: " + why).c_str());
}

// The console output, counting the benchmarks that ended with an error
// other than a skip.
class Reporter : public benchmark::ConsoleReporter {
public:
    int failures = 0;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.error_occurred && run.error_message.rfind("skipped: ", 0) != 0)
                ++failures;
        ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks asked for; 1 when one failed, else 0.
inline int runAll()
{
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.failures)
        std::fprintf(stderr, "%d benchmark(s) failed\n", reporter.failures);
    return reporter.failures ? 1 : 0;
}

// An answer that disagrees with the peer's or with itself fails the benchmark.
inline bool check(benchmark::State& state, bool ok, const std::string& what)
{
    if (!ok)
        state.SkipWithError(("check failed: " + what).c_str());
    return ok;
}

} // namespace benchsmoke

// BENCHMARK_MAIN with the failures in the exit status.
#define QUILLOR_BENCH_MAIN()                                                                                           \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        benchmark::Initialize(&argc, argv);                                                                            \
        if (benchmark::ReportUnrecognizedArguments(argc, argv))                                                        \
            return 1;                                                                                                  \
        const int status = benchsmoke::runAll();                                                                       \
        benchmark::Shutdown();                                                                                         \
        return status;                                                                                                 \
    }                                                                                                                  \
    int main(int, char**)

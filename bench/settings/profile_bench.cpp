// Reading and writing a key of a large schema.ini through the profile layer,
// beside a raw scan of the same bytes for the same value (read the file,
// find the section header, then the key). The file has many sections and
// the key sits in the last one, as it would after years of added settings.
#include "profile.h"
#include "smoke.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace {

struct SampleFile {
    QTemporaryDir dir;
    QString path;
    QString lastSection;
    int sections = 0;
};

SampleFile& sample()
{
    static SampleFile s = [] {
        SampleFile f;
        f.sections = benchsmoke::pick(400000, 2000);
        f.path = QDir(f.dir.path()).filePath(QStringLiteral("schema.ini"));
        std::string text;
        text.reserve(size_t(f.sections) * 34);
        for (int i = 0; i < f.sections; ++i)
            text += "[Sec" + std::to_string(i) + "]\r\nKey=" + std::to_string(i * 7) + "\r\nOther=x\r\n";
        QFile out(f.path);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()))
            std::abort();
        out.close();
        // Settled on disk, as a real schema.ini is: files changed in the last
        // three seconds are compared byte for byte on every read.
        std::this_thread::sleep_for(std::chrono::milliseconds(3200));
        f.lastSection = QStringLiteral("Sec%1").arg(f.sections - 1);
        return f;
    }();
    return s;
}

QString expected() { return QString::number((sample().sections - 1) * 7); }

// The raw peer: the whole file read, the header found, then the key's line.
std::string rawRead(const std::string& path, const std::string& section, std::string_view key)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return {};
    std::string bytes;
    char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.append(buf, n);
    std::fclose(f);
    const size_t head = bytes.find("[" + section + "]\r\n");
    if (head == std::string::npos)
        return {};
    size_t line = bytes.find("\r\n", head) + 2;
    while (line < bytes.size() && bytes[line] != '[') {
        const size_t end = bytes.find("\r\n", line);
        const std::string_view l(bytes.data() + line, (end == std::string::npos ? bytes.size() : end) - line);
        if (l.substr(0, key.size()) == key && l.size() > key.size() && l[key.size()] == '=')
            return std::string(l.substr(key.size() + 1));
        line = end == std::string::npos ? bytes.size() : end + 2;
    }
    return {};
}

void checkValue(benchmark::State& state, const QString& got, const QString& want)
{
    benchsmoke::check(state, got == want, "read " + got.toStdString() + ", wanted " + want.toStdString());
}

// Repeated reads of an unchanged file: the layer keeps its parsed form.
void ProfileRead(benchmark::State& state)
{
    SampleFile& s = sample();
    QString got;
    for (auto _ : state)
        benchmark::DoNotOptimize(got = profile::readString(s.path, s.lastSection, QStringLiteral("Key")));
    checkValue(state, got, expected());
}

void RawRead(benchmark::State& state)
{
    SampleFile& s = sample();
    const std::string path = QFile::encodeName(s.path).toStdString();
    const std::string section = s.lastSection.toStdString();
    std::string got;
    for (auto _ : state)
        benchmark::DoNotOptimize(got = rawRead(path, section, "Key"));
    checkValue(state, QString::fromStdString(got), expected());
}

// A write through the layer (the whole file replaced), then the read of
// what was written, against the raw peer's read of the same file.
void ProfileWriteThenRead(benchmark::State& state)
{
    SampleFile& s = sample();
    int n = 0;
    QString got, want;
    for (auto _ : state) {
        want = QString::number(++n);
        if (!profile::writeString(s.path, s.lastSection, QStringLiteral("Written"), want)) {
            state.SkipWithError("the write failed");
            return;
        }
        got = profile::readString(s.path, s.lastSection, QStringLiteral("Written"));
    }
    checkValue(state, got, want);
}

// Another program changes the file: the next read parses it again.
void ProfileReadAfterOutsideChange(benchmark::State& state)
{
    SampleFile& s = sample();
    const std::string path = QFile::encodeName(s.path).toStdString();
    QString got;
    for (auto _ : state) {
        state.PauseTiming();
        std::FILE* f = std::fopen(path.c_str(), "ab");
        if (!f || std::fputs(";\r\n", f) < 0 || std::fclose(f) != 0) {
            state.SkipWithError("the outside change failed");
            return;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(got = profile::readString(s.path, s.lastSection, QStringLiteral("Key")));
    }
    checkValue(state, got, expected());
}

BENCHMARK(ProfileRead)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK(RawRead)->MinTime(benchsmoke::minTime(0.5));
BENCHMARK(ProfileWriteThenRead)->Iterations(benchsmoke::iterations(20));
BENCHMARK(ProfileReadAfterOutsideChange)->Iterations(benchsmoke::iterations(20));

} // namespace

QUILLOR_BENCH_MAIN();

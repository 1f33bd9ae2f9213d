/*
 * Saves the character and line templates as one checksummed binary file, reads it back, and keeps
 * one loaded set for the whole process. Reading checks the checksum first, then the header, the
 * lists and the class order, and only then derives the class index and the coarse features used
 * for ranking. A user calls AcquireTemplates before LoadedTemplates and ReleaseTemplates when
 * finished; the last release frees the set. Nothing here takes a lock, so callers have to
 * serialise these calls themselves.
 */
#include "templates.h"

#include "layers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace ocrelle {
namespace {

constexpr char Magic[8] = {'Q', 'O', 'C', 'R', 'T', 'P', 'L', '1'};

// Both writing and reading call this, so any change to it turns existing template files Corrupt.
uint64_t Fnv1a(const uint8_t* p, std::size_t n)
{
    uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

class Writer {
public:
    std::vector<uint8_t> bytes;
    void raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void u32(uint32_t v) { raw(&v, 4); }
    template <class T> void vec(const std::vector<T>& v) { raw(v.data(), v.size() * sizeof(T)); }
};

// Bounds-checked cursor over the bytes. at_ never passes n_, so n_ - at_ cannot wrap below zero.
class Reader {
public:
    Reader(const uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    bool raw(void* out, std::size_t n)
    {
        if (n > n_ - at_)
            return false;
        // An empty list has no storage to copy into.
        if (n)
            std::memcpy(out, p_ + at_, n);
        at_ += n;
        return true;
    }
    bool u32(uint32_t& v) { return raw(&v, 4); }
    template <class T> bool vec(std::vector<T>& v, std::size_t count)
    {
        // Dividing the remaining bytes avoids an overflow in count * sizeof(T), and testing before
        // resize keeps a wrong count from causing a huge allocation.
        if (count > (n_ - at_) / sizeof(T))
            return false;
        v.resize(count);
        return raw(v.data(), count * sizeof(T));
    }
    bool done() const { return at_ == n_; }

private:
    const uint8_t* p_;
    std::size_t n_, at_ = 0;
};

struct Shared {
    std::unique_ptr<TemplateSet> set;
    std::string path;
    int users = 0;
};

Shared& shared()
{
    static Shared s;
    return s;
}

} // namespace

bool WriteTemplateFile(const std::string& path, const TemplateSet& set)
{
    Writer w;
    // The order of these writes is the file layout, and ReadTemplateFile has to read in the same
    // order. Numbers go out in the machine's own byte order.
    w.raw(Magic, sizeof Magic);
    w.u32(FeatureDim);
    w.u32(uint32_t(set.codes.size()));
    w.u32(uint32_t(set.surnames.size()));
    w.u32(uint32_t(set.charClass.size()));
    w.u32(uint32_t(set.mrzChars.size()));
    w.vec(set.codes);
    w.vec(set.surnames);
    w.vec(set.charClass);
    w.vec(set.charFeatures);
    w.vec(set.mrzChars);
    w.vec(set.mrzFeatures);
    const uint64_t sum = Fnv1a(w.bytes.data(), w.bytes.size());
    w.raw(&sum, sizeof sum);
    const std::string temp = path + ".part";
    {
        // The inner scope closes the stream before the rename, so the final name is given only to
        // a completely written file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
        if (!out.flush())
            return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

EngineStatus ReadTemplateFile(const std::string& path, TemplateSet& set)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return std::filesystem::exists(path, ec) ? EngineStatus::Corrupt : EngineStatus::Missing;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return EngineStatus::Missing;
    const std::streamoff size = in.tellg();
    if (size < std::streamoff(sizeof Magic + 8))
        return EngineStatus::Corrupt;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        return EngineStatus::Corrupt;
    uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + bytes.size() - 8, 8);
    if (Fnv1a(bytes.data(), bytes.size() - 8) != sum)
        return EngineStatus::Corrupt;
    // The reader stops before the 8 checksum bytes, so done() means that the lists fill the file
    // exactly, with nothing left over.
    Reader r(bytes.data(), bytes.size() - 8);
    char magic[sizeof Magic];
    uint32_t dim = 0, classes = 0, surnames = 0, chars = 0, mrz = 0;
    TemplateSet s;
    // The tests run left to right: each count is read before the list it sizes, and the first
    // failure ends the chain.
    if (!r.raw(magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) || !r.u32(dim) || !r.u32(classes)
        || !r.u32(surnames) || !r.u32(chars) || !r.u32(mrz) || dim != FeatureDim || classes != TemplateClassCount
        || !r.vec(s.codes, classes) || !r.vec(s.surnames, surnames) || !r.vec(s.charClass, chars)
        || !r.vec(s.charFeatures, std::size_t(chars) * FeatureDim) || !r.vec(s.mrzChars, mrz)
        || !r.vec(s.mrzFeatures, std::size_t(mrz) * FeatureDim) || !r.done())
        return EngineStatus::Corrupt;
    for (uint16_t c : s.surnames)
        if (c > LastChineseClass)
            return EngineStatus::Corrupt;
    // Templates sorted by class, every class with at least one.
    s.classStart.assign(TemplateClassCount + 1, 0);
    // Counts go one slot higher than their class, so the running sum below turns them into start
    // positions. Classes 0, 0, 1 give 0, 2, 1 and then 0, 2, 3: class 0 owns templates 0 to 1,
    // class 1 owns template 2.
    for (std::size_t i = 0; i < s.charClass.size(); ++i) {
        if (s.charClass[i] >= TemplateClassCount || (i && s.charClass[i] < s.charClass[i - 1]))
            return EngineStatus::Corrupt;
        ++s.classStart[s.charClass[i] + 1u];
    }
    for (int c = 0; c < TemplateClassCount; ++c) {
        if (!s.classStart[std::size_t(c) + 1])
            return EngineStatus::Corrupt;
        s.classStart[std::size_t(c) + 1] += s.classStart[std::size_t(c)];
    }
    s.coarseFeatures.resize(s.charCount() * CoarseDim);
    for (std::size_t i = 0; i < s.charCount(); ++i)
        CoarseFeature(s.charFeature(i), s.coarseFeatures.data() + i * CoarseDim);
    s.coarseNorms.resize(s.charCount());
    for (std::size_t i = 0; i < s.charCount(); ++i) {
        const uint8_t* c = s.charCoarse(i);
        int32_t n = 0;
        for (int k = 0; k < CoarseDim; ++k)
            n += int32_t(c[k]) * c[k];
        // At most 128 * 255 * 255 = 8323200, well inside int32_t.
        s.coarseNorms[i] = n;
        if (*std::max_element(c, c + CoarseDim) > 127)
            s.coarseWide.push_back(uint32_t(i));
    }
    // The caller's set changes only here, after every check has passed.
    set = std::move(s);
    return EngineStatus::Ready;
}

EngineStatus AcquireTemplates(const std::string& path)
{
    Shared& s = shared();
    // Another file than the loaded one replaces it for every user.
    if (!s.set || s.path != path) {
        // Loading into a separate set means a failed read leaves the current set, its path and the
        // user count untouched.
        auto set = std::make_unique<TemplateSet>();
        const EngineStatus st = ReadTemplateFile(path, *set);
        if (st != EngineStatus::Ready)
            return st;
        s.set = std::move(set);
        s.path = path;
    }
    ++s.users;
    return EngineStatus::Ready;
}

void ReleaseTemplates()
{
    Shared& s = shared();
    // Surplus releases are ignored. The path stays behind, but the empty set makes the next
    // acquire read the file again.
    if (s.users > 0 && --s.users == 0)
        s.set.reset();
}

// Null until an acquire succeeds and again after the last release. The pointer also ends when
// another path is loaded, so fetch it afresh rather than storing it.
const TemplateSet* LoadedTemplates() { return shared().set.get(); }

std::string DefaultTemplatePath()
{
    const auto folder = LibraryFolder();
    return folder ? *folder + "/" + TemplateFileName : std::string(TemplateFileName);
}

} // namespace ocrelle

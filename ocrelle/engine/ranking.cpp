#include "ranking.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ocrelle {
namespace {

bool Before(const RankedClass& a, const RankedClass& b)
{
    return a.distance != b.distance ? a.distance < b.distance : a.cls < b.cls;
}

// The k first by Before of what is offered, in a heap whose top is the
// one a newcomer has to beat.
class Best {
public:
    explicit Best(std::size_t k) : k_(k) { heap_.reserve(k); }
    bool full() const { return heap_.size() == k_; }
    const RankedClass& worst() const { return heap_.front(); }
    // True when the kept set changed.
    bool offer(const RankedClass& c)
    {
        if (!full()) {
            heap_.push_back(c);
            std::push_heap(heap_.begin(), heap_.end(), Before);
            return true;
        }
        if (!Before(c, heap_.front()))
            return false;
        std::pop_heap(heap_.begin(), heap_.end(), Before);
        heap_.back() = c;
        std::push_heap(heap_.begin(), heap_.end(), Before);
        return true;
    }
    std::vector<RankedClass>& items() { return heap_; }

private:
    std::size_t k_;
    std::vector<RankedClass> heap_;
};

// The largest squared distance whose scaled distance is at most d: the
// rounding's edge, then checked by the scaling itself.
int32_t RawLimit(int32_t d)
{
    if (d >= MaxCharDistance)
        return INT32_MAX;
    const double unit = double(FeatureScale) * FeatureScale / DistanceScale;
    auto r = int32_t((d + 0.5) * unit);
    while (ScaledDistance(r + 1) <= d)
        ++r;
    while (r >= 0 && ScaledDistance(r) > d)
        --r;
    return r;
}

// The full distance, or any value above limit once the sum passes it.
int32_t BoundedDistance(const uint8_t* a, const uint8_t* b, int32_t limit)
{
    constexpr int Part = FeatureDim / 4;
    int32_t s = 0;
    for (int i = 0; i < FeatureDim; i += Part) {
        s += SquaredDistance<Part>(a + i, b + i);
        if (s > limit)
            break;
    }
    return s;
}

#if defined(__x86_64__)
// Dot products of the query with n templates, four at a time. The query's
// bytes are taken as signed and the templates' as unsigned: exact while
// every query byte is at most 127 and every template byte is too (a pair
// of products then stays below 2^15).
__attribute__((target("avx2"))) void CoarseDotsAvx2(const uint8_t* q, const uint8_t* t, std::size_t n, int32_t* out)
{
    static_assert(CoarseDim == 128);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i q0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i q1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 32));
    const __m256i q2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 64));
    const __m256i q3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 96));
#define OCRELLE_PART(p, o, qv) \
    _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>((p) + (o))), qv), ones)
#define OCRELLE_DOT(p) \
    _mm256_add_epi32(_mm256_add_epi32(OCRELLE_PART(p, 0, q0), OCRELLE_PART(p, 32, q1)), \
                     _mm256_add_epi32(OCRELLE_PART(p, 64, q2), OCRELLE_PART(p, 96, q3)))
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint8_t* p = t + i * CoarseDim;
        const __m256i a = OCRELLE_DOT(p), b = OCRELLE_DOT(p + CoarseDim);
        const __m256i c = OCRELLE_DOT(p + 2 * CoarseDim), d = OCRELLE_DOT(p + 3 * CoarseDim);
        const __m256i abcd = _mm256_hadd_epi32(_mm256_hadd_epi32(a, b), _mm256_hadd_epi32(c, d));
        const __m128i sums = _mm_add_epi32(_mm256_castsi256_si128(abcd), _mm256_extracti128_si256(abcd, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sums);
    }
#undef OCRELLE_DOT
#undef OCRELLE_PART
    for (; i < n; ++i) {
        int32_t s = 0;
        for (int k = 0; k < CoarseDim; ++k)
            s += int32_t(q[k]) * t[i * CoarseDim + k];
        out[i] = s;
    }
}

bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

// The coarse distance of each template of [begin, end), into out[begin..end).
// Where the products are exact: |q|^2 + |t|^2 - 2 q.t, the templates with a
// byte above 127 measured plainly.
void CoarseDistances(const TemplateSet& set, const uint8_t* q, bool byDots, uint32_t begin, uint32_t end, int32_t* out)
{
#if defined(__x86_64__)
    if (byDots) {
        CoarseDotsAvx2(q, set.charCoarse(begin), end - begin, out + begin);
        int32_t qq = 0;
        for (int k = 0; k < CoarseDim; ++k)
            qq += int32_t(q[k]) * q[k];
        for (uint32_t t = begin; t < end; ++t)
            out[t] = qq + set.coarseNorms[t] - 2 * out[t];
        for (auto w = std::lower_bound(set.coarseWide.begin(), set.coarseWide.end(), begin);
             w != set.coarseWide.end() && *w < end; ++w)
            out[*w] = CoarseDistance(q, set.charCoarse(*w));
        return;
    }
#endif
    (void)byDots;
    for (uint32_t t = begin; t < end; ++t)
        out[t] = CoarseDistance(q, set.charCoarse(t));
}

// The shortlist's classes of smallest coarse distance, ties to the lower
// class.
std::vector<int> CoarseShortlist(const TemplateSet& set, const Feature& f, const std::vector<int>& classes)
{
    std::array<uint8_t, CoarseDim> coarse{};
    CoarseFeature(f.data(), coarse.data());
#if defined(__x86_64__)
    const bool byDots = HaveAvx2() && *std::max_element(coarse.begin(), coarse.end()) <= 127;
#else
    const bool byDots = false;
#endif
    thread_local std::vector<int32_t> dist;
    dist.resize(set.charCount());
    // Runs of consecutive classes hold consecutive templates.
    for (std::size_t i = 0; i < classes.size();) {
        std::size_t j = i;
        while (j + 1 < classes.size() && classes[j + 1] == classes[j] + 1)
            ++j;
        CoarseDistances(set, coarse.data(), byDots, set.classStart[std::size_t(classes[i])],
                        set.classStart[std::size_t(classes[j]) + 1], dist.data());
        i = j + 1;
    }
    std::vector<RankedClass> rough;
    rough.reserve(classes.size());
    for (int c : classes) {
        int32_t best = INT32_MAX;
        for (uint32_t t = set.classStart[std::size_t(c)]; t < set.classStart[std::size_t(c) + 1]; ++t)
            best = std::min(best, dist[t]);
        rough.push_back({best, c});
    }
    std::nth_element(rough.begin(), rough.begin() + Shortlist, rough.end(), Before);
    std::vector<int> out(static_cast<std::size_t>(Shortlist));
    for (int i = 0; i < Shortlist; ++i)
        out[std::size_t(i)] = rough[std::size_t(i)].cls;
    return out;
}

// The nearest classes by the full distance.
std::vector<RankedClass> FullRank(const TemplateSet& set, const Feature& f, const std::vector<int>& classes)
{
    Best best(RankedCount);
    int32_t limit = INT32_MAX;
    for (int c : classes) {
        int32_t d = INT32_MAX;
        for (uint32_t t = set.classStart[std::size_t(c)]; t < set.classStart[std::size_t(c) + 1]; ++t) {
            // A template counts only when it beats the class's nearest so
            // far and could enter the kept ten.
            const int32_t cap = std::min(d == INT32_MAX ? INT32_MAX : d - 1, limit);
            const int32_t s = BoundedDistance(f.data(), set.charFeature(t), cap);
            if (s <= cap)
                d = s;
        }
        if (d != INT32_MAX && best.offer({ScaledDistance(d), c}) && best.full())
            limit = RawLimit(best.worst().distance);
    }
    std::vector<RankedClass> out = std::move(best.items());
    std::sort(out.begin(), out.end(), Before);
    return out;
}

} // namespace

int32_t ScaledDistance(int32_t ssd)
{
    const double d2 = double(ssd) / (double(FeatureScale) * FeatureScale);
    return int32_t(std::min<double>(MaxCharDistance, std::lround(DistanceScale * d2)));
}

std::vector<RankedClass> RankClasses(const TemplateSet& set, const Feature& f, const std::vector<int>& classes)
{
    if (classes.size() <= std::size_t(Shortlist))
        return FullRank(set, f, classes);
    return FullRank(set, f, CoarseShortlist(set, f, classes));
}

} // namespace ocrelle

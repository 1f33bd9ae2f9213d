// Wildcard patterns: "?" is one character, "*" any run, the empty one included.
#include <algorithm>
#include <cstring>

#include "spellutil.h"

namespace spell {

namespace {
constexpr char Dropped = 0x01;  // a star that normalising removes
constexpr int WorkSize = 126;
}

int NormaliseStars(char* p, int16_t n)
{
    // Each pass settles the outermost pair of stars and goes inside them.
    int lo = 0;
    int hi = n;
    while (lo < hi) {
        int i = lo;
        while (i < hi) {
            if (p[i] != '*') {
                ++i;
            } else if (i + 1 < hi && p[i + 1] == '?') {
                std::swap(p[i], p[i + 1]);
                ++i;
            } else if (i + 1 < hi && p[i + 1] == '*') {
                p[i] = Dropped;
                ++i;
            } else {
                break;
            }
        }
        if (i >= hi) break;
        int k = hi - 1;
        while (k > i) {
            if (p[k] != '*') {
                --k;
            } else if (p[k - 1] == '?') {
                std::swap(p[k - 1], p[k]);
                --k;
            } else if (p[k - 1] == '*') {
                p[k] = Dropped;
                --k;
            } else {
                break;
            }
        }
        if (i == k) break;
        lo = i + 1;
        hi = k;
    }
    return 1;
}

int PrepareWildcard(char* pattern, int16_t& letters, int16_t& bound, int16_t ceiling)
{
    const int n = static_cast<int>(std::strlen(pattern));
    int count = 0;
    int lastStar = -1;
    for (int i = 0; i < n; ++i) {
        if (pattern[i] == '*') lastStar = i;
        else ++count;
    }
    letters = static_cast<int16_t>(count);
    bound = static_cast<int16_t>(lastStar < 0 ? count : ceiling + (n - 1 - lastStar));

    char work[WorkSize];
    const int m = std::min(n, WorkSize);
    std::memcpy(work, pattern, static_cast<size_t>(m));
    NormaliseStars(work, static_cast<int16_t>(m));
    int out = 0;
    for (int i = 0; i < m; ++i)
        if (work[i] != Dropped) pattern[out++] = work[i];
    pattern[out] = '\0';
    return 1;
}

int MatchWildcard(const char* word, int16_t wn, const char* pattern, int16_t pn)
{
    // Greedy matching that backtracks only to the last star: every star
    // restart moves on by one word position, so the work is O(wn * pn).
    int w = 0, p = 0;
    int starP = -1, starW = 0;
    while (w < wn) {
        if (p < pn && (pattern[p] == '?' || (pattern[p] != '*' && pattern[p] == word[w]))) {
            ++w;
            ++p;
        } else if (p < pn && pattern[p] == '*') {
            starP = p++;
            starW = w;
        } else if (starP >= 0) {
            p = starP + 1;
            w = ++starW;
        } else {
            return 0;
        }
    }
    while (p < pn && pattern[p] == '*') ++p;
    return p == pn ? 1 : 0;
}

}  // namespace spell

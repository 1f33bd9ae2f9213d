/*
 * Replaces the recognised province and city at the start of an address with the closest table
 * entry. CorrectAddress first looks for an exact match, which leaves the text as read; then it
 * compares whole names by similarity, and last it counts candidates that fall near their place in
 * a name. The routes that rewrite the head all end in applyHead. Positions in the line count
 * characters while offsets in names count GBK bytes, hence the factors of two.
 */
#include "addresscorrection.h"

#include "codes.h"
#include "gbk.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ocrelle {
namespace {

int count(const RecogCharLine& l) { return std::clamp(int(l.Count), 0, MaxLineChars); }

// Candidate k of character i; characters at or beyond Count are empty.
uint16_t candidate(const RecogCharLine& line, int i, int k)
{
    return (i >= 0 && i < count(line)) ? line.Chars[i].Codes[k] : 0;
}

std::string textOf(const RecogCharLine& line, int from, int to) // to inclusive
{
    std::string t;
    for (int i = std::max(from, 0); i <= to && i < count(line); ++i)
        t += CodeText(line.Chars[i].Codes[0]);
    return t;
}

void setCode(RecogCharLine& line, int i, uint16_t code)
{
    if (i >= 0 && i < count(line))
        line.Chars[i].Codes[0] = code;
}

int chars(const std::string& s) { return int(s.size() / 2); }

// Writes d over characters 0..q. A d of up to four characters (8 bytes) is written in place and
// the rest stays put; a longer one also moves the text after q so that it follows the new head
// directly.
void applyHead(RecogCharLine& line, const std::string& d, int q)
{
    const int nD = chars(d);
    const int n = count(line);
    if (d.size() > 8) {
        // A city end past the line counts as its last character, so a short
        // line keeps the whole corrected head.
        q = std::min(q, n - 1);
        // With six characters in d, q = 4 and n = 10, shift is 1: character 5 goes to 6 and Count
        // becomes 11. A shorter head gives a negative shift.
        const int shift = nD - (q + 1);
        const int newCount = std::clamp(n + shift, 0, MaxLineChars);
        // A separate array is filled first, since moving within Chars could overwrite characters
        // still to be moved.
        RecogCharResult moved[MaxLineChars]{};
        for (int from = q + 1; from < n; ++from) {
            const int to = from + shift;
            if (to >= 0 && to < MaxLineChars)
                moved[to] = line.Chars[from];
        }
        for (int i = 0; i < std::min(nD, MaxLineChars); ++i)
            moved[i] = i < n ? line.Chars[i] : RecogCharResult{};
        std::copy(std::begin(moved), std::end(moved), std::begin(line.Chars));
        line.Count = newCount;
    }
    for (int i = 0; i < nD && i < MaxLineChars; ++i) {
        const std::string c = d.substr(std::size_t(2 * i), 2);
        if (d.size() > 8 || i < n)
            line.Chars[i].Codes[0] = uint16_t(uint8_t(c[0]) | (c.size() > 1 ? uint8_t(c[1]) << 8 : 0));
    }
}

// Provinces from the one whose name holds a, or from the first.
std::deque<ProvinceList::Province>::const_iterator startAt(const ProvinceList& list, std::string_view a)
{
    const auto& ps = list.provinces();
    const ProvinceList::Province* p = list.FindProvince(a);
    // A deque is not one block: the entry is found by address, not by
    // pointer difference.
    const auto at = std::find_if(ps.begin(), ps.end(), [p](const ProvinceList::Province& e) { return &e == p; });
    // A null p equals no entry's address, so the walk then starts at the first province.
    return at == ps.end() ? ps.begin() : at;
}

bool isMunicipalities(const ProvinceList::Province& p) { return p.name == ProvinceList::Municipalities(); }

std::string entryName(const ProvinceList::Province& p, const std::string& city)
{
    return isMunicipalities(p) ? city : p.name + city;
}

// Whether the character's candidate text lies in f at a position p with
// from <= p <= upTo.
bool foundNear(const std::string& f, uint16_t code, std::size_t from, std::size_t upTo)
{
    const std::size_t p = FindGbk(f, CodeText(code), from);
    return p != std::string::npos && p <= upTo;
}

} // namespace

void CorrectAddress(const ProvinceList& list, RecogCharLine& line)
{
    const uint16_t sheng = Gb(u'省'), shi = Gb(u'市'), xian = Gb(u'县');
    std::optional<int> p, q;
    // The first 市 or 县 ends the scan but a 省 does not, so p is the last 省 found up to q. A sign
    // among the top three candidates is copied to slot 0.
    for (int i = 0; i < count(line) && !q; ++i)
        for (int k = 0; k < 3; ++k) {
            const uint16_t c = line.Chars[i].Codes[k];
            if (c == sheng) {
                line.Chars[i].Codes[0] = sheng;
                p = i;
            } else if (c == shi || c == xian) {
                line.Chars[i].Codes[0] = c;
                q = i;
                break;
            }
        }

    std::string d;
    int qq = 0;
    // Scores an entry by how many characters of the line have one of four candidates near the same
    // place in it, divided by the entry's length. Four hits on a six-character name give 0.67 and
    // pass the 0.6 limit; three give 0.5 and change nothing.
    auto fallback = [&] {
        double best = 0;
        std::string bestD;
        for (const auto& prov : list.provinces()) {
            const bool muni = isMunicipalities(prov);
            for (const std::string& city : prov.cities) {
                const std::string f = entryName(prov, city);
                // The size is reduced by one and halved as a divisor below, so one whole character
                // is the minimum.
                if (f.size() < 2)
                    continue;
                int hits = 0;
                // Past the line there is nothing to match: an empty or short
                // line must not score on characters it does not have.
                for (int k = 0; k <= std::min(qq, 15) && k < count(line); ++k) {
                    // For k = 3 a province entry is searched from byte 4 to byte 8, one character
                    // either side; a municipality from 6 to 8, with no slack to the left.
                    const std::size_t from = muni ? std::min<std::size_t>(2 * k, f.size() - 1)
                                                  : std::min<std::size_t>(std::max(2 * k - 2, 0), f.size() - 1);
                    for (int c = 0; c < 4; ++c)
                        if (foundNear(f, candidate(line, k, c), from, std::size_t(2 * k + 2))) {
                            ++hits;
                            break;
                        }
                }
                const double score = double(hits) / double(f.size() / 2);
                if (score > best) {
                    best = score;
                    bestD = f;
                }
                if (best > 0.9) {
                    applyHead(line, bestD, qq);
                    return;
                }
            }
        }
        if (best >= 0.6)
            applyHead(line, bestD, qq);
    };

    if (p) {
        const std::string a = textOf(line, 0, std::min(*p, 15));
        // Without a city sign the city is taken to be three characters long: 省 at 2 gives qq = 5.
        qq = q ? *q : *p + 3;
        const std::string b = textOf(line, *p + 1, std::min(qq, *p + 15));
        if (list.FindCityInProvince(a, b))
            return;
        float best = 0;
        std::vector<std::string> ties;
        const std::string ab = a + b;
        for (auto it = startAt(list, a); it != list.provinces().end(); ++it) {
            if (!(TextSimilarity(it->name, a) > 0.6f))
                continue;
            for (const std::string& city : it->cities) {
                const std::string f = it->name + city;
                const float s = TextSimilarity(f, ab);
                // Similarity alone can not separate equal scores, so up to five are collected; a
                // better score starts the list afresh.
                if (s > best)
                    ties.assign(1, f);
                else if (s == best && ties.size() < 5)
                    ties.push_back(f);
                if (s >= best) {
                    best = s;
                    d = f;
                }
                if (best > 0.9f) {
                    applyHead(line, d, qq);
                    return;
                }
            }
        }
        // Between 0.8 and 0.9 the line's candidates choose among the tied names. There is at least
        // one tie here, and top starts below zero, so winner is set even without a hit.
        if (best > 0.8f) {
            double top = -1;
            std::string winner;
            for (const std::string& t : ties) {
                int hits = 0;
                for (int i = 0; i < qq && i < count(line); ++i) {
                    const std::size_t from = std::size_t(2 * i);
                    if (from > t.size())
                        continue;
                    for (int c = 0; c < 3; ++c) {
                        const uint16_t code = candidate(line, i, c);
                        if (foundNear(t, code, from, from + 4)) {
                            ++hits;
                            if (code)
                                setCode(line, i, code);
                            break;
                        }
                    }
                }
                const double score = qq > 0 ? double(hits) / qq : 0;
                if (score > top) {
                    top = score;
                    winner = t;
                }
                if (score == 1.0)
                    break;
            }
            applyHead(line, winner, qq);
            return;
        }
        fallback();
        return;
    }

    // Without 省 the head runs to the city sign, or over seven characters. It is tried as a
    // municipality first, then as a three-character province followed by a city.
    qq = q ? *q : 6;
    const std::string c = textOf(line, 0, std::min(qq, 15));
    if (list.FindCityInProvince(ProvinceList::Municipalities(), c))
        return;
    const std::string a(gbk::cutGbkBytes(c, 6));
    const std::string b = c.substr(a.size());
    if (list.FindCityInProvince(a, b))
        return;
    float best = 0;
    for (auto it = startAt(list, a); it != list.provinces().end(); ++it) {
        // The municipalities' group name does not occur in an address, so it is not held against
        // the text.
        const float score = isMunicipalities(*it) ? 1.0f : TextSimilarity(it->name, a);
        if (score < 0.5f)
            continue;
        for (const std::string& city : it->cities) {
            const std::string f = entryName(*it, city);
            const float s = TextSimilarity(f, c);
            if (s > best) {
                best = s;
                d = f;
            }
            if (best > 0.9f) {
                applyHead(line, d, qq);
                return;
            }
        }
    }
    if (chars(c) < 7 && best > 0.7f) {
        applyHead(line, d, qq);
        return;
    }
    fallback();
}

} // namespace ocrelle

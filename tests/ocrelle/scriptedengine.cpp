/*
 * Builds ten-slot candidate lists and plays them back as a character engine's answers, so a test
 * decides what the reader sees. Each recognition call logs its kind and the cell's Left, looks up
 * the nearest script and, for the ranged and last-digit kinds, narrows the list. Slots without a
 * candidate get a filler far behind, so a list is full whatever was scripted.
 */
#include "scriptedengine.h"

#include "codes.h"
#include "gbk.h"

namespace ocrtest {
namespace {

constexpr int FillerDistance = 1900;

// The first GBK byte goes into the low half and the second into the high half, so an ASCII
// character stays below 256. Ranged tells Chinese codes by that high byte.
uint16_t codeOf(const char16_t* t)
{
    const std::string g = gbk::fromUtf16(t);
    return uint16_t(uint8_t(g[0]) | (g.size() > 1 ? uint8_t(g[1]) << 8 : 0));
}

uint16_t filler() { return ocrelle::Gb(u'乙'); }

// Adding the slot number keeps the list sorted: after one candidate at 100, slots 1 to 9 get 1901
// to 1909.
void fill(ocrelle::RecogCharResult& r, int from, int d)
{
    for (int k = from; k < 10; ++k) {
        r.Codes[k] = filler();
        r.Distances[k] = std::max(d, FillerDistance) + k;
    }
}

// Keeps the candidates that pass, in order, and fills the rest.
template <typename Keep>
ocrelle::RecogCharResult filtered(const ocrelle::RecogCharResult& a, Keep keep, uint16_t fillCode)
{
    ocrelle::RecogCharResult r = a;
    int n = 0;
    // Kept candidates keep their own distances. With digits wanted, 8, B, 3 at 100, 150, 200
    // become 8 at 100 and 3 at 200, and the fill starts at 1902.
    for (int k = 0; k < 10; ++k)
        if (keep(a.Codes[k])) {
            r.Codes[n] = a.Codes[k];
            r.Distances[n++] = a.Distances[k];
        }
    for (int k = n; k < 10; ++k) {
        r.Codes[k] = fillCode;
        r.Distances[k] = FillerDistance + k;
    }
    return r;
}

} // namespace

ocrelle::RecogCharResult Cands(std::initializer_list<const char16_t*> texts, int d0)
{
    ocrelle::RecogCharResult r{};
    int k = 0;
    for (const char16_t* t : texts) {
        r.Codes[k] = codeOf(t);
        r.Distances[k] = d0 + 50 * k;
        ++k;
    }
    fill(r, k, d0 + 50 * k);
    return r;
}

void SetCandLine(ocrelle::RecogCharLine& line, const std::vector<ocrelle::RecogCharResult>& chars)
{
    line = ocrelle::RecogCharLine{};
    for (const auto& c : chars)
        line.append(c);
}

void SetPlainLine(ocrelle::RecogCharLine& line, const std::u16string& text, int distance)
{
    line = ocrelle::RecogCharLine{};
    for (char16_t c : text) {
        const char16_t t[2] = {c, 0};
        line.append(Cands({t}, distance));
    }
}

ocrelle::RecogCharResult ScriptedEngine::answer(const ocrelle::CharCellImage& cell) const
{
    const ocrelle::RecogCharResult* best = nullptr;
    int bestDistance = 1 << 30;
    for (const auto& [at, r] : scripts_) {
        const int dx = std::abs(at.first - cell.Left), dy = at.second == AnyRow ? 0 : std::abs(at.second - cell.Top);
        // On equal sums the first script in map order stays. For a cell at (103, 12), a script at
        // 100 for any row scores 3 and loses to one at (102, 11), which scores 2.
        if (dx <= 7 && dy <= 3 && dx + dy < bestDistance)
            best = &r, bestDistance = dx + dy;
    }
    if (best)
        return *best;
    ocrelle::RecogCharResult blank{};
    fill(blank, 0, 2000);
    return blank;
}

void ScriptedEngine::Ranged(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out, int first, int last)
{
    calls.push_back("ranged" + std::to_string(first) + "-" + std::to_string(last) + "@" + std::to_string(cell.Left));
    const ocrelle::RecogCharResult a = answer(cell);
    if (first == last) {
        // The wanted code also fills the free slots, so it comes first even when no candidate
        // matched, but then at 1900; only the distance tells the two apart.
        const uint16_t code = first == ocrelle::YearClass    ? ocrelle::Gb(u'年')
                              : first == ocrelle::MonthClass ? ocrelle::Gb(u'月')
                              : first == ocrelle::DayClass   ? ocrelle::Gb(u'日')
                                                             : uint16_t(0);
        out = filtered(a, [&](uint16_t c) { return c == code; }, code);
        return;
    }
    if (first == ocrelle::FirstDigitClass)
        out = filtered(a, ocrelle::IsDigitCode, uint16_t('0'));
    else if (last == ocrelle::LastChineseClass)
        out = filtered(a, [](uint16_t c) { return (c >> 8) != 0; }, filler());
    else
        out = a;
}

void ScriptedEngine::AnyChar(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out)
{
    calls.push_back("any@" + std::to_string(cell.Left));
    out = answer(cell);
}

void ScriptedEngine::FamilyName(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out)
{
    calls.push_back("family@" + std::to_string(cell.Left));
    out = answer(cell);
}

void ScriptedEngine::NumberLast(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out)
{
    calls.push_back("last@" + std::to_string(cell.Left));
    out = filtered(answer(cell), [](uint16_t c) { return ocrelle::IsDigitCode(c) || c == 'X'; }, uint16_t('0'));
}

} // namespace ocrtest

namespace ocrtest {

ocrelle::ComponentBox Box(int left, int top, int right, int bottom)
{
    ocrelle::ComponentBox b;
    b.Left = left, b.Top = top, b.Right = right, b.Bottom = bottom;
    // An inverted box has a negative height, which the cast to size_t would turn into a huge
    // buffer size.
    b.Bits.assign(b.stride() * std::size_t(std::max(b.height(), 0)), 0);
    return b;
}

} // namespace ocrtest

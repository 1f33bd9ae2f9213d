#pragma once
// A character engine for reader tests: each cell, found by its Left edge,
// answers with the candidates a test gave it; the ranged calls keep the
// candidates of their range in order. Every call is logged.
#include "cellengine.h"
#include "readertools.h"
#include "state.h"

#include <functional>

#include <map>
#include <string>
#include <vector>

namespace ocrtest {

// Candidates best first, each one GBK character or ASCII digit, distances
// from d0 in steps of 50; the free slots get a filler far behind.
ocrelle::RecogCharResult Cands(std::initializer_list<const char16_t*> texts, int d0 = 100);
// A line of such characters.
void SetCandLine(ocrelle::RecogCharLine& line, const std::vector<ocrelle::RecogCharResult>& chars);
// One character per character of the text, each with only filler behind it.
void SetPlainLine(ocrelle::RecogCharLine& line, const std::u16string& text, int distance = 100);

class ScriptedEngine : public ocrelle::CellRecogniser {
public:
    // The all-class answer of the cells near (left, top): within 7 columns
    // and 3 rows, the nearest script answers. Without a top, any row.
    void script(int left, const ocrelle::RecogCharResult& answer) { script(left, AnyRow, answer); }
    void script(int left, int top, const ocrelle::RecogCharResult& answer) { scripts_[{left, top}] = answer; }
    static constexpr int AnyRow = -1000;

    void Ranged(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out, int first, int last) override;
    void AnyChar(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out) override;
    void FamilyName(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out) override;
    void NumberLast(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out) override;

    std::vector<std::string> calls; // "kind@left"

private:
    ocrelle::RecogCharResult answer(const ocrelle::CharCellImage& cell) const;
    std::map<std::pair<int, int>, ocrelle::RecogCharResult> scripts_;
};

} // namespace ocrtest

namespace ocrtest {

// Segmentation for reader tests: each entry answers with what the test
// returns for the rectangle it is given, and logs the rectangles.
class ScriptedCutter : public ocrelle::LineCutter {
public:
    using Answer = std::function<ocrelle::CharBoxes(const ocrelle::LayoutRect&, int lineIndex)>;
    Answer number, permitNumber, birth, shortLine, name, text, permitAddress, issue;
    std::vector<std::pair<std::string, ocrelle::LayoutRect>> asked;

    int Number(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out) override { return run("number", number, r, 0, out); }
    int PermitNumber(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out) override { return run("permitNumber", permitNumber, r, 0, out); }
    int Birth(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out) override { return run("birth", birth, r, 0, out); }
    int Short(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out, int mode) override { return run("short", shortLine, r, mode, out); }
    int Name(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out) override { return run("name", name, r, 0, out); }
    int Text(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out, int k) override { return run("text", text, r, k, out); }
    int PermitAddress(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out, int k) override { return run("permitAddress", permitAddress, r, k, out); }
    int Issue(ocrelle::RowsView, const ocrelle::LayoutRect& r, ocrelle::CharBoxes& out) override { return run("issue", issue, r, 0, out); }

private:
    int run(const char* what, const Answer& a, const ocrelle::LayoutRect& r, int k, ocrelle::CharBoxes& out)
    {
        asked.emplace_back(what, r);
        out = a ? a(r, k) : ocrelle::CharBoxes{};
        return out.empty() ? 0 : 1;
    }
};

// A box with room for its pixels (none set).
ocrelle::ComponentBox Box(int left, int top, int right, int bottom);

} // namespace ocrtest

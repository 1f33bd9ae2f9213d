#pragma once
// A character engine for reader tests: each cell, found by its Left edge,
// answers with the candidates a test gave it; the ranged calls keep the
// candidates of their range in order. Every call is logged.
#include "cellengine.h"
#include "state.h"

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
    // The all-class answer of the cell whose Left is left.
    void script(int left, const ocrelle::RecogCharResult& answer) { scripts_[left] = answer; }

    void Ranged(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out, int first, int last) override;
    void AnyChar(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out) override;
    void FamilyName(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out) override;
    void NumberLast(const ocrelle::CharCellImage& cell, ocrelle::RecogCharResult& out) override;

    std::vector<std::string> calls; // "kind@left"

private:
    ocrelle::RecogCharResult answer(const ocrelle::CharCellImage& cell) const;
    std::map<int, ocrelle::RecogCharResult> scripts_;
};

} // namespace ocrtest

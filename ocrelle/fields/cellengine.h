#pragma once
// What the field readers ask of the gray character engine: ranked candidates
// for one cell of the working image. The engine fills all ten slots, best
// first, with ascending distances that are comparable between calls on the
// same cell; a single-class call puts that class in slot 0.
#include "engine/engine.h"
#include "records.h"

namespace ocrelle {

class CellRecogniser {
public:
    virtual ~CellRecogniser() = default;
    // Classes first..last (inclusive).
    virtual void Ranged(const CharCellImage& cell, RecogCharResult& out, int first, int last) = 0;
    virtual void AnyChar(const CharCellImage& cell, RecogCharResult& out) = 0;
    virtual void FamilyName(const CharCellImage& cell, RecogCharResult& out) = 0;
    // The last character of an identity number: a digit or X.
    virtual void NumberLast(const CharCellImage& cell, RecogCharResult& out) = 0;

    void All(const CharCellImage& c, RecogCharResult& r) { Ranged(c, r, 0, LastDigitClass); }
    void Chinese(const CharCellImage& c, RecogCharResult& r) { Ranged(c, r, 0, LastChineseClass); }
    void Digits(const CharCellImage& c, RecogCharResult& r) { Ranged(c, r, FirstDigitClass, LastDigitClass); }
};

} // namespace ocrelle

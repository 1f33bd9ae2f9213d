#pragma once
// Steps the two identity-card readers share: the sex and nation line that
// places the value column, the nation written from the line, and the birth
// line cut, stripped of its label and given its date signs.
#include "readertools.h"

namespace ocrelle {

enum class CardKind { Old, New };

// Cuts and reads SexNationRect, picks the sex character, moves the value
// column's rectangles and rebuilds the line (character 0 the sex, then the
// nation). Returns the value column V.
int ReadSexNationLine(ReaderTools& tools, RecognitionState& s, CardKind kind);
// Writes MatchNationName of the line into characters 1 on.
void WriteNation(RecogCharLine& line);
// Cuts BirthRect, reads every box over all classes, strips the label (value
// left X) and inserts the date signs.
void ReadBirthLine(ReaderTools& tools, RecognitionState& s, int valueLeft);
// Reads a name rectangle: character 0 as a family name, the others as any
// character, cells one pixel larger (old card: at least the line's mean box).
void ReadNameLine(ReaderTools& tools, RecognitionState& s, const CharBoxes& boxes, bool meanBounds);

// Sex from the number text: the byte at position at, odd for 男.
uint16_t SexFromNumber(const std::string& number, int at);

} // namespace ocrelle

#pragma once
// Corrections of recognised lines that the identity-card readers share: the
// sex character, the nation label and name, the signs and parts of a birth
// date, the birth label. Codes, counts and order change in place; out
// arguments are written only when something is found.
#include "cellengine.h"
#include "components.h"
#include "state.h"

#include <string>
#include <string_view>

namespace ocrelle {

// The nation lists: names between spaces, GBK.
const std::string& OneCharNations();
const std::string& TwoCharNations();
const std::string& LongNations();

bool PickSexChar(RecogCharLine& line, int first, int last, int& index);
bool FindNationLabel(const RecogCharLine& line, const CharCellLine& cells, int first, int last, int& start);
bool FindYearChar(RecogCharLine& line, int& position);
bool FindMonthChar(RecogCharLine& line, int& position);
bool FindDayChar(const RecogCharLine& line, int& position);
// May shorten both lines when more characters were cut than a date holds.
void AssembleDate(RecogCharLine& line, CharCellLine& cells, int& year, int& month, int& day);
// The nation named in characters 1 on (character 0 is the sex); 汉 when none.
std::string MatchNationName(const RecogCharLine& line);
// The word of the list around a byte position; empty outside the list.
std::string NationWordAt(std::string_view list, int position);

// Removes the birth label and what precedes it; true when a date sign (年 or
// 月) was seen, so the signs are worth inserting. The boxes the characters
// were cut from lose the same entries, so box i stays the box of character i.
bool StripBirthLabel(RecogCharLine& line, CharCellLine& cells, int width, int lineLeft, int valueLeft,
                     CharBoxes* boxes = nullptr);
// Recognises every character again over the digits and, with the flag, adds
// 年, 月 or 日 by the position of each character's own box.
void InsertDateSigns(CellRecogniser& engine, RecogCharLine& line, const CharCellLine& cells, const CharBoxes& boxes,
                     int width, int lineLeft, bool signFlag);

// Removes characters first..last of both lines; the rest moves up and the
// freed tail entries become empty.
void RemoveChars(RecogCharLine& line, CharCellLine& cells, int first, int last);
// Inserts a single-class result by distance into the ten slots (ties after).
void InsertCandidate(RecogCharResult& into, uint16_t code, int32_t distance);

} // namespace ocrelle

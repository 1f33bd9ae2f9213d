#pragma once
// The gray character engine: one character cell of the gray working image
// against the rendered templates of every class, ten candidates best first.
// Distances are round(S * d^2) over the cell's gradient features, 0..2000,
// so the readers' absolute thresholds mean the same on every cell.
#include "records.h"

#include <cstdint>
#include <string>

namespace ocrelle {

inline constexpr int EngineClassCount = 0x1139;
inline constexpr int LastChineseClass = 0x112E;
inline constexpr int FirstDigitClass = 0x112F;
inline constexpr int LastDigitClass = 0x1138;
inline constexpr int YearClass = 0x378, MonthClass = 0x2E7, DayClass = 0x3AB;
inline constexpr int32_t MaxCharDistance = 2000;

// The one template file, beside the library.
inline constexpr const char* TemplateFileName = "ocrelle-templates.bin";

enum class EngineStatus { Ready = 0, Missing = 1, Corrupt = 2 };

// Loads the template file from the library's own folder; 0 = ready, else
// the EngineStatus value. A started engine is started again in place.
int LoadGrayChineseLibrary(void* scratch);
void FreeGrayChineseLibrary(void* scratch);
// The same from a given file (tests, tools).
EngineStatus StartGrayEngine(const std::string& templatePath);
bool GrayEngineStarted();

// Ten candidates among the classes first..last (clamped to the classes).
// Fewer classes than ten: the rest of the slots repeat the range's first
// class at the largest distance. An empty, inverted or blank cell gives the
// range's first classes at the largest distance.
void RecogGrayChineseChar(const CharCellImage* cell, RecogCharResult* result, int first, int last);
// Any Chinese character or digit.
void RecogGrayChineseCharEx(const CharCellImage* cell, RecogCharResult* result);
// Among the engine's surname list.
void RecogGrayChineseFamilyName(const CharCellImage* cell, RecogCharResult* result);
// An identity number's last character: a digit or 'X'.
void RecogGrayNumberCharEx(const CharCellImage* cell, RecogCharResult* result);

// A class's code (GBK bytes in text order, or an ASCII digit); 0 when the
// engine is not started or the index is outside the classes.
uint16_t EngineClassCode(int index);
// The class of a code, or -1.
int EngineClassOfCode(uint16_t code);

} // namespace ocrelle

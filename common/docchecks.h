#pragma once
// What a document proves about itself: the check character of an 18-place
// resident identity number, the check digits of a passport's
// machine-readable zone, and whether a year, month and day name a day that
// exists. A reading these disprove was misread, however sure its
// characters looked.
#include <string_view>

namespace docchecks {

// The check character ('0'..'9' or 'X') of the first 17 places, which must
// be ASCII digits; 0 when they are not.
char IdCheckCharacter(std::string_view first17);

// The shape of an identity number: 15 digits, or 17 digits and a digit or X.
bool IdNumberShape(std::string_view number);
// True when the first two places are the code of a province (or of the
// other regions that give numbers).
bool IdRegionExists(std::string_view number);

// True when the text has the shape of an identity number and its own
// content disproves it: its first two places name no province, the 18th
// place is not the check character, or the birth date it holds names no
// day. Texts of any other shape are not judged here.
bool IdNumberDisproved(std::string_view number);
// True when a number of an identity number's shape names the other sex
// than the one printed beside it: its order code (the 15th place of 15, the
// 17th of 18) is odd for a man and even for a woman.
bool IdNumberSexDisagrees(std::string_view number, bool male);

// The ICAO 7-3-1 check digit of a zone field (digits, A-Z, '<' as 0).
int MrzCheckDigit(std::string_view field);

// True when the two 44-character lines of a passport zone disprove the
// reading: a line of another length, a check digit that is not the digit
// of its field (the personal number's may be '<' when that field is empty),
// or a birth or expiry date that names no day.
bool MrzZoneDisproved(std::string_view line1, std::string_view line2);
// The same for the second line alone.
bool MrzLine2Disproved(std::string_view line2);

// A year, month (1-12) and day that exist in the Gregorian calendar.
bool DayExists(int year, int month, int day);

} // namespace docchecks

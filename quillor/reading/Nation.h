#pragma once
// The nation tables: the name of each nation code, its two-letter code, and
// the lookups from a name back to its code. Codes 1-56 are the 56
// nationalities; 94-99 are the special entries; any other code reads as
// "其他族".
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Entries 0-55 hold codes 1-56, entries 56-61 codes 94-99.
extern const std::array<QStringView, 62> NationNames;
// Entries 0-55 for codes 1-56, the last ("QT") for every other code.
extern const std::array<QStringView, 57> NationCodes;

// The code of a NationNames entry (index 0-61), or nothing for another index.
std::optional<int> nationCodeAt(int index);
// The NationNames entry of a code, or nothing for a code without one.
std::optional<int> nationIndexOf(int code);

// The name shown for a code: its entry, or "其他族" for any other code.
QString nationName(int code);
// The two-letter code: its entry for codes 1-56, "QT" for any other.
QString nationLetterCode(int code);

// The first entry equal to the whole text, as the lists and the typing
// look a name up.
std::optional<int> nationIndexOfName(QStringView text);
std::optional<int> nationCodeOfName(QStringView text);
// The code of a text that is a name with or without a trailing "族"
// ("汉", "汉族", "其他族"), as recognised and typed-in nations are read.
std::optional<int> nationCodeOfText(QStringView text);

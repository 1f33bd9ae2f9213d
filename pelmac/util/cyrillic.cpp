// Table C, the Cyrillic class table of language 2. Only Pelmac links it;
// Tovrin defines CyrillicClassTable itself and carries no table C.
#include "classnotation.h"
#include "spellutil.h"

namespace spell {

namespace {

// A byte may stand in several rows and so carry several class bits: 2E is in ClsPunct,
// ClsSentenceEnd and ClsDelimiter among others. TrimPunctuation strips a byte that has ClsPunct or
// ClsDelimiter, so 91, which is only in the first of these, is stripped as well.
constexpr ClassRow kRowsC[] = {
    {ClsH,           "H h"},
    {ClsUpper,       "A-Z 80-8C 8E 8F C0-DF"},
    {ClsLower,       "a-z A0-AC AE AF E0-FF"},
    {ClsVowel,       "A E I O U a e i o u 81 8E A1 C0 C5 C8 C9 CE D3 DB DD-E0 E5 E8 E9 EE F3 FB FD-FF"},
    {ClsDigit,       "0-9"},
    {ClsAcute,       "-"},
    {ClsSpace,       "09-0D 20"},
    {ClsPunct,       "21 22 27-29 2C-2E 3A-3C 3E 3F 5B 5D 60 7B 7D 91-94 96 97 9A-9D B1 B5 BD"},
    {ClsSentenceEnd, "21 2E 3A 3F 97"},
    {ClsMayLead,     "22 27 28 2A 2D 3C 5B 60 7B 91 93 96 97 B5"},
    {ClsMayTrail,    "22 27 29 2A 2C-2E 3B 3E 5D 7D 92 94 96 97 BD"},
    {ClsControl,     "00-1F 7F"},
    {ClsPlainVowel,  "A E I O U a e i o u"},
    {ClsDiaeresis,   "-"},
    {ClsGrave,       "-"},
    {ClsMarkB,       "-"},
    {ClsMarkA,       "-"},
    {ClsCircumflex,  "-"},
    {ClsPaired,      "22 27-29 3C 3E 5B 5D 60 7B 7D"},
    {ClsI,           "I i"},
    {ClsFrontVowel,  "E I e i"},
    {ClsDelimiter,   "00 09-0D 20-22 27-29 2C-2E 3A-3C 3E 3F 5B 5D 60 7B 7D 96 97 9D"},
    {ClsSymbol,      "21 28 29 2C-2E 3A 3B 3F 5B 5D 96 97 9D"},
    {ClsCurrency,    "-"},
    {ClsRoman,       "-"},
    {ClsCaseless,    "-"},
    {ClsOpening,     "28 5B 91 93 97 9D B5"},
    {ClsClosing,     "21 29 2C 2E 3A 3B 3F 5D 92 94 97 9D BD"},
    {ClsMarked,      "-"},
};

// Expanded at compile time and kept in static storage, so no start-up step has to run before the
// table is used.
constexpr auto kTableC = ExpandClassRows(kRowsC);

}  // namespace

// The pointer stays valid for the whole run and the caller frees nothing. Index it through
// ClassOf, which makes the byte unsigned.
CharClassTable CyrillicClassTable()
{
    return kTableC.data();
}

}  // namespace spell

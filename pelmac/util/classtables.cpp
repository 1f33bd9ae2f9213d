// The built-in class tables: A (Western European, the default), B
// (languages 1, 4, 18) and D (Greek); C (Cyrillic) is in cyrillic.cpp.
#include "classnotation.h"
#include "spellutil.h"

namespace spell {

namespace {

// A byte may stand in several rows, and its class word is the OR of their bits. "E" gets the
// upper, vowel, plain vowel and front vowel bits, while C9 gets upper, vowel and acute but not
// plain vowel. Adding a byte to one row therefore never adds it to another; each row that should
// hold it has to be edited.
constexpr ClassRow kRowsA[] = {
    {ClsH,           "H h"},
    {ClsUpper,       "A-Z 9F C0-DE"},
    {ClsLower,       "a-z E0-FF"},
    {ClsVowel,       "A E I O U a e i o u C0-C6 C8-CF D2-DD E0-E6 E8-EF F2-FD"},
    {ClsDigit,       "0-9 B9 BC-BE"},
    {ClsAcute,       "9F B4 C1 C9 CD D3 DA E1 E9 ED F3 FA FF"},
    {ClsSpace,       "09-0D 20"},
    {ClsPunct,       "21 22 27-29 2C-2F 3A-3C 3E 3F 5B 5D 60 7B 7D 82 84 85 8B 8F-94 96 97 9B A1 AB BB BF"},
    {ClsSentenceEnd, "21 2E 3A 3F 97"},
    {ClsMayLead,     "22 27 28 2A 2D 3C 5B 60 7B 84 91 93 96 97 A1 AB BB BF"},
    {ClsMayTrail,    "22 27 29 2A 2C-2E 3B 3E 5D 7D 92 94 96 97 AB BB"},
    {ClsControl,     "00-1F 7F-81 83 86-8A 8D 8E 95 98 9A 9D 9E"},
    {ClsPlainVowel,  "A E I O U a e i o u"},
    {ClsDiaeresis,   "A4 C4 CB CF D6 DC E4 EB EF F6 FC"},
    {ClsGrave,       "C0 C8 CC D2 D9 E0 E8 EC F2 F9"},
    {ClsMarkB,       "-"},
    {ClsMarkA,       "-"},
    {ClsCircumflex,  "C2 CA CE D4 DB E2 EA EE F4 FB"},
    {ClsPaired,      "22 27-29 3C 3E 5B 5D 60 7B 7D 84 91-94 A1 AB BB BF"},
    {ClsI,           "I i"},
    {ClsFrontVowel,  "E I e i C8 E8"},
    {ClsDelimiter,   "00 09-0D 20-22 27-29 2C-2F 3A-3C 3E 3F 5B 5D 60 7B 7D 85 91-94 96 97 A1 AB BB BF"},
    {ClsSymbol,      "21-2F 3A-40 5B-60 7B-7E 85 8C 91-94 96 97 A1-A4 A6-A9 AB-B4 B7 B8 BB BF"},
    {ClsCurrency,    "24 A2 A3 A8"},
    {ClsRoman,       "C D I L M V W c d i l m v w"},  // W, not X
    {ClsCaseless,    "AA BA DF"},
    {ClsOpening,     "22 27 28 3C 3E 5B 60 7B 82 84 85 8B 8F-91 93 94 97 9B A1 AB BB BF"},
    {ClsClosing,     "21 22 27 29 2C 2E 3A-3C 3E 3F 5D 7D 85 8B 91-94 97 9B AB BB"},
    {ClsMarked,      "-"},
};

// Each member of the upper row has its partner exactly 32 higher in the lower row, as 91 and B1 or
// D8-DE and F8-FE. ApplyCase and SimilarityScore change case by adding or subtracting 32, so a new
// pair must keep that distance. DF has no partner and is listed as caseless, which leaves it
// unchanged by both.
constexpr ClassRow kRowsB[] = {
    {ClsH,           "H h"},
    {ClsUpper,       "A-Z 91 93 95 96 99-9C 9E 9F C0-D6 D8-DE"},
    {ClsLower,       "a-z B1 B3 B5 B6 B9-BC BE BF E0-F6 F8-FE"},
    {ClsVowel,       "A E I O U a e i o u"},
    {ClsDigit,       "0-9"},
    {ClsAcute,       "-"},
    {ClsSpace,       "09-0D 20"},
    {ClsPunct,       "21 22 27-29 2C-2E 3A-3C 3E 3F 5B 5D 60 7B 7D 82 84 85 8B-8D 8F A1-A4 AB AF"},
    {ClsSentenceEnd, "21 2E 3A 3F 8D"},
    {ClsMayLead,     "22 27 28 2A 2D 3C 5B 60 7B 82 84 8B-8D A1 A3 AF"},
    {ClsMayTrail,    "22 27 29 2A 2C-2E 3B 3E 5D 7D 8C 8D 8F A1-A4 AB"},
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
    {ClsDelimiter,   "00 09-0D 20-22 27-29 2C-2E 3A-3C 3E 3F 5B 5D 60 7B 7D 85 8C 8D"},
    {ClsSymbol,      "21 28 29 2C-2E 3A 3B 3F 5B 5D 85 8C 8D"},
    {ClsCurrency,    "-"},
    {ClsRoman,       "-"},
    {ClsCaseless,    "DF"},
    {ClsOpening,     "28 5B 82 84 85 8B 8D A1 A3 AF"},
    {ClsClosing,     "21 29 2C 2E 3A 3B 3F 5D 85 8D 8F A1-A4 AB"},
    {ClsMarked,      "-"},
};

// Of the three tables here, only this one has members in ClsMarkA, ClsMarkB and ClsMarked. 2E
// stands in both mark rows, so its class word carries both bits. ClsPlainVowel is empty, which
// means that a test for vowels in this table has to use ClsVowel.
constexpr ClassRow kRowsD[] = {
    {ClsH,           "-"},
    {ClsUpper,       "A-Z 99-B7 D9 DB"},
    {ClsLower,       "a-z B9-D7 F9-FD"},
    {ClsVowel,       "A E I O U a e i o u 99 9A 9E 9F A1 A2 A4 A5 AB AC B1 B2 B6 B7 B9 BA BE BF C1 C2 C4 C5 CB CC D1 D2 D6 D7 D9 DB F9-FC"},
    {ClsDigit,       "0-9 8A 8F 95"},
    {ClsAcute,       "9A 9F A2 A5 AC B2 B7 BA BF C2 C5 CC D2 D7 FA FC"},
    {ClsSpace,       "09-0D 20"},
    {ClsPunct,       "21 22 27-29 2C-2F 3A 3B 5B 5D 7B 7D 85 8B 8C 98 DA DC-E0"},
    {ClsSentenceEnd, "21 2E 3B"},
    {ClsMayLead,     "22 27 28 2D 5B 7B 8B DA DC DD DF"},
    {ClsMayTrail,    "22 27 29 2C 2D 3A 5D 7D 8C 98 DA DC DE E0"},
    {ClsControl,     "00-1F 7F"},
    {ClsPlainVowel,  "-"},
    {ClsDiaeresis,   "-"},
    {ClsGrave,       "-"},
    {ClsMarkB,       "27 2E"},
    {ClsMarkA,       "2C-2F"},
    {ClsCircumflex,  "-"},
    {ClsPaired,      "22 27-29 5B 5D 7B 7D 8B 8C DD-E0"},
    {ClsI,           "-"},
    {ClsFrontVowel,  "-"},
    {ClsDelimiter,   "00 09-0D 20-22 27-29 2C-2F 3A 3B 5B 5D 7B 7D 85 8B 8C 98 DA DC-E0"},
    {ClsSymbol,      "23-26 2A 2B 3C-40 5C 5E-60 7C 7E 80-89 8D 8E 90-94 96 97 D8 DA DC E1-E7"},
    {ClsCurrency,    "24 83 E3-E5"},
    {ClsRoman,       "C D I L M V X c d i l m v x"},
    {ClsCaseless,    "-"},
    {ClsOpening,     "22 28 2A 2D 5B 7B 85 8B DA DC DD DF"},
    {ClsClosing,     "21 22 29 2A 2C 2D 3A 3B 5D 7D 84 85 8C 93 94 98 D8 DA DC DE E0"},
    {ClsMarked,      "9B-9D A0 A3 A7-A9 AE AF B3 B4 BB-BD C0 C3 C7-C9 CE CF D3 D4"},
};

// The tables are constants with static storage, so the pointers handed out by CharClassTableFor
// stay valid for the whole run. Each has 256 entries, one for every byte value; a plain char must
// be made unsigned before it is used as an index.
constexpr auto kTableA = ExpandClassRows(kRowsA);
constexpr auto kTableB = ExpandClassRows(kRowsB);
constexpr auto kTableD = ExpandClassRows(kRowsD);

}  // namespace

// Returns a pointer to 256 class words that the caller does not own. Languages up to 19 without a
// case of their own share table A, so 19 gets a table while 20 gets null. Callers must test for
// null before they look up a letter.
CharClassTable CharClassTableFor(uint8_t language)
{
    switch (language) {
    case 1:
    case 4:
    case 18:
        return kTableB.data();
    case 2:
        return CyrillicClassTable();
    case 15:
        return kTableD.data();
    default:
        return language <= 19 ? kTableA.data() : nullptr;
    }
}

}  // namespace spell

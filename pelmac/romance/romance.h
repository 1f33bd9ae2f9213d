// Elided prefixes and attached clitics of the Romance languages (Catalan 3,
// French 5, Spanish 8, Italian 9, Portuguese 12) and Greek word forms.
#pragma once

#include <string>

#include "speller.h"

namespace pelmac {

// Internal answers of the suffix rules; they never leave this module.
inline constexpr int NoSuffixRule = 888;
inline constexpr int TryShorterSuffix = 889;

// Check state flags of the splitter.
inline constexpr uint16_t CheckGraveMarks = 0x0004;
inline constexpr uint16_t CheckManyAcutes = 0x0008;
inline constexpr uint16_t CheckPrefixNoted = 0x0020;
inline constexpr uint16_t CheckSuffixKept = 0x0080;

// Masks of the word found from a form's elision attribute; slot 0 starts
// afresh, later forms of the same word add to them.
void SpreadElisionAttribute(Session& s, int attribute, int slot);
int ElisionCompatible(const Session& s);
// French subject pronouns after a verb: may this suffix follow this stem?
bool FrenchSuffixSuits(const std::string& stem, const char* suffix);
int CheckElisionPair(const char* word, int length, int language, const Session& s);
inline int CheckElisionPair(const char* word, int length, const spell::SpellRequestBlock& block, const Session& s)
{
    return CheckElisionPair(word, length, block.Language, s);
}
// The vowel with an acute accent (a e i o u); other letters unchanged.
char AcuteVowel(char c);
char PlainOfAcute(char c);
bool LeadingCapitals(const Session& s, int wordLength, int stemLength);
// Rebuilds a word with its clitic under the Spanish stress rule (the
// stressed vowel takes the acute, any other acute goes); flags: the last
// letter drops before the clitic (f1), the lookup had added it (f2), add
// to an existing suggestion (f3). `attribute`: the clitic's flag byte.
int AccentForClitics(std::string& word, int attribute, bool f1, bool f2, bool f3, spell::SpellRequestBlock& block,
                     Session& s);

// A word with capitals typed without their accents, matched against the
// lexicon's accented words (languages 5 and 8 under option 0x40).
int CheckAccentedCapitals(const char* word, int length, spell::SpellRequestBlock& block, Session& s);

// The word check's entry for lexicons with an elision table.
int SplitElision(spell::SpellRequestBlock& block, Session& s);
// The Italian suffix keep-aside of the clitic loop: always on in the library;
// the differential run of the benchmarks (spell_italian_diff) turns it off.
extern bool ItalianKeepAside;
// The splitter's corrections are built in small letters; a word typed with
// an initial capital or in capitals gets them back.
void CorrectionsTakeTypedCapitals(Session& s);
// The capitalisation of a word with a split-off prefix or suffix.
int CheckSplitCase(spell::SpellRequestBlock& block, Session& s);
// Command 100: an elided prefix and a hyphen-led clitic come off the word, so
// that suggestions are made for the word proper and put back between them.
void SplitForSuggestions(spell::SpellRequestBlock& block, Session& s);
// Catalan lookup with the middle dot of l·l; `from` is the text's position in
// the word (for the marks of the check state).
int CatalanLookup(std::string& word, spell::SpellRequestBlock& block, Session& s, bool simple, int from = 0);
int CheckFrenchInversion(const std::string& stem, spell::SpellRequestBlock& block, Session& s, int provisional);

// Portuguese pronouns after a hyphen.
int CheckPortugueseClitic(std::string& stem, spell::SpellRequestBlock& block, Session& s);
int RestoreInfinitive(std::string& stem, spell::SpellRequestBlock& block, Session& s);
void OfferClitic(const std::string& stem, const std::string& suffix, spell::SpellRequestBlock& block, Session& s);

// Greek: final sigma, leading digits, capitals without accents, a second
// accent, elided endings and dropped beginnings.
int CheckGreekForms(spell::SpellRequestBlock& block, Session& s);

// Looks text up in the elision table; the flag word on success.
bool AffixFlags(const std::string& text, const Session& s, uint16_t& flags);

}  // namespace pelmac

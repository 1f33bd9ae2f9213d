// The checker inside Lxspl: session open and close, the per-call
// preparation, and the word check of command 3.
#pragma once

#include "lexicon/lexicon.h"
#include "spellsession.h"
#include "spellutil.h"

namespace pelmac {

int OpenSpeller(spell::SpellRequestBlock& block);
int CloseSpeller(spell::SpellRequestBlock& block);
// The session of a block, or nullptr when it carries none that Pelmac made.
inline Session* SessionOf(const spell::SpellRequestBlock& block)
{
    return spell::IsSession(block.Session) ? static_cast<Session*>(block.Session) : nullptr;
}

int NormaliseInput(const char* word, spell::SpellRequestBlock& block, Session& s, bool& done);
// The same for a word whose length (at most MaxWord) is known.
int NormaliseInput(const char* word, int length, spell::SpellRequestBlock& block, Session& s, bool& done);
int TokeniseWord(const char* token, spell::SpellRequestBlock& block, Session& s);
int CheckWord(spell::SpellRequestBlock& block, Session& s);
int LookupForm(const char* form, int length, spell::SpellRequestBlock& block, Session& s);
// Looks a growing form up; above the lexicon's longest word it is no word.
int LookupText(const std::string& text, spell::SpellRequestBlock& block, Session& s);
int AcceptForm(spell::SpellRequestBlock& block, Session& s);
int LigatureVariant(char* text, spell::SpellRequestBlock& block, Session& s);
int CheckCapitals(char* text, spell::SpellRequestBlock& block, Session& s);
int ComputeCaseCode(const char* text, int first, int last, uint32_t mask[2], spell::CharClassTable table);
int ElisionTableLookup(const char* text, int first, int last, uint16_t& check, int& slot, uint16_t tableSize,
                       const uint8_t* table);

// Whether a byte is a quotation mark or bracket that the balance weighs.
bool IsBalanceMark(unsigned char c, int language, spell::CharClassTable table);
// 0 when the marks inside the word are balanced, else 0x20000000; writes the
// bare and the corrected form (65 bytes each).
uint32_t CheckMarkBalance(char* bare, char* corrected, const spell::SpellRequestBlock& block,
                          spell::CharClassTable table);
// Every letter with an acute or grave accent folded; true when one changed.
bool FoldAccents(char* text, int length, spell::CharClassTable table);
// Inserts a bit at a mask position; later positions move one place on.
void InsertMaskBit(uint32_t mask[2], int position, bool bit);

// The bridge to the language module of languages 4 and 18.
int CallLanguageModule(spell::SpellRequestBlock& block, const char* word);

}  // namespace pelmac

// Helpers shared by the compound files only.
#pragma once

#include <string>

#include "speller.h"

namespace pelmac {

inline constexpr int NoGroup = 31;
inline constexpr int16_t MarkCompound = 0x0008;  // lookup mark: a compound was found

std::string AlternativeElement(const Session& s, int group, int entry);
bool HeadTableHit(const Session& s, const std::string& word, int length);
bool IsVowel(const Session& s, char c);
char WithoutDiaeresis(char c);
char WithDiaeresis(char c);
// The typed case code of word positions first..last, with their mask.
uint8_t CaseOfRange(const Session& s, int first, int last, uint32_t mask[2]);
int LookupWithCase(const std::string& text, uint8_t caseCode, spell::SpellRequestBlock& block, Session& s);
// The text written in a case class (3: by the mask).
std::string Recased(const std::string& text, uint8_t caseClass, const uint32_t mask[2], const Session& s);
int OfferText(const std::string& text, Session& s);
// The word's second form, written in AltWord from its second byte.
std::string SecondWordForm(const spell::SpellRequestBlock& block);
void SetSecondWordForm(spell::SpellRequestBlock& block, const std::string& text);
// The capital mask that a case class gives a text of length letters (3: its own).
void MaskOfClass(uint8_t caseClass, const uint32_t own[2], int length, uint32_t out[2]);
// The one reading a split leaves: the tail's flags in the compound's case.
void KeepCompoundReading(Session& s, const spell::FoundForm& tail, uint8_t caseClass, const uint32_t mask[2], int length);
// count > 0: count zero bits inserted at position; count < 0: -count bits
// from position on removed.
void ShiftMask(uint32_t mask[2], int position, int count);

}  // namespace pelmac

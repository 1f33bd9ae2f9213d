// Compound words: the head table and the two element tables of a lexicon,
// the per-session workspace, the split of a word into head, joining element
// and tail, and the corrections that work on whole compounds. The tables'
// layout is in lexicon/format.h.
#pragma once

#include <cstdint>
#include <string>

#include "spellsession.h"

namespace pelmac {
struct Session;
}

namespace spell {

inline constexpr int MaxCompoundHeads = 15;
inline constexpr int MaxHeadProbes = 50;

// One head found for the word, as FindCompoundHeads took it from a reading.
struct CompoundCandidate {
    int16_t HeadLength;
    int16_t ElementIndex;
    int16_t ElementRequired;
    int16_t Group;           // 31: none
    int16_t SeamClass;       // 1 shared letter, 2 hyphen between equal letters
    uint8_t Kind;            // the reading's case class; 5 a numeral
    uint32_t CaseMask[2];
    int16_t Flags;           // reading flags
    int16_t EmptyElement;
    uint32_t CorrectionMask[2];
    uint8_t ClassByte;
    uint8_t Extra;           // the reading's letter-variant position
};

// Workspace flag bits.
inline constexpr uint16_t WsHeadAccepted = 0x01;
inline constexpr uint16_t WsHyphenWritten = 0x02;
inline constexpr uint16_t WsWholeTail = 0x08;
inline constexpr uint16_t WsHyphenRemoved = 0x10;
inline constexpr uint16_t WsTripleKept = 0x20;
inline constexpr uint16_t WsHyphenInserted = 0x80;
inline constexpr uint16_t WsAlternative = 0x100;
inline constexpr uint16_t WsWithHyphen = 0x200;
inline constexpr uint16_t WsEndsAfterElement = 0x400;
inline constexpr uint16_t WsTailAlone = 0x800;
inline constexpr uint16_t WsSharedLetter = 0x1000;
inline constexpr uint16_t WsTripleRestored = 0x2000;
inline constexpr uint16_t WsVowelClash = 0x8000;

// Reading flags the compound rules read.
inline constexpr uint16_t RfHead = 0x0004;
inline constexpr uint16_t RfHeadToo = 0x1000;
inline constexpr uint16_t RfTail = 0x0002;
inline constexpr uint16_t RfTailToo = 0x0008;
inline constexpr uint16_t RfTailAfterHyphen = 0x0400;
inline constexpr uint16_t RfAfterNumeral = 0x0010;
inline constexpr uint16_t RfRunTogether = 0x0020;
inline constexpr uint16_t RfVariants = 0x0040;
inline constexpr uint16_t RfNeedsStop = 0x0001;

// The compound tables' layout values, taken at open.
struct CompoundTables {
    int ShortestHead = 0;
    int LongestHead = 0;
    int ElementWidth = 4;    // 5 in language 17
};

struct CompoundWorkspace {
    CompoundCandidate Candidates[MaxCompoundHeads];
    int16_t CandidateCount;
    // The split in progress.
    int16_t HeadLength;
    int16_t TailStart;
    uint8_t HeadKind;
    uint32_t HeadMask[2];
    int16_t HeadFlags;
    uint8_t TailKind;
    uint32_t TailMask[2];
    int16_t TailFlags;
    int16_t ElementIndex;
    uint8_t HeadExtra;
    uint8_t TailExtra;
    int16_t SeamBefore;
    int16_t SeamAfter;
    uint16_t Flags;
    bool CorrectionMark;     // the session holds a corrected compound
    bool SharpSTyped;        // the word being split had "ss" where it now has the sharp s
    // The word being split and the corrected compound; both stay within
    // MaxWordLength (a longer correction is refused).
    std::string Word;
    std::string Corrected;
};

}  // namespace spell

namespace pelmac {

// What open takes from the header and checks: the head lengths and the
// element tables. false: the tables are unsound (Status 0x10).
bool LoadCompoundTables(Session& s, const uint8_t* header);

int CheckCompound(spell::SpellRequestBlock& block, Session& s);
int SplitCompound(spell::SpellRequestBlock& block, Session& s);
int FindCompoundHeads(spell::SpellRequestBlock& block, Session& s);
int CheckTail(spell::SpellRequestBlock& block, Session& s, int first, int last);
int CheckTailAfter(spell::SpellRequestBlock& block, Session& s, int headLength, int elementLength, bool required);
int FindAlternativeElement(spell::SpellRequestBlock& block, Session& s, int candidate, int mode, int& elementLength,
                           std::string& entry);
int CheckSharedLetter(spell::SpellRequestBlock& block, Session& s, int candidate, int mode);
int CheckVowelClash(spell::SpellRequestBlock& block, Session& s, int candidate, int mode, int flag);
int BuildCompoundForm(int seam, const std::string& text, int count, bool insert, spell::SpellRequestBlock& block,
                      Session& s);
uint8_t MergeCaseMasks(uint8_t headKind, const uint32_t headMask[2], int tailStart, uint8_t tailKind,
                       const uint32_t tailMask[2], uint32_t merged[2]);
bool IsDiphthong(char first, char second);

// The corrections of whole compounds.
int CheckHyphenatedWord(spell::SpellRequestBlock& block, Session& s);
int CheckNumeralHead(const std::string& word, spell::SpellRequestBlock& block, Session& s);
int CheckCapitalsCompound(const std::string& word, spell::SpellRequestBlock& block, Session& s);
int CheckSharpS(const std::string& word, spell::SpellRequestBlock& block, Session& s);
int SplitRunTogether(const std::string& word, spell::SpellRequestBlock& block, Session& s);
int FinishCompound(spell::SpellRequestBlock& block, Session& s);
int MarkCaseMismatch(int length, const uint32_t partMask[2], const uint32_t checkMask[2], int offset,
                     spell::SpellRequestBlock& block);
int TryLetterVariants(std::string& part, const uint32_t positionMask[2], bool restore, spell::SpellRequestBlock& block,
                      Session& s);

// The joining element of an index, without its padding; empty for none.
std::string JoiningElement(const Session& s, int index);

}  // namespace pelmac

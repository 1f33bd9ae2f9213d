// The session record that Pelmac and Tovrin share behind the request block's
// Session pointer. Both libraries are built from this one header; callers of
// the libraries never see it (spellblock.h holds what they use).
#pragma once

#include <cstddef>
#include <cstdint>

#include "spellblock.h"

namespace spell {

// A piece of memory the session owns: the allocation and the pointer into it
// that the code works with (on this platform the two are the same address).
struct MemoryBlock {
    void* Handle;
    uint8_t* Data;
};

// The lexicon sections in file order.
enum LexiconSection : int {
    SecCodeStrings,
    SecCodeTable,
    SecCodeLengths,
    SecBlockKeys,
    SecPrefixTable,
    SecFormClasses,
    SecElisionTable,
    SecCompoundTable,
    SecCompoundParts,
    SecCompoundLinks,
    SecCompoundJoins,
    SecSubstitutionPairs,
    SecSuggestList,
    SecStrategyTable,
    SectionCount
};

// A suggestion list: entries back to back in Buffer, each followed by a NUL,
// entry i starting at Offsets[i]. The buffer and offsets belong to the caller.
struct SuggestionList {
    int16_t Count;
    int16_t MaxCount;
    int16_t Bytes;
    char* Buffer;
    int16_t Capacity;
    int16_t* Offsets;
};

// Belongs to Tovrin apart from the module handle, which Pelmac keeps.
struct LanguageModuleRecord {
    int32_t Words[5];
    void* EngineRecord;  // Tovrin's engine record (the third word on 32-bit)
    void* ModuleHandle;
};

inline constexpr int MaxPairs = 1001;

struct LexiconInfo {
    int16_t Open;
    uint16_t BlockSize;
    uint16_t PrefixTableSize;
    int16_t Version;
    int16_t BodyOffset;
    const uint8_t* CodeStrings;
    const uint8_t* CodeTable;
    const uint8_t* CodeLengths;
    const uint8_t* BlockKeys;
    int16_t BlockCount;
    int16_t CodeWidth;
    int16_t CodeSplit;
    uint8_t KeyLength;
    uint8_t LanguageCode;
    const uint32_t* ClassTable;
    int32_t FileHandle;
    int16_t MaxWordLength;
    int16_t FormClassesSize;
    const uint8_t* FormClasses;
    uint16_t CompoundTableSize;
    const uint8_t* CompoundTable;
    uint16_t PairsSize;
    const uint8_t* SubstitutionPairs;
    uint16_t StrategyTableSize;
    const uint8_t* StrategyTable;
    uint8_t StrategyCount;
    uint16_t SuggestListSize;
    const uint8_t* SuggestList;
    const uint8_t* PairSecond[MaxPairs];
    const uint8_t* PairFirst[MaxPairs];
    uint8_t PairSecondLength[MaxPairs];
    uint8_t PairFirstLength[MaxPairs];
    uint8_t PairWeights[MaxPairs - 1];
    const uint8_t* PrefixTable;
};

inline constexpr int MaxForms = 5;

// One form found for the current word.
struct FoundForm {
    uint16_t FormIndex;
    uint8_t CaseClass;
    uint8_t SubsetFlags;
    uint16_t FormFlags;
    uint8_t AttributeA;
    uint8_t AttributeB;
    uint8_t Extra;
    uint32_t CapitalMask[2];
};

// Elision and clitic state: what the loader, the elision table lookup and the
// splitter of the Romance languages keep per session, in one record.
struct AffixRecord {
    uint16_t TableSize;          // elision and clitic table; nonzero enables splitting
    const uint8_t* Table;
    uint8_t PrefixCase;          // typed CaseCode of the prefix
    uint8_t SuffixCase;          // typed CaseCode of the suffix
    char AltSuffix[14];          // a suffix kept aside when it is replaced
    int16_t AltSuffixFlags;
    char Prefix[10];
    char Suffix[14];
    int16_t FoundMask;           // flag mask of the word found
    int16_t StemFlags;           // the stem's reading flags
    int16_t EntryFlags;          // bit 0x80 cleared on entry
    int16_t Cleared[3];          // cleared on entry
    uint8_t WordCase;            // typed CaseCode of the word proper
    uint32_t WordCaseMask[2];
    int16_t PrefixFlags;
    int16_t SuffixFlags;
    uint8_t SpanishStress;       // counted from the end of the stem
    int16_t PrefixMask;
    int16_t SuffixMask;
    int16_t ElisionAttribute;
    int16_t FormWords[3];        // per-form words of the Spanish rule
    int16_t PrefixClass;
    int16_t SuffixClass;         // bit 15: a clitic with a fixed rule
    int16_t StressOffset;
};

// The analysis of the current word.
struct CheckState {
    int16_t Command;
    uint16_t Flags;              // check state flags of the word rules
    uint16_t SelectedFormFlags;  // form flags of the form chosen for the word
    int16_t Strategy;
    uint8_t StrategyMarks[2];
    int16_t FormCount;
    FoundForm* Forms;            // MaxForms entries
    uint8_t SplitForm[2];
    SuggestionList List;         // MaxCount is the suggestion limit, 20 before every check
    uint8_t CaseCode;
    uint8_t Case[4];
    uint32_t CaseMask[2];
    AffixRecord* Affix;
    void* WorkList;              // suggestion work list (65 entries)
    int32_t* Scores;             // 20 scores for sorting suggestions
    int16_t Subsets;             // 0xFF for all subsets
    int16_t Options;
    uint32_t MarkMask[2];        // copied to SessionValues
    uint32_t IgnoreMask[2];      // positions where ignore characters were removed
    uint8_t FormBytes[4][MaxForms];
};

struct CompoundWorkspace;

inline constexpr uint32_t SessionMagic = 0x50454C4Du;  // "PELM"

struct SpellContext {
    uint32_t Magic;
    uint32_t Size;               // sizeof(SpellContext) of the library that made it
    int16_t Flags;
    int16_t WordStart;
    int16_t WordEnd;
    int16_t ActiveOptions;
    uint16_t FormatLevel;
    uint32_t RecordBytes;
    int16_t MaxProbes;
    int32_t SlotCount;
    MemoryBlock HashChunks[4];
    int16_t LastSubsets;
    uint16_t CompoundJoinsSize;
    MemoryBlock Sections[SectionCount];
    LanguageModuleRecord* LanguageModule;
    LexiconInfo* Lexicon;
    CheckState* Check;
    CompoundWorkspace* CompoundWork;
    char SuggestWord[WordTextSize];
};

// A session pointer is used only when it carries both marks.
inline bool IsSession(const SpellContext* c)
{
    return c && c->Magic == SessionMagic && c->Size == sizeof(SpellContext);
}

}  // namespace spell

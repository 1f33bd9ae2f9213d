// The request block that callers of Pelmac fill, and the session record that
// Pelmac and Tovrin share. Both libraries are built from this one header, so
// the layout below is the only contract between them.
//
// The block is packed and little-endian. On 64-bit the two pointer fields grow
// to 8 bytes: ModulePaths sits at 832 (inside the reserved stretch 830-891)
// and Session at 1536, making the block 1,544 bytes; every other offset is the
// one callers have always used. Bytes 812-815 are reserved.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spell {

struct SpellContext;

// Result codes: the value of Result and of every entry's return.
enum Result : int32_t {
    ResultOk = 0,          // open or close succeeded
    ResultChanged = 2,     // accepted in a changed form / corrected form offered
    ResultWrongForm = 3,   // the word exists, not in this form
    ResultNoWord = 4,      // nothing to check
    ResultError = 8,
    ResultFound = 10,
    ResultNotFound = 11,
    ResultMore = 20,       // suggestions added, more may follow
    ResultExhausted = 21,  // suggestion strategies exhausted
    ResultListFull = 22,   // the list holds 20 entries
};

// Commands.
enum Command : int32_t {
    CmdOpen = 1,
    CmdClose = 2,
    CmdCheck = 3,
    CmdWildcard = 5,
    CmdSuggest = 100,
    CmdMoreSuggestions = 101,
    CmdSplitSuggestions = 102,
    CmdMultiWord = 104,
};

// Status: session status bits.
inline constexpr uint16_t StatusLanguageMismatch = 0x0001;
inline constexpr uint16_t StatusOpenFailed = 0x0004;  // lexicon file or language module
inline constexpr uint16_t StatusNoMemory = 0x0008;
inline constexpr uint16_t StatusBadHeader = 0x0010;
inline constexpr uint16_t StatusReadFailed = 0x0020;
inline constexpr uint16_t StatusSeekFailed = 0x0040;
inline constexpr uint16_t StatusSessionOpen = 0x0080;
inline constexpr uint16_t StatusOldFormat = 0x4000;   // or no class table for the language

// OptionStatus: values written by open, bits written by the other commands.
inline constexpr uint16_t OptionVariantC = 6;  // header variant letters "ENC"
inline constexpr uint16_t OptionVariantM = 7;  // header variant letters "ENM"
inline constexpr uint16_t OptionNoSubset = 0x08;
inline constexpr uint16_t OptionSubsetOne = 0x10;
inline constexpr uint16_t OptionRefused = 0x20;

// Detail bits. Several bits carry one meaning in the core checks and another
// in the word rules of particular languages; each gets a name per meaning.
inline constexpr uint32_t DetailElisionRefused = 0x00000001;     // elision not allowed before the word
inline constexpr uint32_t DetailSuffixRefused = 0x00000002;      // suffix not allowed after the stem (wrong form)
inline constexpr uint32_t DetailChangedOffered = 0x00000004;     // a changed form was offered
inline constexpr uint32_t DetailStemEndingChanged = 0x00000004;  // Portuguese stem ending changed
inline constexpr uint32_t DetailIgnoreMarks = 0x00000008;
inline constexpr uint32_t DetailNeedsFullStop = 0x00000010;
inline constexpr uint32_t DetailAffixApart = 0x00000010;         // an affix stands alone or was written apart
inline constexpr uint32_t DetailHyphenAfter = 0x00000040;
inline constexpr uint32_t DetailHyphenBefore = 0x00000080;
inline constexpr uint32_t DetailWordRule = 0x00000200;
inline constexpr uint32_t DetailCorrectionOffered = 0x00000400;
inline constexpr uint32_t DetailNotOpen = 0x00000800;            // no session, or format level too old
inline constexpr uint32_t DetailCliticAfterDrop = 0x00001000;
inline constexpr uint32_t DetailAccentAdded = 0x00001000;        // accent or ending of a stem corrected
inline constexpr uint32_t DetailApostrophe = 0x00002000;         // apostrophe missing or superfluous
inline constexpr uint32_t DetailOrdinal = 0x00004000;
inline constexpr uint32_t DetailBadPunctuation = 0x00040000;
inline constexpr uint32_t DetailSuffixReplaced = 0x00080000;
inline constexpr uint32_t DetailVariant = 0x01000000;            // spelling-variant rule applied
inline constexpr uint32_t DetailMorphForeign = 0x01000000;       // engine outcome 16: a letter the language lacks
inline constexpr uint32_t DetailInfinitiveRestored = 0x02000000;
inline constexpr uint32_t DetailMorphCategory = 0x04000000;      // engine outcome 128
inline constexpr uint32_t DetailMorphForm = 0x08000000;          // engine outcome 32
inline constexpr uint32_t DetailMarksSetRight = 0x20000000;
inline constexpr uint32_t DetailElisionCleared = 0x00003417;     // cleared when elision splitting starts

inline constexpr int PathTextSize = 261;
inline constexpr int WordTextSize = 65;
inline constexpr int MaxWord = 64;
inline constexpr int SuggestionCapacity = 240;
inline constexpr int MaxSuggestions = 20;

// The two texts that ModulePaths points at: the language module's folder and file.
struct ModulePathTexts {
    char Folder[PathTextSize];
    char File[PathTextSize];
};

#pragma pack(push, 1)
struct SpellRequestBlock {
    int32_t Command;
    int32_t Result;
    uint8_t Language;
    uint8_t Reserved9[3];
    uint32_t SubsetMask;
    uint32_t AllowedOptions;
    int32_t Subsets;
    int32_t Options;
    char LexiconDir[PathTextSize];
    char LexiconFile[PathTextSize];
    uint8_t Reserved550[258];
    int32_t AuxSwitch;
    uint8_t Reserved812[4];
    uint16_t Status;
    uint16_t Flags;
    uint32_t Detail;
    uint16_t OptionStatus;
    char IgnoreChar;
    char ShapeMarks[3];
    uint8_t Reserved830[2];
    const ModulePathTexts* ModulePaths;
    uint8_t Reserved840[52];
    int16_t ShapeCode;
    uint8_t Reserved894[2];
    int32_t SplitSwitch;
    uint8_t WordFlags[5];
    char LeadPunct[WordTextSize];
    char TrailPunct[WordTextSize];
    char Word[WordTextSize];
    int16_t WordLength;
    char SplitPrefix[10];
    char SplitSuffix[16];
    uint32_t SessionValues[2];
    uint32_t TokenInfo[8];
    int16_t SuggestAll;
    int16_t SuggestStep;
    uint8_t Reserved1172[2];
    int16_t SuggestionCount;
    int16_t SuggestionBytes;
    char Suggestions[SuggestionCapacity];
    int16_t SuggestionOffsets[MaxSuggestions];
    char AltWord[66];
    int32_t AuxValues[2];
    uint32_t HashMemory;
    SpellContext* Session;
};
#pragma pack(pop)

static_assert(sizeof(void*) == 8, "the block layout is fixed for 64-bit");
static_assert(offsetof(SpellRequestBlock, Command) == 0);
static_assert(offsetof(SpellRequestBlock, Result) == 4);
static_assert(offsetof(SpellRequestBlock, Language) == 8);
static_assert(offsetof(SpellRequestBlock, Reserved9) == 9);
static_assert(offsetof(SpellRequestBlock, SubsetMask) == 12);
static_assert(offsetof(SpellRequestBlock, AllowedOptions) == 16);
static_assert(offsetof(SpellRequestBlock, Subsets) == 20);
static_assert(offsetof(SpellRequestBlock, Options) == 24);
static_assert(offsetof(SpellRequestBlock, LexiconDir) == 28);
static_assert(offsetof(SpellRequestBlock, LexiconFile) == 289);
static_assert(offsetof(SpellRequestBlock, Reserved550) == 550);
static_assert(offsetof(SpellRequestBlock, AuxSwitch) == 808);
static_assert(offsetof(SpellRequestBlock, Reserved812) == 812);
static_assert(offsetof(SpellRequestBlock, Status) == 816);
static_assert(offsetof(SpellRequestBlock, Flags) == 818);
static_assert(offsetof(SpellRequestBlock, Detail) == 820);
static_assert(offsetof(SpellRequestBlock, OptionStatus) == 824);
static_assert(offsetof(SpellRequestBlock, IgnoreChar) == 826);
static_assert(offsetof(SpellRequestBlock, ShapeMarks) == 827);
static_assert(offsetof(SpellRequestBlock, Reserved830) == 830);
static_assert(offsetof(SpellRequestBlock, ModulePaths) == 832);
static_assert(offsetof(SpellRequestBlock, Reserved840) == 840);
static_assert(offsetof(SpellRequestBlock, ShapeCode) == 892);
static_assert(offsetof(SpellRequestBlock, Reserved894) == 894);
static_assert(offsetof(SpellRequestBlock, SplitSwitch) == 896);
static_assert(offsetof(SpellRequestBlock, WordFlags) == 900);
static_assert(offsetof(SpellRequestBlock, LeadPunct) == 905);
static_assert(offsetof(SpellRequestBlock, TrailPunct) == 970);
static_assert(offsetof(SpellRequestBlock, Word) == 1035);
static_assert(offsetof(SpellRequestBlock, WordLength) == 1100);
static_assert(offsetof(SpellRequestBlock, SplitPrefix) == 1102);
static_assert(offsetof(SpellRequestBlock, SplitSuffix) == 1112);
static_assert(offsetof(SpellRequestBlock, SessionValues) == 1128);
static_assert(offsetof(SpellRequestBlock, TokenInfo) == 1136);
static_assert(offsetof(SpellRequestBlock, SuggestAll) == 1168);
static_assert(offsetof(SpellRequestBlock, SuggestStep) == 1170);
static_assert(offsetof(SpellRequestBlock, Reserved1172) == 1172);
static_assert(offsetof(SpellRequestBlock, SuggestionCount) == 1174);
static_assert(offsetof(SpellRequestBlock, SuggestionBytes) == 1176);
static_assert(offsetof(SpellRequestBlock, Suggestions) == 1178);
static_assert(offsetof(SpellRequestBlock, SuggestionOffsets) == 1418);
static_assert(offsetof(SpellRequestBlock, AltWord) == 1458);
static_assert(offsetof(SpellRequestBlock, AuxValues) == 1524);
static_assert(offsetof(SpellRequestBlock, HashMemory) == 1532);
static_assert(offsetof(SpellRequestBlock, Session) == 1536);
static_assert(sizeof(SpellRequestBlock) == 1544);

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

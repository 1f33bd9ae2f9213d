// The request block that callers of Pelmac fill, with its result codes,
// commands and status bits. It reads the same as C and as C++ (namespace
// spell); the layout is the contract between callers, Pelmac and Tovrin.
// The session behind Session is opaque here (spellsession.h).
//
// The block is packed and little-endian. On 64-bit the two pointer fields grow
// to 8 bytes: ModulePaths sits at 832 (inside the reserved stretch 830-891)
// and Session at 1536, making the block 1,544 bytes; every other offset is the
// one callers have always used. Bytes 812-815 are reserved.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define SPELL_CONSTANT(type, name, value) inline constexpr type name = value;
#define SPELL_STATIC_ASSERT(x) static_assert(x, #x)
namespace spell {
#else
#define SPELL_CONSTANT(type, name, value) enum { name = (value) };
#define SPELL_STATIC_ASSERT(x) _Static_assert(x, #x)
#endif

struct SpellContext;

// Result codes: the value of Result and of every entry's return.
enum Result {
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
enum Command {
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
SPELL_CONSTANT(uint16_t, StatusLanguageMismatch, 0x0001)
SPELL_CONSTANT(uint16_t, StatusOpenFailed, 0x0004)  // lexicon file or language module
SPELL_CONSTANT(uint16_t, StatusNoMemory, 0x0008)
SPELL_CONSTANT(uint16_t, StatusBadHeader, 0x0010)
SPELL_CONSTANT(uint16_t, StatusReadFailed, 0x0020)
SPELL_CONSTANT(uint16_t, StatusSeekFailed, 0x0040)
SPELL_CONSTANT(uint16_t, StatusSessionOpen, 0x0080)
// The open refused the request's HashMemory: neither 0 nor 4 * 2^k up to
// 131,072 bytes. Nothing was opened.
SPELL_CONSTANT(uint16_t, StatusHashMemoryRefused, 0x0100)
SPELL_CONSTANT(uint16_t, StatusOldFormat, 0x4000)   // or no class table for the language

// OptionStatus: values written by open, bits written by the other commands.
SPELL_CONSTANT(uint16_t, OptionVariantC, 6)  // header variant letters "ENC"
SPELL_CONSTANT(uint16_t, OptionVariantM, 7)  // header variant letters "ENM"
SPELL_CONSTANT(uint16_t, OptionNoSubset, 0x08)
SPELL_CONSTANT(uint16_t, OptionSubsetOne, 0x10)
SPELL_CONSTANT(uint16_t, OptionRefused, 0x20)

// Detail bits. Several bits carry one meaning in the core checks and another
// in the word rules of particular languages; each gets a name per meaning.
SPELL_CONSTANT(uint32_t, DetailElisionRefused, 0x00000001)     // elision not allowed before the word
SPELL_CONSTANT(uint32_t, DetailSuffixRefused, 0x00000002)      // suffix not allowed after the stem (wrong form)
SPELL_CONSTANT(uint32_t, DetailChangedOffered, 0x00000004)     // a changed form was offered
SPELL_CONSTANT(uint32_t, DetailStemEndingChanged, 0x00000004)  // Portuguese stem ending changed
SPELL_CONSTANT(uint32_t, DetailIgnoreMarks, 0x00000008)
SPELL_CONSTANT(uint32_t, DetailNeedsFullStop, 0x00000010)
SPELL_CONSTANT(uint32_t, DetailAffixApart, 0x00000010)         // an affix stands alone or was written apart
SPELL_CONSTANT(uint32_t, DetailHyphenAfter, 0x00000040)
SPELL_CONSTANT(uint32_t, DetailHyphenBefore, 0x00000080)
SPELL_CONSTANT(uint32_t, DetailWordRule, 0x00000200)
SPELL_CONSTANT(uint32_t, DetailCorrectionOffered, 0x00000400)
SPELL_CONSTANT(uint32_t, DetailNotOpen, 0x00000800)            // no session, or format level too old
SPELL_CONSTANT(uint32_t, DetailCliticAfterDrop, 0x00001000)
SPELL_CONSTANT(uint32_t, DetailAccentAdded, 0x00001000)        // accent or ending of a stem corrected
SPELL_CONSTANT(uint32_t, DetailApostrophe, 0x00002000)         // apostrophe missing or superfluous
SPELL_CONSTANT(uint32_t, DetailOrdinal, 0x00004000)
SPELL_CONSTANT(uint32_t, DetailBadPunctuation, 0x00040000)
SPELL_CONSTANT(uint32_t, DetailSuffixReplaced, 0x00080000)
SPELL_CONSTANT(uint32_t, DetailVariant, 0x01000000)            // spelling-variant rule applied
SPELL_CONSTANT(uint32_t, DetailMorphForeign, 0x01000000)       // engine outcome 16: a letter the language lacks
SPELL_CONSTANT(uint32_t, DetailInfinitiveRestored, 0x02000000)
SPELL_CONSTANT(uint32_t, DetailMorphCategory, 0x04000000)      // engine outcome 128
SPELL_CONSTANT(uint32_t, DetailMorphForm, 0x08000000)          // engine outcome 32
SPELL_CONSTANT(uint32_t, DetailMarksSetRight, 0x20000000)
SPELL_CONSTANT(uint32_t, DetailElisionCleared, 0x00003417)     // cleared when elision splitting starts

SPELL_CONSTANT(int, PathTextSize, 261)
SPELL_CONSTANT(int, WordTextSize, 65)
SPELL_CONSTANT(int, MaxWord, 64)
SPELL_CONSTANT(int, SuggestionCapacity, 240)
SPELL_CONSTANT(int, MaxSuggestions, 20)

// The two texts that ModulePaths points at: the language module's folder and file.
typedef struct ModulePathTexts {
    char Folder[PathTextSize];
    char File[PathTextSize];
} ModulePathTexts;

#pragma pack(push, 1)
typedef struct SpellRequestBlock {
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
    const struct ModulePathTexts* ModulePaths;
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
    struct SpellContext* Session;
} SpellRequestBlock;
#pragma pack(pop)

SPELL_STATIC_ASSERT(sizeof(void*) == 8);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Command) == 0);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Result) == 4);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Language) == 8);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Reserved9) == 9);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SubsetMask) == 12);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, AllowedOptions) == 16);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Subsets) == 20);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Options) == 24);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, LexiconDir) == 28);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, LexiconFile) == 289);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Reserved550) == 550);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, AuxSwitch) == 808);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Reserved812) == 812);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Status) == 816);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Flags) == 818);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Detail) == 820);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, OptionStatus) == 824);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, IgnoreChar) == 826);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, ShapeMarks) == 827);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Reserved830) == 830);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, ModulePaths) == 832);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Reserved840) == 840);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, ShapeCode) == 892);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Reserved894) == 894);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SplitSwitch) == 896);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, WordFlags) == 900);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, LeadPunct) == 905);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, TrailPunct) == 970);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Word) == 1035);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, WordLength) == 1100);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SplitPrefix) == 1102);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SplitSuffix) == 1112);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SessionValues) == 1128);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, TokenInfo) == 1136);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SuggestAll) == 1168);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SuggestStep) == 1170);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Reserved1172) == 1172);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SuggestionCount) == 1174);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SuggestionBytes) == 1176);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Suggestions) == 1178);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, SuggestionOffsets) == 1418);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, AltWord) == 1458);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, AuxValues) == 1524);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, HashMemory) == 1532);
SPELL_STATIC_ASSERT(offsetof(SpellRequestBlock, Session) == 1536);
SPELL_STATIC_ASSERT(sizeof(SpellRequestBlock) == 1544);

#ifdef __cplusplus
}  // namespace spell
#endif

// The block's type as the export declarations name it in either language.
#ifdef __cplusplus
#define SPELL_REQUEST_BLOCK spell::SpellRequestBlock
#else
#define SPELL_REQUEST_BLOCK SpellRequestBlock
#endif

/* What the C and the C++ views of the libraries' headers must agree on: the
   offsets and sizes of the caller-visible records and the values of the named
   codes. Each translation unit expands the lists in its own language. */
#ifndef CHEADERS_LAYOUT_H
#define CHEADERS_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

#include "ocrelle.h"

/* Each entry names a type and one of its members, so a translation unit passes its own X, built on
   offsetof, and gets one value per entry. The order of entries is the order of the values: both
   languages must expand the same list, and a member inserted here shifts every later value on both
   sides alike. These records are compared by offset alone. A member that grew from 4 to 8 bytes at
   offset 8 shows only through its neighbour, which moves from 12 to 16, or through the whole size
   if it is the last. A member left out here has no offset compared. */
#define CHEADERS_FIELDS(X)                                                                       \
    X(SpellRequestBlock, Command) X(SpellRequestBlock, Result) X(SpellRequestBlock, Language)   \
    X(SpellRequestBlock, SubsetMask) X(SpellRequestBlock, AllowedOptions)                        \
    X(SpellRequestBlock, Subsets) X(SpellRequestBlock, Options) X(SpellRequestBlock, LexiconDir) \
    X(SpellRequestBlock, LexiconFile) X(SpellRequestBlock, AuxSwitch)                            \
    X(SpellRequestBlock, Status) X(SpellRequestBlock, Flags) X(SpellRequestBlock, Detail)        \
    X(SpellRequestBlock, OptionStatus) X(SpellRequestBlock, IgnoreChar)                          \
    X(SpellRequestBlock, ShapeMarks) X(SpellRequestBlock, ModulePaths)                           \
    X(SpellRequestBlock, ShapeCode) X(SpellRequestBlock, SplitSwitch)                            \
    X(SpellRequestBlock, WordFlags) X(SpellRequestBlock, LeadPunct)                              \
    X(SpellRequestBlock, TrailPunct) X(SpellRequestBlock, Word) X(SpellRequestBlock, WordLength) \
    X(SpellRequestBlock, SplitPrefix) X(SpellRequestBlock, SplitSuffix)                          \
    X(SpellRequestBlock, SessionValues) X(SpellRequestBlock, TokenInfo)                          \
    X(SpellRequestBlock, SuggestAll) X(SpellRequestBlock, SuggestStep)                           \
    X(SpellRequestBlock, SuggestionCount) X(SpellRequestBlock, SuggestionBytes)                  \
    X(SpellRequestBlock, Suggestions) X(SpellRequestBlock, SuggestionOffsets)                    \
    X(SpellRequestBlock, AltWord) X(SpellRequestBlock, AuxValues)                                \
    X(SpellRequestBlock, HashMemory) X(SpellRequestBlock, Session)                               \
    X(ModulePathTexts, Folder) X(ModulePathTexts, File)

/* Ocrelle's records: offset and size of every member. */
#define CHEADERS_MEMBERS(X)                                                                      \
    X(RecogTextBlock, Name) X(RecogTextBlock, Sex) X(RecogTextBlock, Nation)                     \
    X(RecogTextBlock, Birth) X(RecogTextBlock, Address) X(RecogTextBlock, IssueDate)             \
    X(RecogTextBlock, Validity) X(RecogTextBlock, Number) X(RecogTextBlock, DocCode)             \
    X(ScanSettings, Left) X(ScanSettings, Top) X(ScanSettings, Right) X(ScanSettings, Bottom)    \
    X(ScanSettings, Reserved4) X(ScanSettings, LevelA) X(ScanSettings, LevelB)                   \
    X(ScanSettings, Reserved7) X(ScanSettings, Percent) X(ScanSettings, Level255)                \
    X(ScanSettings, Switch)                                                                      \
    X(RecogCharResult, Engine) X(RecogCharResult, Flag) X(RecogCharResult, Engine5)              \
    X(RecogCharResult, Codes) X(RecogCharResult, Reserved) X(RecogCharResult, Distances)         \
    X(CharBox, Top) X(CharBox, Bottom) X(CharBox, Left) X(CharBox, Right) X(CharBox, Width)      \
    X(CharBox, Height)                                                                           \
    X(RecogRect, Left) X(RecogRect, Top) X(RecogRect, Right) X(RecogRect, Bottom)                \
    X(RecogFieldBlock, Rect) X(RecogFieldBlock, CharCount) X(RecogFieldBlock, Boxes)             \
    X(RecogFieldBlock, Chars)                                                                    \
    X(RecogDetailRecord, PhotoRect) X(RecogDetailRecord, Fields)                                 \
    X(RecogDetailRecord, AddressLineCount)

/* Holds every type named in the two lists above, so a new record needs an entry here as well. The
   whole size catches what offsets cannot: a changed last member or different padding at the end,
   which would break arrays of the record. With one value per field and two per member, the 40
   fields and 43 members take 40 + 86 = 126 values, and the nine sizes follow at positions 126 to
   134. */
#define CHEADERS_SIZES(X)                                                                        \
    X(SpellRequestBlock) X(ModulePathTexts) X(RecogTextBlock) X(ScanSettings) X(RecogCharResult) \
    X(CharBox) X(RecogRect) X(RecogFieldBlock) X(RecogDetailRecord)

/* Takes bare names, so X can cast each one to the 64-bit type of the output array; negative codes
   and 32-bit unsigned ones then compare without wrapping. The list comes last in the output, which
   means that adding a code at its end moves no other value. Only codes entered here are compared,
   so a new code in the headers has to be added by hand. */
#define CHEADERS_CONSTANTS(X)                                                                    \
    X(ResultOk) X(ResultChanged) X(ResultWrongForm) X(ResultNoWord) X(ResultError)              \
    X(ResultFound) X(ResultNotFound) X(ResultMore) X(ResultExhausted) X(ResultListFull)          \
    X(CmdOpen) X(CmdClose) X(CmdCheck) X(CmdWildcard) X(CmdSuggest) X(CmdMoreSuggestions)        \
    X(CmdSplitSuggestions) X(CmdMultiWord)                                                       \
    X(StatusLanguageMismatch) X(StatusOpenFailed) X(StatusNoMemory) X(StatusBadHeader)           \
    X(StatusReadFailed) X(StatusSeekFailed) X(StatusSessionOpen) X(StatusHashMemoryRefused)      \
    X(StatusOldFormat) X(OptionVariantC) X(OptionVariantM) X(OptionNoSubset)                     \
    X(OptionSubsetOne) X(OptionRefused) X(DetailNotOpen) X(DetailCorrectionOffered)              \
    X(DetailElisionCleared) X(DetailMarksSetRight) X(PathTextSize) X(WordTextSize) X(MaxWord)    \
    X(SuggestionCapacity) X(MaxSuggestions) X(OCRELLE_OK) X(OCRELLE_NO_FILE)                     \
    X(OCRELLE_BAD_IMAGE) X(OCRELLE_NOT_FOUND) X(OCRELLE_FILE_ERROR) X(OCRELLE_SETUP_NO_SCANNER)  \
    X(OCRELLE_SCAN_FAILED) X(OCRELLE_SCAN_BAD_PATH) X(OCRELLE_SCAN_BAD_SETTING) X(OCRELLE_FIELD_ALL) \
    X(OCRELLE_MAX_LINE_CHARS)

/* The results of the C program's calls, in call order. */
enum CheadersCall {
    /* Counts from 0 without explicit values, so each name is directly the index of its call's
       result in the results array. Putting a name in the middle renumbers everything after it, and
       the C side and its C++ reader must then both be rebuilt. */
    CallLxpd,
    /* Order matters in this group, because the calls share the state of one session: a check comes
       at 1, before the open at 2, and the second close at 7 follows the first at 6. */
    CallCheckClosed, CallOpen, CallCheck, CallCheckWrong, CallSuggest, CallClose, CallCloseAgain,
    CallPolishOpen, CallPolishCheck, CallLxhuCheck, CallPolishClose,
    CallErrorString, CallLoadIdcardLibrary,
    CallRecogDPALL, CallRecogDPOnlyALL, CallRecogDrivePermit, CallRecogDrivePermitOnly, CallRecogIdcard,
    CallRecogIdcardEx, CallRecogIdcardExALL, CallRecogIdcardOnly, CallRecogIdcardOnlyALL, CallRecogIdcardRe,
    CallRecogNewIdcard, CallRecogNewIdcardALL, CallRecogNewIdcardOnly, CallRecogNewIdcardOnlyALL,
    CallRecogPassPort, CallRecogPassPortALL, CallRecogPassPortALL_Region, CallRecogPassPortOnly,
    CallRecogPassPortOnlyALL, CallRecogPassPortOnlyALL_Region,
    CallScanImage, CallScanImageEx, CallScanImageEx_NoBack, CallScanImageOther,
    CallGetButtonDownType, CallScan_IsButtonDown, CallVersionLength, CallTextBlockUntouched,
    CallRecordUntouched, CallRecordAllocated,
    /* Must stay last: it is no call but the number of results, 44 as the list stands, since
       CallRecordAllocated has index 43. The bound in the parameter results[CallCount] is not
       enforced, as an array parameter is only a pointer in C and C++, so the caller has to supply
       at least that many elements. */
    CallCount
};

/* Where the C program finds its lexicons and the language module. */
struct CheadersPaths {
    /* The structure owns none of its texts. Whoever fills it must keep the strings alive until the
       call that takes it has returned. The closing slash belongs to the value, so that a file name
       can follow directly. */
    const char* folder;      /* holds english.lex and polish.tov, '/'-terminated */
    const char* moduleDir;   /* holds libtovrin.so, '/'-terminated */
    const char* polishWord;  /* a word of polish.tov, in the engine alphabet */
    const char* missingImage;
};

#ifdef __cplusplus
extern "C" {
#endif
/* Offsets, offsets and sizes of members, then sizes, then constant values of
   the C view; returns the count. */
size_t CheadersCLayout(int64_t* out, size_t room);
/* idInfo gets GetIDInfo's text of a record the C program filled. */
void CheadersCallEveryExport(const struct CheadersPaths* paths, int64_t results[CallCount], char* message,
                             int messageSize, RecogTextBlock* idInfo);
#ifdef __cplusplus
}
#endif

#endif

#pragma once
// Ocrelle, the document-recognition library: plain C exports over one global
// recognition state. Calls are serialised inside the library; no export
// throws, none keeps a pointer to caller memory. Texts are GBK, NUL-ended.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of the recognition and scan exports.
enum {
    OCRELLE_OK = 0,
    OCRELLE_NO_FILE = 1,          // no image file, scan failed, or library not set up
    OCRELLE_BAD_IMAGE = 2,        // image not loadable, or a path ending other than .bmp/.tif/.jpg
    OCRELLE_NOT_FOUND = 3,        // document not found, or read too poorly
    OCRELLE_FILE_ERROR = 5,       // a file could not be deleted or written, or memory ran out
};

// Results of LoadIdcardLibrary.
enum {
    OCRELLE_SETUP_OK = 0,
    OCRELLE_SETUP_ENGINE_FAILED = 1,
    OCRELLE_SETUP_NO_SCANNER = 2,
    OCRELLE_SETUP_ROTATION_MISSING = 3,
};

// Results of ScanImageOther (negative).
enum {
    OCRELLE_SCAN_FAILED = -1,
    OCRELLE_SCAN_BAD_PATH = -3,
    OCRELLE_SCAN_BAD_SETTING = -4,
    OCRELLE_SCAN_FILE_ERROR = -5,
};

// Field mask bits (passports in parentheses).
enum {
    OCRELLE_FIELD_NAME = 0x01,      // (machine-readable line 1)
    OCRELLE_FIELD_SEX_NATION = 0x02,// (sex)
    OCRELLE_FIELD_BIRTH = 0x04,
    OCRELLE_FIELD_ADDRESS = 0x08,   // (issuing state)
    OCRELLE_FIELD_NUMBER = 0x10,    // (line 2, document number)
    OCRELLE_FIELD_VALIDITY = 0x20,  // issue date and validity (expiry date)
    OCRELLE_FIELD_ALL = 0x3F,
};

// The 520-byte text block: nine NUL-ended GBK slots; a text that does not
// fit is cut before its first character that would not leave room for the NUL.
typedef struct RecogTextBlock {
    char Name[40];
    char Sex[10];
    char Nation[20];
    char Birth[50];
    char Address[200];
    char IssueDate[50];
    char Validity[10];
    char Number[40];
    char DocCode[100];
} RecogTextBlock;

// Caller settings of ScanImageOther: eleven int32.
typedef struct ScanSettings {
    int32_t Left, Top, Right, Bottom;
    int32_t Reserved4;
    int32_t LevelA, LevelB;
    int32_t Reserved7;
    int32_t Percent, Level255, Switch;
} ScanSettings;

// Characters of one field line.
enum { OCRELLE_MAX_LINE_CHARS = 50 };

// One recognised character (68 bytes): ten candidates, best first. A code
// holds the character's GBK bytes in text order (first byte in the low byte),
// or an ASCII character and a zero byte.
typedef struct RecogCharResult {
    uint8_t Engine[4];
    uint8_t Flag;
    uint8_t Engine5;
    uint16_t Codes[10];
    uint8_t Reserved[2];
    int32_t Distances[10];
} RecogCharResult;

typedef struct CharBox {
    int32_t Top, Bottom, Left, Right, Width, Height;
} CharBox;

typedef struct RecogRect {
    int32_t Left, Top, Right, Bottom;
} RecogRect;

// One field line (4,620 bytes), page coordinates; CharCount entries are used.
typedef struct RecogFieldBlock {
    RecogRect Rect;
    int32_t CharCount;
    CharBox Boxes[OCRELLE_MAX_LINE_CHARS];
    RecogCharResult Chars[OCRELLE_MAX_LINE_CHARS];
} RecogFieldBlock;

// The per-character result record (55,460 bytes). Field blocks: 0 name
// (passport line 1), 1 sex, 2 nation, 3 birth, 4-8 address lines, 9 issue
// date, 10 validity, 11 number (passport line 2); unused blocks are zero.
typedef struct RecogDetailRecord {
    RecogRect PhotoRect;
    RecogFieldBlock Fields[12];
    int32_t AddressLineCount;
} RecogDetailRecord;

// The exports; the library hides everything else.
#pragma GCC visibility push(default)
// docType: only the low 16 bits count.
void CalibrateScanner(void);
void FeedBackScanner(void);
void FreeIdcardLibrary(void);
int GetButtonDownType(void);
void GetIDInfo(RecogTextBlock* out, const RecogDetailRecord* rec);
void GetPassPortInfo(RecogTextBlock* out, const RecogDetailRecord* rec);
const char* GetVersionInfo(void);
int LoadIdcardLibrary(void);
int RecogDPALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath);
int RecogDPOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath);
int RecogDrivePermit(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask, const char* headPath);
int RecogDrivePermitOnly(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask,
                         const char* headPath);
int RecogIdcard(const char* path, RecogDetailRecord* rec, char writeResult, int reserved, int fieldMask,
                const char* headPath);
int RecogIdcardEx(const char* path, RecogDetailRecord* rec, char writeResult, int reserved, int fieldMask,
                  const char* headPath, int docType);
int RecogIdcardExALL(const char* path, RecogTextBlock* out, char writeResult, int reserved, int fieldMask,
                     const char* headPath, int docType);
int RecogIdcardOnly(const char* path, RecogDetailRecord* rec, char writeResult, int reserved, int fieldMask,
                    const char* headPath);
int RecogIdcardOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int reserved, int fieldMask,
                       const char* headPath);
int RecogIdcardRe(const char* path, RecogTextBlock* out, char writeResult, int reserved, int fieldMask,
                  const char* headPath, int docType, int ignored);
int RecogNewIdcard(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask, const char* headPath);
int RecogNewIdcardALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath);
int RecogNewIdcardOnly(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask,
                       const char* headPath);
int RecogNewIdcardOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask,
                          const char* headPath);
int RecogPassPort(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath);
int RecogPassPortALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath);
int RecogPassPortALL_Region(const char* path, RecogTextBlock* out, char writeResult, int fieldMask);
int RecogPassPortOnly(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath);
int RecogPassPortOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask,
                         const char* headPath);
int RecogPassPortOnlyALL_Region(const char* path, RecogTextBlock* out, int ignored, int fieldMask);
int ScanImage(const char* path);
int ScanImageEx(const char* path, int docType);
int ScanImageEx_NoBack(const char* path, int docType);
int ScanImageOther(const char* path, const ScanSettings* settings);
unsigned char Scan_IsButtonDown(void);
#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

/* A C11 caller of the four libraries: includes every public header and calls
   every export. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "layout.h"
#include "ocrelle.h"
#include "pelmac.h"
#include "quorvel.h"
#include "spellblock.h"
#include "tovrin.h"

/* Writes no more than room values but returns how many there are, so a caller with too little room
   can tell. */
size_t CheadersCLayout(int64_t* out, size_t room)
{
    size_t n = 0;
/* Expands to two statements: the if guards the write alone, and n goes up either way. */
#define FIELD(type, field) if (n < room) out[n] = (int64_t)offsetof(type, field); ++n;
#define SIZE(type) if (n < room) out[n] = (int64_t)sizeof(type); ++n;
#define CONSTANT(name) if (n < room) out[n] = (int64_t)(name); ++n;
/* The null pointer is never followed, since sizeof only looks at the member's type. */
#define MEMBER(type, field) FIELD(type, field) if (n < room) out[n] = (int64_t)sizeof(((type*)0)->field); ++n;
    CHEADERS_FIELDS(FIELD)
    CHEADERS_MEMBERS(MEMBER)
    CHEADERS_SIZES(SIZE)
    CHEADERS_CONSTANTS(CONSTANT)
#undef FIELD
#undef SIZE
#undef CONSTANT
#undef MEMBER
    return n;
}

/* Prepares a request without sending it: the lexicon opens when the block is passed to Lxspl.
   Names too long for their arrays are cut and still end in a zero. */
static void OpenBlock(SpellRequestBlock* b, const char* folder, const char* file, uint8_t language)
{
    /* Clears every member, so whatever a caller wants beyond these arguments has to be set after
       this call. */
    memset(b, 0, sizeof *b);
    snprintf(b->LexiconDir, sizeof b->LexiconDir, "%s", folder);
    snprintf(b->LexiconFile, sizeof b->LexiconFile, "%s", file);
    b->Language = language;
    b->Subsets = 16;
    b->Command = CmdOpen;
}

enum { Pattern = 0xA5 };

/* Reads the record's fields: every one still holds the caller's pattern. */
static int HoldsPattern(const RecogDetailRecord* rec)
{
    /* Four pattern bytes read as one number. As all four are equal, the byte order does not
       matter. */
    const int32_t word = (int32_t)0xA5A5A5A5u;
    const unsigned char* bytes = (const unsigned char*)rec;
    size_t i;
    int k;
    if (rec->PhotoRect.Left != word || rec->PhotoRect.Bottom != word || rec->AddressLineCount != word)
        return 0;
    /* Reads the first and last elements by name, so the C declarations of the nested arrays are
       used as well as the raw bytes. */
    for (k = 0; k < 12; ++k) {
        const RecogFieldBlock* f = &rec->Fields[k];
        const RecogCharResult* last = &f->Chars[OCRELLE_MAX_LINE_CHARS - 1];
        if (f->Rect.Top != word || f->CharCount != word || f->Boxes[0].Top != word
            || f->Boxes[OCRELLE_MAX_LINE_CHARS - 1].Height != word || f->Chars[0].Engine[0] != Pattern
            || last->Flag != Pattern || last->Codes[9] != 0xA5A5 || last->Distances[9] != word)
            return 0;
    }
    /* Takes in everything the named reads pass over, padding included. */
    for (i = 0; i < sizeof *rec; ++i)
        if (bytes[i] != Pattern)
            return 0;
    return 1;
}

/* A line of GBK or ASCII text as the engine stores it: each character's
   bytes in the low and high byte of its best code. */
static void SetLine(RecogFieldBlock* f, const char* text)
{
    const unsigned char* t = (const unsigned char*)text;
    int n = 0;
    /* Text beyond OCRELLE_MAX_LINE_CHARS characters is cut off. */
    while (*t && n < OCRELLE_MAX_LINE_CHARS) {
        RecogCharResult* c = &f->Chars[n++];
        /* A byte from 0x80 up takes the next one with it: D5 C5 is stored as 0xC5D5. A lone high
           byte at the end of the text is stored by itself, so the closing zero is not skipped. */
        if (t[0] >= 0x80 && t[1]) {
            c->Codes[0] = (uint16_t)(t[0] | t[1] << 8);
            t += 2;
        } else {
            c->Codes[0] = t[0];
            t += 1;
        }
        /* A second candidate for each character. A '?' in the texts read back would mean that the
           library took the wrong one. */
        c->Codes[1] = '?';
        c->Distances[0] = 100;
    }
    f->CharCount = n;
}

/* A first-generation card's record: 张三, 男, born 19900307, two address lines
   北京 and 市 (a third one past AddressLineCount), number 110101199003071234. */
static void FillRecord(RecogDetailRecord* rec)
{
    /* The record still holds the pattern, and SetLine writes only some members, so the rest has to
       be zero first. Fields[2] is never set and stays an empty line. */
    memset(rec, 0, sizeof *rec);
    rec->PhotoRect.Right = 120;
    rec->PhotoRect.Bottom = 150;
    SetLine(&rec->Fields[0], "\xD5\xC5\xC8\xFD");
    SetLine(&rec->Fields[1], "\xC4\xD0X");
    SetLine(&rec->Fields[3], "19900307");
    SetLine(&rec->Fields[4], "\xB1\xB1\xBE\xA9");
    SetLine(&rec->Fields[5], "\xCA\xD0");
    SetLine(&rec->Fields[6], "past");
    rec->AddressLineCount = 2;
    SetLine(&rec->Fields[11], "110101199003071234");
}

/* Runs the calls in a fixed order, since many depend on what went before, and only stores their
   results in r; the C++ test judges them. The spelling part comes first, then the recognition and
   scanner part between LoadIdcardLibrary and FreeIdcardLibrary. */
void CheadersCallEveryExport(const struct CheadersPaths* p, int64_t r[CallCount], char* message, int messageSize,
                             RecogTextBlock* idInfo)
{
    RecogDetailRecord* rec = (RecogDetailRecord*)malloc(sizeof *rec);
    SpellRequestBlock b;
    ModulePathTexts module;
    RecogTextBlock text;
    ScanSettings settings;
    const char* img = p->missingImage;
    const char* version;

    r[CallLxpd] = Lxpd();

    OpenBlock(&b, p->folder, "english.lex", 16);
    /* Replaces the CmdOpen that OpenBlock set, to see a check answered before anything is open. */
    b.Command = CmdCheck;
    r[CallCheckClosed] = Lxspl("hello", &b);
    b.Command = CmdOpen;
    /* The same block serves from here to the close, with only its Command changing between the
       calls. */
    r[CallOpen] = Lxspl("", &b);
    b.Command = CmdCheck;
    r[CallCheck] = Lxspl("hello", &b);
    r[CallCheckWrong] = Lxspl("helo", &b);
    b.Command = CmdSuggest;
    r[CallSuggest] = Lxspl("helo", &b);
    b.Command = CmdClose;
    r[CallClose] = Lxspl("", &b);
    /* A second close of the same block, which the test expects to succeed as well. */
    r[CallCloseAgain] = Lxspl("", &b);

    memset(&module, 0, sizeof module);
    snprintf(module.Folder, sizeof module.Folder, "%s", p->moduleDir);
    snprintf(module.File, sizeof module.File, "%s", "libtovrin.so");
    OpenBlock(&b, p->folder, "polish.tov", 18);
    /* Set after OpenBlock, which would have cleared it. The block points at module, so module has
       to outlive the block's use. */
    b.ModulePaths = &module;
    b.HashMemory = 4096;
    r[CallPolishOpen] = Lxspl("", &b);
    b.Command = CmdCheck;
    r[CallPolishCheck] = Lxspl(p->polishWord, &b);
    /* Has to come before the close, while the Polish lexicon is still open. */
    r[CallLxhuCheck] = Lxhu(&b, p->polishWord);
    b.Command = CmdClose;
    r[CallPolishClose] = Lxspl("", &b);

    r[CallErrorString] = GetErrorString(0x9, message, messageSize);

    r[CallLoadIdcardLibrary] = LoadIdcardLibrary();
    r[CallRecordAllocated] = rec != NULL;
    /* The library is loaded by now, so this early way out has to free it too. The remaining
       results keep the caller's values. */
    if (!rec) {
        FreeIdcardLibrary();
        return;
    }
    /* One record and one text block serve all the recognition calls below, so a write by any of
       them is still there to be found at the end. */
    memset(rec, Pattern, sizeof *rec);
    memset(&text, 'x', sizeof text);
    r[CallRecogDPALL] = RecogDPALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogDPOnlyALL] = RecogDPOnlyALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogDrivePermit] = RecogDrivePermit(img, rec, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogDrivePermitOnly] = RecogDrivePermitOnly(img, rec, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcard] = RecogIdcard(img, rec, 0, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcardEx] = RecogIdcardEx(img, rec, 0, 0, OCRELLE_FIELD_ALL, "", 3);
    r[CallRecogIdcardExALL] = RecogIdcardExALL(img, &text, 0, 0, OCRELLE_FIELD_ALL, "", 3);
    r[CallRecogIdcardOnly] = RecogIdcardOnly(img, rec, 0, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcardOnlyALL] = RecogIdcardOnlyALL(img, &text, 0, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcardRe] = RecogIdcardRe(img, &text, 0, 0, OCRELLE_FIELD_ALL, "", 3, 0);
    r[CallRecogNewIdcard] = RecogNewIdcard(img, rec, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogNewIdcardALL] = RecogNewIdcardALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogNewIdcardOnly] = RecogNewIdcardOnly(img, rec, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogNewIdcardOnlyALL] = RecogNewIdcardOnlyALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogPassPort] = RecogPassPort(img, rec, 0, "");
    r[CallRecogPassPortALL] = RecogPassPortALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogPassPortALL_Region] = RecogPassPortALL_Region(img, &text, 0, OCRELLE_FIELD_ALL);
    r[CallRecogPassPortOnly] = RecogPassPortOnly(img, rec, 0, "");
    r[CallRecogPassPortOnlyALL] = RecogPassPortOnlyALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogPassPortOnlyALL_Region] = RecogPassPortOnlyALL_Region(img, &text, 0, OCRELLE_FIELD_ALL);
    /* Without a record there is nothing to convert, and the text block has to stay as it is. */
    GetIDInfo(&text, NULL);
    GetPassPortInfo(&text, NULL);
    /* Samples two bytes, the first of Name and the last one looked at in DocCode, and not the
       whole block. */
    r[CallTextBlockUntouched] = text.Name[0] == 'x' && text.DocCode[99] == 'x';
    /* Has to come before FillRecord, which overwrites the pattern. */
    r[CallRecordUntouched] = HoldsPattern(rec);
    FillRecord(rec);
    /* Fills the C++ caller's block from a record written in C, so both views of the layouts have
       to agree. The record can be freed right after, as the texts lie in the block itself. */
    GetIDInfo(idInfo, rec);
    free(rec);

    r[CallScanImage] = ScanImage(img);
    r[CallScanImageEx] = ScanImageEx(img, 3);
    r[CallScanImageEx_NoBack] = ScanImageEx_NoBack(img, 3);
    memset(&settings, 0, sizeof settings);
    r[CallScanImageOther] = ScanImageOther(img, &settings);
    /* These two leave nothing in r; the test only shows that they can be called and return. */
    CalibrateScanner();
    FeedBackScanner();
    r[CallGetButtonDownType] = GetButtonDownType();
    r[CallScan_IsButtonDown] = Scan_IsButtonDown();
    version = GetVersionInfo();
    /* A null version gives -1, which fails the test's check instead of reaching strlen. */
    r[CallVersionLength] = version ? (int64_t)strlen(version) : -1;
    FreeIdcardLibrary();
}

/* A C11 caller of the four libraries: includes every public header and calls
   every export. */
#include <stdio.h>
#include <string.h>

#include "layout.h"
#include "ocrelle.h"
#include "pelmac.h"
#include "quorvel.h"
#include "spellblock.h"
#include "tovrin.h"

size_t CheadersCLayout(int64_t* out, size_t room)
{
    size_t n = 0;
#define FIELD(type, field) if (n < room) out[n] = (int64_t)offsetof(type, field); ++n;
#define SIZE(type) if (n < room) out[n] = (int64_t)sizeof(type); ++n;
#define CONSTANT(name) if (n < room) out[n] = (int64_t)(name); ++n;
    CHEADERS_FIELDS(FIELD)
    CHEADERS_SIZES(SIZE)
    CHEADERS_CONSTANTS(CONSTANT)
#undef FIELD
#undef SIZE
#undef CONSTANT
    return n;
}

static void OpenBlock(SpellRequestBlock* b, const char* folder, const char* file, uint8_t language)
{
    memset(b, 0, sizeof *b);
    snprintf(b->LexiconDir, sizeof b->LexiconDir, "%s", folder);
    snprintf(b->LexiconFile, sizeof b->LexiconFile, "%s", file);
    b->Language = language;
    b->Subsets = 16;
    b->Command = CmdOpen;
}

void CheadersCallEveryExport(const struct CheadersPaths* p, int64_t r[CallCount], char* message, int messageSize)
{
    SpellRequestBlock b;
    ModulePathTexts module;
    RecogTextBlock text;
    ScanSettings settings;
    const char* img = p->missingImage;
    const char* version;

    r[CallLxpd] = Lxpd();

    OpenBlock(&b, p->folder, "english.lex", 16);
    b.Command = CmdCheck;
    r[CallCheckClosed] = Lxspl("hello", &b);
    b.Command = CmdOpen;
    r[CallOpen] = Lxspl("", &b);
    b.Command = CmdCheck;
    r[CallCheck] = Lxspl("hello", &b);
    r[CallCheckWrong] = Lxspl("helo", &b);
    b.Command = CmdSuggest;
    r[CallSuggest] = Lxspl("helo", &b);
    b.Command = CmdClose;
    r[CallClose] = Lxspl("", &b);
    r[CallCloseAgain] = Lxspl("", &b);

    memset(&module, 0, sizeof module);
    snprintf(module.Folder, sizeof module.Folder, "%s", p->moduleDir);
    snprintf(module.File, sizeof module.File, "%s", "libtovrin.so");
    OpenBlock(&b, p->folder, "polish.tov", 18);
    b.ModulePaths = &module;
    b.HashMemory = 4096;
    r[CallPolishOpen] = Lxspl("", &b);
    b.Command = CmdCheck;
    r[CallPolishCheck] = Lxspl(p->polishWord, &b);
    r[CallLxhuCheck] = Lxhu(&b, p->polishWord);
    b.Command = CmdClose;
    r[CallPolishClose] = Lxspl("", &b);

    r[CallErrorString] = GetErrorString(0x9, message, messageSize);

    r[CallLoadIdcardLibrary] = LoadIdcardLibrary();
    memset(&text, 'x', sizeof text);
    r[CallRecogDPALL] = RecogDPALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogDPOnlyALL] = RecogDPOnlyALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogDrivePermit] = RecogDrivePermit(img, NULL, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogDrivePermitOnly] = RecogDrivePermitOnly(img, NULL, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcard] = RecogIdcard(img, NULL, 0, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcardEx] = RecogIdcardEx(img, NULL, 0, 0, OCRELLE_FIELD_ALL, "", 3);
    r[CallRecogIdcardExALL] = RecogIdcardExALL(img, &text, 0, 0, OCRELLE_FIELD_ALL, "", 3);
    r[CallRecogIdcardOnly] = RecogIdcardOnly(img, NULL, 0, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcardOnlyALL] = RecogIdcardOnlyALL(img, &text, 0, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogIdcardRe] = RecogIdcardRe(img, &text, 0, 0, OCRELLE_FIELD_ALL, "", 3, 0);
    r[CallRecogNewIdcard] = RecogNewIdcard(img, NULL, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogNewIdcardALL] = RecogNewIdcardALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogNewIdcardOnly] = RecogNewIdcardOnly(img, NULL, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogNewIdcardOnlyALL] = RecogNewIdcardOnlyALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogPassPort] = RecogPassPort(img, NULL, 0, "");
    r[CallRecogPassPortALL] = RecogPassPortALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogPassPortALL_Region] = RecogPassPortALL_Region(img, &text, 0, OCRELLE_FIELD_ALL);
    r[CallRecogPassPortOnly] = RecogPassPortOnly(img, NULL, 0, "");
    r[CallRecogPassPortOnlyALL] = RecogPassPortOnlyALL(img, &text, 0, OCRELLE_FIELD_ALL, "");
    r[CallRecogPassPortOnlyALL_Region] = RecogPassPortOnlyALL_Region(img, &text, 0, OCRELLE_FIELD_ALL);
    GetIDInfo(&text, NULL);
    GetPassPortInfo(&text, NULL);
    r[CallTextBlockUntouched] = text.Name[0] == 'x' && text.DocCode[99] == 'x';

    r[CallScanImage] = ScanImage(img);
    r[CallScanImageEx] = ScanImageEx(img, 3);
    r[CallScanImageEx_NoBack] = ScanImageEx_NoBack(img, 3);
    memset(&settings, 0, sizeof settings);
    r[CallScanImageOther] = ScanImageOther(img, &settings);
    CalibrateScanner();
    FeedBackScanner();
    r[CallGetButtonDownType] = GetButtonDownType();
    r[CallScan_IsButtonDown] = Scan_IsButtonDown();
    version = GetVersionInfo();
    r[CallVersionLength] = version ? (int64_t)strlen(version) : -1;
    FreeIdcardLibrary();
}

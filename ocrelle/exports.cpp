// The 33 exports. Every one takes the library's lock and catches everything:
// a file or memory error ends it with the file-error result, and nothing is
// thrown across the boundary.
#include "ocrelle.h"

#include "passport/passport.h"
#include "results.h"
#include "scanner/scan.h"
#include "setup.h"
#include "state.h"

#include <new>

using namespace ocrelle;

namespace {

template <typename R, typename F>
R guardedAs(R failure, F&& body) noexcept
{
    try {
        std::lock_guard lock(ExportMutex());
        return body();
    } catch (...) {
        return failure;
    }
}

template <typename F>
int guarded(int failure, F&& body) noexcept
{
    return guardedAs<int>(failure, body);
}

template <typename F>
void guardedVoid(F&& body) noexcept
{
    try {
        std::lock_guard lock(ExportMutex());
        body();
    } catch (...) {
    }
}

// Recognition and scanning arrive with the scanner and the engines; until
// then every such export answers as before set-up and writes nothing.
int notYetRecognised() { return OCRELLE_NO_FILE; }

constexpr char Banner[] = "Pellaro ID card SDK 2.0";

} // namespace

extern "C" {

const char* GetVersionInfo(void) { return Banner; }

int LoadIdcardLibrary(void) { return guarded(OCRELLE_FILE_ERROR, [] { return SetUpLibrary(); }); }

void FreeIdcardLibrary(void) { guardedVoid([] { TearDownLibrary(); }); }

void GetIDInfo(RecogTextBlock* out, const RecogDetailRecord* rec)
{
    if (!out || !rec)
        return;
    guardedVoid([&] { IdInfoFromRecord(*rec, State().ActiveFieldMask, *out); });
}

void GetPassPortInfo(RecogTextBlock* out, const RecogDetailRecord* rec)
{
    if (!out || !rec)
        return;
    guardedVoid([&] { PassportInfoFromRecord(*rec, *out); });
}

void CalibrateScanner(void) { guardedVoid([] { DeleteShadingFile(); }); }
// The scanner's driver needs nothing after a scan.
void FeedBackScanner(void) {}

int GetButtonDownType(void) { return guarded(0, [] { return PressedButton(); }); }
unsigned char Scan_IsButtonDown(void) { return guardedAs(static_cast<unsigned char>(0), [] { return static_cast<unsigned char>(PressedButton() != 0); }); }

int ScanImage(const char* path) { return ScanImageEx(path, 3); }
int ScanImageEx(const char* path, int docType) { return guarded(OCRELLE_FILE_ERROR, [&] { return ScanPageTo(path, docType); }); }
int ScanImageEx_NoBack(const char* path, int docType) { return ScanImageEx(path, docType); }
int ScanImageOther(const char* path, const ScanSettings* settings) { return guarded(OCRELLE_SCAN_FILE_ERROR, [&] { return ScanPageWithSettings(path, settings); }); }

int RecogDPALL(const char*, RecogTextBlock*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogDPOnlyALL(const char*, RecogTextBlock*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogDrivePermit(const char*, RecogDetailRecord*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogDrivePermitOnly(const char*, RecogDetailRecord*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogIdcard(const char*, RecogDetailRecord*, char, int, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogIdcardEx(const char*, RecogDetailRecord*, char, int, int, const char*, int) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogIdcardExALL(const char*, RecogTextBlock*, char, int, int, const char*, int) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogIdcardOnly(const char*, RecogDetailRecord*, char, int, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogIdcardOnlyALL(const char*, RecogTextBlock*, char, int, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogIdcardRe(const char* path, RecogTextBlock* out, char writeResult, int reserved, int fieldMask,
                  const char* headPath, int docType, int)
{
    return RecogIdcardExALL(path, out, writeResult, reserved, fieldMask, headPath, docType);
}
int RecogNewIdcard(const char*, RecogDetailRecord*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogNewIdcardALL(const char*, RecogTextBlock*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogNewIdcardOnly(const char*, RecogDetailRecord*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogNewIdcardOnlyALL(const char*, RecogTextBlock*, char, int, const char*) { return guarded(OCRELLE_FILE_ERROR, notYetRecognised); }
int RecogPassPort(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ScanPassportToRecord(path, rec, writeResult, headPath); }); }
int RecogPassPortALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ScanPassportToBlock(path, out, writeResult, fieldMask, headPath); }); }
int RecogPassPortALL_Region(const char* path, RecogTextBlock* out, char writeResult, int fieldMask)
{
    return RecogPassPortALL(path, out, writeResult, fieldMask, nullptr);
}
int RecogPassPortOnly(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ReadPassportToRecord(path, rec, writeResult, headPath); }); }
int RecogPassPortOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ReadPassportToBlock(path, out, writeResult, fieldMask, headPath); }); }
int RecogPassPortOnlyALL_Region(const char* path, RecogTextBlock* out, int, int fieldMask) { return guarded(OCRELLE_FILE_ERROR, [&] { return ReadMrzZoneToBlock(path, out, fieldMask); }); }

} // extern "C"

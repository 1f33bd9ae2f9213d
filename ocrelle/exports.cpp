// The 33 exports. Every one takes the library's lock and catches everything:
// a file or memory error ends it with the file-error result, and nothing is
// thrown across the boundary.
#include "ocrelle.h"

#include "passport/passport.h"
#include "drivers.h"
#include "results.h"
#include "scanner/scan.h"
#include "setup.h"
#include "state.h"

#include <new>

using namespace ocrelle;

namespace {

// R is deduced from the failure value, so that argument also fixes the return type. The lock is
// taken inside the try, so a failure to lock returns the failure value too. Exports call one
// another while holding the lock, so ExportMutex has to be one that the same thread can take
// again.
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

// For exports without a result: an exception just ends the work, and the caller is not told.
template <typename F>
void guardedVoid(F&& body) noexcept
{
    try {
        std::lock_guard lock(ExportMutex());
        body();
    } catch (...) {
    }
}

// The card drivers run only on a set-up library, with its own engine and
// segmentation.
int toRecord(DocKind kind, const char* path, RecogDetailRecord* rec, char writeResult, int mask, const char* headPath)
{
    // The setup test and the recognition share one hold of the lock, so FreeIdcardLibrary cannot
    // tear the library down between them. The int cast keeps both returns of the lambda the same
    // type, which its deduced return type requires.
    return guarded(OCRELLE_FILE_ERROR, [&] {
        if (!IsSetUp())
            return int(OCRELLE_NO_FILE);
        DriverTools tools = ProductionDriverTools();
        return RecogCardToRecord(tools, kind, path, rec, writeResult, mask, headPath);
    });
}

// The same sequence as toRecord, but the result goes into a text block instead of a detail record.
int toBlock(DocKind kind, const char* path, RecogTextBlock* out, char writeResult, int mask, const char* headPath)
{
    return guarded(OCRELLE_FILE_ERROR, [&] {
        if (!IsSetUp())
            return int(OCRELLE_NO_FILE);
        DriverTools tools = ProductionDriverTools();
        return RecogCardToBlock(tools, kind, path, out, writeResult, mask, headPath);
    });
}

// A scan of the given type first; its results 1 and 2 are the export's.
template <typename F>
int scanThen(const char* path, int docType, F&& recognise)
{
    // The lock is held from the scan to the end of the recognition, so no other export can scan to
    // the same path in between. Without setup, neither step runs.
    return guarded(OCRELLE_FILE_ERROR, [&] {
        if (!IsSetUp())
            return int(OCRELLE_NO_FILE);
        // ScanImageEx takes the lock a second time and turns its own exceptions into a result
        // code. Only the two codes tested next end the export here; after any other, recognise
        // runs and its result is returned.
        const int scan = ScanImageEx(path, docType);
        if (scan == OCRELLE_NO_FILE || scan == OCRELLE_BAD_IMAGE)
            return scan;
        return recognise();
    });
}

constexpr char Banner[] = "Pellaro ID card SDK 2.0";

} // namespace

extern "C" {

// Returns static storage without taking the lock: it works before setup, and the caller must not
// free it.
const char* GetVersionInfo(void) { return Banner; }

int LoadIdcardLibrary(void) { return guarded(OCRELLE_FILE_ERROR, [] { return SetUpLibrary(); }); }

void FreeIdcardLibrary(void) { guardedVoid([] { TearDownLibrary(); }); }

// A null argument returns before the lock is taken and leaves the block as it was. The field mask
// comes from the library's state, not from the caller, so it is read under the lock.
void GetIDInfo(RecogTextBlock* out, const RecogDetailRecord* rec)
{
    if (!out || !rec)
        return;
    guardedVoid([&] { IdInfoFromRecord(*rec, State().ActiveFieldMask, *out); });
}

// Unlike GetIDInfo, this passes no field mask.
void GetPassPortInfo(RecogTextBlock* out, const RecogDetailRecord* rec)
{
    if (!out || !rec)
        return;
    guardedVoid([&] { PassportInfoFromRecord(*rec, *out); });
}

void CalibrateScanner(void) { guardedVoid([] { DeleteShadingFile(); }); }
// The scanner's driver needs nothing after a scan.
void FeedBackScanner(void) {}

// An exception gives 0, which Scan_IsButtonDown reports as no button down.
int GetButtonDownType(void) { return guarded(0, [] { return PressedButton(); }); }
// The comparison comes before the narrowing cast, so the result is exactly 0 or 1; casting the
// number directly would turn a value such as 256 into 0.
unsigned char Scan_IsButtonDown(void) { return guardedAs(static_cast<unsigned char>(0), [] { return static_cast<unsigned char>(PressedButton() != 0); }); }

int ScanImage(const char* path) { return ScanImageEx(path, 3); }
int ScanImageEx(const char* path, int docType) { return guarded(OCRELLE_FILE_ERROR, [&] { return ScanPageTo(path, docType); }); }
// Behaves exactly like ScanImageEx.
int ScanImageEx_NoBack(const char* path, int docType) { return ScanImageEx(path, docType); }
// An exception here gives the scan file error, not the general file error of the other scan
// exports.
int ScanImageOther(const char* path, const ScanSettings* settings) { return guarded(OCRELLE_SCAN_FILE_ERROR, [&] { return ScanPageWithSettings(path, settings); }); }

// The same path goes to the scan and then to the recognition. RecogDPOnlyALL can also be called
// alone on an existing image.
int RecogDPALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath)
{
    return scanThen(path, 2, [&] { return RecogDPOnlyALL(path, out, writeResult, fieldMask, headPath); });
}
int RecogDPOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath)
{
    return toBlock(DocKind::Permit, path, out, writeResult, fieldMask, headPath);
}
int RecogDrivePermit(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask, const char* headPath)
{
    return scanThen(path, 2, [&] { return RecogDrivePermitOnly(path, rec, writeResult, fieldMask, headPath); });
}
int RecogDrivePermitOnly(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask, const char* headPath)
{
    return toRecord(DocKind::Permit, path, rec, writeResult, fieldMask, headPath);
}
int RecogIdcard(const char* path, RecogDetailRecord* rec, char writeResult, int reserved, int fieldMask, const char* headPath)
{
    return guarded(OCRELLE_FILE_ERROR, [&] {
        // This scans through ScanImage, so with type 3, and makes no setup test of its own first;
        // that test comes in RecogIdcardOnly.
        const int scan = ScanImage(path);
        if (scan == OCRELLE_NO_FILE || scan == OCRELLE_BAD_IMAGE)
            return scan;
        return RecogIdcardOnly(path, rec, writeResult, reserved, fieldMask, headPath);
    });
}
int RecogIdcardEx(const char* path, RecogDetailRecord* rec, char writeResult, int reserved, int fieldMask,
                  const char* headPath, int docType)
{
    // Only the low 16 bits of docType count: 65538 (0x10002) is treated as type 2.
    const short type = static_cast<short>(docType);
    // Type 2 only scans, with the whole-area setting.
    if (type == 2)
        return ScanImageEx(path, 10);
    return scanThen(path, type, [&] { return RecogIdcardOnly(path, rec, writeResult, reserved, fieldMask, headPath); });
}
int RecogIdcardExALL(const char* path, RecogTextBlock* out, char writeResult, int reserved, int fieldMask,
                     const char* headPath, int docType)
{
    const short type = static_cast<short>(docType);
    // Type 2 also ends after the scan here, but it scans with type 2 itself, where RecogIdcardEx
    // uses 10. It then returns OK with the block unfilled, so callers must not read out after it.
    return scanThen(path, type, [&] {
        return type == 2 ? OCRELLE_OK : RecogIdcardOnlyALL(path, out, writeResult, reserved, fieldMask, headPath);
    });
}
// The unnamed fourth argument is ignored; it stays to keep the exported signature.
int RecogIdcardOnly(const char* path, RecogDetailRecord* rec, char writeResult, int, int fieldMask, const char* headPath)
{
    return toRecord(DocKind::OldId, path, rec, writeResult, fieldMask, headPath);
}
int RecogIdcardOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int, int fieldMask, const char* headPath)
{
    return toBlock(DocKind::OldId, path, out, writeResult, fieldMask, headPath);
}
// The last argument is ignored, so this equals RecogIdcardExALL.
int RecogIdcardRe(const char* path, RecogTextBlock* out, char writeResult, int reserved, int fieldMask,
                  const char* headPath, int docType, int)
{
    return RecogIdcardExALL(path, out, writeResult, reserved, fieldMask, headPath, docType);
}
int RecogNewIdcard(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask, const char* headPath)
{
    return scanThen(path, 6, [&] { return RecogNewIdcardOnly(path, rec, writeResult, fieldMask, headPath); });
}
int RecogNewIdcardALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath)
{
    return scanThen(path, 6, [&] { return RecogNewIdcardOnlyALL(path, out, writeResult, fieldMask, headPath); });
}
int RecogNewIdcardOnly(const char* path, RecogDetailRecord* rec, char writeResult, int fieldMask, const char* headPath)
{
    return toRecord(DocKind::NewId, path, rec, writeResult, fieldMask, headPath);
}
int RecogNewIdcardOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath)
{
    return toBlock(DocKind::NewId, path, out, writeResult, fieldMask, headPath);
}
// The passport exports do not go through scanThen or the card drivers, so no setup test is made at
// this level; guarded supplies just the lock and the file error.
int RecogPassPort(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ScanPassportToRecord(path, rec, writeResult, headPath); }); }
int RecogPassPortALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ScanPassportToBlock(path, out, writeResult, fieldMask, headPath); }); }
// Passes a null head path, otherwise the same as RecogPassPortALL.
int RecogPassPortALL_Region(const char* path, RecogTextBlock* out, char writeResult, int fieldMask)
{
    return RecogPassPortALL(path, out, writeResult, fieldMask, nullptr);
}
int RecogPassPortOnly(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ReadPassportToRecord(path, rec, writeResult, headPath); }); }
int RecogPassPortOnlyALL(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath) { return guarded(OCRELLE_FILE_ERROR, [&] { return ReadPassportToBlock(path, out, writeResult, fieldMask, headPath); }); }
// The third argument, writeResult in the neighbouring exports, is ignored. This calls a different
// reader from RecogPassPortOnlyALL, so a change to one does not reach the other.
int RecogPassPortOnlyALL_Region(const char* path, RecogTextBlock* out, int, int fieldMask) { return guarded(OCRELLE_FILE_ERROR, [&] { return ReadMrzZoneToBlock(path, out, fieldMask); }); }

} // extern "C"

/*
 * Takes one card from an image path to the caller's record or text block: the page is loaded into
 * the shared recognition state, laid out, read by the reader of its kind and judged. Each step
 * works on what the previous one left in State(). The end of a run goes through finish, which
 * releases the working image while the recognised lines stay in the state; the first-generation
 * card's block is filled from them after the record reading has returned.
 */
#include "drivers.h"

#include "clock.h"
#include "engine/engine.h"
#include "layouts.h"
#include "newidreader.h"
#include "oldidreader.h"
#include "permitreader.h"
#include "province.h"
#include "segment.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace ocrelle {
namespace {

class EngineRecogniser : public CellRecogniser {
public:
    void Ranged(const CharCellImage& c, RecogCharResult& r, int first, int last) override
    {
        RecogGrayChineseChar(&c, &r, first, last);
    }
    void AnyChar(const CharCellImage& c, RecogCharResult& r) override { RecogGrayChineseCharEx(&c, &r); }
    void FamilyName(const CharCellImage& c, RecogCharResult& r) override { RecogGrayChineseFamilyName(&c, &r); }
    void NumberLast(const CharCellImage& c, RecogCharResult& r) override { RecogGrayNumberCharEx(&c, &r); }
};

// Mode and line-index arguments of the entries other than the short line
// choose nothing.
class SegmentationCutter : public LineCutter {
public:
    int Number(RowsView g, const LayoutRect& r, CharBoxes& out) override { return SegmentNumberLine(g, SegOf(r), out); }
    int PermitNumber(RowsView g, const LayoutRect& r, CharBoxes& out) override
    {
        return SegmentPermitNumberLine(g, SegOf(r), out);
    }
    int Birth(RowsView g, const LayoutRect& r, CharBoxes& out) override { return SegmentBirthLine(g, SegOf(r), out); }
    int Short(RowsView g, const LayoutRect& r, CharBoxes& out, int mode) override
    {
        return SegmentShortLine(g, SegOf(r), out, mode);
    }
    int Name(RowsView g, const LayoutRect& r, CharBoxes& out) override { return SegmentNameLine(g, SegOf(r), out); }
    int Text(RowsView g, const LayoutRect& r, CharBoxes& out, int) override { return SegmentTextLine(g, SegOf(r), out); }
    int PermitAddress(RowsView g, const LayoutRect& r, CharBoxes& out, int) override
    {
        return SegmentPermitAddressLine(g, SegOf(r), out);
    }
    int Issue(RowsView g, const LayoutRect& r, CharBoxes& out) override { return SegmentIssueLine(g, SegOf(r), out); }
};

// The error_code overload makes a path that cannot be examined count as no file instead of
// throwing; a null path and a directory also give false.
bool fileExists(const char* path)
{
    std::error_code ec;
    return path && std::filesystem::is_regular_file(path, ec);
}

bool emptyRect(const LayoutRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

int layoutOf(DocKind kind, RecognitionState& s)
{
    switch (kind) {
    case DocKind::OldId: return LayoutOldIdCard(s.Image, s.Layout);
    case DocKind::NewId: return LayoutNewIdCard(s.Image, s.Layout);
    case DocKind::Permit: return LayoutDrivePermit(s.Image, s.Layout);
    }
    // The caller tests for non-zero alone, so a kind outside the enum ends as OCRELLE_NOT_FOUND,
    // like a failed layout.
    return 3;
}

void readFields(DriverTools& t, DocKind kind, RecognitionState& s)
{
    ReaderTools tools{t.engine, t.cut, t.currentYear};
    switch (kind) {
    case DocKind::OldId: ReadOldIdFields(tools, s, t.provinces); break;
    case DocKind::NewId: ReadNewIdFields(tools, s, t.provinces); break;
    case DocKind::Permit: ReadDrivePermitFields(tools, s); break;
    }
}

// Passes the result through so an exit can release the image in one statement. loadLayOutAndRead
// skips it on success, because the head photo may still be cut from the image.
int finish(RecognitionState& s, int result)
{
    ResetWorkImage(s.Image);
    return result;
}

// Steps up to the reading; 0 when the fields were read, else the result
// (the working image then released).
int loadLayOutAndRead(DriverTools& t, DocKind kind, const char* path, int mask, const char* headPath, bool early)
{
    if (!fileExists(path))
        return OCRELLE_NO_FILE;
    RecognitionState& s = State();
    InitWorkImage(s.Image, s.Layout);
    s.ActiveFieldMask = mask;
    if (!LoadWorkImage(s.Image, s.Layout, path))
        return finish(s, OCRELLE_BAD_IMAGE);
    // Emptied first, so an empty rectangle after the layout means none was found and the default
    // is due.
    if (early)
        s.Layout.PhotoRect = {};
    const int layout = layoutOf(kind, s);
    // Written before the layout result is tested, so a card whose layout fails still leaves a head
    // photo.
    if (early && headPath) {
        const LayoutRect photo = emptyRect(s.Layout.PhotoRect)
                                     ? DefaultPhotoRect(kind, s.Image.width(), s.Image.height())
                                     : s.Layout.PhotoRect;
        WriteHeadPhoto(s.Image, photo, headPath);
    }
    if (layout != 0)
        return finish(s, OCRELLE_NOT_FOUND);
    readFields(t, kind, s);
    return OCRELLE_OK;
}

} // namespace

DriverTools ProductionDriverTools()
{
    // Static, because DriverTools keeps references that must outlive this call; the year is asked
    // anew each time.
    static EngineRecogniser engine;
    static SegmentationCutter cutter;
    return DriverTools{engine, cutter, CurrentYear(), Provinces()};
}

LayoutRect DefaultPhotoRect(DocKind kind, int w, int h)
{
    // Fractions are cut off: an old card of 850 by 540 gives 267.75, so Right is 267, and Bottom
    // is 3 * 540 / 5 = 324.
    switch (kind) {
    case DocKind::OldId: return {10, 10, int(0.315 * w), 3 * h / 5};
    case DocKind::NewId: return {int(0.59 * w), h / 9, int(0.94 * w), 7 * h / 9};
    case DocKind::Permit: return {int(0.73 * w), int(0.47 * h), w - 5, h - 5};
    }
    return {};
}

int RecogCardToRecord(DriverTools& t, DocKind kind, const char* path, RecogDetailRecord* rec, char writeResult,
                      int fieldMask, const char* headPath)
{
    if (!rec)
        return OCRELLE_NO_FILE;
    const bool oldCard = kind == DocKind::OldId;
    // A failure up to here returns before the memset and leaves the caller's record as it was.
    if (const int r = loadLayOutAndRead(t, kind, path, fieldMask, headPath, oldCard))
        return r;
    RecognitionState& s = State();
    std::memset(rec, 0, sizeof *rec);
    const DistanceTally tally = FillRecord(s, kind, *rec);
    const FieldTexts texts = ReadFieldTexts(s, kind);
    // The distance tally is judged for the first-generation card alone; the check against the
    // card's own number and date applies to every kind.
    if ((oldCard && !tally.reliable()) || DisprovedByDocument(texts))
        return finish(s, OCRELLE_NOT_FOUND);
    if (writeResult == 1)
        WriteResultFile(path, texts, kind);
    // The other kinds get their photo here, after the reading was accepted, and with no default
    // rectangle.
    if (!oldCard && headPath && !emptyRect(s.Layout.PhotoRect))
        WriteHeadPhoto(s.Image, s.Layout.PhotoRect, headPath);
    return finish(s, OCRELLE_OK);
}

int RecogCardToBlock(DriverTools& t, DocKind kind, const char* path, RecogTextBlock* out, char writeResult,
                     int fieldMask, const char* headPath)
{
    if (!out)
        return OCRELLE_NO_FILE;
    RecognitionState& s = State();
    if (kind == DocKind::OldId) {
        // Through the record reading, which judges the reading; the block
        // is cleared whatever that gave.
        const auto own = std::make_unique<RecogDetailRecord>();
        const int r = RecogCardToRecord(t, kind, path, own.get(), writeResult, fieldMask, headPath);
        // Cleared on failure too, so a rejected old card gives an empty block; the other kinds
        // leave the block untouched when loading or layout fails.
        std::memset(out, 0, sizeof *out);
        if (r == OCRELLE_OK)
            FillTextBlock(ReadFieldTexts(s, kind), *out);
        return r;
    }
    if (const int r = loadLayOutAndRead(t, kind, path, fieldMask, headPath, true))
        return r;
    const FieldTexts texts = ReadFieldTexts(s, kind);
    FillTextBlock(texts, *out);
    if (DisprovedByDocument(texts))
        return finish(s, OCRELLE_NOT_FOUND);
    if (writeResult == 1)
        WriteResultFile(path, texts, kind);
    return finish(s, OCRELLE_OK);
}

} // namespace ocrelle

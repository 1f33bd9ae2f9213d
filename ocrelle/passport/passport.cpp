/*
 * Reads a passport page, or an image of its machine-readable zone, into a detail record or a text
 * block. A reader checks its arguments, loads the image into the global recognition state, runs a
 * layout there, has the lines recognised, fills the output and then tests whether the lines
 * disprove themselves. Recognised characters come back through a callback into a shared line
 * buffer and are copied from there to the name or number line. The field mask must be set before
 * the lines are read, and after a successful load every return goes through finish, which resets
 * the working image.
 */
#include "passport/passport.h"

#include "docchecks.h"
#include "layers.h"
#include "layouts.h"
#include "passport/mrzparse.h"
#include "passport/mrzregion.h"
#include "results.h"
#include "scanner/scan.h"
#include "setup.h"
#include "state.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ocrelle {
namespace {

// The context must be the RecogCharLine set in readLine. Only the first candidate is filled, the
// others stay zero, and a distance of 300 is stored as 255.
void appendChar(void* context, uint16_t code, int distance, uint8_t flag)
{
    RecogCharResult c{};
    c.Flag = flag;
    c.Codes[0] = code;
    c.Distances[0] = std::clamp(distance, 0, 255);
    static_cast<RecogCharLine*>(context)->append(c);
}

void readLine(const char* alphabet, const LayoutRect& rect, RecogCharLine& chars, CharCellLine& cells)
{
    RecognitionState& s = State();
    // Cleared first because both lines share these buffers; without a usable image the results are
    // therefore empty rather than left from the previous line.
    s.LineChars.clear();
    s.LineCells.clear();
    MrzRegion r;
    r.image = &s.Image;
    r.rect = rect;
    r.alphabet = alphabet;
    r.context = &s.LineChars;
    r.onChar = appendChar;
    if (s.Image.loaded && s.Image.width() > 0 && s.Image.height() > 0)
        CurrentLayers().lineRecogniser->recogniseRegion(r);
    chars = s.LineChars;
    cells = s.LineCells;
}

bool fileExists(const char* path)
{
    // The error_code form reports a failed lookup as false instead of throwing.
    std::error_code ec;
    return path && std::filesystem::is_regular_file(path, ec);
}

bool emptyRect(const LayoutRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

RecogRect onPage(const LayoutRect& r, const LayoutRect& card)
{
    return {r.Left + card.Left, r.Top + card.Top, r.Right + card.Left, r.Bottom + card.Top};
}

void copyLine(RecogFieldBlock& b, const LayoutRect& rect, const RecogCharLine& line, const LayoutRect& card)
{
    b.Rect = onPage(rect, card);
    // Bounds the copy; the character boxes are not filled here and keep the zeros of the caller's
    // memset.
    b.CharCount = std::clamp(line.Count, 0, MaxLineChars);
    std::copy(line.Chars, line.Chars + b.CharCount, b.Chars);
}

// Loads the page into the working image: 1 no file, 2 not loadable, 0 done.
int loadPage(const char* path)
{
    RecognitionState& s = State();
    InitWorkImage(s.Image, s.Layout);
    if (!LoadWorkImage(s.Image, s.Layout, path)) {
        ResetWorkImage(s.Image);
        return OCRELLE_BAD_IMAGE;
    }
    return OCRELLE_OK;
}

// The lines read disprove themselves: a length or check digit of the zone
// fails, or a date in it names no day.
bool zoneDisproved()
{
    const RecognitionState& s = State();
    const std::string line1 = LineText(s.NameChars), line2 = LineText(s.NumberChars);
    // Only lines asked for are judged, as a line whose mask bit is clear was not read this time.
    return ((s.ActiveFieldMask & OCRELLE_FIELD_NAME) && line1.size() != 44)
           || ((s.ActiveFieldMask & OCRELLE_FIELD_NUMBER) && docchecks::MrzLine2Disproved(line2));
}

// Passes the result through so that a return can release the image in the same statement; anything
// that needs the pixels, such as the head photo, has to come before it.
int finish(int result)
{
    ResetWorkImage(State().Image);
    return result;
}

// The lines of a page or zone image into the state; 0, or the result to
// return (the working image is then released).
int readLinesOf(const char* path, int (*layout)(WorkImage&, CardLayout&))
{
    RecognitionState& s = State();
    if (const int r = loadPage(path))
        return r;
    if (layout(s.Image, s.Layout) != 0)
        return finish(OCRELLE_NOT_FOUND);
    ReadMrzLines();
    return OCRELLE_OK;
}

} // namespace

void ReadMrzLines()
{
    RecognitionState& s = State();
    if (s.ActiveFieldMask & OCRELLE_FIELD_NAME)
        readLine(MrzLine1Alphabet, s.Layout.NameRect, s.NameChars, s.NameCells);
    if (s.ActiveFieldMask & OCRELLE_FIELD_NUMBER)
        readLine(MrzLine2Alphabet, s.Layout.NumberRect, s.NumberChars, s.NumberCells);
}

int ReadPassportToRecord(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath)
{
    if (!IsSetUp() || !rec || !fileExists(path))
        return OCRELLE_NO_FILE;
    RecognitionState& s = State();
    // The record holds both lines, so both are read whatever mask was set; the other bits stay.
    s.ActiveFieldMask |= OCRELLE_FIELD_NAME | OCRELLE_FIELD_NUMBER;
    if (const int r = readLinesOf(path, LayoutPassport))
        return r;
    // Failures up to here leave the caller's record untouched, while a disproved zone below
    // returns with the record already filled.
    std::memset(rec, 0, sizeof *rec);
    const LayoutRect& card = s.Layout.CardRect;
    rec->PhotoRect = onPage(s.Layout.PhotoRect, card);
    rec->AddressLineCount = 0;
    copyLine(rec->Fields[NameBlock], s.Layout.NameRect, s.NameChars, card);
    copyLine(rec->Fields[NumberBlock], s.Layout.NumberRect, s.NumberChars, card);
    if (zoneDisproved())
        return finish(OCRELLE_NOT_FOUND);
    if (writeResult == 1)
        WritePassportLinesFile(path, LineText(s.NameChars), LineText(s.NumberChars));
    if (headPath && !emptyRect(s.Layout.PhotoRect))
        WriteHeadPhoto(s.Image, s.Layout.PhotoRect, headPath);
    return finish(OCRELLE_OK);
}

int ReadPassportToBlock(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath)
{
    if (!IsSetUp() || !out || !fileExists(path))
        return OCRELLE_NO_FILE;
    RecognitionState& s = State();
    s.ActiveFieldMask = fieldMask;
    if (const int r = loadPage(path))
        return r;
    // The photo is written even when the layout fails, so a rectangle from an earlier page must
    // not linger here.
    s.Layout.PhotoRect = {};
    const int layout = LayoutPassport(s.Image, s.Layout);
    if (headPath) {
        LayoutRect photo = s.Layout.PhotoRect;
        if (emptyRect(photo)) {
            const int W = s.Image.width(), H = s.Image.height();
            // A fallback area measured from the page's width and bottom edge: 1000 by 700 gives
            // left 30, top 80, right 300, bottom 460. On a low, wide page top and bottom stop at
            // 0.
            photo = {int(0.03 * W), std::max(0, H - int(0.62 * W)), int(0.3 * W), std::max(0, H - int(0.24 * W))};
        }
        WriteHeadPhoto(s.Image, photo, headPath);
    }
    if (layout != 0)
        return finish(OCRELLE_NOT_FOUND);
    ReadMrzLines();
    std::memset(out, 0, sizeof *out);
    ParseMrzLines(LineText(s.NameChars).c_str(), LineText(s.NumberChars).c_str(), out);
    // The block is already filled at this point, so it keeps the reading despite the failure
    // result; only the fields file is held back.
    if (zoneDisproved())
        return finish(OCRELLE_NOT_FOUND);
    if (writeResult == 1)
        WritePassportFieldsFile(path, *out, fieldMask);
    return finish(OCRELLE_OK);
}

int ReadMrzZoneToBlock(const char* path, RecogTextBlock* out, int fieldMask)
{
    if (!IsSetUp() || !out || !fileExists(path))
        return OCRELLE_NO_FILE;
    RecognitionState& s = State();
    s.ActiveFieldMask = fieldMask;
    if (const int r = readLinesOf(path, LayoutMrzRegion))
        return r;
    std::memset(out, 0, sizeof *out);
    // The lines are handed over whole and unparsed, the first in Address and the second in
    // DocCode.
    CopySlot(out->Address, sizeof out->Address, LineText(s.NameChars));
    CopySlot(out->DocCode, sizeof out->DocCode, LineText(s.NumberChars));
    return finish(zoneDisproved() ? OCRELLE_NOT_FOUND : OCRELLE_OK);
}

int ScanPassportToRecord(const char* path, RecogDetailRecord* rec, char writeResult, const char* headPath)
{
    // A scan failure is returned as it is; after a good scan the reader takes its input from the
    // same path.
    if (const int r = ScanPageTo(path, 4))
        return r;
    return ReadPassportToRecord(path, rec, writeResult, headPath);
}

int ScanPassportToBlock(const char* path, RecogTextBlock* out, char writeResult, int fieldMask, const char* headPath)
{
    if (const int r = ScanPageTo(path, 4))
        return r;
    return ReadPassportToBlock(path, out, writeResult, fieldMask, headPath);
}

void PassportInfoFromRecord(const RecogDetailRecord& rec, RecogTextBlock& out)
{
    // The count comes from the caller's record, so it is clamped before it bounds the read.
    // Neither a loaded page nor the check of the zone is involved here.
    auto text = [](const RecogFieldBlock& b) { return LineText(b.Chars, std::clamp(b.CharCount, 0, MaxLineChars)); };
    const std::string line1 = text(rec.Fields[NameBlock]), line2 = text(rec.Fields[NumberBlock]);
    std::memset(&out, 0, sizeof out);
    ParseMrzLines(line1.c_str(), line2.c_str(), &out);
}

} // namespace ocrelle

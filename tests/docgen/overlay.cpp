/*
 * Runs the matching layout routine on a generated page, draws what it found over the ground truth,
 * and checks that the found rectangles cover the true lines. RunLayout yields the LayoutRun that
 * LayoutOverlay and LayoutCovers' callers take the card layout from. CardRect is in page
 * coordinates while the other rectangles are relative to the card, so both drawing and checking
 * add the card's corner first. ContactSheet works apart from this, on finished bitmaps.
 */
#include "overlay.h"

#include "layouts.h"

#include <algorithm>

namespace docgen {

LayoutRun RunLayout(const Document& d)
{
    // The result starts at -1 and stays so for a type that no case below handles.
    LayoutRun run;
    ocrelle::WorkImage image;
    // The work image is set up, loaded with the page, used by one layout and reset, in that order;
    // each case only sets the result, so the reset is reached for all types.
    ocrelle::InitWorkImage(image, run.layout);
    ocrelle::LoadWorkImage(image, run.layout, d.page);
    switch (d.truth.type) {
    case DocType::FirstGeneration: run.result = ocrelle::LayoutOldIdCard(image, run.layout); break;
    case DocType::SecondGeneration: run.result = ocrelle::LayoutNewIdCard(image, run.layout); break;
    case DocType::DrivePermit: run.result = ocrelle::LayoutDrivePermit(image, run.layout); break;
    case DocType::Passport: run.result = ocrelle::LayoutPassport(image, run.layout); break;
    case DocType::PassportZone: run.result = ocrelle::LayoutMrzRegion(image, run.layout); break;
    case DocType::WholeArea: run.result = ocrelle::CropToCard(image, run.layout.CardRect) ? 0 : 3; break;
    }
    ocrelle::ResetWorkImage(image);
    return run;
}

namespace {

void Frame(ocrelle::Bitmap& page, ocrelle::LayoutRect r, const ocrelle::LayoutRect& card, const uint8_t (&bgr)[3], int thick)
{
    // Card to page coordinates: a Left of 10 on a card whose Left is 100 is drawn at x = 110.
    r = {r.Left + card.Left, r.Top + card.Top, r.Right + card.Left, r.Bottom + card.Top};
    auto dot = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= page.width || y >= page.height)
            return;
        std::copy(bgr, bgr + 3, page.row(y) + 3 * x);
    };
    // Each further ring lies one pixel outside the last, so a thick frame never eats into the
    // rectangle. With Left = 110 and thick = 2, columns 110 and 109 are painted.
    for (int t = 0; t < thick; ++t) {
        for (int x = r.Left - t; x <= r.Right + t; ++x)
            dot(x, r.Top - t), dot(x, r.Bottom + t);
        for (int y = r.Top - t; y <= r.Bottom + t; ++y)
            dot(r.Left - t, y), dot(r.Right + t, y);
    }
}

} // namespace

ocrelle::Bitmap LayoutOverlay(const Document& d, const LayoutRun& run)
{
    ocrelle::Bitmap page = d.page;
    DrawTruth(page, d.truth);
    const ocrelle::CardLayout& L = run.layout;
    const uint8_t field[3] = {255, 0, 255}, line[3] = {0, 140, 255}, frame[3] = {255, 255, 0};
    // CardRect is already in page coordinates, so it is framed with a zero offset.
    const ocrelle::LayoutRect origin{};
    Frame(page, L.CardRect, origin, frame, 2);
    // A failed layout, or a type that only crops, has no field rectangles to show, so the card
    // frame is all that is added.
    if (d.truth.type == DocType::WholeArea || run.result != 0)
        return page;
    const ocrelle::LayoutRect& card = L.CardRect;
    Frame(page, L.PhotoRect, card, frame, 2);
    for (int i = 0; i < std::clamp(L.TextLineCount, 0, ocrelle::MaxTextLines); ++i)
        Frame(page, L.TextLines[i], card, line, 1);
    const bool mrz = d.truth.type == DocType::Passport || d.truth.type == DocType::PassportZone;
    // Fields are collected here and framed last, so their magenta stays on top where a text line
    // has the same edge. For the two passport types these two rectangles hold the machine-readable
    // lines.
    std::vector<ocrelle::LayoutRect> fields{L.NameRect, L.NumberRect};
    if (!mrz) {
        for (int k = 0; k < std::clamp(L.AddressLineCount, 0, 5); ++k)
            fields.push_back(L.AddressLines[k]);
        if (d.truth.type != DocType::DrivePermit)
            fields.insert(fields.end(), {L.SexNationRect, L.BirthRect});
        if (d.truth.type == DocType::FirstGeneration)
            fields.push_back(L.IssueValidityRect);
    }
    for (const auto& r : fields)
        Frame(page, r, card, field, 2);
    return page;
}

const ocrelle::LayoutRect* FieldRectOf(const ocrelle::CardLayout& L, DocType type, const std::string& role, int k)
{
    if (type == DocType::Passport || type == DocType::PassportZone)
        return role == "mrz1" ? &L.NameRect : role == "mrz2" ? &L.NumberRect : nullptr;
    if (role == "name")
        return &L.NameRect;
    if (role == "number")
        return &L.NumberRect;
    // A permit's address counts as one block, so each of its lines maps to the first rectangle.
    // Elsewhere k is the zero-based line index, and a sixth line (k = 5) gets null instead of
    // reading past the array.
    if (role == "address")
        return type == DocType::DrivePermit ? &L.AddressLines[0] : k < 5 ? &L.AddressLines[k] : nullptr;
    if (type == DocType::DrivePermit || type == DocType::WholeArea)
        return nullptr;
    if (role == "sex" || role == "nation")
        return &L.SexNationRect;
    if (role == "birth")
        return &L.BirthRect;
    return role == "issue_validity" && type == DocType::FirstGeneration ? &L.IssueValidityRect : nullptr;
}

bool LayoutCovers(const ocrelle::CardLayout& L, const Truth& t, std::string* why)
{
    int k = 0;
    for (const auto& line : t.lines) {
        const ocrelle::LayoutRect* r = FieldRectOf(L, t.type, line.role, k);
        // Counted after the lookup, so the first address line gets index 0, and before the null
        // check, so a line without a rectangle still counts.
        k += line.role == "address";
        if (!r)
            continue;
        const Box onPage{r->Left + L.CardRect.Left, r->Top + L.CardRect.Top, r->Right + L.CardRect.Left, r->Bottom + L.CardRect.Top};
        if (!onPage.contains(line.box)) {
            if (why)
                *why = line.role + " [" + std::to_string(onPage.left) + "," + std::to_string(onPage.top) + ","
                       + std::to_string(onPage.right) + "," + std::to_string(onPage.bottom) + "] over [" + std::to_string(line.box.left)
                       + "," + std::to_string(line.box.top) + "," + std::to_string(line.box.right) + "," + std::to_string(line.box.bottom)
                       + "]";
            return false;
        }
    }
    const bool mrz = t.type == DocType::Passport || t.type == DocType::PassportZone;
    // The passport types compare the count with itself, which leaves it unchecked; a permit must
    // report one address block, and other types as many lines as the truth has.
    const int want = mrz ? L.AddressLineCount : t.type == DocType::DrivePermit ? 1 : k;
    if (L.AddressLineCount != want && why)
        *why = "address lines " + std::to_string(L.AddressLineCount) + " of " + std::to_string(want);
    return L.AddressLineCount == want;
}

ocrelle::Bitmap ContactSheet(const std::vector<ocrelle::Bitmap>& pages, int columns, int cellWidth)
{
    ocrelle::Bitmap sheet;
    if (pages.empty())
        return sheet;
    int cellHeight = 1;
    for (const auto& p : pages)
        cellHeight = std::max(cellHeight, p.height * cellWidth / std::max(p.width, 1));
    // Rounds up: 6 pages in 4 columns give (6 + 3) / 4 = 2 rows. columns must be above zero.
    const int rows = (int(pages.size()) + columns - 1) / columns, pad = 6;
    sheet.allocate(columns * (cellWidth + pad) + pad, rows * (cellHeight + pad) + pad, 24);
    std::fill(sheet.pixels.begin(), sheet.pixels.end(), uint8_t(60));
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const ocrelle::Bitmap& p = pages[k];
        // With 4 columns of 360, page k = 5 sits in column 1 of row 1, so x0 = 6 + 366 = 372.
        const int x0 = pad + int(k) % columns * (cellWidth + pad), y0 = pad + int(k) / columns * (cellHeight + pad);
        const int h = p.height * cellWidth / std::max(p.width, 1);
        // Each cell pixel is the mean of the page pixels it covers.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cellWidth; ++x) {
                // At least one source pixel is taken, which keeps n above zero when a page is
                // narrower than its cell. A 1000 pixel page in a 360 cell gives columns 0 to 1 for
                // x = 0 and 2 to 4 for x = 1.
                const int sx0 = x * p.width / cellWidth, sx1 = std::max(sx0 + 1, (x + 1) * p.width / cellWidth);
                const int sy0 = y * p.height / h, sy1 = std::max(sy0 + 1, (y + 1) * p.height / h);
                int sum[3] = {0, 0, 0}, n = 0;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx, ++n)
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p.row(sy)[3 * sx + c];
                for (int c = 0; c < 3; ++c)
                    sheet.row(y0 + y)[3 * (x0 + x) + c] = uint8_t(sum[c] / n);
            }
    }
    return sheet;
}

} // namespace docgen

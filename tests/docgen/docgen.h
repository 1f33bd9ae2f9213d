#pragma once
// Synthetic documents for the recognition tests and benchmarks: made-up
// holders printed with the engine's template fonts onto pages of the kind a
// 300 dpi card scanner gives, with a ground-truth sidecar of every line and
// character box. Deterministic by seed.
#include "imagefile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace docgen {

enum class DocType { FirstGeneration, SecondGeneration, DrivePermit, Passport, PassportZone, WholeArea };

// Chinese faces: the two the engine's templates are rendered from and two
// Debian faces they were not (a Hei and a Ming face).
enum class Face { Template, Sans, Serif, Hei, Ming };

struct Options {
    DocType type = DocType::SecondGeneration;
    uint32_t seed = 1;
    int nameLength = 0;    // 2-4; 0 picks one
    int addressLines = 0;  // 1-3; 0 picks
    int offsetX = 0, offsetY = 0; // of the document on the page, within +-15
    double noise = 0;      // sigma of the gray noise, <= 6
    double blur = 0;       // sigma of the blur, <= 0.8
    bool serif = false;    // Noto Serif CJK instead of Sans
    // Beyond what the engine was tuned to (all off by default, and then the
    // pages are those of the tuned envelope byte for byte):
    Face face = Face::Template; // Template: Sans or Serif as `serif` says
    bool ocrbSharp = false;     // the zone printed in OCR-B Sharp
    double rotation = 0;        // degrees, positive clockwise, within +-3
    double layoutShift = 0;     // fraction of the card, <= 0.05: label-to-value
                                // gaps and field positions moved by up to it
    int brightness = 0;         // gray levels added to the whole page
    // The holder's birth date as printed (0: drawn from the seed as usual;
    // the other fields stay as the seed gives them).
    int birthYear = 0, birthMonth = 0, birthDay = 0;
    // The address as printed, wrapped as the card wraps it (empty: drawn
    // from the seed).
    std::u16string address;
    // First-generation card: extra rows before the last address line.
    int lastAddressGap = 0;
    // The 18-place number's check character, or a passport number's check
    // digit, printed wrong: a page that disproves its own reading.
    bool wrongCheck = false;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0; // inclusive, page pixels
    bool contains(const Box& b) const
    {
        return b.left >= left && b.top >= top && b.right <= right && b.bottom <= bottom;
    }
};

struct CharTruth {
    std::u16string text;
    Box box;
};

struct LineTruth {
    std::string role; // name, sex_nation, birth, address, issue_validity, number, title, mrz1, mrz2, label ...
    std::u16string text;
    Box box;          // ink box
    std::vector<CharTruth> chars;
};

// A made-up holder, as printed and as the reader is expected to give it.
struct Holder {
    std::u16string name, sex, nation, birth, address, number, issueDate, validity, authority;
    int birthYear = 0, birthMonth = 0, birthDay = 0;
    std::string mrz1, mrz2;
};

struct Truth {
    DocType type{};
    uint32_t seed = 0;
    int pageWidth = 0, pageHeight = 0;
    Box card, photo;
    std::vector<LineTruth> lines;
    Holder holder;
    // Expected text-block expectedSlots (UTF-8 names: Name, Sex, ...).
    std::vector<std::pair<std::string, std::u16string>> expectedSlots;
};

struct Document {
    ocrelle::Bitmap page; // 24-bit
    Truth truth;
};

Document Generate(const Options& options);

// The least noise a first-generation page carries in the grids: a noise-free
// card is flat, lists every row as a line candidate, and its line finder
// refuses it by design.
inline constexpr double FirstGenerationMinNoise = 1.0;

// A noise sigma raised to what the envelope of the type allows.
inline double EnvelopeNoise(DocType type, double noise)
{
    return type == DocType::FirstGeneration && noise < FirstGenerationMinNoise ? FirstGenerationMinNoise : noise;
}

// One point of the grid the layouts are measured on: names of 2-4
// characters, 1-3 address lines, offsets within +-15, noise 0-6 (first
// generation 1-6), blur 0-0.8, Sans and Serif, all varied by the seed.
Options GridOptions(DocType type, uint32_t seed);

// The sidecar: UTF-8 JSON.
std::string SidecarJson(const Truth& truth);

// Draws the truth onto a page to look at: line boxes red, character boxes
// green, card and photo blue.
void DrawTruth(ocrelle::Bitmap& page, const Truth& truth);

// Binary PPM (P6), for the scanner's test device.
bool WritePpm(const ocrelle::Bitmap& image, const char* path);

// Check characters and digits the holders carry.
char16_t IdCheckCharacter(const std::u16string& first17);
int MrzCheckDigit(const std::string& field);

const char* TypeName(DocType type);

} // namespace docgen

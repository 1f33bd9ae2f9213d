#pragma once
// The caller-owned result records and the engine's per-character record.
// Their sizes and offsets are a binary interface: the asserts below hold them.
#include "ocrelle.h"

#include <cstddef>
#include <cstdint>

namespace ocrelle {

inline constexpr int MaxLineChars = 50;

// One recognised character: ten candidates, best first. A code holds the
// character's GBK bytes in text order (first byte in the low byte), or an
// ASCII character and a zero byte.
struct RecogCharResult {
    uint8_t Engine[4];
    uint8_t Flag;
    uint8_t Engine5;
    uint16_t Codes[10];
    uint8_t Reserved[2];
    int32_t Distances[10];
};

struct CharBox {
    int32_t Top, Bottom, Left, Right, Width, Height;
};

struct RecogRect {
    int32_t Left, Top, Right, Bottom;
};

struct RecogFieldBlock {
    RecogRect Rect;
    int32_t CharCount;
    CharBox Boxes[MaxLineChars];
    RecogCharResult Chars[MaxLineChars];
};

// A character cell of the gray working image, handed to the gray engine.
struct CharCellImage {
    uint32_t Reserved[2];
    uint8_t* const* Rows;
    int32_t Top, Bottom, Left, Right, Width, Height;
};

} // namespace ocrelle

// Block use: 0 name (passport line 1), 1 sex, 2 nation, 3 birth, 4-8 address
// lines, 9 issue date, 10 validity, 11 number (passport line 2).
struct RecogDetailRecord {
    ocrelle::RecogRect PhotoRect;
    ocrelle::RecogFieldBlock Fields[12];
    int32_t AddressLineCount;
};

namespace ocrelle {
enum Block { NameBlock = 0, SexBlock = 1, NationBlock = 2, BirthBlock = 3, AddressBlock = 4, IssueBlock = 9,
             ValidityBlock = 10, NumberBlock = 11 };
inline constexpr int MaxAddressLines = 5;

static_assert(sizeof(RecogTextBlock) == 520);
static_assert(offsetof(RecogTextBlock, Sex) == 40 && offsetof(RecogTextBlock, Nation) == 50
              && offsetof(RecogTextBlock, Birth) == 70 && offsetof(RecogTextBlock, Address) == 120
              && offsetof(RecogTextBlock, IssueDate) == 320 && offsetof(RecogTextBlock, Validity) == 370
              && offsetof(RecogTextBlock, Number) == 380 && offsetof(RecogTextBlock, DocCode) == 420);
static_assert(sizeof(CharBox) == 24);
static_assert(sizeof(RecogCharResult) == 68);
static_assert(offsetof(RecogCharResult, Flag) == 4 && offsetof(RecogCharResult, Codes) == 6
              && offsetof(RecogCharResult, Distances) == 28);
static_assert(sizeof(RecogFieldBlock) == 4620);
static_assert(offsetof(RecogFieldBlock, CharCount) == 16 && offsetof(RecogFieldBlock, Boxes) == 20
              && offsetof(RecogFieldBlock, Chars) == 1220);
static_assert(sizeof(RecogDetailRecord) == 55460);
static_assert(offsetof(RecogDetailRecord, Fields) == 16 && offsetof(RecogDetailRecord, AddressLineCount) == 55456);
static_assert(sizeof(ScanSettings) == 44);
} // namespace ocrelle

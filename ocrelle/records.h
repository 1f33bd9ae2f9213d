#pragma once
// The C++ side of the caller-owned result records of ocrelle.h, and the
// engine's character cell. The records' sizes and offsets are a binary
// interface: the asserts below hold them.
#include "ocrelle.h"

#include <cstddef>
#include <cstdint>

namespace ocrelle {

using ::CharBox;
using ::RecogCharResult;
using ::RecogFieldBlock;
using ::RecogRect;

inline constexpr int MaxLineChars = OCRELLE_MAX_LINE_CHARS;

// A character cell of the gray working image, handed to the gray engine.
struct CharCellImage {
    uint32_t Reserved[2];
    uint8_t* const* Rows;
    int32_t Top, Bottom, Left, Right, Width, Height;
};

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

#pragma once
// From the recognition state to the caller: the per-character record, the
// text block, the result text file beside the image and the head photo.
#include "state.h"

#include <string>
#include <string_view>

namespace ocrelle {

enum class DocKind { OldId, NewId, Permit };

// A character's text: the bytes of Codes[0] up to the first zero byte.
std::string CharText(const RecogCharResult& c);
// The texts of characters from..to-1 joined (bounded by the line's count).
std::string LineText(const RecogCharLine& line, int from = 0, int to = MaxLineChars);
std::string LineText(const RecogCharResult* chars, int count);
// The code of a one-character GBK text (first byte low).
uint16_t CodeOf(std::string_view gbkChar);

// The issue date up to and including the first 日, and the validity period
// collected after a 限 to the line's last character.
struct ValiditySplit {
    std::string issue, validity;
    bool hasIssue = false, hasValidity = false;
};
ValiditySplit SplitValidity(const RecogCharLine& line);

// The field texts of one reading, each only when the mask asks for it.
struct FieldTexts {
    int mask = 0;
    std::string name, sex, nation, birth, address, number;
    ValiditySplit validity; // first-generation card with the validity bit
};
FieldTexts ReadFieldTexts(const RecognitionState& s, DocKind kind);
// True when the card itself disproves the reading: a number not of an
// identity number's shape, or whose province, check character or birth
// date fails, a sex the number's order code contradicts, or a birth date
// that names no day. Such a
// reading is given as unreliable (3), never as a clean read.
bool DisprovedByDocument(const FieldTexts& texts);

// One bounded copy into a slot, cut on a whole GBK character, NUL-ended.
void CopySlot(char* slot, std::size_t size, std::string_view text);
// Clears the block and fills its slots.
void FillTextBlock(const FieldTexts& texts, RecogTextBlock& out);

// Sum and count of the best distances of the characters copied into the
// record; a first-generation reading whose mean is above 400 is unreliable.
struct DistanceTally {
    long long sum = 0;
    int count = 0;
    bool reliable() const { return count <= 0 || sum / count <= 400; }
};
// Clears the record and fills the blocks of the mask, in page coordinates.
DistanceTally FillRecord(const RecognitionState& s, DocKind kind, RecogDetailRecord& rec);

// Text block from a first-generation record; nation only when the last
// call's mask had the sex-and-nation bit.
void IdInfoFromRecord(const RecogDetailRecord& rec, int activeMask, RecogTextBlock& out);

// The image's stem + "_result.txt" in the image's folder.
std::string ResultFilePath(std::string_view imagePath);
// Result files: GBK, CRLF between lines, no final line end. False when the
// file could not be written.
bool WriteResultFile(std::string_view imagePath, const FieldTexts& texts, DocKind kind);
bool WritePassportLinesFile(std::string_view imagePath, std::string_view line1, std::string_view line2);
bool WritePassportFieldsFile(std::string_view imagePath, const RecogTextBlock& block, int mask);

// Writes the photo box of the colour image as a 24-bit image; the box is
// clamped to the image, and an empty one writes nothing (false).
bool WriteHeadPhoto(const WorkImage& image, LayoutRect box, const char* headPath);

} // namespace ocrelle

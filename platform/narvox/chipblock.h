#pragma once
// Layout of the chip text block: the first 256 bytes of the reader's text
// buffer. Every field is UCS-2 little-endian, padded with blanks (U+0020).
#include <cstddef>

namespace chipblock {

struct Field {
    std::size_t offset; // in bytes
    std::size_t chars;  // UCS-2 characters
    constexpr std::size_t bytes() const { return chars * 2; }
};

inline constexpr Field Name{0, 15};
inline constexpr Field Sex{30, 1};          // "1" male, anything else female
inline constexpr Field Nation{32, 2};       // decimal code
inline constexpr Field BirthYear{36, 4};
inline constexpr Field BirthMonth{44, 2};
inline constexpr Field BirthDay{48, 2};
inline constexpr Field Address{52, 35};
inline constexpr Field IdNumber{122, 18};
inline constexpr Field Agency{158, 15};     // issuing authority
inline constexpr Field ValidFrom{188, 8};   // yyyymmdd
inline constexpr Field ValidTo{204, 8};     // yyyymmdd, or 长期 for long-term
inline constexpr Field Unused{220, 18};

inline constexpr std::size_t Size = 256;
static_assert(Unused.offset + Unused.bytes() == Size);

// The text a long-term card holds in ValidTo.
inline constexpr char16_t LongTerm[] = u"长期";

} // namespace chipblock

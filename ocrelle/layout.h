#pragma once
// Where the layouts leave what they found. Rectangles name their last column
// and row inside; all but CardRect are in card-image coordinates.
#include <cstdint>

namespace ocrelle {

struct LayoutRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

inline constexpr int MaxTextLines = 20;

struct CardLayout {
    LayoutRect CardRect;      // page position of card pixel (0, 0) and the last page column and row kept
    int32_t CardWidth = 1;
    int32_t CardHeight = 1;
    LayoutRect PhotoRect;
    LayoutRect TextLines[MaxTextLines];
    int32_t TextLineCount = 0;
    LayoutRect NameRect;
    LayoutRect SexNationRect;
    LayoutRect BirthRect;
    LayoutRect AddressLines[5];
    int32_t AddressLineCount = 0;
    LayoutRect IssueValidityRect;
    LayoutRect NumberRect;
    int32_t LinesCompacted = 0;
};

} // namespace ocrelle

#pragma once
// Fixtures of the line-segmentation tests: box lists drawn by code, and
// comparisons of boxes with the generator's ground truth.
#include "components.h"
#include "docgen.h"

#include <vector>

namespace linefix {

struct Ink {
    int left, top, right, bottom; // right and bottom excluded
};

// Boxes as labelling gives them: the ink drawn solid into a line bitmap.
inline ocrelle::CharBoxes Label(int w, int h, const std::vector<Ink>& ink)
{
    ocrelle::LineBitmap b;
    b.allocate(w, h);
    for (const Ink& k : ink)
        for (int r = k.top; r < k.bottom; ++r)
            for (int c = k.left; c < k.right; ++c)
                b.set(c, r);
    return ocrelle::FindComponents(b, {0, 0, w, h});
}

inline std::vector<int> Lefts(const ocrelle::CharBoxes& b)
{
    std::vector<int> v;
    for (const auto& x : b)
        v.push_back(x.Left);
    return v;
}

// The printed characters of a line from `first` on, spaces left out.
inline std::vector<docgen::Box> Printed(const docgen::LineTruth& l, std::size_t first = 0)
{
    std::vector<docgen::Box> v;
    for (std::size_t i = first; i < l.chars.size(); ++i)
        if (l.chars[i].text != u" ")
            v.push_back(l.chars[i].box);
    return v;
}

// One box per character, each centred on its character.
inline bool OnCharacters(const ocrelle::CharBoxes& out, const std::vector<docgen::Box>& chars)
{
    if (out.size() != chars.size())
        return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int centre = (out[i].Left + out[i].Right) / 2;
        if (centre < chars[i].left || centre > chars[i].right)
            return false;
    }
    return true;
}

} // namespace linefix

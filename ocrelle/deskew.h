#pragma once
// A page lying askew on the scanner's glass: its angle found from the ink
// of a reduced, locally thresholded copy and taken out before any layout
// measures rows and columns.
#include "workimage.h"

namespace ocrelle {

// The angle in degrees (positive: the page turned clockwise, text falling
// to the right) within +-MaxSkewDegrees; 0 when the page shows no ink.
double EstimateSkew(const WorkImage& image);

// Turns the working image straight about its centre when its skew is at
// least MinSkewDegrees: smaller angles read as well as a straight page, and
// the short lines of a second-generation card give a straight page an
// estimate of up to about 0.45 degree, so straight pages stay byte for byte
// as loaded. What the
// turn uncovers repeats the nearest edge pixel. Returns the angle taken out.
double DeskewWorkImage(WorkImage& image);
// Turns the image by degrees (as estimated) about its centre, whatever the angle.
void TurnWorkImage(WorkImage& image, double degrees);

inline constexpr double MaxSkewDegrees = 4.0;
inline constexpr double MinSkewDegrees = 0.5;

} // namespace ocrelle

#pragma once
// Wrapped Chinese text with room between its lines. A label draws its lines
// at the spacing of its font's first face, which for a Latin face leaves
// the full-height Chinese characters of two lines almost touching.
class QLabel;

// The label keeps its text, font, colour and alignment; only its lines are
// set further apart. The label owns what draws it.
void DrawWithRoomyLines(QLabel* label);

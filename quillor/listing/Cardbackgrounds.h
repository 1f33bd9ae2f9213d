#pragma once
// The background pictures of the card face and back, 1008 x 638 each:
// drawn once, then shared.
#include <QImage>

// A blank face: light blue and pink guilloche inside rounded corners.
const QImage& CardFaceBackground();
// The back: emblem, title lines, a wall drawing, and the captions of the
// two value rows (签发机关, 有效期限).
const QImage& CardBackBackground();

inline constexpr int CardBackgroundWidth = 1008;
inline constexpr int CardBackgroundHeight = 638;

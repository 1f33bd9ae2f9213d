#pragma once
// Fonts of the card images, given as Windows font heights: a negative
// height is the character height, a positive one the cell height (ascent
// plus descent). The Windows faces are mapped to the installed CJK faces.
#include <QFont>
#include <QString>

// The faces the card images use.
inline const QString CardFace = QStringLiteral("黑体");
inline const QString CardNumberFace = QStringLiteral("Lucida Sans Unicode");
inline const QString ReadTimeFace = QStringLiteral("宋体");

// Weight 400, no italic, underline or strike-out; 0 keeps the face's default size.
QFont CardFont(const QString& face, int windowsHeight);

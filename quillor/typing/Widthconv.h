#pragma once
// Full-width and half-width forms of typed text. The full-width forms are
// those of GBK: row 0xA3 for printable ASCII, 0xA1A1 for the blank.
#include <QString>

// Full-width ASCII forms and the ideographic space to their ASCII forms.
QString FullWidthToHalfWidth(const QString& text);
// Printable ASCII and the blank to their full-width forms.
QString HalfWidthToFullWidth(const QString& text);

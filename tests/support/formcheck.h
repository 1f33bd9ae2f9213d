#pragma once
// What a user would see wrong in a form laid out on the display.
#include <QString>
#include <QStringList>

class QWidget;

namespace testsupport {

// Texts wider than their control, by name.
QStringList clippedTexts(QWidget* root);
// Controls cut by the edge of what holds them (a group's frame with a
// margin) and controls that cover one another, by name.
QStringList misplacedControls(QWidget* root);
// Saves the form as drawn under the name in QUILLOR_SCREENSHOTS, when set.
void saveScreenshot(QWidget* form, const QString& name);

} // namespace testsupport

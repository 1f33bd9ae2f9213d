#pragma once
// Driving the program's windows under X with xdotool, for the scan tests.
#include "toplevelwindows.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace testsupport {

// xdotool's exit code, or -1 when it did not finish.
int xdotool(const QStringList& args);
// The last window whose title is exactly this one.
std::optional<systemlayer::WindowId> windowNamed(const QString& title);
// Keeps a screenshot where the test command keeps them, when asked.
void keepShot(const QImage& shot, const QString& name);

} // namespace testsupport

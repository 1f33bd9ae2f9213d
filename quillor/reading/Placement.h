#pragma once
// Where the program's windows open.
class QWidget;

// Puts the window in the middle of the screen's work area, where it opens
// from then on (the window manager's own placement no longer applies).
void CentreOnScreen(QWidget* window);

#pragma once
// No exception may leave a Qt slot or event handler: each handler runs its
// body through this, which shows an escaping error as the program's error
// display (owned by the given window) and returns normally.
#include <functional>

class QWidget;
class QString;

void RunGuarded(QWidget* owner, const std::function<void()>& body);

// The program's display of an error that no handler took care of.
void ShowUnhandledError(QWidget* owner, const QString& text);

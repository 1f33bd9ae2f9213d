#pragma once
// Libraries and programs of the suite that are loaded or started by name:
// looked for in the program folder first, then beside the executable, then
// (libraries only) on the normal library path.
#include <QString>

class QLibrary;

namespace systemlayer {

// Loads lib<name>.so into `library`. False when it is found nowhere.
bool loadProgramLibrary(QLibrary& library, const QString& name);

// The absolute path of one of the suite's programs, or empty when it is in
// neither folder.
QString programPath(const QString& name);

} // namespace systemlayer

#pragma once
#include <QString>

namespace systemlayer {

// Quillor's program folder, absolute and ending in "/": the folder named by
// QUILLOR_HOME when set, else the folder of the running executable. It holds
// schema.ini, the databases and the work files.
QString programFolder();

} // namespace systemlayer

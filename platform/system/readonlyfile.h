#pragma once
// Read-only as Windows sees a file: no write permission for anyone, which
// holds for root too, or none for us.
#include <QFileInfo>

namespace systemlayer {

// False for a file that does not exist.
bool isReadOnlyFile(const QFileInfo& info);

} // namespace systemlayer

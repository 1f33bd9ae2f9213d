/*
 * Tests the permission bits besides isWritable(), because root may write whatever the bits say.
 */
#include "readonlyfile.h"

namespace systemlayer {

bool isReadOnlyFile(const QFileInfo& info)
{
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.exists() && (!info.isWritable() || !(info.permissions() & writeBits));
}

} // namespace systemlayer

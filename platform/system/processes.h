#pragma once
// The running processes, from /proc/<pid>/exe.
#include <QString>
#include <optional>

namespace systemlayer {

// The full path of this program's executable file.
QString ownProgramPath();

// Counts the processes whose program file name (without folder) equals
// fileName without regard to case, this process included, stopping as soon
// as `limit` are found. Processes of other users that cannot be looked at
// are not counted. Nothing when /proc cannot be read.
std::optional<int> countProcessesNamed(const QString& fileName, int limit);

} // namespace systemlayer

#include "Savedids.h"

#include <algorithm>
#include <cstring>

namespace {

// IDs are compared as text up to the NUL, never beyond the field.
auto sameId(const char* idCode)
{
    return [idCode](const SavedIds::Node& node) {
        return std::strncmp(node.IdCode, idCode, SavedIds::IdCodeSize - 1) == 0;
    };
}

} // namespace

bool SavedIds::SavedWithinInterval(const char* idCode, std::int32_t readTime, int intervalMinutes) const
{
    const auto node = std::find_if(nodes_.begin(), nodes_.end(), sameId(idCode));
    if (node == nodes_.end())
        return false;
    // In 64 bits: read times at both ends of the range must not wrap around.
    const std::int64_t elapsed = std::int64_t(readTime) - node->ReadTime;
    return elapsed >= 0 && elapsed <= std::int64_t(intervalMinutes) * 60;
}

void SavedIds::RememberSavedId(const char* idCode, std::int32_t readTime)
{
    const auto node = std::find_if(nodes_.begin(), nodes_.end(), sameId(idCode));
    if (node != nodes_.end()) {
        node->ReadTime = readTime;
        return;
    }
    if (nodes_.size() >= std::size_t(MaxNodes))
        nodes_.pop_front();
    Node added;
    std::strncpy(added.IdCode, idCode, IdCodeSize - 1);
    added.ReadTime = readTime;
    nodes_.push_back(added);
}

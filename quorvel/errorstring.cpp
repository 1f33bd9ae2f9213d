#include <cstring>

#include "messages.h"
#include "quorvel.h"

namespace {

constexpr size_t WorkBufferSize = 1024;

// Document-manager codes carry the facility 4 in bits 16-28 (the top three
// bits are ignored) and an id offset by 0x1000 up to 0x2000; their range has
// no fallback. Codes below 0x1000 are the table's ids. Anything else would be
// a system text, and Linux has none to give.
std::string_view TextOfCode(uint32_t code)
{
    const uint32_t low = code & 0xFFFF;
    if (low >= 0x1000 && low <= 0x3000 && (code & 0x1FFF0000) == 0x00040000)
        return quorvel::FindMessage(low <= 0x2000 ? low - 0x1000 : low);
    if (code < 0x1000) return quorvel::FindMessage(code);
    return {};
}

}  // namespace

extern "C" int32_t GetErrorString(uint32_t code, char* buffer, int32_t size)
{
    if (!buffer || size <= 0) return 0;
    std::memset(buffer, 0, static_cast<size_t>(size));

    char work[WorkBufferSize] = {};
    size_t n = 0;
    const std::string_view text = TextOfCode(code);
    if (!text.empty() && text.size() < WorkBufferSize) {
        std::memcpy(work, text.data(), text.size());
        n = text.size();
    }
    if (n == 0 || n >= static_cast<size_t>(size)) return 0;
    std::memcpy(buffer, work, n);
    return static_cast<int32_t>(n);
}

/*
 * Bounded appends for the per-line arrays, and two process-wide objects, each built on first call.
 */
#include "state.h"

namespace ocrelle {

bool RecogCharLine::append(const RecogCharResult& c)
{
    // A negative Count is refused too, as it would index before the array.
    if (Count < 0 || Count >= MaxLineChars)
        return false;
    Chars[Count++] = c;
    return true;
}

bool CharCellLine::append(const CharCellImage& c)
{
    if (Count < 0 || Count >= MaxLineChars)
        return false;
    Cells[Count++] = c;
    return true;
}

RecognitionState& State()
{
    static RecognitionState state;
    return state;
}

std::recursive_mutex& ExportMutex()
{
    static std::recursive_mutex m;
    return m;
}

} // namespace ocrelle

#pragma once
// Trimming as the original string routines did it: blanks and every
// control character (all codes up to 0x20) go at both ends, nothing else.
#include <QString>

inline QString TrimBlanksAndControls(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

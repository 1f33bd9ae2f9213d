#pragma once
// The recording typist's events of a text delivered at once into an
// ordinary window: one code per character, paced 10 or 20 ms.
#include "gbk_qt.h"
#include "typist.h"

#include <vector>

inline std::vector<typing::RecordingTypist::Event> imeText(const QString& text)
{
    using E = typing::RecordingTypist::Event;
    std::vector<E> out;
    const QByteArray b = gbk::encode(text);
    for (qsizetype i = 0; i < b.size();) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80) {
            out.push_back({E::ImeChar, c, 1});
            out.push_back({E::Pause, 10});
            i += 1;
        } else {
            out.push_back({E::ImeChar, long(c) << 8 | static_cast<unsigned char>(b[i + 1]), 0});
            out.push_back({E::Pause, 20});
            i += 2;
        }
    }
    return out;
}

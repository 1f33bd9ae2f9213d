#pragma once
// The steps of the typing sequences as stored in schema.ini: the automatic
// typing after a read ([AutoRecord]) and the custom hot-key sequences
// (sections "1" to "8"). A line is read after it is changed to upper case.
#include "settings/Steptable.h"

#include <QString>

// What one stored step line does.
struct StepAction {
    enum Kind {
        Nothing,    // an empty line or no token: types nothing
        Key,        // a key pressed and released, then pauseMs
        ControlKey, // blank, tab or return, delivered by the window's rule
        Pause,      // pauseMs and nothing else
        Field,      // a card field by token
        Text,       // a text of the user's, typed as written
    } kind = Nothing;
    int code = 0;    // the virtual key or the control character
    int pauseMs = 0;
    QString token;   // the field's token
    QString text;    // the custom text
    bool operator==(const StepAction&) const = default;
};

// A line of [AutoRecord].
StepAction AutoRecordStep(const QString& line);
// A line of a custom sequence: also YEAR, MONTH, DAY, PageDown, DownArrow,
// the pause item "延时" n "毫秒" and any other text. A pause without a whole
// number before "毫秒" throws the conversion error.
StepAction CustomSequenceStep(const QString& line);


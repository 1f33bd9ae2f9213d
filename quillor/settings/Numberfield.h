#pragma once
// The filter of the dialog's two number fields (minutes and seconds, at
// most 60): what a typed character does to the field's text.
#include <QString>

enum class NumberKey {
    Pass,    // the field takes the character (its length limit still applies)
    Drop,    // neither a digit nor backspace
    TooLarge // the text it would give exceeds the limit: a message, then dropped
};

// text: the field's text; the selection (length 0: none) or else the caret
// position says where the character goes.
NumberKey CheckNumberKey(const QString& text, int selectionStart, int selectionLength, int caret, QChar key, int limit);

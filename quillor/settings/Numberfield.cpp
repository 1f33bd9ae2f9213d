/*
 * Judges a typed key by the text it would produce: with limit 60, typing 5 after 6 gives 65 and
 * TooLarge. Backspace passes without that test.
 */
#include "Numberfield.h"

NumberKey CheckNumberKey(const QString& text, int selectionStart, int selectionLength, int caret, QChar key, int limit)
{
    if (key == u'\b')
        return NumberKey::Pass;
    if (key < u'0' || key > u'9')
        return NumberKey::Drop;
    QString next = text;
    if (selectionLength > 0)
        next.replace(selectionStart, selectionLength, key);
    else
        next.insert(qBound(0, caret, int(text.size())), key);
    bool ok = false;
    const long long value = next.toLongLong(&ok);
    return ok && value > limit ? NumberKey::TooLarge : NumberKey::Pass;
}

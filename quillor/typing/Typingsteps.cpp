/*
 * Turns one stored line of a typing sequence into a StepAction. Both public functions compare the
 * whole upper-cased line with shared tables, keys before card fields, and return the step of the
 * match. An automatic line without a match gives Nothing, while a custom line can also be a key
 * alias, a pause, a part of the birth date or literal text.
 */
#include "Typingsteps.h"

#include "reading/Conversion.h"

#include <algorithm>

namespace {

struct KeyToken {
    const char* token;
    StepAction::Kind kind;
    int code;
    int pauseMs;
};

// In the order they are tried.
constexpr KeyToken KeyTokens[] = {
    {"END", StepAction::Key, 0x23, 50},       {"HOME", StepAction::Key, 0x24, 50},
    {"RIGHT-ARROW", StepAction::Key, 0x27, 50}, {"LEFT-ARROW", StepAction::Key, 0x25, 50},
    {"DOWN-ARROW", StepAction::Key, 0x28, 50}, {"UP-ARROW", StepAction::Key, 0x26, 50},
    {"SPACE", StepAction::ControlKey, 0x20, 0}, {"PGDN", StepAction::Key, 0x22, 50},
    {"PGUP", StepAction::Key, 0x21, 50},       {"TAB", StepAction::ControlKey, 0x09, 0},
    {"ENTER", StepAction::ControlKey, 0x0D, 0},
};

constexpr const char* FieldTokens[] = {"NAME",   "SEX",    "NATIONALITY", "BIRTHDAY",    "ADDRESS",
                                       "IDCODE", "AGENCY", "EXPIRE",      "EXPIRESTART", "EXPIREEND"};
constexpr const char* BirthTokens[] = {"YEAR", "MONTH", "DAY"};

// Writes step only on a match. Nothing is trimmed, so "END" followed by a blank is no key.
bool keyStep(const QString& upper, StepAction& step)
{
    for (const KeyToken& k : KeyTokens)
        if (upper == QLatin1String(k.token)) {
            step = {k.kind, k.code, k.pauseMs};
            return true;
        }
    return false;
}

template <std::size_t N>
bool fieldStep(const QString& upper, const char* const (&tokens)[N], StepAction& step)
{
    for (const char* t : tokens)
        if (upper == QLatin1String(t)) {
            step = {StepAction::Field};
            step.token = upper;
            return true;
        }
    return false;
}

} // namespace

StepAction AutoRecordStep(const QString& line)
{
    const QString upper = line.toUpper();
    StepAction step;
    if (keyStep(upper, step) || fieldStep(upper, FieldTokens, step))
        return step;
    return {};
}

StepAction CustomSequenceStep(const QString& line)
{
    const QString upper = line.toUpper();
    StepAction step;
    if (keyStep(upper, step))
        return step;
    // The same key code as PGDN, but with a pause of 30 instead of 50.
    if (upper == QLatin1String("PAGEDOWN"))
        return {StepAction::Key, 0x22, 30};
    if (upper == QLatin1String("DOWNARROW"))
        return {StepAction::Key, 0x28, 30};
    // The marker is looked for anywhere in the line and before plain text, so a longer text that
    // contains it becomes a pause. In "延时500毫秒" from is 2 and end is 5, which leaves "500";
    // without the closing unit, all that follows the marker is converted.
    const qsizetype delay = line.indexOf(QStringLiteral("延时"));
    if (delay >= 0) {
        const qsizetype from = delay + 2;
        const qsizetype end = line.indexOf(QStringLiteral("毫秒"), from);
        const int ms = DecimalValueOrThrow(end < 0 ? line.mid(from) : line.mid(from, end - from));
        return {StepAction::Pause, 0, std::clamp(ms, 0, MaxPauseMs)};
    }
    if (fieldStep(upper, FieldTokens, step) || fieldStep(upper, BirthTokens, step))
        return step;
    if (line.isEmpty())
        return {};
    // Keeps line, not upper, so the user's own letter case is typed.
    step = {StepAction::Text};
    step.text = line;
    return step;
}

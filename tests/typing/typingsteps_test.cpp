// Stored step lines to the steps they stand for.
#include "reading/Conversion.h"
#include "typing/Typingsteps.h"

#include <gtest/gtest.h>

namespace {

TEST(TypingSteps, LinesOfBothKinds)
{
    // One line is read by both kinds of typing, which may take it differently.
    struct Case {
        const char* line;
        StepAction autoStep;
        StepAction customStep;
    };
    auto key = [](int code, int ms) { return StepAction{StepAction::Key, code, ms}; };
    auto control = [](int code) { return StepAction{StepAction::ControlKey, code, 0}; };
    auto field = [](const char* token) {
        StepAction s{StepAction::Field};
        s.token = QString::fromLatin1(token);
        return s;
    };
    auto text = [](const char* t) {
        StepAction s{StepAction::Text};
        s.text = QString::fromUtf8(t);
        return s;
    };
    // A default step stands for a line that does nothing.
    const StepAction none;
    // Names match in any case, and a field keeps its token in capitals. A line that is no known
    // name is typed as it stands by a custom sequence and ignored by the automatic typing. PgDn
    // and PageDown are the same key, 0x22, but PgDn waits 50 ms in both kinds, while PageDown
    // waits 30 and is custom only. An empty line is no step, not an empty text.
    const Case cases[] = {
        {"End", key(0x23, 50), key(0x23, 50)},
        {"right-arrow", key(0x27, 50), key(0x27, 50)},
        {"PgDn", key(0x22, 50), key(0x22, 50)},
        {"Tab", control(0x09), control(0x09)},
        {"Space", control(0x20), control(0x20)},
        {"Enter", control(0x0D), control(0x0D)},
        {"PageDown", none, key(0x22, 30)},
        {"DownArrow", none, key(0x28, 30)},
        {"Name", field("NAME"), field("NAME")},
        {"EXPIRESTART", field("EXPIRESTART"), field("EXPIRESTART")},
        {"YEAR", none, field("YEAR")},
        {"abc", none, text("abc")},
        {"住址：", none, text("住址：")},
        {"", none, none},
        {"延时500毫秒", none, StepAction{StepAction::Pause, 0, 500}},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(AutoRecordStep(line), c.autoStep) << c.line;
        EXPECT_EQ(CustomSequenceStep(line), c.customStep) << c.line;
    }
    // The words of a pause without digits between them are an error, not text to type.
    EXPECT_THROW(CustomSequenceStep(QStringLiteral("延时毫秒")), ConversionError);
}

} // namespace

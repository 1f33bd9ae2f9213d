// The typing primitives on the recording typist: the events each delivery
// mode produces, their pacing, and the title rules.
#include "typing/Typingprimitives.h"

#include "gbk_qt.h"

#include <gtest/gtest.h>

namespace {

using typing::RecordingTypist;
using E = RecordingTypist::Event;

// Events are compared by kind, code and parameter, so an expected list has to match the recorded
// one in all three and in its order.
E ch(long code, long param) { return {E::Char, code, param}; }
E ime(long code, long param) { return {E::ImeChar, code, param}; }
E pause(long ms) { return {E::Pause, ms}; }
E down(long vk) { return {E::KeyDown, vk}; }
E up(long vk) { return {E::KeyUp, vk}; }

constexpr const char* Browser = "用户登记 - Chromium";
constexpr const char* Notepad = "无标题 - 记事本";

struct TitleCase {
    const char* title;
    bool posted;
};

// The mode follows from a part of the title, whatever its case: "report - microsoft word" matches
// as well as the capitalised form, and "UltraEdit-32" as well as "ultraedit". An Excel title
// shares "Microsoft" with Word and still does not count, nor does an empty title.
TEST(TypingPrimitives, TitleDecidesTheDeliveryMode)
{
    const TitleCase cases[] = {
        {"Report.doc - Microsoft Word", true}, {"report - microsoft word", true}, {"a.txt - UltraEdit-32", true},
        {"a.txt - ultraedit", true},           {Notepad, true},                    {"Book1 - Microsoft Excel", false},
        {Browser, false},                      {"", false},
    };
    for (const TitleCase& c : cases) {
        TypingPrimitives p;
        // The title is stored by hand here, without a typing call that would look it up first.
        p.ForegroundTitle = QString::fromUtf8(c.title);
        EXPECT_EQ(p.TakesPostedChars(), c.posted) << c.title;
    }
}

struct TextCase {
    const char* title;
    const char* text; // UTF-8, typed as GBK
    // What typed() has to return: characters, keys and pauses, without the window lookups and the
    // joining of the focus that rec.events holds as well.
    std::vector<E> events;
};

TEST(TypingPrimitives, TextsAreDeliveredCharacterByCharacter)
{
    // The same name shows both modes. 张 is the bytes D5 C5 in GBK: the browser gets one code, 0xD5
    // << 8 | 0xC5 = 0xD5C5, with parameter 0, while the editor gets the two bytes as separate
    // characters with parameter 1. Either way a single pause of 20 ms follows the whole character,
    // never one between its bytes.
    const TextCase cases[] = {
        // Digits and hyphens at once, 10 ms apart.
        {Browser, "19-5", {ime('1', 1), pause(10), ime('9', 1), pause(10), ime('-', 1), pause(10), ime('5', 1), pause(10)}},
        // 张三: one code each with the lead byte high, 20 ms apart.
        {Browser, "张三", {ime(0xD5C5, 0), pause(20), ime(0xC8FD, 0), pause(20)}},
        {Notepad, "张三", {ch(0xD5, 1), ch(0xC5, 1), pause(20), ch(0xC8, 1), ch(0xFD, 1), pause(20)}},
        // A blank is a character of its own: the capital after it is not swallowed.
        {Browser, "Li Si", {ime('L', 1), pause(10), ime('i', 1), pause(10), ime(' ', 1), pause(10), ime('S', 1), pause(10),
                            ime('i', 1), pause(10)}},
        {Notepad, "a,b", {ch('a', 1), pause(10), ch(',', 1), pause(10), ch('b', 1), pause(10)}},
        {Browser, "#", {ime('#', 1), pause(10)}},
        {Notepad, "#", {ch('#', 1), pause(10)}},
        {Browser, "", {}},
    };
    for (const TextCase& c : cases) {
        // The recorder is not handed to the primitives, yet receives their events, so it has to
        // exist before the typing starts and outlive it.
        RecordingTypist rec;
        rec.title = QString::fromUtf8(c.title);
        TypingPrimitives p;
        p.TypeIntoForegroundWindow(gbk::encode(QString::fromUtf8(c.text)));
        // The typing call fetches the title itself and keeps it; the delivery mode of this text
        // depends on that fresh title.
        EXPECT_EQ(p.ForegroundTitle, rec.title);
        EXPECT_EQ(rec.typed(), c.events) << c.text << " into " << c.title;
    }
}

TEST(TypingPrimitives, EmptyTextStillLooksUpAndJoinsTheFocus)
{
    RecordingTypist rec;
    rec.title = QStringLiteral("  标题  ");
    TypingPrimitives p;
    p.TypeIntoForegroundWindow(QByteArray());
    EXPECT_EQ(p.ForegroundTitle, QStringLiteral("标题"));
    // The recorder's own window is 1 and its focus 2. The join comes before the question for the
    // focus, and the detach names the window that was joined.
    const std::vector<E> expected = {{E::Foreground, 1}, {E::Attach, 1}, {E::Focus, 2}, {E::Detach, 1}};
    EXPECT_EQ(rec.events, expected);
}

TEST(TypingPrimitives, NothingIsTypedWithoutAWindowOrFocus)
{
    {
        RecordingTypist rec;
        // Handle 0 stands for no window; below, a focus of 0 ends the typing in the same way
        // although a window is in front.
        rec.foreground = 0;
        TypingPrimitives p;
        p.TypeIntoForegroundWindow("123");
        EXPECT_TRUE(rec.typed().empty());
    }
    {
        RecordingTypist rec;
        rec.focus = 0;
        TypingPrimitives p;
        p.TypeIntoForegroundWindow("123");
        EXPECT_TRUE(rec.typed().empty());
    }
}

// Plain text is still delivered when the join is refused, but WithFocusedWindow then returns false
// without calling its function.
TEST(TypingPrimitives, AFailedJoinStillTypesButSkipsASequenceStep)
{
    RecordingTypist rec;
    rec.attachGranted = false;
    TypingPrimitives p;
    p.TypeIntoForegroundWindow("7");
    EXPECT_EQ(rec.typed(), (std::vector<E>{ime('7', 1), pause(10)}));

    // Dropping the events of the first half lets the last check compare the full list of the
    // second.
    rec.events.clear();
    bool ran = false;
    EXPECT_FALSE(p.WithFocusedWindow([&](typing::WindowHandle) { ran = true; }));
    EXPECT_FALSE(ran);
    // No detach after a join that failed.
    EXPECT_EQ(rec.events, (std::vector<E>{{E::Foreground, 1}, {E::Attach, 1}}));
}

TEST(TypingPrimitives, LeadByteAtTheEndIsNotSent)
{
    RecordingTypist rec;
    rec.title = QString::fromUtf8(Browser);
    TypingPrimitives p;
    // 0xD5 opens a two-byte character whose second byte is not there. It is dropped together with
    // its pause, and the 1 before it is typed as usual.
    p.TypeIntoForegroundWindow(QByteArray("1\xD5", 2));
    EXPECT_EQ(rec.typed(), (std::vector<E>{ime('1', 1), pause(10)}));
}

TEST(TypingPrimitives, ControlKeysByMode)
{
    RecordingTypist rec;
    TypingPrimitives p;
    p.ForegroundTitle = QString::fromUtf8(Notepad);
    // The mode comes from the stored ForegroundTitle, not from the window now in front: the
    // recorder's title is never set here. An editor gets one character with parameter 0 and no
    // pause; another window gets a key press, a release and 50 ms.
    p.TypeControlKey(2, 0x09);
    EXPECT_EQ(rec.typed(), (std::vector<E>{ch(0x09, 0)}));

    rec.events.clear();
    p.ForegroundTitle = QString::fromUtf8(Browser);
    p.TypeControlKey(2, 0x09);
    EXPECT_EQ(rec.typed(), (std::vector<E>{down(0x09), up(0x09), pause(50)}));
}

TEST(TypingPrimitives, HeldModifierIsReleasedOnlyWhenDown)
{
    RecordingTypist rec;
    TypingPrimitives p;
    p.ReleaseHeldModifier(QStringLiteral("CTRL"));
    EXPECT_TRUE(rec.typed().empty());

    // Shift and Alt are held, Control is not. A held key is released by a press and a release
    // together, while CTRL and 无 leave no event.
    rec.keysDown = {0x10, 0x12};
    p.ReleaseHeldModifier(QStringLiteral("SHIFT"));
    p.ReleaseHeldModifier(QStringLiteral("ALT"));
    p.ReleaseHeldModifier(QStringLiteral("CTRL"));
    p.ReleaseHeldModifier(QStringLiteral("无"));
    EXPECT_EQ(rec.typed(), (std::vector<E>{down(0x10), up(0x10), down(0x12), up(0x12)}));
}

TEST(TypingPrimitives, PasteIsControlV)
{
    RecordingTypist rec;
    TypingPrimitives p;
    p.PasteFromClipboard();
    // Control encloses the V: it goes down first and comes up last, or the window would see a
    // plain V. Neither this nor PressKey adds a pause.
    EXPECT_EQ(rec.typed(), (std::vector<E>{down(0x11), down(0x56), up(0x56), up(0x11)}));
    rec.events.clear();
    p.PressKey(0x28);
    EXPECT_EQ(rec.typed(), (std::vector<E>{down(0x28), up(0x28)}));
}

} // namespace

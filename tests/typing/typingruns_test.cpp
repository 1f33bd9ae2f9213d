// The automatic typing after a read and the custom hot-key sequences on the
// main window, typed into the recording typist.
#include "cyclefixture.h"

#include "reading/Forms.h"
#include "reading/Mainform.h"
#include "settings/Setdlg.h"
#include "reading/Conversion.h"
#include "gbk_qt.h"
#include "profile.h"
#include "typedevents.h"

#include <gtest/gtest.h>

namespace {

using typing::RecordingTypist;
using E = RecordingTypist::Event;

// A posted character usually carries parameter 1; control characters such as Enter pass 0
// explicitly.
E ch(long code, long param = 1) { return {E::Char, code, param}; }
E pause(long ms) { return {E::Pause, ms}; }
E down(long vk) { return {E::KeyDown, vk}; }
E up(long vk) { return {E::KeyUp, vk}; }

std::vector<E> imeText(const char* utf8) { return ::imeText(QString::fromUtf8(utf8)); }

std::vector<E> join(std::initializer_list<std::vector<E>> parts)
{
    std::vector<E> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives each test a form with known labels and a recorder in place of the real typist. Tests write
// their steps into schema.ini, start a run on the form and compare what was recorded.
class TypingRuns : public testsupport::CycleTest {
protected:
    void SetUp() override
    {
        create();
        // No editor's name is in this title, so texts arrive as whole character codes unless a
        // test changes it.
        rec.title = QStringLiteral("登记 - Chromium");
        TMainForm& f = form();
        f.Lname->setText(QStringLiteral("张三"));
        f.Lsex->setText(QStringLiteral("男"));
        f.Lnationality->setText(QStringLiteral("汉"));
        f.Lbirthyear->setText(QStringLiteral("1980"));
        f.Lbirthmonth->setText(QStringLiteral("05"));
        f.Lbirthday->setText(QStringLiteral("07"));
        f.Lidcode->setText(QStringLiteral("110101198005070011"));
        // Start and end lie ten years apart, which the format that types years turns into 10年.
        f.Lexpire->setText(QStringLiteral("2006.07.12-2016.07.12"));
    }

    void set(const QString& section, const QString& key, const QString& value)
    {
        // A failed assertion leaves this helper alone, not the calling test, which goes on with
        // the old value.
        ASSERT_TRUE(profile::writeString(inst.file(QStringLiteral("schema.ini")), section, key, value));
    }
    // Step keys count from 0. Without a count of its own the list's length is written; a test
    // passes one to claim more steps than there are, or something that is no number. Lines of an
    // earlier, longer list stay in the file, and the new Count keeps them out of the run.
    void steps(const QString& section, const QStringList& lines, const QString& count = {})
    {
        set(section, QStringLiteral("Count"), count.isEmpty() ? QString::number(lines.size()) : count);
        for (int i = 0; i < lines.size(); ++i)
            set(section, QString::number(i), lines[i]);
    }
    void slot(int s, const QString& key, const QStringList& lines, const QString& available = QStringLiteral("TRUE"))
    {
        const QString section = QString::number(s);
        set(section, QStringLiteral("Available"), available);
        set(section, QStringLiteral("Key"), key);
        // The formats are written out because a field step whose format key is missing raises an
        // error instead of falling back to a default.
        for (const char* k : {"DateFormat", "ExpireFormat", "SexFormat", "NationalityFormat", "NameFormat",
                              "AddressFormat", "NewAddress", "CodeFormat", "AgencyFormat"})
            set(section, QString::fromLatin1(k), QStringLiteral("0"));
        set(section, QStringLiteral("ExpireEndFormat"), QStringLiteral("-1"));
        steps(section, lines);
    }

    RecordingTypist rec;
};

TEST_F(TypingRuns, AutoRecordTypesItsStepsWithTheirPauses)
{
    // Six lines under a Count of 8, so steps 6 and 7 find no line. PageDown is known to the custom
    // sequences but not to the automatic typing, and Nonsense to neither as a key; both type
    // nothing here.
    steps(QStringLiteral("AutoRecord"), {QStringLiteral("NAME"), QStringLiteral("tab"), QStringLiteral("SEX"),
                                         QStringLiteral("PageDown"), QStringLiteral("Down-Arrow"), QStringLiteral("Nonsense")},
          QStringLiteral("8"));
    form().RunAutoRecord();
    EXPECT_EQ(rec.typed(), join({imeText("张三"), {down(0x09), up(0x09), pause(50)}, imeText("男"),
                                 {down(0x28), up(0x28), pause(50)}}));
    // Every step looks for the window in front anew, the missing ones too.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), E{E::Foreground, 1}), 8);
}

TEST_F(TypingRuns, AutoRecordTakesTheLiveFormatsAndTheEditorsRule)
{
    // The formats come from the settings dialog as it stands, since the test writes none to the
    // file. Index 2 types 汉 as 1, and index 1 turns 2006 to 2016 into 10年.
    SetDlg->NationalityFormatComboBox->setCurrentIndex(2);
    SetDlg->ExpireFormatComboBox->setCurrentIndex(1);
    rec.title = QStringLiteral("a.txt - 记事本");
    steps(QStringLiteral("AutoRecord"), {QStringLiteral("NATIONALITY"), QStringLiteral("Enter"), QStringLiteral("EXPIRE")});
    form().RunAutoRecord();
    const QByteArray years = gbk::encode(QStringLiteral("年"));
    // The editor's title switches to posted characters: Enter is 0x0D with parameter 0 and no
    // pause, and 年 goes out as its two GBK bytes followed by one pause of 20 ms.
    EXPECT_EQ(rec.typed(), (std::vector<E>{ch('1'), pause(10), ch(0x0D, 0), ch('1'), pause(10), ch('0'), pause(10),
                                           ch(static_cast<unsigned char>(years[0])), ch(static_cast<unsigned char>(years[1])),
                                           pause(20)}));
}

TEST_F(TypingRuns, AutoRecordCountThatIsNoNumberTypesNothing)
{
    // With x1 the run stops before it even looks for a window, so the recorder holds no event at
    // all and needs no clearing before the next run.
    steps(QStringLiteral("AutoRecord"), {QStringLiteral("NAME")}, QStringLiteral("x1"));
    form().RunAutoRecord();
    EXPECT_TRUE(rec.events.empty());
    steps(QStringLiteral("AutoRecord"), {QStringLiteral("NAME")}, QStringLiteral("2000000000"));
    form().RunAutoRecord();
    // Each step looks up the window once, so the number of lookups is the number of steps run: two
    // billion are cut to the limit.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), E{E::Foreground, 1}), MaxTypingSteps);
}

TEST_F(TypingRuns, SlotsWithTheKeyRunInOrder)
{
    // Slots 2 and 5 run, in this order. Slot 3 is switched off by FALSE, slot 4 has its key in
    // another case and does not match, and the small-letter false of slot 5 does not switch it
    // off.
    slot(2, QStringLiteral("CTRL+F5"), {QStringLiteral("abc")});
    slot(3, QStringLiteral("CTRL+F5"), {QStringLiteral("NAME")}, QStringLiteral("FALSE"));
    slot(4, QStringLiteral("ctrl+F5"), {QStringLiteral("NAME")});
    slot(5, QStringLiteral("CTRL+F5"), {QStringLiteral("name"), QStringLiteral("延时500毫秒"), QStringLiteral("PageDown")},
         QStringLiteral("false"));
    form().RunCustomSequence(QStringLiteral("CTRL+F5"));
    // PageDown in a custom sequence is followed by 30 ms, not the 50 of the other key names.
    EXPECT_EQ(rec.typed(), join({imeText("abc"), imeText("张三"), {pause(500), down(0x22), up(0x22), pause(30)}}));
}

TEST_F(TypingRuns, HeldModifierIsReleasedUnlessTheWindowTakesPostedCharacters)
{
    slot(1, QStringLiteral("CTRL+F5"), {QStringLiteral("YEAR")});
    rec.keysDown = {0x11};
    form().RunCustomSequence(QStringLiteral("CTRL+F5"));
    // The release comes before the first character, so that the text is not taken as Control
    // combinations.
    EXPECT_EQ(rec.typed(), join({{down(0x11), up(0x11)}, imeText("1980")}));

    rec.events.clear();
    rec.title = QStringLiteral("a.txt - UltraEdit");
    form().RunCustomSequence(QStringLiteral("CTRL+F5"));
    ASSERT_FALSE(rec.typed().empty());
    // The run opens with the first digit of 1980, with no key event ahead of it.
    EXPECT_EQ(rec.typed().front(), ch('1'));
}

TEST_F(TypingRuns, ScannedDocumentsSkipWhatTheyDoNotHave)
{
    slot(1, QStringLiteral("F7"), {QStringLiteral("NATIONALITY"), QStringLiteral("BIRTHDAY"), QStringLiteral("DAY"),
                                   QStringLiteral("EXPIRE")});
    set(QStringLiteral("1"), QStringLiteral("DateFormat"), QStringLiteral("2"));
    form().DocumentType = 2;
    form().RunCustomSequence(QStringLiteral("F7"));
    // Of the four steps only the birthday leaves text, and that without a day although the label
    // holds 07.
    EXPECT_EQ(rec.typed(), imeText("1980年05月"));

    // A passport asked for its years: the run ends there, later slots too.
    rec.events.clear();
    form().DocumentType = 3;
    // A single date has no start to count years from.
    form().Lexpire->setText(QStringLiteral("2024.06.30"));
    slot(1, QStringLiteral("F8"), {QStringLiteral("NAME"), QStringLiteral("EXPIRE"), QStringLiteral("IDCODE")});
    set(QStringLiteral("1"), QStringLiteral("ExpireFormat"), QStringLiteral("1"));
    slot(2, QStringLiteral("F8"), {QStringLiteral("NAME")});
    form().RunCustomSequence(QStringLiteral("F8"));
    // Neither IDCODE, which follows in the same slot, nor the NAME of slot 2 is typed.
    EXPECT_EQ(rec.typed(), imeText("张三"));
    // Ending early must not leave the input joined to the other window, so the detach is still the
    // last event.
    EXPECT_EQ(rec.events.back().kind, E::Detach);
}

TEST_F(TypingRuns, ConversionErrorsEndTheRunAfterTheDetach)
{
    // The pause in the middle has no number. The name before it has already been typed when the
    // error is raised, and the sex after it is not reached.
    slot(1, QStringLiteral("F9"), {QStringLiteral("NAME"), QStringLiteral("延时abc毫秒"), QStringLiteral("SEX")});
    EXPECT_THROW(form().RunCustomSequence(QStringLiteral("F9")), ConversionError);
    EXPECT_EQ(rec.typed(), imeText("张三"));
    EXPECT_EQ(rec.events.back().kind, E::Detach);

    rec.events.clear();
    set(QStringLiteral("1"), QStringLiteral("Count"), QStringLiteral("two"));
    // Unlike the automatic typing, which quietly does nothing, a custom sequence raises an error
    // for a Count that is no number.
    EXPECT_THROW(form().RunCustomSequence(QStringLiteral("F9")), ConversionError);
    EXPECT_TRUE(rec.typed().empty());

    // A missing format key of a field step is the same error.
    rec.events.clear();
    // Writing the slot again restores a valid Count, so the error below can come only from the
    // deleted key.
    slot(1, QStringLiteral("F9"), {QStringLiteral("SEX")});
    ASSERT_TRUE(profile::deleteKey(inst.file(QStringLiteral("schema.ini")), QStringLiteral("1"), QStringLiteral("SexFormat")));
    EXPECT_THROW(form().RunCustomSequence(QStringLiteral("F9")), ConversionError);
}

TEST_F(TypingRuns, PausesAreBounded)
{
    slot(1, QStringLiteral("F2"), {QStringLiteral("延时20000毫秒"), QStringLiteral("延时-5毫秒")});
    form().RunCustomSequence(QStringLiteral("F2"));
    // Both pauses still happen, moved to the nearer bound: 20000 down to the maximum, -5 up to 0.
    EXPECT_EQ(rec.typed(), (std::vector<E>{pause(MaxPauseMs), pause(0)}));
}

TEST_F(TypingRuns, ReadCardTypesOnlyWhenAutomaticTypingIsOn)
{
    steps(QStringLiteral("AutoRecord"), {QStringLiteral("YEAR"), QStringLiteral("SEX")});
    for (bool on : {false, true}) {
        rec.events.clear();
        ASSERT_EQ(reader.put(testsupport::cardText()), 0);
        SetDlg->AutoRecordCheckBox->setChecked(on);
        // The expected text is taken from the label after the read, so it follows the card and not
        // what SetUp entered.
        readCard();
        // YEAR is no step of the automatic typing.
        EXPECT_EQ(rec.typed(), on ? imeText(form().Lsex->text().toUtf8().constData()) : std::vector<E>{}) << on;
        // The card has to be gone, and noticed as gone, before the next round lays it down again.
        ASSERT_EQ(reader.remove(), 0);
        EXPECT_TRUE(waitForWatcher());
    }
}

} // namespace

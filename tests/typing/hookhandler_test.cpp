// The keyboard hook's messages on the main window: hot keys of the fields,
// the photo and the custom sequences, typed into the recording typist.
#include "cyclefixture.h"

#include "reading/Forms.h"
#include "reading/Mainform.h"
#include "settings/Setdlg.h"
#include "typing/Hookkeys.h"
#include "gbk_qt.h"
#include "keyhook.h"
#include "osversion.h"
#include "profile.h"
#include "typedevents.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

namespace {

using typing::RecordingTypist;
using E = RecordingTypist::Event;

// Windows virtual-key codes. Codes from 0x80 up reach the handler as negative numbers, so the
// tests send NumLock as 0x90 - 256 = -112.
constexpr int F2 = 0x71;
constexpr int NumLock = 0x90;

// Fills the main window with a complete card, takes away the fields' hot keys and then plays the
// part of the keyboard hook. A test binds a key with hotKey or slot, sends it with press and
// compares what the typist recorded. The recording grows with each press, so a test with several
// steps clears it in between.
class HookHandler : public testsupport::CycleTest {
protected:
    void SetUp() override
    {
        create();
        rec.title = QStringLiteral("登记 - Chromium");
        TMainForm& f = form();
        f.Lname->setText(QStringLiteral("张三"));
        f.Lsex->setText(QStringLiteral("女"));
        f.Lnationality->setText(QStringLiteral("汉"));
        f.Lbirthyear->setText(QStringLiteral("1980"));
        f.Lbirthmonth->setText(QStringLiteral("05"));
        f.Lbirthday->setText(QStringLiteral("07"));
        f.Lidcode->setText(QStringLiteral("110101198005070011"));
        f.Lexpire->setText(QStringLiteral("2010.01.01-长期"));
        // Every field without a hot key, so a case sets only its own.
        for (QComboBox* box : SetDlg->findChildren<QComboBox*>())
            if (box->objectName().endsWith(QLatin1String("Cbb1")) || box->objectName().endsWith(QLatin1String("Cbb2")))
                box->setCurrentIndex(0);
    }

    // A fixed-list combo box ignores a text it does not contain, so the result is read back;
    // otherwise a misspelt key would leave the field unbound. A failed check leaves only this
    // helper, not the test that called it.
    void hotKey(QComboBox* modifier, QComboBox* key, const char* mod, const char* name)
    {
        modifier->setCurrentText(QString::fromUtf8(mod));
        key->setCurrentText(QString::fromUtf8(name));
        ASSERT_EQ(modifier->currentText(), QString::fromUtf8(mod));
        ASSERT_EQ(key->currentText(), QString::fromUtf8(name));
    }
    // Writes custom sequence s: a section named by its number, holding the key, a line count of 1
    // and the line itself under "0".
    void slot(int s, const QString& key, const QString& line)
    {
        const QString file = inst.file(QStringLiteral("schema.ini"));
        const QString section = QString::number(s);
        profile::writeString(file, section, QStringLiteral("Key"), key);
        profile::writeString(file, section, QStringLiteral("Count"), QStringLiteral("1"));
        profile::writeString(file, section, QStringLiteral("0"), line);
    }
    // wParam is the key and lParam the modifier: 0 none, 1 ALT, 2 CTRL, 3 SHIFT. Qt takes over the
    // posted event and deletes it after delivery.
    void press(int wParam, int lParam)
    {
        // Through the event loop, as the hook delivers it.
        QCoreApplication::postEvent(&form(), new keyhook::HookKeyEvent(wParam, lParam));
        // Delivers the event before returning, so the recording can be checked right after press.
        QCoreApplication::sendPostedEvents(&form());
    }

    RecordingTypist rec;
};

TEST_F(HookHandler, FieldHotKeysTypeTheirField)
{
    hotKey(SetDlg->NameCbb1, SetDlg->NameCbb2, "无", "F2");
    hotKey(SetDlg->SexCbb1, SetDlg->SexCbb2, "无", "F2"); // the earlier field wins
    press(F2, 0);
    EXPECT_EQ(rec.typed(), imeText(QStringLiteral("张三")));

    // A modifier 7 counts as none.
    rec.events.clear();
    press(F2, 7);
    EXPECT_EQ(rec.typed(), imeText(QStringLiteral("张三")));

    // CTRL+F2 is no field's: it goes to the custom sequences as "CTRL+F2".
    rec.events.clear();
    slot(1, QStringLiteral("CTRL+F2"), QStringLiteral("abc"));
    press(F2, 2);
    EXPECT_EQ(rec.typed(), imeText(QStringLiteral("abc")));
}

TEST_F(HookHandler, KeysThatAreNotHotKeys)
{
    // Both keys are bound to a sequence, so silence below shows that the key was refused and not
    // merely that nothing was set up for it.
    slot(1, QStringLiteral("ALT+TAB"), QStringLiteral("abc"));
    slot(2, QStringLiteral("NUM"), QStringLiteral("num"));
    press(0x09, 1);  // ALT+TAB is never a hot key
    press(144, 0);   // 0x90 must come as -112
    press(0xFF, 0);  // outside the table
    EXPECT_TRUE(rec.typed().empty());
    press(NumLock - 256, 0);
    EXPECT_EQ(rec.typed(), imeText(QStringLiteral("num")));

    // Nothing while no card is shown.
    rec.events.clear();
    // An empty name label is what counts as no card; the same key typed "num" just before.
    form().Lname->clear();
    press(NumLock - 256, 0);
    EXPECT_TRUE(rec.typed().empty());
}

// The two minus keys have different codes, 0x6D and 0xBD, and the setting "-" means the second.
// That one is above 0x7F and arrives as 189 - 256 = -67.
TEST_F(HookHandler, KeypadMinusIsNotTheMainMinus)
{
    hotKey(SetDlg->CodeCbb1, SetDlg->CodeCbb2, "无", "-");
    press(0x6D, 0); // the keypad minus
    EXPECT_TRUE(rec.typed().empty());
    press(0xBD - 256, 0);
    EXPECT_EQ(rec.typed(), imeText(QStringLiteral("110101198005070011")));
}

// The same hot keys are pressed for three document types in turn: the default card types period
// and end, a passport its single date, a driving permit nothing.
TEST_F(HookHandler, ValidityByDocumentType)
{
    hotKey(SetDlg->ExpireCbb1, SetDlg->ExpireCbb2, "SHIFT", "F3");
    hotKey(SetDlg->ExpireendCbb1, SetDlg->ExpireendCbb2, "SHIFT", "F4");
    hotKey(SetDlg->NationalityCbb1, SetDlg->NationalityCbb2, "SHIFT", "F5");
    SetDlg->ComboBox2->setCurrentIndex(0);
    SetDlg->ComboBox1->setCurrentIndex(0);
    press(0x72, 3);
    press(0x73, 3);
    // The recording holds both presses in order, SHIFT+F3 with the whole period and SHIFT+F4 with
    // its end, so the expected events are joined the same way.
    EXPECT_EQ(rec.typed(), [] {
        auto a = imeText(QStringLiteral("2010-01-01-长期"));
        auto b = imeText(QStringLiteral("长期"));
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }());

    rec.events.clear();
    form().DocumentType = 3;
    form().Lexpire->setText(QStringLiteral("2024.06.30"));
    press(0x72, 3);
    press(0x74, 3); // a passport has no nation
    EXPECT_EQ(rec.typed(), imeText(QStringLiteral("2024-06-30")));
    rec.events.clear();
    SetDlg->ComboBox2->setCurrentIndex(1);
    press(0x72, 3);
    EXPECT_TRUE(rec.typed().empty());

    form().DocumentType = 2;
    // Back to the choice that typed a date above, so the silence that follows comes from the
    // document type and not from the setting.
    SetDlg->ComboBox2->setCurrentIndex(0);
    press(0x72, 3);
    press(0x73, 3);
    EXPECT_TRUE(rec.typed().empty());
}

TEST_F(HookHandler, SexChoiceWithArrows)
{
    hotKey(SetDlg->SexCbb1, SetDlg->SexCbb2, "ALT", "S");
    SetDlg->ComboBox4->setCurrentIndex(5);
    press(0x53, 1);
    // The card says 女, which at index 5 means two presses of the down arrow (0x28), each a key
    // down and a key up.
    EXPECT_EQ(rec.typed(), (std::vector<E>{{E::KeyDown, 0x28}, {E::KeyUp, 0x28}, {E::KeyDown, 0x28}, {E::KeyUp, 0x28}}));
}

// The photo goes to the clipboard and is pasted with CTRL+V (0x11, 0x56). Unlike the text fields,
// this hot key does not end the search, so a sequence on the same key is typed after the paste.
TEST_F(HookHandler, PhotoIsPastedAndTheKeyGoesOnToTheSequences)
{
    QImage photo(102, 126, QImage::Format_RGB888);
    photo.fill(Qt::darkGreen);
    form().SetShownPhoto(photo);
    hotKey(SetDlg->PhotoCbb1, SetDlg->PhotoCbb2, "CTRL", "P");
    slot(1, QStringLiteral("CTRL+P"), QStringLiteral("x"));
    rec.keysDown = {};
    press(0x50, 2);
    const std::vector<E> paste{{E::KeyDown, 0x11}, {E::KeyDown, 0x56}, {E::KeyUp, 0x56}, {E::KeyUp, 0x11}};
    auto expected = paste;
    const auto x = imeText(QStringLiteral("x"));
    expected.insert(expected.end(), x.begin(), x.end());
    EXPECT_EQ(rec.typed(), expected);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(102, 126));
}

TEST_F(HookHandler, ConversionErrorIsShownAsAPlainMessage)
{
    // The delay line needs a number where the x stands; the failed conversion must end in a
    // message that quotes the x.
    slot(1, QStringLiteral("F9"), QStringLiteral("延时x毫秒"));
    press(0x78, 0);
    // Asserted, because the next lines read the first request and there has to be one.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text, QStringLiteral("“x”不是有效的整数值"));
    EXPECT_EQ(dialogs.requests[0].icon, dialogs::Icon::None);
}

TEST_F(HookHandler, OldSystemsRunNoSequences)
{
    systemlayer::overrideOsVersion(systemlayer::OsVersion{systemlayer::OsPlatform::Windows9x, 4, 10});
    // F9 is bound as in the test above, so an empty recording comes from the system version alone.
    slot(1, QStringLiteral("F9"), QStringLiteral("abc"));
    press(0x78, 0);
    EXPECT_TRUE(rec.typed().empty());
}

} // namespace

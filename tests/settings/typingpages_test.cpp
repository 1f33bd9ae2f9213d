// The automatic-typing page's step lists, the custom slots' editing through
// the sequence editor and its item input, and what they store.
#include "settingsfixture.h"

#include "settings/Custinputform.h"
#include "settings/Recordform.h"
#include "settings/Steplists.h"

#include "dialogs.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Drives the automatic-typing page of the settings dialog and two modal forms: the sequence editor
// for one custom slot and the item input it opens for a free text or a pause. Steps go from a left
// list of choices to a right list holding the sequence, and then into schema.ini, either when the
// settings are applied or at once when the editor closes with OK. The tests act through list
// selection, synthetic focus and key events and button clicks, then compare captions, button
// states, recorded messages and stored keys. A modal form blocks its caller, so what happens
// inside it must be queued before the click that opens it.
class TypingPages : public testsupport::Settings {
public:
    void SetUp() override
    {
        // The base set-up comes first because it creates the settings dialog, whose hot key codes
        // the sequence editor checks its own key against.
        Settings::SetUp();
        RecordForm = new TRecordForm;
        CustInputForm = new TCustInputForm;
    }
    void TearDown() override
    {
        // Reverse order of creation: both forms go while the settings dialog still exists, and
        // each pointer is nulled so that nothing can reach a deleted form through it.
        delete CustInputForm;
        CustInputForm = nullptr;
        delete RecordForm;
        RecordForm = nullptr;
        Settings::TearDown();
    }
    TRecordForm& r() { return *RecordForm; }
    TCustInputForm& c() { return *CustInputForm; }

    static QStringList captions(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Row of the selected item, or -1 when none is selected. Selection is separate from the list's
    // current row, which can stay set with nothing selected, so the tests check the two apart.
    static int selectedRow(const QListWidget* list)
    {
        const QListWidgetItem* item = SelectedItem(list);
        return item ? list->row(item) : -1;
    }
    static void focusIn(QWidget* w)
    {
        // Sent straight to the widget, so its handlers run before this returns, without a visible
        // or active window. The application's real focus does not move.
        QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(w, &event);
    }
    // Runs the act while the modal dialog is open; it must close the dialog
    // or is made to cancel it.
    static void whileOpen(QDialog* dialog, std::function<void()> act)
    {
        // The zero timer fires once an event loop runs, which is the one the dialog's own exec
        // starts. Call this just before the code that opens the dialog. The act is copied because
        // this function returns before the timer fires; locals it captures by reference stay alive
        // since the caller is blocked in the opening call. The final reject keeps a failed act
        // from hanging the test.
        QTimer::singleShot(0, dialog, [dialog, act] {
            act();
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    // The buttons enabled, in the order add, delete, up, down (, edit).
    static QString pageButtons(const TSetDlg& d)
    {
        // One digit per button, so "0101" means add off, delete on, up off, down on, which is the
        // state for the first of several right items.
        QString s;
        for (const QPushButton* b : {d.AutoAddButton, d.AutoDelButton, d.MoveUpButton, d.MoveDownButton})
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    }
    QString editorButtons()
    {
        QString s;
        for (const QPushButton* b : {r().AutoAddButton, r().AutoDelButton, r().MoveUpButton, r().MoveDownButton, r().EditButton})
            s += b->isEnabled() ? u'1' : u'0';
        return s;
    }
    static void type(QWidget* w, const QString& text)
    {
        for (QChar ch : text) {
            // The key code is 0 and the character travels only in the event's text, so a field
            // under test has to judge the text. Each character is delivered before the next, as in
            // real typing.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }
};

TEST_F(TypingPages, PageListsFollowTheSelectionAndApplyingWritesTheTokens)
{
    // Without an [AutoRecord] section the page starts switched off, so the lists and buttons below
    // begin disabled.
    load(QStringLiteral("[Progtype]\nType=0\n"));
    QListWidget* left = d().LeftAutoRecordListView;
    QListWidget* right = d().RightAutoRecordListView;
    EXPECT_FALSE(left->isEnabled());
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0000"));
    d().AutoRecordCheckBox->setChecked(true);
    EXPECT_TRUE(left->isEnabled());
    EXPECT_TRUE(d().AgencyComboBox->isEnabled());
    EXPECT_EQ(left->count(), 21);

    SelectAndFocus(left, 10); // TAB键
    EXPECT_EQ(pageButtons(d()), QStringLiteral("1000"));
    // Repeated clicks work because adding leaves the left selection in place. Duplicates are
    // allowed: three clicks give three equal steps.
    for (int i = 0; i < 3; ++i)
        d().AutoAddButton->click();
    EXPECT_EQ(captions(right), QStringList(3, QStringLiteral("TAB键")));
    EXPECT_EQ(selectedRow(left), 10);
    EXPECT_EQ(left->currentRow(), 10);
    SelectAndFocus(left, 0);
    d().LeftAutoRecordListViewDblClick();
    EXPECT_EQ(right->item(3)->text(), QStringLiteral("姓名"));
    // Adding copies the entry, so the left list keeps its 21 choices.
    EXPECT_EQ(left->count(), 21);

    // A right item: add off, the moves as far as a neighbour exists.
    SelectAndFocus(right, 0);
    EXPECT_EQ(selectedRow(left), -1);
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0101"));
    SelectAndFocus(right, 3);
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0110"));
    SelectAndFocus(right, 1);
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0111"));
    d().MoveUpButton->click(); // nothing visible changes: same captions
    // The captions are equal, so only the selection moving from row 1 to row 0 shows that the move
    // took place.
    EXPECT_EQ(selectedRow(right), 0);
    SelectAndFocus(right, 3);
    d().MoveUpButton->click();
    EXPECT_EQ(captions(right), (QStringList{u"TAB键"_qs, u"TAB键"_qs, u"姓名"_qs, u"TAB键"_qs}));
    EXPECT_EQ(selectedRow(right), 2);
    d().MoveDownButton->click();
    EXPECT_EQ(right->item(3)->text(), QStringLiteral("姓名"));
    EXPECT_EQ(selectedRow(right), 3);
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0110"));

    // Double-click on the last: the new last is selected.
    d().RightAutoRecordListViewDblClick();
    EXPECT_EQ(captions(right), QStringList(3, QStringLiteral("TAB键")));
    EXPECT_EQ(selectedRow(right), 2);
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0110"));

    // A format box taking the focus turns the buttons off; so does one of the key page.
    focusIn(d().DateFormatComboBox);
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0000"));
    // Selecting again turns buttons back on; without it the next check would pass on the state
    // left by the format box.
    SelectAndFocus(right, 1);
    focusIn(d().CheckBox9);
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0000"));

    // Entering a list leaves only its focused item selected.
    left->clearSelection();
    // NoUpdate makes row 4 current without selecting it, which separates the focused item from the
    // selected one.
    left->setCurrentRow(4, QItemSelectionModel::NoUpdate);
    focusIn(left);
    EXPECT_EQ(selectedRow(left), 4);

    // 删除 takes the focused item when none is selected.
    right->clearSelection();
    right->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    // The handler is called directly, so the result does not depend on whether the button is
    // enabled with nothing selected.
    d().AutoDelButtonClick();
    EXPECT_EQ(right->count(), 2);
    EXPECT_EQ(selectedRow(right), -1);
    // Only delete, up and down are compared; mid(1) leaves the add button's state out.
    EXPECT_EQ(pageButtons(d()).mid(1), QStringLiteral("000"));
    SelectAndFocus(left, 4);
    d().AutoAddButton->click();
    ASSERT_EQ(right->count(), 3);
    EXPECT_EQ(right->item(2)->text(), QStringLiteral("住址"));

    // The switch off: lists, boxes and buttons off, nothing selected.
    SelectAndFocus(right, 0);
    d().AutoRecordCheckBox->setChecked(false);
    EXPECT_FALSE(right->isEnabled());
    EXPECT_FALSE(d().NewAddCheckBox->isEnabled());
    EXPECT_EQ(pageButtons(d()), QStringLiteral("0000"));
    EXPECT_EQ(selectedRow(right), -1);
    EXPECT_EQ(selectedRow(left), -1);

    // The sequence is rebuilt inside the open dialog, so what is stored comes from these three
    // clicks and not from the list left above.
    runSettings([&] {
        d().AutoRecordCheckBox->setChecked(true);
        right->clear();
        SelectAndFocus(left, 10);
        for (int i = 0; i < 3; ++i)
            d().AutoAddButton->click();
    }, true);
    EXPECT_EQ(ini("AutoRecord", "Count"), QStringLiteral("3"));
    for (const char* key : {"0", "1", "2"})
        EXPECT_EQ(ini("AutoRecord", QString::fromLatin1(key)), QStringLiteral("Tab"));
    // Count=3 covers keys 0 to 2, so no key 3 may be written.
    EXPECT_EQ(ini("AutoRecord", "3"), QStringLiteral("<missing>"));
}

TEST_F(TypingPages, EditingASlotLoadsTheEditorAndOkWritesTheSectionAtOnce)
{
    // Count=5 ends the sequence at key 4, so 5=BEYOND must be neither loaded nor erased.
    // SexFormat=9 lies outside its list, and PAGEDOWN tests that tokens are read regardless of
    // case.
    const QString section = QStringLiteral(
        "[Progtype]\nType=0\n[3]\nAvailable=TRUE\nName=入住\nKey=ALT+F2\nCount=5\n0=NAME\n1=延时500毫秒\n2=Tab\n3=PAGEDOWN\n"
        "4=来宾\n5=BEYOND\nDateFormat=2\nSexFormat=9\nNewAddress=0\nCodeFormat=1\n");
    load(section);
    EXPECT_TRUE(d().RzBitBtn3->isEnabled());
    EXPECT_FALSE(d().RzBitBtn4->isEnabled());
    // A code is modifier index times 256 plus key index, and slot n is kept at index 10 + n. ALT
    // is 1 and F2 is 2, so slot 3 holds 258 at index 13.
    EXPECT_EQ(d().HotKeyCodes[13], 1 * 256 + 2);

    whileOpen(RecordForm, [&] {
        EXPECT_EQ(r().SequenceNumber, 3);
        EXPECT_EQ(r().CNameEdit->text(), QStringLiteral("入住"));
        EXPECT_EQ(captions(r().RightAutoRecordListView),
                  (QStringList{u"<姓名>"_qs, u"延时500毫秒"_qs, u"<TAB键>"_qs, u"<PageDown键>"_qs, u"来宾"_qs}));
        QList<int> kinds;
        for (int i = 0; i < r().RightAutoRecordListView->count(); ++i)
            kinds << StepKindOf(r().RightAutoRecordListView->item(i));
        // 1 marks a standard step, shown in angle brackets, and 2 a custom one. Pauses count as
        // custom, as does any token that matches no standard step, such as 来宾.
        EXPECT_EQ(kinds, (QList<int>{1, 2, 1, 1, 2}));
        EXPECT_EQ(r().DateFormatComboBox->currentIndex(), 2);
        EXPECT_EQ(r().SexFormatComboBox->currentIndex(), -1); // beyond the list
        EXPECT_EQ(r().ExpireEndComboBox->currentIndex(), 0);  // empty selects the first
        EXPECT_EQ(r().CodeComboBox->currentIndex(), 1);
        EXPECT_FALSE(r().NewAddCheckBox->isChecked());
        EXPECT_EQ(r().NameCbb1->currentText(), QStringLiteral("ALT"));
        EXPECT_EQ(r().NameCbb2->currentText(), QStringLiteral("F2"));

        r().CNameEdit->clear();
        r().NameCbb1->setCurrentIndex(2);
        r().NameCbb2->setCurrentIndex(5);
        r().OKBtn->click();
    });
    d().RzBitBtn3->click();

    // CTRL is 2 and F5 is 5: 2 * 256 + 5 = 517. The settings dialog shows the new code, name and
    // label without being applied or reloaded.
    EXPECT_EQ(d().HotKeyCodes[13], 517);
    EXPECT_EQ(d().CheckBox3->text(), QStringLiteral("无"));
    EXPECT_EQ(d().Label60->text(), QStringLiteral("CTRL+F5"));
    // An emptied name is stored as 无, and PAGEDOWN comes back in its standard spelling PageDown.
    // Steps overwrite keys 0 to 4 only, so key 5 keeps its old value.
    const QStringList expected = {u"Count=5"_qs, u"Name=无"_qs, u"Key=CTRL+F5"_qs, u"0=NAME"_qs, u"1=延时500毫秒"_qs,
                                  u"2=Tab"_qs, u"3=PageDown"_qs, u"4=来宾"_qs, u"5=BEYOND"_qs};
    for (const QString& line : expected)
        EXPECT_EQ(ini("3", line.section(u'=', 0, 0)), line.section(u'=', 1)) << line.toStdString();
    // A box with no selection stores -1, whereas a format absent from the loaded section has
    // selected its first entry and stores 0.
    EXPECT_EQ(ini("3", "SexFormat"), QStringLiteral("-1"));
    EXPECT_EQ(ini("3", "NewAddress"), QStringLiteral("0"));
    EXPECT_EQ(ini("3", "AgencyFormat"), QStringLiteral("0"));
    EXPECT_EQ(ini("3", "Available"), QStringLiteral("TRUE"));

    // Cancel stores nothing, and cancelling the settings keeps the edit.
    QFile file(inst.file(QStringLiteral("schema.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte, which also catches a rewrite that leaves the
    // values checked above the same.
    const QByteArray before = file.readAll();
    file.close();
    whileOpen(RecordForm, [&] {
        r().CNameEdit->setText(QStringLiteral("别的"));
        r().CancelBtn->click();
    });
    d().RzBitBtn3->click();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();

    // A slot switched off and applied has no steps, also when it is on again.
    runSettings([&] { d().CheckBox3->setChecked(false); }, true);
    EXPECT_EQ(ini("3", "Count"), QStringLiteral("0"));
    // Switching the slot on again restores Available but not the steps, since the first apply has
    // already set Count to 0.
    runSettings([&] { d().CheckBox3->setChecked(true); }, true);
    EXPECT_EQ(ini("3", "Count"), QStringLiteral("0"));
    EXPECT_EQ(ini("3", "Available"), QStringLiteral("TRUE"));
}

TEST_F(TypingPages, EditorListsButtonsAndMessages)
{
    dialogs::RecordingDialogs dialogs;
    QListWidget* left = r().LeftAutoRecordListView;
    QListWidget* right = r().RightAutoRecordListView;
    EXPECT_EQ(editorButtons(), QStringLiteral("00000"));
    EXPECT_EQ(left->count(), 25);
    // The show handler is called directly because this test works on the editor without opening
    // it.
    r().FormShow();
    SelectAndFocus(left, 0);
    EXPECT_EQ(editorButtons(), QStringLiteral("10000"));
    r().AutoAddButton->click();
    SelectAndFocus(left, 14); // <TAB键>
    r().LeftAutoRecordListViewDblClick();
    EXPECT_EQ(selectedRow(left), 14);

    // <自定义>: a text, untrimmed; blanks only or "0" refused in the input.
    SelectAndFocus(left, 13);
    whileOpen(CustInputForm, [&] {
        EXPECT_TRUE(c().CustomEdit->isEnabled());
        EXPECT_FALSE(c().DelayEdit->isEnabled());
        EXPECT_FALSE(c().UpDown->isEnabled());
        // Blanks are ignored when judging the text, so " 0 " is refused like "0". Each refusal
        // gives one message and leaves the input open, yet an accepted text keeps its outer
        // blanks.
        for (const char* refused : {"   ", "0", " 0 "}) {
            c().CustomEdit->setText(QString::fromLatin1(refused));
            c().OKBtn->click();
            EXPECT_TRUE(c().isVisible()) << refused;
        }
        c().CustomEdit->setText(QStringLiteral(" 前台 "));
        c().OKBtn->click();
    });
    r().AutoAddButton->click();
    EXPECT_EQ(dialogs.messages(), QStringList(3, QStringLiteral("请输入自定义文字!")));
    EXPECT_EQ(right->item(2)->text(), QStringLiteral(" 前台 "));
    EXPECT_EQ(StepKindOf(right->item(2)), CustomStep);
    EXPECT_EQ(selectedRow(left), 13);

    // A pause: an emptied field counts as 0, the spin writes plain digits.
    SelectAndFocus(left, 13);
    whileOpen(CustInputForm, [&] {
        c().DelayRadioButton->setChecked(true);
        EXPECT_TRUE(c().DelayEdit->isEnabled());
        EXPECT_FALSE(c().CustomEdit->isEnabled());
        c().DelayEdit->clear();
        c().OKBtn->click();
    });
    r().AutoAddButton->click();
    whileOpen(CustInputForm, [&] {
        c().DelayRadioButton->setChecked(true);
        c().UpDown->setValue(1000);
        c().OKBtn->click();
    });
    r().LeftAutoRecordListViewDblClick();
    EXPECT_EQ(captions(right).mid(3), (QStringList{u"延时0毫秒"_qs, u"延时1000毫秒"_qs}));
    // Cancelling the input adds no step, so the count stays at five.
    whileOpen(CustInputForm, [&] { c().CancelBtn->click(); });
    r().LeftAutoRecordListViewDblClick();
    EXPECT_EQ(right->count(), 5);

    // Edit: only for custom steps; a pause opens in delay mode.
    SelectAndFocus(right, 1);
    // Row 1 is a standard step with neighbours on both sides: delete and both moves are on, edit
    // is off. Row 4 is a pause at the end, so edit is on and down is off.
    EXPECT_EQ(editorButtons(), QStringLiteral("01110"));
    SelectAndFocus(right, 4);
    EXPECT_EQ(editorButtons(), QStringLiteral("01101"));
    whileOpen(CustInputForm, [&] {
        EXPECT_TRUE(c().DelayRadioButton->isChecked());
        EXPECT_EQ(c().DelayEdit->text(), QStringLiteral("1000"));
        EXPECT_TRUE(c().CustomEdit->text().isEmpty());
        c().DelayEdit->setText(QStringLiteral("250"));
        c().OKBtn->click();
    });
    r().EditButton->click();
    EXPECT_EQ(right->item(4)->text(), QStringLiteral("延时250毫秒"));
    SelectAndFocus(right, 2);
    whileOpen(CustInputForm, [&] {
        EXPECT_TRUE(c().TextRadioButton->isChecked());
        EXPECT_EQ(c().CustomEdit->text(), QStringLiteral(" 前台 "));
        c().CustomEdit->setText(QStringLiteral("延时到"));
        c().OKBtn->click();
    });
    r().EditButton->click();
    // A text holding 延时 is taken for a pause, but not one the typing could misread.
    SelectAndFocus(right, 2);
    whileOpen(CustInputForm, [&] {
        EXPECT_TRUE(c().DelayRadioButton->isChecked());
        // 延时到 holds no valid pause, so the delay field starts at 0. Cancelling is what keeps the
        // text; OK would store the field's pause instead.
        EXPECT_EQ(c().DelayEdit->text(), QStringLiteral("0"));
        c().CancelBtn->click();
    });
    r().EditButton->click();
    EXPECT_EQ(right->item(2)->text(), QStringLiteral("延时到"));

    // Moves: a message at either end, the step and its kind move together.
    dialogs.requests.clear();
    SelectAndFocus(right, 0);
    // Called directly because the up button is disabled on the first row and a click on it would
    // do nothing.
    r().MoveUpButtonClick();
    EXPECT_EQ(selectedRow(right), 0);
    SelectAndFocus(right, 4);
    r().MoveDownButtonClick();
    EXPECT_EQ(selectedRow(right), 4);
    EXPECT_EQ(dialogs.messages(), (QStringList{u"已到达列表顶端!"_qs, u"已到达列表底端!"_qs}));
    SelectAndFocus(right, 2);
    r().MoveUpButton->click();
    EXPECT_EQ(right->item(1)->text(), QStringLiteral("延时到"));
    EXPECT_EQ(StepKindOf(right->item(1)), CustomStep);
    EXPECT_EQ(StepKindOf(right->item(2)), StandardStep);
    EXPECT_EQ(selectedRow(right), 1);

    // Deleting: the step now at the index, the new last, or nothing.
    r().AutoDelButton->click();
    EXPECT_EQ(captions(right), (QStringList{u"<姓名>"_qs, u"<TAB键>"_qs, u"延时0毫秒"_qs, u"延时250毫秒"_qs}));
    EXPECT_EQ(selectedRow(right), 1);
    SelectAndFocus(right, 3);
    r().RightAutoRecordListViewDblClick();
    EXPECT_EQ(selectedRow(right), 2);
    // This ends only because every deletion leaves a step selected while any remain. Losing the
    // selection would disable the button, and the loop would run forever.
    while (right->count() > 0)
        r().AutoDelButton->click();
    EXPECT_EQ(selectedRow(right), -1);

    focusIn(r().NameFormatComboBox);
    EXPECT_EQ(editorButtons(), QStringLiteral("00000"));
}

TEST_F(TypingPages, EditorHotKeyChecksOnOk)
{
    dialogs::RecordingDialogs dialogs;
    // Sequence 2 has its own code at index 12, the one index the comparison must skip.
    r().SequenceNumber = 2;
    d().NameCbb1->setCurrentIndex(2); // the key page's name row: CTRL+F5
    d().NameCbb2->setCurrentIndex(5);
    d().HotKeyCodes[15] = 517;        // slot 5 has it too
    d().HotKeyCodes[12] = 517;        // the sequence's own code is not compared

    struct Case { int modifier, key; QStringList messages; bool closes; };
    const Case cases[] = {
        {0, 0, {u"请设置录入快捷键!"_qs}, false},
        {2, 5, QStringList(2, u"录入快捷键和其它快捷键重复，请重新设置!"_qs), false},
        {1, 0, {}, true}, // a modifier alone is a hot key
        {0, 7, {}, true},
    };
    for (const Case& k : cases) {
        dialogs.requests.clear();
        r().NameCbb1->setCurrentIndex(k.modifier);
        r().NameCbb2->setCurrentIndex(k.key);
        EXPECT_EQ(r().FormCloseQuery(), k.closes) << k.modifier << '+' << k.key;
        EXPECT_EQ(dialogs.messages(), k.messages);
    }
    EXPECT_EQ(d().HotKeyCodes[0], 517); // taken afresh from the key page

    // Cancel runs no check.
    dialogs.requests.clear();
    // No modifier and no key is the very combination refused above, so the silent close shows that
    // Cancel skips the check.
    r().NameCbb1->setCurrentIndex(0);
    r().NameCbb2->setCurrentIndex(0);
    whileOpen(RecordForm, [&] { r().CancelBtn->click(); });
    EXPECT_EQ(r().exec(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(TypingPages, DelayFieldTakesDigitsUpTo9000)
{
    dialogs::RecordingDialogs dialogs;
    c().EditMode = false;
    c().FormShow();
    c().DelayRadioButton->setChecked(true);
    c().DelayEdit->clear();
    // The letter and the hyphen are dropped without a message, leaving 9, 0, 0, 0. The limit
    // itself is accepted.
    type(c().DelayEdit, QStringLiteral("9a0-00"));
    EXPECT_EQ(c().DelayEdit->text(), QStringLiteral("9000"));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    struct Case { const char* text; int selStart, selLength; const char* typed; const char* after; bool message; };
    const Case cases[] = {
        {"900", 3, 0, "1", "900", true},    // 9001: a message, dropped
        {"9000", 3, 1, "5", "9000", true},  // over the selection: 9005
        {"9000", 0, 1, "1", "1000", false}, // over the selection: 1000
        {"899", 3, 0, "9", "8999", false},
    };
    int messages = 0;
    for (const Case& k : cases) {
        c().DelayEdit->setText(QString::fromLatin1(k.text));
        // Set after setText, which clears any selection. The limit is judged on the text as it
        // would be after replacing the selection, so a full field of 9000 can still become 1000,
        // and a refusal leaves the selected digit in place.
        if (k.selLength)
            c().DelayEdit->setSelection(k.selStart, k.selLength);
        else
            c().DelayEdit->setCursorPosition(k.selStart);
        type(c().DelayEdit, QString::fromLatin1(k.typed));
        EXPECT_EQ(c().DelayEdit->text(), QString::fromLatin1(k.after)) << k.text << '/' << k.typed;
        messages += k.message ? 1 : 0;
    }
    EXPECT_EQ(dialogs.messages(), QStringList(messages, QStringLiteral("设定不能超过上限值9000毫秒")));

    c().DelayEdit->clear();
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(c().DelayEdit, &out);
    EXPECT_EQ(c().DelayEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(PauseMilliseconds(QStringLiteral("延时9000毫秒")), 9000);
    // A pause needs the exact prefix, digits only, the unit and a value up to 9000. Anything else
    // yields -1, including a missing number, a missing unit or text before the prefix.
    for (const char* bad : {"延时9001毫秒", "延时毫秒", "延时5s毫秒", "延时500", "前延时5毫秒"})
        EXPECT_EQ(PauseMilliseconds(QString::fromUtf8(bad)), -1) << bad;
}

} // namespace

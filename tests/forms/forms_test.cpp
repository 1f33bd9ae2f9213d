// The forms as their .ui files build them: names, kinds, captions and the
// state they start in.
#include "history/Bleditform.h"
#include "history/Blform.h"
#include "history/Blphotoform.h"
#include "history/History.h"
#include "listing/Cardbackform.h"
#include "listing/Codeform.h"
#include "listing/Customsetdlg.h"
#include "listing/Iddetaildlg.h"
#include "listing/Previewform.h"
#include "listing/Toprintdlg.h"
#include "listing/Viewform.h"
#include "reading/Idcardselform.h"
#include "reading/Scanidform.h"
#include "settings/Custinputform.h"
#include "settings/Loginform.h"
#include "settings/Recordform.h"
#include "settings/Setdlg.h"
#include "settings/Userform.h"
#include "ui_MainForm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QTabWidget>
#include <functional>

#include "dialogs.h"
#include "testdir.h"

namespace {

// QUILLOR_HOME on an empty folder while it lives.
class EmptyProgramFolder {
public:
    // The member folder is constructed before this body runs, so its path is ready to be put in
    // the environment. An instance has to be declared ahead of the forms that should see the empty
    // folder.
    EmptyProgramFolder() { qputenv("QUILLOR_HOME", dir_.path().toUtf8()); }
    // Unsets the variable and does not bring back an earlier value. This body runs before dir_ is
    // destroyed, so the variable never names a folder that is already gone.
    ~EmptyProgramFolder() { qunsetenv("QUILLOR_HOME"); }

private:
    testsupport::TempDir dir_;
};

} // namespace
#include <gtest/gtest.h>
#include <memory>

namespace {

// Searches the whole tree below the form, not just direct children, and returns null if no widget
// has that object name. Callers have to check before using the result.
QWidget* child(QWidget* form, const char* name)
{
    return form->findChild<QWidget*>(QString::fromLatin1(name));
}

// The visible text of a label, a button or a line edit, tried in turn by cast. QAbstractButton
// takes in tool buttons, push buttons, radio buttons and check boxes. Any other kind gives an
// empty string, which is why the combo box in the table below can have "" as its caption.
QString textOf(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return {};
}

} // namespace

// setupUi fills a plain QWidget here, so the checks see just what the .ui file sets, with no code
// of a form class having run.
TEST(MainFormUi, EveryComponentWithItsKindCaptionAndStartState)
{
    QWidget form;
    Ui::TMainForm ui;
    ui.setupUi(&form);
    EXPECT_EQ(form.objectName(), QStringLiteral("TMainForm"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("居民身份证阅读程序"));
    EXPECT_EQ(form.size(), QSize(652, 501));

    // A null caption means the text is not compared, while "" demands an empty text. The two flags
    // are the enabled and the hidden state, in that order.
    struct Case { const char* name; const char* kind; const char* caption; bool enabled; bool hidden; };
    const Case cases[] = {
        {"Lname", "QLabel", "", true, false},       {"Lsex", "QLabel", "", true, false},
        {"Lnationality", "QLabel", "", true, false}, {"Lbirthyear", "QLabel", "", true, false},
        {"Lbirthmonth", "QLabel", "", true, false}, {"Lbirthday", "QLabel", "", true, false},
        {"Laddress", "QLabel", "", true, false},    {"Lidcode", "QLabel", "", true, false},
        {"Lagency", "QLabel", "", true, false},     {"Lexpire", "QLabel", "", true, false},
        {"LCardID", "QLabel", "", true, false},     {"Label6", "QLabel", "公民身份号码", true, false},
        {"Image1", "QLabel", "", true, false},      {"TipLabel", "QLabel", "", true, false},
        {"TimeLabel", "QLabel", "", true, false},   {"AddComboBox", "QComboBox", "", true, true},
        {"BitBtn2", "QToolButton", nullptr, false, false},
        {"ReadIdButton", "QToolButton", nullptr, true, false}, {"ScanIdButton", "QToolButton", nullptr, true, false},
        {"SaveButton", "QToolButton", nullptr, false, false},  {"PrintButton", "QToolButton", nullptr, false, false},
        {"BrowseButton", "QToolButton", nullptr, true, false}, {"SetButton", "QToolButton", nullptr, true, false},
        {"ExitButton", "QToolButton", nullptr, true, false},
        {"Label12", "QLabel", nullptr, true, true}, {"Label16", "QLabel", nullptr, true, true},
    };
    for (const Case& c : cases) {
        QWidget* w = child(&form, c.name);
        // ASSERT ends the test at a missing component, since the lines below would dereference
        // null.
        ASSERT_TRUE(w) << c.name;
        // className() names the object's actual class, so a subclass of the expected kind would
        // fail as well.
        EXPECT_STREQ(w->metaObject()->className(), c.kind) << c.name;
        if (c.caption) {
            EXPECT_EQ(textOf(w), QString::fromUtf8(c.caption)) << c.name;
        }
        EXPECT_EQ(w->isEnabled(), c.enabled) << c.name;
        // The form is never shown, so isVisible() would be false for every child. isHidden() is
        // true only for a widget that was itself hidden, which is what the table records.
        EXPECT_EQ(w->isHidden(), c.hidden) << c.name;
    }
    EXPECT_EQ(ui.Image1->size(), QSize(102, 126));
    EXPECT_EQ(ui.ExitButton->toolTip(), QStringLiteral("退出身份证阅读程序"));
    // Reading is chosen at start: the read button stands down; the scan
    // button is an ordinary button (the scan command releases the other).
    EXPECT_TRUE(ui.ReadIdButton->isChecked());
    EXPECT_FALSE(ui.ScanIdButton->isCheckable());
    // Every caption button shows its whole text.
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->objectName().toStdString();
}

TEST(PlainForms, NameCaptionAndClientArea)
{
    // Both guards are declared before any form is made and outlive them all, as the forms are
    // built and deleted inside the loop.
    const EmptyProgramFolder folder;
    dialogs::RecordingDialogs dialogs;
    // The table holds functions rather than widgets, so no form exists until its turn in the loop.
    // A size written {} is a default QSize of -1 by -1, which is invalid and marks a size that is
    // not checked; a null caption does the same for the title.
    struct Case { std::function<QWidget*()> make; const char* name; const char* caption; QSize size; };
    const Case cases[] = {
        {[] { return new TIDDetailDlg; }, "TIDDetailDlg", "身份证详细信息", {352, 287}},
        {[] { return new TToPrintDlg; }, "TToPrintDlg", "打印", {395, 268}},
        {[] { return new TPreviewForm; }, "TPreviewForm", "列表打印预览", {}},
        {[] { return new TViewForm; }, "TViewForm", "证件信息打印预览", {338, 421}},
        {[] { return new TCardForm; }, "TCardForm", "", {}},
        {[] { return new TCardBackForm; }, "TCardBackForm", "", {}},
        {[] { return new TBLEditForm; }, "TBLEditForm", nullptr, {}},
        {[] { return new THistoryForm; }, "THistoryForm", "身份证记录", {806, 559}},
        {[] { return new TRecordForm; }, "TRecordForm", "定制录入设置", {}},
        {[] { return new TCustInputForm; }, "TCustInputForm", "自定义", {}},
        {[] { return new TCustomSetDlg; }, "TCustomSetDlg", "设置", {360, 256}},
        {[] { return new TScanIdForm; }, "TScanIdForm", "一代证扫描", {365, 489}},
        {[] { return new TIdCardSelForm; }, "TIdCardSelForm", "证件类型选择", {286, 161}},
        {[] { return new TBLPhotoForm; }, "TBLPhotoForm", "核查名单照片", {}},
        {[] { return new TBLFrm; }, "TBLFrm", "核查结果", {}},
        {[] { return new TUserForm; }, "TUserForm", "用户", {}},
        {[] { return new TLoginForm; }, "TLoginForm", "登录", {}},
        {[] { return new TSetDlg; }, "TSetDlg", "设置", {407, 531}},
    };
    for (const Case& c : cases) {
        // Owns the form for one pass only, so each is deleted before the next one is constructed.
        std::unique_ptr<QWidget> f(c.make());
        EXPECT_EQ(f->objectName(), QString::fromLatin1(c.name));
        if (c.caption) {
            EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.caption)) << c.name;
        }
        if (c.size.isValid()) {
            EXPECT_EQ(f->size(), c.size) << c.name;
        }
    }
}

TEST(LoginForm, CancelClosesTheDialogRejected)
{
    // show() returns at once, where exec() would block in its own event loop before the click
    // could be made. click() runs the connected slots before it returns, so the result can be read
    // on the next line.
    TLoginForm login;
    login.show();
    login.Button2->click();
    EXPECT_EQ(login.result(), QDialog::Rejected);
}

TEST(SetDlg, PagesInTabOrderAndLiveSettingsAtTheirDefaults)
{
    // A program folder without settings or databases: every key missing.
    const EmptyProgramFolder folder;
    // Has to exist before the dialog: the expected message is already raised while TSetDlg is
    // constructed, and it is read back right after.
    dialogs::RecordingDialogs dialogs;
    TSetDlg d;
    // Compares the whole list, so a second message would fail the test just as a missing one
    // would.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("用户数据库打开错误!")});
    QStringList pages, captions;
    // Page names and captions are gathered by tab index, so the two lists pair up: the second tab
    // is TabSheet6 with the second caption. The numbers in the names do not follow the tab order.
    for (int i = 0; i < d.RzPageControl1->count(); ++i) {
        pages << d.RzPageControl1->widget(i)->objectName();
        captions << d.RzPageControl1->tabText(i);
    }
    EXPECT_EQ(pages, QStringList({"TabSheet1", "TabSheet6", "TabSheet5", "TabSheet4", "TabSheet2", "TabSheet3"}));
    EXPECT_EQ(captions, QStringList({"读卡设置", "自动录入设置", "录入按键设置", "定制录入设置", "登录用户设置", "其他设置"}));

    // Read by the main window and the card cycle.
    EXPECT_FALSE(d.AutoRecordCheckBox->isChecked());
    EXPECT_FALSE(d.AutoPrintCheckBox->isChecked());
    // The count catches an added or lost choice, the first text a shifted list, and the index the
    // choice made when no setting is stored.
    struct Box { QComboBox* box; int count; int index; const char* first; };
    const Box boxes[] = {
        {d.DateFormatComboBox, 5, 0, "YYYY-MM-DD"},  {d.ExpireFormatComboBox, 2, 0, "时间段"},
        {d.SexFormatComboBox, 7, 0, "汉字"},          {d.NationalityFormatComboBox, 7, 0, "带“族”"},
        {d.NameFormatComboBox, 2, 0, "汉字"},         {d.ExpireEndComboBox, 3, 0, "长期"},
        {d.AddressComboBox, 3, 0, "不转换"},          {d.CodeComboBox, 3, 0, "不转换"},
        {d.AgencyComboBox, 3, 0, "不转换"},
    };
    for (const Box& b : boxes) {
        EXPECT_EQ(b.box->count(), b.count) << b.box->objectName().toStdString();
        EXPECT_EQ(b.box->currentIndex(), b.index) << b.box->objectName().toStdString();
        EXPECT_EQ(b.box->itemText(0), QString::fromUtf8(b.first));
    }
    EXPECT_EQ(d.DateFormatComboBox->itemText(2), QStringLiteral("YYYY年MM月DD日"));
    // Index 6 is the last of the seven entries counted above.
    EXPECT_EQ(d.SexFormatComboBox->itemText(6), QStringLiteral("上下键，默认男"));
    EXPECT_FALSE(d.NewAddCheckBox->isChecked()); // a missing NewAddress is off
    EXPECT_EQ(d.LeftAutoRecordListView->count(), 21);
    // Likewise the last entry, as 21 steps run from row 0 to row 20.
    EXPECT_EQ(d.LeftAutoRecordListView->item(20)->text(), QStringLiteral("空格键"));
    EXPECT_EQ(d.RightAutoRecordListView->count(), 0);

    // The other pages' starting state.
    EXPECT_TRUE(d.HandSaveRadio->isChecked());
    // The interval can be edited only while automatic saving is chosen, and HandSaveRadio is the
    // one checked at the start.
    EXPECT_FALSE(d.IntervalEdit->isEnabled());
    EXPECT_EQ(d.IntervalEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(d.CleanEdit->text(), QStringLiteral("0"));
    // Two characters are enough for the largest value, 60, that UpDown2 allows.
    EXPECT_EQ(d.CleanEdit->maxLength(), 2);
    EXPECT_EQ(d.UpDown2->maximum(), 60);
    EXPECT_EQ(d.CompressQualityTrackBar->minimum(), 40);
    EXPECT_EQ(d.CompressQualityTrackBar->maximum(), 100);
    // The slider starts at its maximum, and the edit beside it has to show the same value with a
    // percent sign.
    EXPECT_EQ(d.CompressQualityTrackBar->value(), 100);
    EXPECT_EQ(d.CompressQualityEdit->text(), QStringLiteral("100%"));
    EXPECT_TRUE(d.RadioButton9->isChecked());
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_TRUE(d.RadioButton4->isChecked());
    EXPECT_TRUE(d.RadioButton6->isChecked());
    // isHidden() again, because the dialog is never shown in this test.
    EXPECT_TRUE(d.RadioButton3->isHidden());
    // Radio buttons of different groups do not clear each other.
    d.AutoSaveRadio->setChecked(true);
    // Qt makes radio buttons with the same parent exclusive unless they are put in separate
    // groups, so these two would lose their check if they shared a group with AutoSaveRadio.
    EXPECT_TRUE(d.RadioButton9->isChecked());
    EXPECT_TRUE(d.RadioButton1->isChecked());
}

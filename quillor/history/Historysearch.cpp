// The history window's search mode and its common search: criteria, the
// scope list from the day tables, and the search handed to the list engine.
#include "History.h"

#include "Searchcondition.h"
#include "error.h"
#include "query.h"
#include "gbk_qt.h"
#include "reading/Handlerguard.h"
#include "reading/Kvodb.h"
#include "reading/Nation.h"
#include "sound.h"
#include "trimtext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {

// PeriodRole holds the period string that ToSearch passes to ScopeRange, and IndentRole holds the
// level number that IndentDelegate turns into pixels. LoadScope writes both on each entry it adds.
constexpr int PeriodRole = Qt::UserRole;
constexpr int IndentRole = Qt::UserRole + 1;

// Indents the scope entries by their level, as the extended combo box did.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option is copied because the parameter is const. Only the left edge moves, by 5
        // pixels per level, so a day entry with indent 6 starts 30 pixels in and its right edge
        // stays put.
        QStyleOptionViewItem o(option);
        o.rect.adjust(index.data(IndentRole).toInt() * 5, 0, 0, 0);
        QStyledItemDelegate::paint(painter, o, index);
    }
};

// Runs a typed character through a key filter before the edit sees it.
class KeyFilter : public QObject {
public:
    // The edit is the filter's parent, so a plain new without a kept pointer is enough: the filter
    // goes away together with the edit.
    KeyFilter(QLineEdit* edit, std::function<KeyOutcome(QChar, int, int)> rule) : QObject(edit), rule_(std::move(rule))
    {
        edit->installEventFilter(this);
    }
    // Returning true swallows the key press, returning false lets the edit handle it as usual.
    // Only key presses pass through here, so pasted text does not reach the rule; the byte limit
    // of LimitGbkBytes works on textChanged and covers that case too.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        // The cast holds because the constructor installs the filter on nothing but a QLineEdit.
        auto* edit = static_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Backspace and both Enter keys are given to the rule as the control characters 8 and 13,
        // so one rule over characters can decide on them as well. A key whose text is not exactly
        // one character skips the rule.
        QChar c;
        if (key->key() == Qt::Key_Backspace)
            c = QChar(8);
        else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            c = QChar(13);
        else if (key->text().size() == 1)
            c = key->text().front();
        else
            return false; // arrows, Delete, Home...: no character
        // The rule gets the length of the text before this key and the length of the selection,
        // since a typed character replaces what is selected and a full field may still take it.
        const KeyOutcome out = rule_(c, int(edit->text().size()), int(edit->selectedText().size()));
        if (out.kind == KeyOutcome::Refuse) {
            systemlayer::messageBeep();
            return true;
        }
        if (out.kind == KeyOutcome::Replace) {
            // insert puts the replacement at the cursor and over the selection, as typing would.
            // The original key must then be swallowed, or both characters would end up in the
            // text.
            edit->insert(QString(out.replacement));
            return true;
        }
        return false;
    }

private:
    std::function<KeyOutcome(QChar, int, int)> rule_;
};

// Runs a handler on a left click of a label.
class ClickFilter : public QObject {
public:
    // As with KeyFilter, the watched widget owns the filter, so the stored handler lives as long
    // as the widget does.
    ClickFilter(QWidget* widget, std::function<void()> click) : QObject(widget), click_(std::move(click))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The handler runs when the left button is released, not when it is pressed, and the event
        // is consumed. Other events go on to the widget.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            click_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> click_;
};

} // namespace

// Cuts what is typed or pasted to a limit in GBK bytes.
void LimitGbkBytes(QLineEdit* edit, int bytes)
{
    // This drops all connections to the edit's textChanged, not just an earlier limit. A second
    // call therefore replaces the limit instead of adding one, and other handlers of this signal
    // have to be connected after the call.
    QObject::disconnect(edit, &QLineEdit::textChanged, nullptr, nullptr);
    // setText raises textChanged again from inside the handler. The nested call finds the text
    // within the limit and ends there, so the cut settles after one round.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, bytes](const QString& text) {
        if (gbk::byteLength(text) > bytes)
            edit->setText(gbk::cutToBytes(text, bytes));
    });
}

// The order of NationNames is kept, because ToSearch uses a position in that table as a position
// in the combo box filled from this list.
QStringList NationNameList()
{
    QStringList names;
    for (QStringView n : NationNames)
        names << n.toString();
    return names;
}

// Both conditions are asked at each key press rather than once at installation, so a filter
// installed a single time follows later changes of mode. While active() is false, NumberKeyFilter
// is not consulted and a default KeyOutcome is returned.
void InstallNumberKeyFilter(QLineEdit* edit, const std::function<bool()>& active, const std::function<bool()>& scanned)
{
    new KeyFilter(edit, [active, scanned](QChar c, int length, int selected) {
        return active() ? NumberKeyFilter(c, scanned(), length, selected) : KeyOutcome{};
    });
}

// The picker starts at the current moment and shows only the date part, though its value also has
// a time. ToSearch reads date() alone, so the time has no effect on the search.
QDateTimeEdit* NewSearchDatePicker(QWidget* parent, const QString& name)
{
    auto* picker = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    picker->setObjectName(name);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    picker->setDateRange(QDate(1800, 1, 1), QDate(2099, 12, 31));
    return picker;
}

// Builds the common search page once, top to bottom, with row as the running grid line. The value
// fields start hidden and appear when their box is ticked. The handlers connected here go through
// RunGuarded, with this window as its first argument.
void THistoryForm::BuildSearchPanel()
{
    auto guard = [this](auto body) { return [this, body] { RunGuarded(this, body); }; };
    auto* area = new QWidget(CommonSearchGroup);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(4, 4, 4, 4);
    int row = 0;
    // The box lambda captures area by reference, so it creates the check box in whatever area
    // points to at the time of the call. Its click handler refers to the pointer passed in, which
    // must therefore be a member of the window and not a local variable.
    auto box = [&](QCheckBox*& b, const char* name, const QString& text) {
        b = new QCheckBox(text, area);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QCheckBox::clicked, this, guard([this, &b] { SearchCriterionClick(b); }));
    };
    // The limit counts GBK bytes, in which a Chinese character takes two: 30 bytes for the name
    // hold 15 Chinese characters or 30 Latin ones.
    auto edit = [&](QLineEdit*& e, const char* name, int bytes) {
        e = new QLineEdit(area);
        e->setObjectName(QString::fromLatin1(name));
        e->setVisible(false);
        LimitGbkBytes(e, bytes);
    };
    box(SearchNameCheckBox, "SearchNameCheckBox", QStringLiteral("姓名"));
    edit(SearchNameEdit, "SearchNameEdit", 30);
    box(SearchCodeCheckBox, "SearchCodeCheckBox", QStringLiteral("证件号码"));
    edit(SearchCodeEdit, "SearchCodeEdit", 18);
    box(SearchAddrCheckBox, "SearchAddrCheckBox", QStringLiteral("住址"));
    edit(SearchAddrEdit, "SearchAddrEdit", 70);
    for (auto [b, e] : {std::pair{SearchNameCheckBox, SearchNameEdit}, {SearchCodeCheckBox, SearchCodeEdit},
                        {SearchAddrCheckBox, SearchAddrEdit}}) {
        layout->addWidget(b, row++, 0, 1, 2);
        layout->addWidget(e, row++, 0, 1, 2);
    }
    new KeyFilter(SearchNameEdit, NameKeyFilter);
    // The second condition is read from ListMode at each key, so the same field follows the record
    // search and the scan search without a new filter.
    InstallNumberKeyFilter(
        SearchCodeEdit, [] { return true; }, [this] { return ListMode != ModeRecordSearch; });

    Label2 = new QLabel(area);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Without its own background fill the label would not show the window colour that
    // ShowMoreOptionsLabel sets in its palette.
    Label2->setAutoFillBackground(true);
    new ClickFilter(Label2, guard([this] { Label2Click(); }));
    layout->addWidget(Label2, row++, 0, 1, 2);

    Panel4 = new QWidget(area);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* more = new QGridLayout(Panel4);
    more->setContentsMargins(0, 0, 0, 0);
    // area is pointed at Panel4 for a while so that the box lambda makes the next three check
    // boxes children of that panel and they are hidden along with it. It is set back below, before
    // the scope row is built.
    auto* moreArea = area;
    area = Panel4;
    box(SeachSexCheckBox, "SeachSexCheckBox", QStringLiteral("性别"));
    SeachSexComboBox = new QComboBox(Panel4);
    SeachSexComboBox->setObjectName(QStringLiteral("SeachSexComboBox"));
    // The order matters: ToSearch uses the index itself as the value compared with the sex column,
    // 0 for the first entry and 1 for the second.
    SeachSexComboBox->addItems({QStringLiteral("女"), QStringLiteral("男")});
    box(SeachFolkCheckBox, "SeachFolkCheckBox", QStringLiteral("民族"));
    SeachFolkComboBox = new QComboBox(Panel4);
    SeachFolkComboBox->setObjectName(QStringLiteral("SeachFolkComboBox"));
    SeachFolkComboBox->setEditable(true);
    // Typed text must not become a new entry, since the positions in this list have to stay equal
    // to those in NationNames.
    SeachFolkComboBox->setInsertPolicy(QComboBox::NoInsert);
    SeachFolkComboBox->addItems(NationNameList());
    LimitGbkBytes(SeachFolkComboBox->lineEdit(), 8);
    box(SeachBirthCheckBox, "SeachBirthCheckBox", QStringLiteral("出生日期"));
    SearchBirthPanel = new QWidget(Panel4);
    SearchBirthPanel->setObjectName(QStringLiteral("SearchBirthPanel"));
    auto* birth = new QGridLayout(SearchBirthPanel);
    birth->setContentsMargins(0, 0, 0, 0);
    SeachBirthStartDate = NewSearchDatePicker(SearchBirthPanel, QStringLiteral("SeachBirthStartDate"));
    SeachBirthEndDate = NewSearchDatePicker(SearchBirthPanel, QStringLiteral("SeachBirthEndDate"));
    birth->addWidget(new QLabel(QStringLiteral("从"), SearchBirthPanel), 0, 0);
    birth->addWidget(SeachBirthStartDate, 0, 1);
    birth->addWidget(new QLabel(QStringLiteral("至"), SearchBirthPanel), 1, 0);
    birth->addWidget(SeachBirthEndDate, 1, 1);
    int moreRow = 0;
    for (auto [b, w] : {std::pair<QCheckBox*, QWidget*>{SeachSexCheckBox, SeachSexComboBox},
                        {SeachFolkCheckBox, SeachFolkComboBox}, {SeachBirthCheckBox, SearchBirthPanel}}) {
        more->addWidget(b, moreRow++, 0);
        more->addWidget(w, moreRow++, 0);
        w->setVisible(false);
    }
    area = moreArea;
    layout->addWidget(Panel4, row++, 0, 1, 2);

    layout->addWidget(new QLabel(QStringLiteral("查找范围："), area), row, 0);
    SearchScopeComboBox = new QComboBox(area);
    SearchScopeComboBox->setObjectName(QStringLiteral("SearchScopeComboBox"));
    SearchScopeComboBox->setItemDelegate(new IndentDelegate(SearchScopeComboBox));
    layout->addWidget(SearchScopeComboBox, row++, 1);
    layout->setRowStretch(row, 1);
    // The finished area goes to the top of the page, and the stretch after it takes up the spare
    // height so that the rows stay together.
    CommonSearchLayout->insertWidget(0, area);
    CommonSearchLayout->addStretch(1);

    connect(ToSearchButton, &QPushButton::clicked, this, guard([this] { ToSearch(); }));
    // Changing the tool box page runs the opening work of the page that is now current. Code that
    // switches the page without wanting this has to block the signals of SearchPage, as
    // EnterRecordSearch does.
    connect(SearchPage, &QToolBox::currentChanged, this, guard([this] {
                if (SearchPage->currentWidget() == CommonSearchGroup)
                    CommonSearchGroupOpen();
                else
                    ComplexSearchGroupOpen();
            }));
    BuildAdvancedSearchPanel();
}

// Shows or hides the value field that belongs to the clicked box. It is reached through the
// clicked signal, which setChecked does not raise, so code that unticks boxes itself must also
// hide their fields.
void THistoryForm::SearchCriterionClick(QCheckBox* box)
{
    // The birth date panel is the fallback of this chain. A new criterion needs its own branch
    // here, or its box would open the date range.
    QWidget* value = box == SearchNameCheckBox   ? static_cast<QWidget*>(SearchNameEdit)
                     : box == SearchCodeCheckBox ? static_cast<QWidget*>(SearchCodeEdit)
                     : box == SearchAddrCheckBox ? static_cast<QWidget*>(SearchAddrEdit)
                     : box == SeachSexCheckBox   ? static_cast<QWidget*>(SeachSexComboBox)
                     : box == SeachFolkCheckBox  ? static_cast<QWidget*>(SeachFolkComboBox)
                                                 : SearchBirthPanel;
    value->setVisible(box->isChecked());
    // Unticking leaves the old value in the hidden field. That does no harm, because ToSearch
    // reads a field only if its box is ticked, and ticking the box again resets the value below.
    if (!box->isChecked())
        return;
    if (auto* e = qobject_cast<QLineEdit*>(value))
        e->clear();
    else if (auto* c = qobject_cast<QComboBox*>(value))
        c->setCurrentIndex(0);
    else {
        SeachBirthStartDate->setDateTime(QDateTime::currentDateTime());
        SeachBirthEndDate->setDateTime(QDateTime::currentDateTime());
    }
    value->setFocus();
}

namespace {

// The open state is drawn as white on dark blue, the closed state as an underlined blue text on
// white, like a link.
void ShowMoreOptionsLabel(QLabel* label, bool open)
{
    label->setText(open ? QStringLiteral("更多查找选项 <<") : QStringLiteral("更多查找选项 >>"));
    QPalette p = label->palette();
    p.setColor(QPalette::Window, open ? QColor(0, 0, 128) : QColor(Qt::white));
    p.setColor(QPalette::WindowText, open ? QColor(Qt::white) : QColor(0, 102, 204));
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    f.setUnderline(!open);
    label->setFont(f);
}

} // namespace

// The three extra criteria are unticked both on opening and on closing, so a criterion that is out
// of sight can't narrow the search.
void THistoryForm::Label2Click()
{
    MoreOptionsShown = !MoreOptionsShown;
    Panel4->setVisible(MoreOptionsShown);
    ShowMoreOptionsLabel(Label2, MoreOptionsShown);
    for (QCheckBox* b : {SeachSexCheckBox, SeachFolkCheckBox, SeachBirthCheckBox})
        b->setChecked(false);
    // setChecked raises no clicked signal, so SearchCriterionClick does not run and the value
    // fields have to be hidden here.
    for (QWidget* w : {static_cast<QWidget*>(SeachSexComboBox), static_cast<QWidget*>(SeachFolkComboBox), SearchBirthPanel})
        w->setVisible(false);
}

// Turns the window from browsing into searching. It expects ListMode to be ModeRecords or
// ModeScans, as SearchToolButtonClick ensures, and derives from it both the scope table and the
// new search mode.
void THistoryForm::EnterRecordSearch()
{
    ReturnToolButton->setToolTip(QStringLiteral("返回到历史记录浏览窗口"));
    ExportToolButton->setEnabled(false);
    NExport->setEnabled(false);
    SearchToolButton->setVisible(false);
    NFind->setVisible(false);
    DelToolButton->setEnabled(false);
    NDel->setEnabled(false);
    SearchPanel->setVisible(true);
    // The search panel gets 355 pixels and the list the rest, but at least 100: a width of 1000
    // gives 355 and 645, a width of 400 gives 355 and 100.
    Splitter1->setSizes({355, std::max(width() - 355, 100)});
    RecordsPage->setVisible(false);
    SearchPage->setVisible(true);
    ClearVirtualList();
    SetListSkyBlue(true);
    PrintToolButton->setEnabled(false);
    NPrint->setEnabled(false);
    ToSearchButton->setEnabled(true);
    for (QCheckBox* b : {SearchNameCheckBox, SearchCodeCheckBox, SearchAddrCheckBox, SeachSexCheckBox, SeachFolkCheckBox,
                         SeachBirthCheckBox})
        b->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(SearchNameEdit), static_cast<QWidget*>(SearchCodeEdit),
                       static_cast<QWidget*>(SearchAddrEdit), static_cast<QWidget*>(SeachSexComboBox),
                       static_cast<QWidget*>(SeachFolkComboBox), SearchBirthPanel})
        w->setVisible(false);
    MoreOptionsShown = false;
    Panel4->setVisible(false);
    ShowMoreOptionsLabel(Label2, false);
    // This has to come before ListMode changes below, because the choice of the day table tests
    // for the browsing mode.
    if (ListMode == ModeRecords)
        LoadSearchScope();
    else
        LoadScanSearchScope();
    SetStatusText(QStringLiteral("查找就绪"));
    StatusBar1->repaint();
    ListMode = ListMode == ModeRecords ? ModeRecordSearch : ModeScanSearch;
    CommonSearchGroup->setEnabled(true);
    ComplexSearchGroup->setEnabled(true);
    {
        // The signal is blocked so that returning to the common page does not run
        // CommonSearchGroupOpen, whose resets are already done here.
        const QSignalBlocker block(SearchPage);
        SearchPage->setCurrentWidget(CommonSearchGroup);
    }
    // Only one of the two buttons is made the default, so that Enter starts the search of the page
    // that is showing.
    ToSearchButton->setDefault(true);
    Button3->setDefault(false);
    CommonSearchGroup->setFocus();
}

void THistoryForm::CommonSearchGroupOpen()
{
    ClearVirtualList();
    PrintToolButton->setEnabled(false);
    NPrint->setEnabled(false);
    ToSearchButton->setEnabled(true);
    ToSearchButton->setFocus();
    ToSearchButton->setDefault(true);
    Button3->setDefault(false);
    SetStatusText(QStringLiteral("查找就绪"));
}

void THistoryForm::LoadSearchScope()
{
    LoadScope(QStringLiteral("ReadingDate"));
}

void THistoryForm::LoadScanSearchScope()
{
    LoadScope(QStringLiteral("ReadingODate"));
}

// Fills the scope list with all records, then years, months and days. The table name goes straight
// into the SQL text, so it must be a fixed name, as the two callers pass.
void THistoryForm::LoadScope(const QString& table)
{
    const QStyle* s = style();
    const QIcon folder = s->standardIcon(QStyle::SP_DirIcon);
    const QIcon day = s->standardIcon(QStyle::SP_FileIcon);
    SearchScopeComboBox->clear();
    auto add = [this](const QIcon& icon, const QString& caption, int indent, const QString& period) {
        SearchScopeComboBox->addItem(icon, caption);
        const int i = SearchScopeComboBox->count() - 1;
        SearchScopeComboBox->setItemData(i, period, PeriodRole);
        SearchScopeComboBox->setItemData(i, indent, IndentRole);
    };
    // The entry for all records is added before the database is touched, so it is in the list even
    // if the day table can't be read.
    add(folder, QStringLiteral("所有历史记录"), 0, QString());
    try {
        database::Query q(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY RDate ASC").arg(table));
        q.open();
        QString year, month;
        // The entries are gathered first and added to the combo box after the loop. If a row fails
        // halfway, the list is left without a partial set of dates.
        std::vector<std::tuple<QIcon, QString, int, QString>> entries;
        for (q.first(); !q.eof(); q.next()) {
            const QDate d = q.field(QStringLiteral("RDate")).asDateTime().date();
            const QString y = d.toString(QStringLiteral("yyyy"));
            const QString m = d.toString(QStringLiteral("MM"));
            // The grouping relies on the ascending order of the rows. 2024-03-05 as the first day
            // gives a year entry with period 2024, a month entry with 2024-03 and a day entry with
            // 2024-03-05; 2024-03-06 then adds only a day.
            if (y != year) {
                year = y;
                // The month is forgotten with each new year. Otherwise March 2024 right after
                // March 2023 would look like the same month and get no entry.
                month.clear();
                entries.emplace_back(folder, y + QStringLiteral("年"), 2, y);
            }
            if (m != month) {
                month = m;
                entries.emplace_back(folder, m + QStringLiteral("月"), 4, year + u'-' + m);
            }
            const QString dd = d.toString(QStringLiteral("dd"));
            entries.emplace_back(day, dd + QStringLiteral("日"), 6, year + u'-' + month + u'-' + dd);
        }
        for (const auto& [icon, caption, indent, period] : entries)
            add(icon, caption, indent, period);
        SearchScopeComboBox->setCurrentIndex(0);
    } catch (const std::exception&) {
        SetStatusText(QStringLiteral("时间列表读取失败!"));
        // With no entry selected, ToSearch asks for a scope and does not search until the user
        // picks one.
        SearchScopeComboBox->setCurrentIndex(-1);
    }
}

// Collects one condition for each ticked box, joins them with AND and hands them to
// RunRecordSearch. The old result is cleared first, so a refused search also leaves an empty list.
void THistoryForm::ToSearch()
{
    ClearVirtualList();
    PrintToolButton->setEnabled(false);
    NPrint->setEnabled(false);
    const bool anyTicked = SearchNameCheckBox->isChecked() || SearchCodeCheckBox->isChecked() ||
                           SearchAddrCheckBox->isChecked() || SeachSexCheckBox->isChecked() ||
                           SeachFolkCheckBox->isChecked() || SeachBirthCheckBox->isChecked();
    if (!anyTicked) {
        SetStatusText(QStringLiteral("请选择查找选项!"));
        return;
    }
    // The values are bound in st while the condition texts are built, and RunRecordSearch sets
    // them as parameters. Both have to go together, since the texts refer to the values bound
    // here.
    SearchStatement st;
    QStringList conditions;
    auto refuse = [this](QLineEdit* edit, const QString& text) {
        SetStatusText(text);
        edit->clear();
        edit->setFocus();
    };
    if (SearchNameCheckBox->isChecked()) {
        // An empty result means that the trimmed text gave no condition. The search then stops
        // with the cursor in that field instead of running without the ticked criterion.
        const auto c = NameCondition(TrimBlanksAndControls(SearchNameEdit->text()), st);
        if (!c)
            return refuse(SearchNameEdit, QStringLiteral("请填写查找的姓名!"));
        conditions << *c;
    }
    if (SearchCodeCheckBox->isChecked()) {
        const auto c = BuildLikeClause(TrimBlanksAndControls(SearchCodeEdit->text()), QStringLiteral("公民身份号码"), st);
        if (!c)
            return refuse(SearchCodeEdit, QStringLiteral("请填写查找的证件号码!"));
        conditions << *c;
    }
    if (SearchAddrCheckBox->isChecked()) {
        const auto c = BuildLikeClause(TrimBlanksAndControls(SearchAddrEdit->text()), QStringLiteral("住址"), st);
        if (!c)
            return refuse(SearchAddrEdit, QStringLiteral("请填写查找的住址!"));
        conditions << *c;
    }
    // If nothing is selected the index is -1, which max turns into 0, the first entry.
    if (SeachSexCheckBox->isChecked())
        conditions << QStringLiteral("性别 = ") + st.bind(std::max(SeachSexComboBox->currentIndex(), 0));
    if (SeachFolkCheckBox->isChecked()) {
        const QString text = SeachFolkComboBox->currentText();
        if (text.isEmpty()) {
            SetStatusText(QStringLiteral("请选择查找的民族!"));
            return;
        }
        // The field is editable, so its text may match no entry. The code then stays 0 and the
        // search runs with that value; on a match the combo box is set to the entry found.
        int code = 0;
        if (const auto index = nationIndexOfName(text)) {
            SeachFolkComboBox->setCurrentIndex(*index);
            code = NationCodeOfEntry(*index);
        }
        conditions << QStringLiteral("民族 = ") + st.bind(code);
    }
    if (SeachBirthCheckBox->isChecked())
        conditions << BirthRangeCondition(SeachBirthStartDate->date(), SeachBirthEndDate->date(), st);
    const int scope = SearchScopeComboBox->currentIndex();
    if (scope < 0) {
        SetStatusText(QStringLiteral("请选择查找范围!"));
        return;
    }
    // A scope for which ScopeRange gives no range adds no time condition, so the other criteria
    // apply to the whole table.
    if (const auto range = ScopeRange(SearchScopeComboBox->itemData(scope, PeriodRole).toString()))
        conditions << ReadTimeRangeCondition(range->first, range->second, st);
    RunRecordSearch(conditions.join(QStringLiteral(" AND ")), st, ToSearchButton);
}

// Runs the search and passes the open query to the list. start is the button that began the
// search: it is disabled during the work, enabled again after a database error or an empty result,
// and left disabled here when rows were found.
void THistoryForm::RunRecordSearch(const QString& condition, const SearchStatement& statement, QPushButton* start)
{
    SearchCondition = condition;
    SetStatusText(QStringLiteral("正在查找..."));
    // The query blocks the event loop, so the text has to be painted now to be seen while the
    // search runs.
    StatusBar1->repaint();
    start->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on every way out of the method, including the early
    // return and an exception.
    struct CursorBack {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    const QString table = ListMode == ModeRecordSearch ? QStringLiteral("KvoTable") : QStringLiteral("KvoOTable");
    auto q = std::make_unique<database::Query>(DatabaseConnectionString(QStringLiteral("Kvo.mdb")));
    // The condition text contains only the places of the values; the loop below fills them in by
    // name, and this must be done before open.
    q->setSql(RecordSearchStatement(table, SearchCondition));
    for (const auto& [name, value] : statement.params())
        q->setParam(name, value);
    try {
        q->open();
    } catch (const database::Error& e) {
        SetStatusText(e.hresult() == database::ErrorsInCommand ? QStringLiteral("查询条件不正确!")
                      : e.hresult() == database::OpenFailed    ? QStringLiteral("数据库打开出错!")
                                                               : QStringLiteral("查询不成功!"));
        start->setEnabled(true);
        return;
    }
    // The count has to be read before the query is moved into AttachRecordset, because q is empty
    // afterwards.
    const int rows = q->recordCount();
    SetStatusText(QStringLiteral("共查找到%1条证件记录").arg(rows));
    AttachRecordset(std::move(q));
    if (rows == 0) {
        start->setEnabled(true);
        PrintToolButton->setEnabled(false);
        NPrint->setEnabled(false);
    }
}

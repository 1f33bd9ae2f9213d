// The advanced search: the condition grid and its commands, and the search
// its rows make.
#include "History.h"

#include "Advancedsearch.h"
#include "dialogs.h"
#include "reading/Handlerguard.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>

#include <array>
#include <functional>
#include <utility>

void LimitGbkBytes(QLineEdit* edit, int bytes);
QStringList NationNameList();
void InstallNumberKeyFilter(QLineEdit* edit, const std::function<bool()>& active, const std::function<bool()>& scanned);
QDateTimeEdit* NewSearchDatePicker(QWidget* parent, const QString& name);

namespace {

// The grid's rows move as rows of a grid with movable rows do: pressed in
// the margin cell of a row and released over another row, the row goes
// there and the rows between shift by one. A press in the other cells
// selects rows as before.
class GridRowDrag : public QObject {
public:
    // The filter sits on the viewport because an item view gets its mouse events there, and their
    // positions are already in the coordinates indexAt and rowAt expect. The grid is the parent,
    // so it owns this object and both go together.
    GridRowDrag(QTableWidget* grid, std::function<void(int from, int to)> move)
        : QObject(grid), grid_(grid), move_(std::move(move))
    {
        grid->viewport()->installEventFilter(this);
    }

protected:
    // Returning true keeps the event from the table. A press in column 0 sets from_, and from then
    // until the release the table sees neither the moves nor the release, so it can't start a
    // selection of its own.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt sends a double click in place of the second press, so a drag begun right after a
        // click would not start without this case.
        case QEvent::MouseButtonDblClick: {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex at = grid_->indexAt(e->position().toPoint());
            if (e->button() != Qt::LeftButton || !at.isValid() || at.column() != 0)
                return false;
            from_ = at.row();
            grid_->viewport()->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        case QEvent::MouseMove:
            // While a row is dragged the moves are swallowed, or the table would extend its
            // selection under the cursor.
            return from_ >= 0;
        case QEvent::MouseButtonRelease: {
            if (from_ < 0)
                return false;
            const auto* e = static_cast<QMouseEvent*>(event);
            // rowAt gives -1 where there is no row. A release above the viewport then counts as
            // row 0, any other as the last row: with 5 rows, letting go in the blank space below
            // them gives 4.
            int to = grid_->rowAt(e->position().toPoint().y());
            if (to < 0)
                to = e->position().y() < 0 ? 0 : grid_->rowCount() - 1;
            // The drag is ended before move_ runs, because the callback redraws the grid and must
            // find no drag in progress.
            const int from = std::exchange(from_, -1);
            grid_->viewport()->unsetCursor();
            if (to != from)
                move_(from, to);
            return true;
        }
        default:
            return false;
        }
    }

private:
    QTableWidget* grid_;
    std::function<void(int, int)> move_;
    // At -1 no drag is on, and moves and releases pass through to the table.
    int from_ = -1; // the row being dragged
};

} // namespace

void THistoryForm::BuildAdvancedSearchPanel()
{
    // Wraps a handler so that it runs inside RunGuarded. The body is captured by value because the
    // connected slot lives on after this function returns.
    auto guard = [this](auto body) { return [this, body] { RunGuarded(this, body); }; };
    auto* area = new QWidget(ComplexSearchGroup);
    auto* layout = new QGridLayout(area);
    layout->setContentsMargins(4, 4, 4, 4);
    auto named = [](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    ComboBox1 = named(new QComboBox(area), "ComboBox1");
    for (const AdvancedField& f : AdvancedFields())
        ComboBox1->addItem(f.caption);
    // No field is chosen at first. ComboBox1Change and Button1Click both test for the negative
    // index and do nothing then.
    ComboBox1->setCurrentIndex(-1);
    ComboBox2 = named(new QComboBox(area), "ComboBox2");
    // These operators stand only until a field is picked; ComboBox1Change then puts in the field's
    // own list.
    ComboBox2->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
    Edit1 = named(new QLineEdit(area), "Edit1");
    sexComboBox = named(new QComboBox(area), "sexComboBox");
    sexComboBox->addItems({QStringLiteral("女"), QStringLiteral("男")});
    nationComboBox = named(new QComboBox(area), "nationComboBox");
    nationComboBox->setEditable(true);
    // A typed name stays in the edit line for Button1Click to read, but Enter doesn't add it to
    // the list.
    nationComboBox->setInsertPolicy(QComboBox::NoInsert);
    nationComboBox->addItems(NationNameList());
    LimitGbkBytes(nationComboBox->lineEdit(), 8);
    DatePicker = NewSearchDatePicker(area, QStringLiteral("DatePicker"));
    Button1 = named(new QPushButton(QStringLiteral("添加条件"), area), "Button1");
    ComboBox3 = named(new QComboBox(area), "ComboBox3");
    ComboBox3->addItems({QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT")});
    Button2 = named(new QPushButton(QStringLiteral("添加逻辑运算"), area), "Button2");
    grid = named(new QTableWidget(1, 6, area), "grid");
    grid->setHorizontalHeaderLabels({QString(), QStringLiteral("括号"), QStringLiteral("条件"), QStringLiteral("运算"),
                                     QStringLiteral("值"), QStringLiteral("括号")});
    grid->verticalHeader()->hide();
    for (int c = 0; c < 6; ++c)
        grid->setColumnWidth(c, std::array{10, 40, 80, 44, 80, 40}[size_t(c)]);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The bracket and delete commands work on one span from first to last row, so a selection with
    // gaps would take in rows the user had not picked.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // No pointer is kept, as the grid owns the object. If moveRow refuses the move, the grid is
    // left as it is; otherwise it is redrawn with the moved row selected in its new place.
    new GridRowDrag(grid, [this](int from, int to) {
        RunGuarded(this, [this, from, to] {
            if (AdvancedRows.moveRow(from, to))
                ShowAdvancedRows(to);
        });
    });
    Button8 = named(new QPushButton(QStringLiteral("加括号"), area), "Button8");
    Button6 = named(new QPushButton(QStringLiteral("减括号"), area), "Button6");
    Button5 = named(new QPushButton(QStringLiteral("删除"), area), "Button5");

    layout->addWidget(new QLabel(QStringLiteral("条件"), area), 0, 0);
    layout->addWidget(ComboBox1, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("运算"), area), 1, 0);
    layout->addWidget(ComboBox2, 1, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("值"), area), 2, 0);
    // The four value editors share one layout cell. Only the date picker is left showing here;
    // ComboBox1Change decides which is seen once a field is picked.
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(sexComboBox),
                       static_cast<QWidget*>(nationComboBox), static_cast<QWidget*>(DatePicker)})
        layout->addWidget(w, 2, 1, 1, 2);
    Edit1->setVisible(false);
    sexComboBox->setVisible(false);
    nationComboBox->setVisible(false);
    layout->addWidget(Button1, 3, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("逻辑运算"), area), 4, 0);
    layout->addWidget(ComboBox3, 4, 1);
    layout->addWidget(Button2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("查询条件列表"), area), 5, 0, 1, 3);
    layout->addWidget(grid, 6, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button8);
    buttons->addWidget(Button6);
    buttons->addWidget(Button5);
    layout->addLayout(buttons, 7, 0, 1, 3);
    ComplexSearchLayout->insertWidget(0, area, 1);

    // Both tests are passed as functions, not as values, because the chosen field and ListMode
    // change after the panel is built.
    InstallNumberKeyFilter(
        Edit1, [this] { return ComboBox1->currentText() == QStringLiteral("证件号码"); },
        [this] { return ListMode != ModeRecordSearch; });
    // The activated signal comes only from a choice by the user, so filling the list or setting
    // the index in code doesn't run the handler.
    connect(ComboBox1, &QComboBox::activated, this, guard([this] { ComboBox1Change(); }));
    connect(Button1, &QPushButton::clicked, this, guard([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guard([this] { Button2Click(); }));
    connect(Button8, &QPushButton::clicked, this, guard([this] { Button8Click(); }));
    connect(Button6, &QPushButton::clicked, this, guard([this] { Button6Click(); }));
    connect(Button5, &QPushButton::clicked, this, guard([this] { Button5Click(); }));
    // Button3 and ComplexSearchLayout are not made here; both must exist before this function is
    // called.
    connect(Button3, &QPushButton::clicked, this, guard([this] { Button3Click(); }));
    ShowAdvancedRows(0);
}

// Entering the advanced search drops the list on show, turns off the commands that go with it and
// makes Button3 the default button in place of ToSearchButton.
void THistoryForm::ComplexSearchGroupOpen()
{
    ClearVirtualList();
    PrintToolButton->setEnabled(false);
    NPrint->setEnabled(false);
    ToSearchButton->setEnabled(false);
    Button3->setDefault(true);
    ToSearchButton->setDefault(false);
    Button3->setEnabled(true);
    SetStatusText(QStringLiteral("高级查找就绪"));
}

// Fits the value editor and the operator list to the chosen field. Text typed for the former field
// is cleared first, so it can't end up in a condition on the new one.
void THistoryForm::ComboBox1Change()
{
    Edit1->clear();
    const AdvancedField* f = AdvancedFieldOf(ComboBox1->currentText());
    if (ComboBox1->currentIndex() < 0 || !f)
        return;
    const bool date = f->kind == AdvancedField::ReadTime || f->kind == AdvancedField::Date;
    DatePicker->setVisible(date);
    sexComboBox->setVisible(f->kind == AdvancedField::Sex);
    nationComboBox->setVisible(f->kind == AdvancedField::Nation);
    // A limit above 0 marks a field whose value is typed as text. Edit1 serves all such fields, so
    // the limit is set again at each change.
    Edit1->setVisible(f->editLimit > 0);
    if (f->editLimit > 0)
        LimitGbkBytes(Edit1, f->editLimit);
    ComboBox2->clear();
    ComboBox2->addItems(f->operators);
    ComboBox2->setCurrentIndex(0);
}

// The grid only displays AdvancedRows. The commands change AdvancedRows first and then call this
// to redraw every cell, so nothing should be written to the grid alone. The order of cells must
// match the header labels.
void THistoryForm::ShowAdvancedRows(int select)
{
    const auto& rows = AdvancedRows.rows();
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const AdvancedRow& row = rows[size_t(r)];
        const QString cells[] = {QString(), row.open, row.field, row.op, row.value, row.close};
        for (int c = 0; c < 6; ++c) {
            // Cells are reused between calls; only rows that are new to the grid have none yet.
            auto* item = grid->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                if (c == 0) {
                    // The margin is a fixed cell: it takes no selection, only the row drag.
                    item->setFlags(Qt::ItemIsEnabled);
                    item->setBackground(grid->palette().button());
                }
                grid->setItem(r, c, item);
            }
            item->setText(cells[c]);
        }
    }
    grid->clearSelection();
    // The current row also matters later: Button1Click and Button2Click pass it to add() as the
    // position for the next row.
    grid->setCurrentCell(select, 1);
    // Columns 1 to 5 are selected; column 0 is the margin used for dragging.
    grid->setRangeSelected(QTableWidgetSelectionRange(select, 1, select, 5), true);
}

// Gives the first and last selected row, both inclusive, as the smallest span that covers every
// range: ranges 1 to 2 and 4 to 4 would give 1 and 4.
std::pair<int, int> THistoryForm::SelectedGridRows() const
{
    const auto ranges = grid->selectedRanges();
    if (ranges.isEmpty()) {
        // With nothing selected the current row stands for the selection, and row 0 if there is no
        // current row either.
        const int r = std::max(grid->currentRow(), 0);
        return {r, r};
    }
    int first = ranges.front().topRow();
    int last = ranges.front().bottomRow();
    for (const auto& range : ranges) {
        first = std::min(first, range.topRow());
        last = std::max(last, range.bottomRow());
    }
    return {first, last};
}

namespace {

// Takes the result of add(), where an empty value means the row didn't fit. Callers may read
// *added only when this returns true.
bool ShowRowLimit(QWidget* owner, std::optional<int> added)
{
    if (!added)
        dialogs::message(owner, QStringLiteral("最多只能添加16行条件和逻辑运算!"), QStringLiteral("提示"),
                         dialogs::Icon::Information);
    return bool(added);
}

} // namespace

void THistoryForm::Button1Click()
{
    // The limit is tested before the field and value, so a full grid shows the message even when
    // nothing has been chosen or typed.
    if (int(AdvancedRows.rows().size()) >= AdvancedGrid::MaxRows) {
        ShowRowLimit(this, std::nullopt);
        return;
    }
    const AdvancedField* f = AdvancedFieldOf(ComboBox1->currentText());
    if (ComboBox1->currentIndex() < 0 || !f)
        return;
    QString value;
    switch (f->kind) {
    case AdvancedField::ReadTime:
    case AdvancedField::Date:
        value = DatePicker->date().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case AdvancedField::Sex:
        value = sexComboBox->currentText();
        break;
    case AdvancedField::Nation:
        value = nationComboBox->currentText().trimmed();
        break;
    default:
        value = Edit1->text().trimmed();
        // An empty typed value adds no row and shows no message.
        if (value.isEmpty())
            return;
    }
    // The values stand in the order of columns 1 to 5, with both bracket cells empty until
    // Button8Click fills them.
    const auto added = AdvancedRows.add(grid->currentRow(), {QString(), f->caption, ComboBox2->currentText(), value, QString()});
    if (ShowRowLimit(this, added))
        ShowAdvancedRows(*added);
}

void THistoryForm::Button2Click()
{
    // A logic row carries only the operator, for example AND in the 运算 column; its field and value
    // stay empty.
    const auto added = AdvancedRows.add(grid->currentRow(), {QString(), QString(), ComboBox3->currentText(), QString(), QString()});
    if (ShowRowLimit(this, added))
        ShowAdvancedRows(*added);
}

void THistoryForm::Button8Click()
{
    // The span is read before the redraw, since ShowAdvancedRows leaves only one row selected.
    // Selecting the span again afterwards lets a second press put another pair round the same
    // rows.
    const auto [first, last] = SelectedGridRows();
    if (AdvancedRows.addParentheses(first, last) == AdvancedGrid::ParenthesesOutcome::TooMany)
        dialogs::message(this, QStringLiteral("括号最多不能超过8层"), QStringLiteral("提示"), dialogs::Icon::Information);
    ShowAdvancedRows(first);
    grid->setRangeSelected(QTableWidgetSelectionRange(first, 1, last, 5), true);
}

void THistoryForm::Button6Click()
{
    const auto [first, last] = SelectedGridRows();
    AdvancedRows.removeParentheses(first, last);
    ShowAdvancedRows(first);
    grid->setRangeSelected(QTableWidgetSelectionRange(first, 1, last, 5), true);
}

void THistoryForm::Button5Click()
{
    const auto [first, last] = SelectedGridRows();
    // deleteRows takes a count, so the inclusive span 2 to 4 becomes 3 rows.
    AdvancedRows.deleteRows(first, last - first + 1);
    // Selects the row that moved up into the gap, or the last one if the end was cut off: deleting
    // rows 3 and 4 of 5 leaves 3 rows, and min(3, 2) selects row 2.
    ShowAdvancedRows(std::min(first, int(AdvancedRows.rows().size()) - 1));
}

void THistoryForm::Button3Click()
{
    // The old list goes before the rows are checked, so a refused search never leaves earlier
    // results under its error text.
    ClearVirtualList();
    SearchStatement st;
    if (!AdvancedRows.hasCondition()) {
        SetStatusText(QStringLiteral("请选择高级查找选项!"));
        return;
    }
    // The same st must go to condition() and then to RunRecordSearch, as the condition text is
    // built together with it.
    const auto condition = AdvancedRows.condition(st);
    if (!condition) {
        SetStatusText(QStringLiteral("查询条件不正确!"));
        return;
    }
    RunRecordSearch(*condition, st, Button3);
    ComplexSearchGroup->setFocus();
}

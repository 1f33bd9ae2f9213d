#pragma once
// The two step lists that the automatic-typing page and the sequence editor
// share: the steps on offer on the left, the chosen ones on the right, and
// the list buttons whose state follows the selection.
#include <QString>
#include <functional>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

// The kind mark of an item: a step of the table, or a text or pause item
// of the sequence editor's own.
enum StepKind { StandardStep = 1, CustomStep = 2 };
int StepKindOf(const QListWidgetItem* item);
void SetStepKind(QListWidgetItem* item, int kind);

struct StepListControls {
    QListWidget* left;
    QListWidget* right;
    QPushButton* add;
    QPushButton* del;
    QPushButton* up;
    QPushButton* down;
    QPushButton* edit = nullptr; // the editor's: enabled for custom steps only
};

// The selected item of a single-selection list, or nullptr.
QListWidgetItem* SelectedItem(const QListWidget* list);
// Selects the row and makes it the list's focused item.
void SelectAndFocus(QListWidget* list, int row);

// The button rules of a selection change in either list.
void LeftSelectionChanged(const StepListControls& c);
void RightSelectionChanged(const StepListControls& c);
// Entering a list: nothing stays selected but its focused item.
void ListEntered(QListWidget* list);
void DisableListButtons(const StepListControls& c);

QListWidgetItem* AppendStep(QListWidget* right, const QString& caption, int kind);
// Removes the item and leaves nothing selected.
void DeleteStep(QListWidget* right, QListWidgetItem* item);
// Removes the selected step and selects the one now at its row (the last
// when it was the last); an emptied list selects nothing.
void RemoveSelectedStep(QListWidget* right);
// Exchanges the selected step with its neighbour before (-1) or after (+1)
// and selects the moved step; false when there is no such neighbour.
bool MoveSelectedStep(QListWidget* right, int direction);

// Runs the action whenever the widget takes the focus.
void OnFocusIn(QWidget* widget, std::function<void()> action);

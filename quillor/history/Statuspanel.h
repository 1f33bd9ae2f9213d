// The history window's status text: one line in a box of the panel's size.
#pragma once

#include <QFont>
#include <QWidget>

class QLabel;

// A label placed in the status bar's layout itself lays the whole window
// out again for each new text (each list shown, each row exported); in a
// box of its own a new text draws the label alone. The box passes a change
// on to the bar only when the label's font, and so its height, changed.
class StatusTextPanel : public QWidget {
public:
    StatusTextPanel(const QString& text, QWidget* parent);
    QLabel* Label() const { return label_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* label_;
    mutable QFont measured_;
};

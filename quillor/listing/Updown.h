#pragma once
// An up-down control beside an edit: its arrows step a position between a
// minimum and a maximum and write it into the edit; the position reads the
// edit's number back, as the edit may have been typed into.
#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    void setAssociate(QLineEdit* edit);
    void setRange(int minimum, int maximum);
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    // The edit's number when it holds one, kept within the range.
    int position() const;
    // Within the range; written into the edit.
    void setPosition(int position);
    void stepBy(int steps);

private:
    QToolButton* up_;
    QToolButton* down_;
    QLineEdit* edit_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

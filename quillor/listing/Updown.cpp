/*
 * Keeps a number within bounds while two arrow buttons step it and a line edit shows it. The
 * edit's text wins over the stored position whenever it parses as a number, so typing needs no
 * signal to be noticed. The edit is not owned and must outlive its use here.
 */
#include "Updown.h"

#include <QLineEdit>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TUpDown::TUpDown(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void TUpDown::setAssociate(QLineEdit* edit)
{
    edit_ = edit;
}

void TUpDown::setRange(int minimum, int maximum)
{
    min_ = minimum;
    // std::clamp needs ordered bounds, so a range of 1 to 0 becomes 1 to 1.
    max_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, min_, max_);
}

int TUpDown::position() const
{
    if (edit_) {
        bool ok = false;
        const int typed = edit_->text().toInt(&ok);
        if (ok)
            return std::clamp(typed, min_, max_);
    }
    return position_;
}

void TUpDown::setPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
    if (edit_)
        edit_->setText(QString::number(position_));
}

void TUpDown::stepBy(int steps)
{
    if (!isEnabled())
        return;
    // Steps from the typed number: "7" goes to 8.
    setPosition(position() + steps);
}

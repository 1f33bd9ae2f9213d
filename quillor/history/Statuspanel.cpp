#include "Statuspanel.h"

#include <QEvent>
#include <QLabel>

StatusTextPanel::StatusTextPanel(const QString& text, QWidget* parent) : QWidget(parent), label_(new QLabel(this))
{
    // Texts with names the user chose in them are never taken for markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setText(text);
}

QSize StatusTextPanel::sizeHint() const
{
    measured_ = label_->font();
    return {minimumWidth(), label_->sizeHint().height()};
}

QSize StatusTextPanel::minimumSizeHint() const
{
    return sizeHint();
}

bool StatusTextPanel::event(QEvent* event)
{
    // The label asks for a new layout with every text; one line of text
    // keeps its height until the font changes.
    if (event->type() == QEvent::LayoutRequest && label_->font() != measured_)
        updateGeometry();
    return QWidget::event(event);
}

void StatusTextPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    label_->setGeometry(rect());
}

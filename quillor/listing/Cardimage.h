#pragma once
// An image control that draws its picture proportionally: scaled to fit
// its rectangle with the picture's aspect kept, at its top-left corner,
// transparent pixels left out.
#include <QImage>
#include <QWidget>

class TCardImage : public QWidget {
    Q_OBJECT
public:
    explicit TCardImage(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

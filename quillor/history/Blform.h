#pragma once
// The browser of a read card's watch-list hits.
#include "ui_BLFrm.h"

#include <QDialog>

class TBLFrm : public QDialog, public Ui::TBLFrm {
    Q_OBJECT
public:
    explicit TBLFrm(QWidget* parent = nullptr);
};

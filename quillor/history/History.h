#pragma once
// The history window.
#include "ui_HistoryForm.h"

#include <QMainWindow>

class THistoryForm : public QMainWindow, public Ui::THistoryForm {
    Q_OBJECT
public:
    explicit THistoryForm(QWidget* parent = nullptr);
};

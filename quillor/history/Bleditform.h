/*
 * Joins QDialog with the generated UI class, whose widgets become members.
 */
#pragma once
// The watch-list entry form.
#include "ui_BLEditForm.h"

#include <QDialog>

class TBLEditForm : public QDialog, public Ui::TBLEditForm {
    Q_OBJECT
public:
    explicit TBLEditForm(QWidget* parent = nullptr);
};

#pragma once
// The about box: the program version, the maker's contact captions and,
// when the reader answers, its firmware version with the update command.
#include "ui_ToForm.h"

#include <QWidget>

class TToForm : public QWidget, public Ui::TToForm {
    Q_OBJECT
public:
    explicit TToForm(QWidget* parent = nullptr);

    // A file version without its last component: 1.21.0.2 gives 1.21.0;
    // empty when there is no version.
    static QString GetFileVersionText(const QString& fileVersion);
    // The version of this build, as its version resource would hold it.
    static QString FileVersion();

public slots:
    void RzButton1Click();
    void RzButton2Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void FormClick();
    void Panel1Click();
    void FormDeactivate();

    bool asking_ = false; // our own question box is not a loss of activation
};

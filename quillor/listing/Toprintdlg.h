#pragma once
// The print options dialog of the three print commands: the history list
// (kind 1), the record detail (2) and the main window's card (3). It
// collects the copies and, for the list, the page range; it prints nothing.
#include "Listprint.h"
#include "ui_ToPrintDlg.h"

#include <QDialog>

#include <functional>

class TToPrintDlg : public QDialog, public Ui::TToPrintDlg {
    Q_OBJECT
public:
    explicit TToPrintDlg(QWidget* parent = nullptr);

    int PrintKind = 0;   // 1 history list, 2 record detail, 3 main-window card
    int CardDocType = 0; // the card's document type for kinds 2 and 3

    // Filled by list printing: lays the list out again for the printer now
    // chosen and answers the new page count (0 when it cannot); and shows
    // the list preview.
    std::function<int()> ListPrintLayout;
    std::function<void()> ShowListPreview;

    // For card printing: the page-range controls off.
    void DisableRange();
    // For list printing: the range group on with "全部" checked, the page edits off.
    void EnableRange();

    // The copies text is refused when empty or all zeros ("0", "00", "000").
    static bool CopiesTextValid(const QString& text);
    // A page text is refused the same way.
    static bool PageTextValid(const QString& text);
    // Whether a typed key reaches an edit: digits and backspace only; for the
    // page edits a digit also only while the text it makes stays within
    // the maximum.
    static bool CopiesKeyAccepted(const QString& keyText, int key);
    static bool PageKeyAccepted(const QString& text, const QString& selected, const QString& keyText, int key,
                                int maximum);

    // After a new list layout: the page label, and the range positions and
    // maxima moved within the new page count.
    void SetListPageCount(int pages);
    // The list range and copies the dialog holds.
    ListPrintChoice ListChoice() const;

    void RangAllRadioClick();
    void RangPageRadioClick();
    void SelectRadioClick();
    void PrtSetBtnClick();
    void PriViewBltClick();
    void OkBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void FormShow();
    void SetPageRangeEnabled(bool enabled);
    bool SettingsValid();
    void ClosePreviews();
};

#pragma once
// The history list's model: it holds no texts of its own and hands the view
// the finished cell texts of the window's row records, only for the rows
// below the list's item count.
#include <QAbstractTableModel>
#include <QStringList>

class THistoryForm;

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordListModel(THistoryForm& form, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int itemCount() const { return itemCount_; }
    // Raising the count keeps the rows shown; any other change resets the view.
    void setItemCount(int count);
    void setCaptions(const QStringList& captions);
    const QStringList& captions() const { return captions_; }
    // Repaints every row from the first given.
    void rowsChanged(int from);
    // The texts a row shows, column by column.
    QStringList rowTexts(int row) const;
    // The text of one shown cell; empty outside the rows and columns.
    QString cellText(int row, int column) const;

private:

    THistoryForm& form_;
    QStringList captions_;
    int itemCount_ = 0;
};

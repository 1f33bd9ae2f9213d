/*
 * Shows watch-list hits in a tree and, for the selected hit, the matching database records in a
 * list beside it. Selecting a node runs its lookup and refills the list; double-clicking a record
 * with a photo decodes the picture and passes it to the photo window. List items hold a record
 * number instead of the picture, so the query stays open behind the list until another hit is
 * selected or the dialog ends.
 */
#include "Blform.h"

#include "Blphotoform.h"
#include "Photoformat.h"
#include "Treechoice.h"
#include "Watchcolumns.h"
#include "dialogs.h"
#include "jpeg.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"
#include "reading/Kvodb.h"

#include <QCursor>
#include <QHeaderView>
#include <QStyle>

namespace {

const QString RowNumberColumn = QStringLiteral("序号");
const QString PhotoColumn = QStringLiteral("照片");

QIcon listIcon(const QStyle* style)
{
    // Image 6 normally, image 0 when selected.
    QIcon icon;
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal);
    icon.addPixmap(style->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected);
    return icon;
}

} // namespace

// The node carries its match, from which TreeView1Change builds the lookup.
WatchHitNode::WatchHitNode(const WatchHitMatch& match) : Match(match)
{
    setText(0, match.table);
}

TBLFrm::TBLFrm(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    Panel1->setMinimumWidth(60);
    Splitter1->setSizes({185, 615});
    Splitter1->setStretchFactor(1, 1);
    FollowTreeChoice(TreeView1, this, [this](QTreeWidgetItem* node) { RunGuarded(this, [&] { TreeView1Change(node); }); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunGuarded(this, [this] { ListView1DblClick(); }); });
    // A stretched last column would take whatever width is left and ignore its maximum.
    ListView1->header()->setStretchLastSection(false);
    // The bounds of each column hold for the user's resizing too.
    connect(ListView1->header(), &QHeaderView::sectionResized, this, [this](int index, int, int size) {
        // limits_ is empty until fillRows has run, while the header may already have columns.
        if (index >= limits_.size())
            return;
        const int bounded = std::clamp(size, limits_[index].minimum, limits_[index].maximum);
        // This sends sectionResized again, but with a size inside the bounds, so the second call
        // stops. With a maximum of 200, a drag to 250 is set back to 200 and the repeated signal
        // changes nothing.
        if (bounded != size)
            ListView1->header()->resizeSection(index, bounded);
    });
}

void TBLFrm::ClearHits()
{
    TreeView1->clear();
}

void TBLFrm::AddHit(const WatchHitMatch& match)
{
    auto* node = new WatchHitNode(match);
    node->setIcon(0, listIcon(style()));
    TreeView1->addTopLevelItem(node);
}

void TBLFrm::SelectFirstHit()
{
    if (TreeView1->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem* first = TreeView1->topLevelItem(0);
    // Making the node current is what leads to its lookup, through the tree choice connected in
    // the constructor.
    TreeView1->setCurrentItem(first);
    first->setSelected(true);
    TreeView1->setFocus();
}

void TBLFrm::TreeView1Change(QTreeWidgetItem* node)
{
    auto* hit = dynamic_cast<WatchHitNode*>(node);
    // The cast also gives null for a null node, so losing the selection leaves the list as it is.
    if (!hit || !hit->isSelected())
        return;
    // The previous hit's result is closed before the new connection is set, so no old records stay
    // open if the lookup fails.
    ADOQuery1.setSql(QString());
    ADOQuery1.close();
    ADOQuery1.setConnectionString(DatabaseConnectionString(QStringLiteral("KvoDL.mdb")));
    try {
        ADOQuery1.setSql(WatchLookupSql(hit->Match, 0));
        // The value is passed as a parameter and is not part of the lookup's text.
        ADOQuery1.setParam(QStringLiteral("v"), hit->Match.value);
        ADOQuery1.open();
    } catch (const std::exception&) {
        ADOQuery1.setSql(QString());
        ADOQuery1.close();
        return;
    }
    fillRows();
}

void TBLFrm::fillRows()
{
    ListView1->hide();
    ListView1->clear();
    // The limits are rebuilt before the columns are set, so the resize handler already works with
    // the new bounds.
    limits_.clear();
    QList<int> shown; // fields of the result that get a column
    QStringList captions;
    const QStringList names = ADOQuery1.fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(RowNumberColumn, Qt::CaseInsensitive) == 0)
            continue;
        // Maps list columns to result fields, which drift apart once the row number is skipped:
        // for fields 序号, 姓名, 照片 it holds 1 and 2, so list column 0 reads field 1.
        shown << i;
        captions << names[i];
        limits_ << WatchListColumnWidth(names[i]);
    }
    ListView1->setColumnCount(int(captions.size()));
    ListView1->setHeaderLabels(captions);
    for (int c = 0; c < limits_.size(); ++c)
        ListView1->header()->resizeSection(c, limits_[c].width);

    QList<QTreeWidgetItem*> items;
    for (ADOQuery1.first(); !ADOQuery1.eof(); ADOQuery1.next()) {
        auto* item = new QTreeWidgetItem;
        // 0 stands for no photo; record numbers used for photos start at 1.
        int photoRow = 0;
        for (int c = 0; c < shown.size(); ++c) {
            const database::Field f = ADOQuery1.field(shown[c]);
            if (names[shown[c]].compare(PhotoColumn, Qt::CaseInsensitive) == 0) {
                const bool has = !f.isNull() && !f.asBytes().isEmpty();
                // The photo column shows whether there is a picture, not its bytes.
                item->setText(c, has ? QStringLiteral("有") : QStringLiteral("无"));
                if (has)
                    photoRow = ADOQuery1.recNo();
            } else {
                item->setText(c, f.asString());
            }
        }
        item->setData(0, PhotoRowRole, photoRow);
        items << item;
    }
    // Adds the items in one go and hands their ownership to the list.
    ListView1->addTopLevelItems(items);
    ListView1->show();
}

void TBLFrm::ListView1DblClick()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected() || !BLPhotoForm)
        return;
    const int row = item->data(0, PhotoRowRole).toInt();
    // The list can outlast its query, so the stored number is checked against the result that is
    // open now. Items without a photo carry 0 and stop here.
    if (row < 1 || !ADOQuery1.isOpen() || row > ADOQuery1.recordCount())
        return;
    // Moves the query to the clicked record, since field() reads from the current one.
    ADOQuery1.setRecNo(row);
    if (ADOQuery1.fieldIndex(PhotoColumn) < 0)
        return;
    QByteArray stream = ADOQuery1.field(PhotoColumn).asBytes();
    if (stream.isEmpty())
        return;
    QImage picture;
    // Each known format has its own decoder and error message; a null image ends the handler
    // before the photo window is touched.
    switch (DetectPhotoFormat(stream)) {
    case JpegPhoto:
        picture = jpeg::decode(stream);
        if (picture.isNull()) {
            dialogs::message(this, QStringLiteral("加载JPG图象失败!"), QStringLiteral("错误"), dialogs::Icon::Warning);
            return;
        }
        break;
    case CardPhoto:
        picture = QImage::fromData(stream, "BMP");
        if (picture.isNull()) {
            dialogs::message(this, QStringLiteral("加载WLT图象失败!"), QStringLiteral("错误"), dialogs::Icon::Warning);
            return;
        }
        break;
    default:
        dialogs::message(this, QStringLiteral("不支持的照片文件格式！"), QStringLiteral("警告"), dialogs::Icon::Warning);
        return;
    }
    BLPhotoForm->ShowPhoto(picture, QCursor::pos());
}

void TBLFrm::FormClose()
{
    ADOQuery1.setSql(QString());
    ADOQuery1.close();
}

void TBLFrm::done(int result)
{
    // QDialog's accept and reject both come through here, and closing the window calls reject, so
    // the query is released on each of these ways out.
    RunGuarded(this, [this] { FormClose(); });
    QDialog::done(result);
}

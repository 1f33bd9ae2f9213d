// The hit browser on the display: a list chosen with the mouse shows its
// rows, a row double-clicked shows its photo, and the row stays marked
// while the popup has the focus.
#include "installation.h"
#include "waituntil.h"
#include "watchlists.h"
#include "windowstate.h"
#include "xdotool.h"

#include "dialogs.h"
#include "history/Blform.h"
#include "history/Blphotoform.h"
#include "jpeg.h"
#include "reading/Forms.h"

#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QRect onScreen(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QRect r = tree->visualItemRect(item);
    return QRect(tree->viewport()->mapToGlobal(r.topLeft()), r.size());
}

TEST(HitBrowser, ListChosenByMouseRowDoubleClickedStaysMarkedUnderThePhoto)
{
    testsupport::Installation inst;
    dialogs::RecordingDialogs dialogs;
    QImage picture(90, 110, QImage::Format_RGB888);
    picture.fill(Qt::white);
    for (int y = 30; y < 80; ++y)
        for (int x = 30; x < 60; ++x)
            picture.setPixelColor(x, y, QColor(20, 40, 160));
    const QString id = QStringLiteral("110101198005070011");
    testsupport::addWatchList({.table = QStringLiteral("甲名单"), .rows = {{QStringLiteral("张三"), id}}});
    testsupport::addWatchList({.table = QStringLiteral("乙名单"),
                               .rows = {{QStringLiteral("张三"), id, QStringLiteral("乙地"), jpeg::encode(picture, 90)}},
                               .photos = true});
    BLPhotoForm = new TBLPhotoForm;
    BLFrm = new TBLFrm;
    BLFrm->ClearHits();
    BLFrm->AddHit({QStringLiteral("甲名单"), QStringLiteral("公民身份号码"), id});
    BLFrm->AddHit({QStringLiteral("乙名单"), QStringLiteral("公民身份号码"), id});
    BLFrm->setWindowState(Qt::WindowNoState);
    BLFrm->resize(800, 500);
    BLFrm->setModal(true);
    BLFrm->show();
    BLFrm->SelectFirstHit();
    ASSERT_TRUE(testsupport::waitUntil([] { return BLFrm->isActiveWindow(); }));

    QTreeWidget* tree = BLFrm->TreeView1;
    ASSERT_TRUE(testsupport::clickAt(onScreen(tree, tree->topLevelItem(1))));
    ASSERT_TRUE(testsupport::waitUntil([] { return BLFrm->ListView1->columnCount() == 5; }));
    EXPECT_EQ(BLFrm->ListView1->topLevelItem(0)->text(2), QStringLiteral("乙地"));

    QTreeWidgetItem* row = BLFrm->ListView1->topLevelItem(0);
    ASSERT_TRUE(testsupport::clickAt(onScreen(BLFrm->ListView1, row), 2));
    ASSERT_TRUE(testsupport::waitUntil([] { return BLPhotoForm->isVisible() && BLPhotoForm->isActiveWindow(); }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return row->isSelected(); }));
    const QImage screen = testsupport::screenShot();
    testsupport::keepShot(screen, QStringLiteral("hitbrowser-photo.png"));
    // The row's cells left of the popup: marked in the highlight colour, with their text on it.
    // The popup opens at the pointer, in the row's middle: the row's left part is seen.
    QRect cells = onScreen(BLFrm->ListView1, row);
    cells.setRight(std::min(cells.right(), BLPhotoForm->x() - 1));
    const QColor mark = BLFrm->ListView1->palette().color(QPalette::Active, QPalette::Highlight);
    int marked = 0, other = 0;
    for (int y = cells.top() + 2; y < cells.bottom() - 1; ++y)
        for (int x = cells.left() + 2; x < cells.right() - 1; ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (c == mark)
                ++marked;
            else if (c != QColor(Qt::white))
                ++other;
        }
    EXPECT_GT(marked, cells.width() * cells.height() / 3) << "row " << cells.x() << "," << cells.y();
    EXPECT_GT(other, 20); // the text
    EXPECT_NE(mark, QColor(Qt::white));
    delete BLFrm;
    BLFrm = nullptr;
    delete BLPhotoForm;
    BLPhotoForm = nullptr;
}

} // namespace

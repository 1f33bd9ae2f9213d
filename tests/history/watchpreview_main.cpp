// watchlist-preview OUT.png: imports a made-up 500000-row list whose first
// rows have photos into a temporary installation, and draws page 1 as the
// pager gives it (tree of lists, rows with the photo column, page bar) into
// OUT.png. A look at what the import and the pager hand the history window;
// the window itself is the history shell's.
#include "connection.h"
#include "connectionstring.h"
#include "dialogs.h"
#include "history/Watchimport.h"
#include "history/Watchpages.h"
#include "jpeg.h"
#include "setup.h"
#include "watchfolder.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Builds two databases in a temporary folder, imports a made-up list of MaxRows rows and draws its
// first page with plain widgets into a PNG. The order matters: the databases must exist before the
// import, and ChooseList has to run before the bar and the page are read. The host keeps just the
// latest status text, which serves as the error message or as part of the caption under the table.
// The exit code is 0 for a saved picture, 1 for a failed import or save and 2 for wrong arguments.
class QuietHost : public watchlist::WatchImportHost {
public:
    QString last;
    QWidget* owner() override { return nullptr; }
    void setStatusText(const QString& text) override { last = text; }
    void setWaitCursor(bool) override {}
    void stopListFill() override {}
    void reloadWatchListTree(bool) override {}
};

// Draws a head and shoulders whose red part varies with the row: row 1 gives 60 + 40 = 100, row 4
// gives 60 + 160 % 150 = 70. The remainder keeps it between 60 and 209, within a colour's range.
QByteArray portrait(qint64 i)
{
    QImage image(102, 126, QImage::Format_RGB888);
    image.fill(QColor(230, 236, 245));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(60 + int(i * 40) % 150, 70, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(31, 18, 40, 48));
    p.drawRoundedRect(QRect(16, 74, 70, 60), 24, 24);
    // Ends the painting before the image is read by the encoder.
    p.end();
    return jpeg::encode(image, 85);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the argument count is checked, because QApplication takes its own options, such
    // as -platform, out of argc and argv. It must also exist before any widget or pixmap is made.
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: watchlist-preview OUT.png\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString password = QStringLiteral("kestrel817");
    database::setup::createDatabase(dir.filePath("Kvo.mdb"), password, database::setup::recordsScript());
    database::setup::createDatabase(dir.filePath("KvoDL.mdb"), password, database::setup::watchListScript());
    const QString kvo = database::jetConnectionString(dir.filePath("Kvo.mdb"), password);
    const QString kvodl = database::jetConnectionString(dir.filePath("KvoDL.mdb"), password);

    testsupport::WatchFolder fixture;
    fixture.rows = watchlist::MaxRows;
    // Of the first 40 rows, the 13 that divide by 3 stay without a photo, so page 1 shows 27
    // photos next to empty cells.
    fixture.photo = [](qint64 i) { return i <= 40 && i % 3 ? portrait(i) : QByteArray(); };
    testsupport::WriteWatchFolder(dir.filePath("in"), fixture);
    QuietHost host;
    std::vector<watchlist::HeaderItem> items;
    dialogs::RecordingDialogs answers;
    const auto result = watchlist::ImportWatchListFolder(host, dir.filePath("in"), kvo, kvodl, items);
    if (result.outcome != watchlist::WatchImportResult::Imported) {
        std::fprintf(stderr, "import failed: %s\n", host.last.toUtf8().constData());
        return 1;
    }

    watchlist::WatchListPager pager(kvodl);
    pager.ChooseList(fixture.listName);
    auto page = pager.OpenPage();

    QWidget window;
    window.setWindowTitle(QStringLiteral("核查名单"));
    window.resize(1000, 620);
    auto* layout = new QHBoxLayout(&window);
    auto* left = new QVBoxLayout;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    for (const QString& t : database::tableNames(kvodl))
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{t}));
    left->addWidget(tree);
    auto* bar = new QHBoxLayout;
    for (const char* b : {"|<", "<<"})
        bar->addWidget(new QPushButton(QString::fromUtf8(b)));
    bar->addWidget(new QLabel(watchlist::PageNumberText(pager.Bar())));
    bar->addWidget(new QLabel(watchlist::PageCountText(pager.Bar())));
    for (const char* b : {">>", ">|"})
        bar->addWidget(new QPushButton(QString::fromUtf8(b)));
    left->addLayout(bar);
    auto* photo = new QLabel;
    photo->setFixedSize(102, 126);
    left->addWidget(photo);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    // One column fewer than the page has fields: the row number goes into the vertical header.
    // Removing it from headers keeps the column index c in step with the table.
    auto* table = new QTableWidget(page->recordCount(), page->fieldCount() - 1);
    QStringList headers = page->fieldNames();
    headers.removeAll(watchlist::RowNumberColumn);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->setDefaultSectionSize(30);
    int r = 0;
    for (page->first(); !page->eof(); page->next(), ++r) {
        table->setVerticalHeaderItem(r, new QTableWidgetItem(page->field(watchlist::RowNumberColumn).asString()));
        for (int c = 0; c < headers.size(); ++c) {
            const database::Field f = page->field(headers[c]);
            if (headers[c] == watchlist::PhotoColumn) {
                // A row without a photo gives a null image here, and its cell stays empty.
                const QImage image = jpeg::decode(f.asBytes());
                auto* item = new QTableWidgetItem(image.isNull() ? QString() : QStringLiteral("有"));
                if (!image.isNull()) {
                    item->setIcon(QIcon(QPixmap::fromImage(image)));
                    // The first photo met fills the label under the tree and later ones leave it
                    // alone; that is row 1, since 1 % 3 is not 0.
                    if (photo->pixmap().isNull())
                        photo->setPixmap(QPixmap::fromImage(image));
                }
                table->setItem(r, c, item);
            } else {
                table->setItem(r, c, new QTableWidgetItem(f.asString()));
            }
        }
    }
    table->resizeColumnsToContents();
    right->addWidget(table);
    right->addWidget(new QLabel(QStringLiteral("“%1”共有%2条核查名单记录    %3")
                                    .arg(fixture.listName)
                                    .arg(pager.Bar().rowCount)
                                    .arg(host.last)));
    layout->addLayout(right, 4);
    window.show();
    // No event loop runs in this program, so the pending show and layout events are handled here,
    // before the window is grabbed.
    app.processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}

// watchimport-probe PROGRAM_FOLDER IMPORT_FOLDER: imports the folder into the
// installation's databases as the window's command does, answering Yes to
// the replace question, and prints every status text on its own line. The
// tests kill it in the middle of an import.
#include "connectionstring.h"
#include "dialogs.h"
#include "history/Watchimport.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

class PrintingHost : public watchlist::WatchImportHost {
public:
    QWidget* owner() override { return nullptr; }
    void setStatusText(const QString& text) override
    {
        std::printf("%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    }
    void setWaitCursor(bool) override {}
    void stopListFill() override {}
    void reloadWatchListTree(bool) override {}
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: watchimport-probe PROGRAM_FOLDER IMPORT_FOLDER\n");
        return 2;
    }
    const QDir program(QString::fromLocal8Bit(argv[1]));
    const QString password = QStringLiteral("kestrel817");
    dialogs::RecordingDialogs answers;
    answers.answers = {dialogs::Answer::Yes};
    PrintingHost host;
    std::vector<watchlist::HeaderItem> items;
    const auto result = watchlist::ImportWatchListFolder(
        host, QString::fromLocal8Bit(argv[2]), database::jetConnectionString(program.filePath("Kvo.mdb"), password),
        database::jetConnectionString(program.filePath("KvoDL.mdb"), password), items);
    return result.outcome == watchlist::WatchImportResult::Imported ? 0 : 1;
}

// compress: compacts the databases that compress.txt in the program folder
// names ('B' KvoDL.mdb, 'H' Kvo.mdb), started minimised by Quillor as it
// exits. While its window (class TCompressForm, title
// "Kvo520数据库管理工具") exists, Quillor does not start. It removes
// compress.txt when every database named in it was compacted.
#include "compaction.h"
#include "programfolder.h"
#include "toplevelwindows.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("compress"));
    const QString folder = systemlayer::programFolder();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Kvo520数据库管理工具"));
    window.setFixedSize(360, 110);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("正在优化数据库，请稍候..."), &window);
    auto* bar = new QProgressBar(&window);
    bar->setRange(0, 0);
    layout->addWidget(label);
    layout->addWidget(bar);
    window.winId();
    systemlayer::setWindowClass(window.windowHandle(), QStringLiteral("TCompressForm"));
    window.showMinimized();

    int code = 0;
    QThread* worker = QThread::create([&] { code = compaction::compactRequested(folder) ? 0 : 1; });
    QObject::connect(worker, &QThread::finished, &app, &QCoreApplication::quit);
    worker->start();
    app.exec();
    worker->wait();
    delete worker;
    return code;
}

// A window of another program for the typing tests: two line edits under
// the title "Quillor typing target". Whatever they hold is written to the
// file named on the command line (replaced whole, so a reader never sees half).
// With --clipboard FILE it saves the clipboard's image as PNG instead and ends.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    if (QByteArray(argv[1]) == "--clipboard" && argc > 2) {
        const QImage image = QGuiApplication::clipboard()->image();
        QSaveFile f(QString::fromLocal8Bit(argv[2]));
        return !image.isNull() && f.open(QIODevice::WriteOnly) && image.save(&f, "PNG") && f.commit() ? 0 : 1;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillor typing target"));
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    auto save = [&] {
        QSaveFile f(out);
        if (f.open(QIODevice::WriteOnly)) {
            f.write((first->text() + QLatin1Char('\n') + second->text() + QLatin1Char('\n')).toUtf8());
            f.commit();
        }
    };
    QObject::connect(first, &QLineEdit::textChanged, save);
    QObject::connect(second, &QLineEdit::textChanged, save);
    window.resize(400, 100);
    window.show();
    first->setFocus();
    save();
    return app.exec();
}

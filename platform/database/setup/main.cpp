// quillor-dbsetup FOLDER: the set-up's step that creates the installation
// settings file and the two databases of an installation where they are
// missing. Existing files are left as they are.
#include "setup.h"

#include "error.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: quillor-dbsetup FOLDER\n";
        return 2;
    }
    try {
        const QStringList made = database::setup::createInstallation(args[1]);
        QTextStream out(stdout);
        for (const QString& file : made)
            out << "created " << file << '\n';
        return 0;
    } catch (const database::Error& e) {
        err << "quillor-dbsetup: " << e.text() << '\n';
        return 1;
    }
}

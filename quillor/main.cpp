// Quillor's entry: everything between the start of the process and the
// first message of the message loop, then the loop.
#include "reading/Dialoglog.h"
#include "reading/Forms.h"
#include "reading/Handlerguard.h"
#include "reading/Mainform.h"
#include "reading/Programexit.h"
#include "reading/Signalend.h"
#include "reading/Startup.h"
#include "reading/Windowstatelog.h"
#include "connection.h"
#include "dialogs.h"

#include <QApplication>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("quillor"));
    dialogs::installChineseTexts();
    InstallDialogLogFromEnvironment();
    InstallWindowStateLogFromEnvironment();
    EndOnTerminationSignals();
    int code = 0;
    try {
        if (const auto early = CheckSingleCopy())
            return *early;
        PrepareEnvironment();
        if (const auto early = CheckDatabaseAndLogin())
            return *early;
        ReadProgramType();
        CreateForms();
        MainForm->StartPortSearch();
        MainForm->show();
        // 0, or the code of a handler that had to end the program.
        code = app.exec();
    } catch (const ProgramExit& e) {
        code = e.code;
    } catch (const std::exception& e) {
        ShowUnhandledError(nullptr, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowUnhandledError(nullptr, QString());
    }
    DestroyForms();
    database::closeIdleConnections();
    return code;
}

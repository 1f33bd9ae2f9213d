/*
 * Runs a handler's body and turns what it throws into a request to end the program or an error
 * message.
 */
#include "Handlerguard.h"

#include "Apptitle.h"
#include "Programexit.h"
#include "dialogs.h"

#include <QCoreApplication>
#include <QString>
#include <exception>

void ShowUnhandledError(QWidget* owner, const QString& text)
{
    dialogs::message(owner, text, ApplicationTitle(), dialogs::Icon::Error);
}

void RunGuarded(QWidget* owner, const std::function<void()>& body)
{
    try {
        body();
    } catch (const ProgramExit& e) {
        // This only asks the event loop to stop; RunGuarded still returns to its caller.
        QCoreApplication::exit(e.code); // the end of the program, asked for from a handler
    } catch (const std::exception& e) {
        ShowUnhandledError(owner, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowUnhandledError(owner, QString());
    }
}

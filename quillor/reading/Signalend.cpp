#include "Signalend.h"

#include "Forms.h"
#include "Mainform.h"
#include "connection.h"
#include "termination.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace {

enum class Stage { Running, Dismissing, Closed };
Stage stage = Stage::Running;
QElapsedTimer sinceSignal;
// A loop that does not return by then (a wait of a handler) no longer holds
// the shutdown back: a logout's grace time is short.
constexpr qint64 LoopGraceMs = 1200;

bool dismissModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
    return true;
}

// Nobody is there to answer: each modal form or question that is (or comes)
// up gets the answer Escape gives, innermost first, and its caller goes on.
// The main window closes once every nested loop has returned to the main
// one, so its shutdown never runs inside the work of a handler (unless one
// keeps waiting past the grace time); questions of the shutdown itself are
// dismissed too.
void endStep()
{
    if (dismissModal() || stage == Stage::Closed)
        return;
    if (QThread::currentThread()->loopLevel() > 1 && sinceSignal.elapsed() < LoopGraceMs)
        return;
    // The history window gives the main window back when it closes.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != MainForm && window->isWindow() && window->isVisible())
            window->close();
    if (QApplication::activeModalWidget())
        return;
    stage = Stage::Closed;
    // From here the shutdown's own statements must run.
    database::clearCancel();
    if (MainForm)
        MainForm->close();
    QCoreApplication::quit();
}

void startEnding(int)
{
    if (stage != Stage::Running)
        return;
    stage = Stage::Dismissing;
    sinceSignal.start();
    // Lives until the process ends.
    auto* ticker = new QTimer(QCoreApplication::instance());
    ticker->setInterval(20);
    QObject::connect(ticker, &QTimer::timeout, ticker, endStep);
    ticker->start();
    endStep();
}

} // namespace

void EndOnTerminationSignals()
{
    systemlayer::catchTerminationSignals(&database::requestCancel, startEnding);
}

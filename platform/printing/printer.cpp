/*
 * Keeps one lazily made printer and at most one painter in function-local statics; a filled
 * painter slot is what marks a job as running, from beginJob until endJob empties it.
 */
#include "printer.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace printing {

namespace {

std::unique_ptr<QPrinter>& printerSlot()
{
    static std::unique_ptr<QPrinter> p;
    return p;
}

std::unique_ptr<QPainter>& canvasSlot()
{
    static std::unique_ptr<QPainter> c;
    return c;
}

std::function<SetupResult(QWidget*, QPrinter&)>& setupReplacement()
{
    static std::function<SetupResult(QWidget*, QPrinter&)> f;
    return f;
}

} // namespace

QPrinter& printer()
{
    auto& p = printerSlot();
    if (!p)
        p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *p;
}

bool usable()
{
    QPrinter& p = printer();
    // PDF output needs just a file name, so it is usable even with no printers installed.
    if (p.outputFormat() == QPrinter::PdfFormat)
        return !p.outputFileName().isEmpty();
    return !QPrinterInfo::availablePrinters().isEmpty() && p.isValid();
}

bool beginJob(const QString& title)
{
    if (jobActive())
        return false;
    QPrinter& p = printer();
    // Must come before begin(): a job already started keeps its old name.
    p.setDocName(title);
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(&p))
        return false;
    // Stored only once begin() has succeeded, so a refused job leaves jobActive() false.
    canvasSlot() = std::move(painter);
    return true;
}

QPainter& canvas()
{
    return *canvasSlot();
}

void newPage()
{
    printer().newPage();
}

void endJob()
{
    // Without a job this does nothing, so a repeated call has no effect.
    if (auto& c = canvasSlot()) {
        c->end();
        c.reset();
    }
}

bool jobActive()
{
    return canvasSlot() != nullptr;
}

SetupResult runSetupDialog(QWidget* parent)
{
    // Comes before the usable() check, so a replacement answers even where no printer exists.
    if (setupReplacement())
        return setupReplacement()(parent, printer());
    if (!usable())
        return SetupResult::Failed;
    QPrintDialog dialog(&printer(), parent);
    return dialog.exec() == QDialog::Accepted ? SetupResult::Accepted : SetupResult::Cancelled;
}

void setSetupDialog(std::function<SetupResult(QWidget*, QPrinter&)> replacement)
{
    setupReplacement() = std::move(replacement);
}

} // namespace printing

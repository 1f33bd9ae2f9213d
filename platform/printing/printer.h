#pragma once
// The program's one printer, as the forms share it: the printer chosen in
// the set-up dialog, its metrics, and one print job at a time drawn on its
// canvas. Device units are the printer's dots; the canvas origin is the
// corner of the printable area.
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace printing {

// Created on first use (needs the application object), lives until exit.
QPrinter& printer();

// A printer a job can be sent to: a file output, or a system printer that
// exists. False means "no usable printer".
bool usable();

// Starts a job under the title; false when the printer refuses it.
bool beginJob(const QString& title);
// The job's canvas; only between beginJob and endJob.
QPainter& canvas();
void newPage();
void endJob();
bool jobActive();

enum class SetupResult { Accepted, Cancelled, Failed };
// The printer set-up dialog over printer().
SetupResult runSetupDialog(QWidget* parent);
// Tests answer the set-up dialog themselves; an empty function restores it.
void setSetupDialog(std::function<SetupResult(QWidget* parent, QPrinter& printer)> replacement);

} // namespace printing

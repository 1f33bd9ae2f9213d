#pragma once
// For tests of the whole program: when QUILLOR_STATUS_LOG names a file,
// every text the status label shows and the fields of every card the main
// window shows are appended to it, one line each, after the milliseconds
// since the epoch: "<ms>\ttip\t<navy|red>\t<text>" and
// "<ms>\tcard\t<field>\t<field>...". Nothing is written otherwise.
#include <QString>
#include <QStringList>

// True when the variable names a file.
bool StatusLogEnabled();
void LogStatusText(const QString& text, bool red);
void LogShownCard(const QStringList& fields);

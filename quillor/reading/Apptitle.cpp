/*
 * Holds one process-wide title, falling back to Qt's application name while empty.
 */
#include "Apptitle.h"

#include <QCoreApplication>

namespace {
QString title;
}

QString ApplicationTitle() { return title.isEmpty() ? QCoreApplication::applicationName() : title; }

void SetApplicationTitle(const QString& t) { title = t; }

#pragma once
// The application title: the caption of the program's plain messages.
#include <QString>

QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

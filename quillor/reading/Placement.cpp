/*
 * Centres the window at its current size on the primary screen, so it must be sized beforehand.
 */
#include "Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void CentreOnScreen(QWidget* window)
{
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                            QGuiApplication::primaryScreen()->availableGeometry()));
}

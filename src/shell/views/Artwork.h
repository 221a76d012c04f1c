#pragma once
// The program's own pictures, painted in code: the main window's background pictures (one per size
// class of the screen) and the program icon.
#include <QIcon>
#include <QPixmap>
#include <QSize>

QPixmap paintBackgroundPicture(const QSize& size);
QIcon programIcon();

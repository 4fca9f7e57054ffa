#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Window positions and sizes are kept in twips (1/1440 inch), as the forms were
// designed; this is the one place where they meet the screen's pixels.
namespace Twips {

constexpr int PerInch = 1440;

int toPixelsX(double twips);
int toPixelsY(double twips);
double fromPixelsX(int pixels);
double fromPixelsY(int pixels);

QRect toPixels(int left, int top, int width, int height);
QSize sizeToPixels(int width, int height);

} // namespace Twips

/*
 * Converts between twips and pixels at PerInch twips per inch, using the primary screen's logical
 * DPI, or 96 when there is no screen. Rounding to whole pixels means twips need not survive a trip
 * through pixels and back.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace {

double dpiX()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double dpiY()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

namespace Twips {

int toPixelsX(double twips)
{
    return qRound(twips * dpiX() / PerInch);
}

int toPixelsY(double twips)
{
    return qRound(twips * dpiY() / PerInch);
}

double fromPixelsX(int pixels)
{
    return pixels * PerInch / dpiX();
}

double fromPixelsY(int pixels)
{
    return pixels * PerInch / dpiY();
}

QRect toPixels(int left, int top, int width, int height)
{
    // Each coordinate is rounded separately, so a rectangle's right edge can land a pixel away
    // from its rounded end.
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

QSize sizeToPixels(int width, int height)
{
    return QSize(toPixelsX(width), toPixelsY(height));
}

} // namespace Twips

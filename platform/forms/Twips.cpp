#include "platform/forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <limits>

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

// A length can be far outside anything a screen shows (a damaged settings
// value); it is held to half the range of int, so that a position plus a size
// still fits, and the window system clamps it further.
int roundToPixels(double pixels)
{
    constexpr int halfRange = std::numeric_limits<int>::max() / 2;
    constexpr double limit = halfRange;
    if (std::isnan(pixels))
        return 0;
    return qRound(qBound(-limit, pixels, limit));
}

} // namespace

namespace Twips {

int toPixelsX(double twips)
{
    return roundToPixels(twips * dpiX() / PerInch);
}

int toPixelsY(double twips)
{
    return roundToPixels(twips * dpiY() / PerInch);
}

// In double from the start: a huge window's pixels times 1440 overflow an int.
double fromPixelsX(int pixels)
{
    return double(pixels) * PerInch / dpiX();
}

double fromPixelsY(int pixels)
{
    return double(pixels) * PerInch / dpiY();
}

QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

QSize sizeToPixels(int width, int height)
{
    return QSize(toPixelsX(width), toPixelsY(height));
}

} // namespace Twips

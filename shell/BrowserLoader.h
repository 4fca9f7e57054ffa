#pragma once

#include <QString>

class QMdiArea;
class QWidget;

// Opens browser windows through the browser library, loaded on first use so
// that starting the editor never pays for the web engine.
namespace BrowserLoader {

struct Opened
{
    QWidget *window = nullptr;
    QString error; // why the library could not be loaded, when window is null
};

Opened open(QMdiArea *area, const QString &startingAddress);

} // namespace BrowserLoader

#pragma once

#include <QString>

class QWidget;

// The main window's placement in the per-user settings store: four values in
// twips, read with a default each and written back at exit.
namespace Placement {

void restore(QWidget *window);
// False when the store could not be written, which costs the placement.
bool store(const QWidget *window);
// The file the store is kept in.
QString storeFile();

} // namespace Placement

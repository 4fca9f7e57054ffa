#pragma once

class QWidget;

// The main window's placement in the per-user settings store: four values in
// twips, read with a default each and written back at exit.
namespace Placement {

void restore(QWidget *window);
void store(const QWidget *window);

} // namespace Placement

#pragma once

class QMdiArea;

// The main window's arrange operation over all of its child windows, whatever
// their kind. Minimized windows are icons lined up along the bottom edge; the
// other three modes lay out the rest of the windows in the room above them.
namespace WindowArranger {

enum class Mode { Cascade, TileHorizontal, TileVertical, ArrangeIcons };

void arrange(QMdiArea *area, Mode mode);

} // namespace WindowArranger

#pragma once

#include <functional>

class QMessageBox;
class QWidget;

// The Undo command has no undo of its own yet: it shows a placeholder message
// and changes nothing. The edit control keeps its own undo and redo keys.
namespace UndoCommand {

void Undo(QWidget *parent);

// Runs the modal message until it is closed. Tests put in one that looks at
// the box and returns at once; an empty one restores QMessageBox::exec.
using BoxRunner = std::function<void(QMessageBox &)>;
void setBoxRunner(BoxRunner runner);

} // namespace UndoCommand

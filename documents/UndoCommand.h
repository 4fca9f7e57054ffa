#pragma once

class QWidget;

// The Undo command has no undo of its own yet: it shows a placeholder message
// and changes nothing. The edit control keeps its own undo and redo keys.
namespace UndoCommand {

void Undo(QWidget *parent);

} // namespace UndoCommand

/*
 * Routes Undo through the current MessageHost's ask(), showing a note whose only button, Ok, is
 * also the default; the answer goes unused.
 */
#include "documents/UndoCommand.h"

#include "platform/hosts/MessageHost.h"

#include <QCoreApplication>

namespace UndoCommand {

void Undo(QWidget *parent)
{
    MessageHost::current().ask(parent, QMessageBox::NoIcon,
                               QCoreApplication::translate("UndoCommand", "Add 'mnuEditUndo_Click' code."),
                               QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace UndoCommand

#include "documents/UndoCommand.h"

#include "platform/forms/AppInfo.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

UndoCommand::BoxRunner &boxRunner()
{
    static UndoCommand::BoxRunner runner;
    return runner;
}

} // namespace

namespace UndoCommand {

void Undo(QWidget *parent)
{
    QMessageBox box(QMessageBox::NoIcon, AppInfo::Title(),
                    QCoreApplication::translate("UndoCommand", "Add 'mnuEditUndo_Click' code."),
                    QMessageBox::Ok, parent);
    if (boxRunner())
        boxRunner()(box);
    else
        box.exec();
}

void setBoxRunner(BoxRunner runner)
{
    boxRunner() = std::move(runner);
}

} // namespace UndoCommand

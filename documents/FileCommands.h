#pragma once

#include <QCoreApplication>
#include <QStringList>

class DocumentParent;
class QWidget;

// The Open, Save and Save As commands. Each acts on the main window's active
// child window and asks for a name through the main window's common dialog.
// A load or save that fails is reported to the user and changes no text.
class FileCommands
{
    Q_DECLARE_TR_FUNCTIONS(FileCommands)

public:
    static void Open(DocumentParent &main);
    // Opens the named files one after another, as Open does with each name
    // chosen: into the active document while it has no file, text or change
    // yet, otherwise into a new document window. A file that cannot be read is
    // reported and the others still open.
    static void OpenFiles(DocumentParent &main, const QStringList &paths);
    static void Save(DocumentParent &main);
    // A caption that names no file: "Document" and its number, as a new
    // document window has it, or anything else that starts that way.
    static bool isUntitled(const QString &caption);
    static void SaveAs(DocumentParent &main);

    // Save on the given child window; true only when its text was written.
    static bool saveWindow(DocumentParent &main, QWidget *window);
};

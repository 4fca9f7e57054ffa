#pragma once

#include <QCoreApplication>

class DocumentParent;

// The Print and Page Setup commands. Both show the print dialog of the main
// window's common dialog; Print then prints the active document or its
// selection. Neither reports anything: a step that cannot be done is skipped.
class PrintCommands
{
    Q_DECLARE_TR_FUNCTIONS(PrintCommands)

public:
    static void Print(DocumentParent &main);
    static void PageSetup(DocumentParent &main);
};

#pragma once

#include "BenchOptions.h"
#include "InputFiles.h"
#include "Samples.h"

class CrashRecovery;
class ResultTable;
class frmDocument;
class frmMain;

// The cases that run inside the benchmark's own main window: opening,
// typing, resizing, saving and the clipboard's codec, each against what Qt
// alone needs for the same bytes, or against an empty document.
class DocumentCases
{
public:
    DocumentCases(frmMain *main, const InputFiles &inputs, const BenchOptions &options, ResultTable *table);

    void run();

private:
    void openLarge();
    void openOneLine();
    bool typeOnce(frmDocument *document, Samples *samples);
    void keystrokes(frmDocument *document, frmDocument *blank, const QString &kind = QString());
    Samples resizeRepeatedly(frmDocument *document);
    void save(frmDocument *document);
    void recoverySnapshot(frmDocument *document, CrashRecovery *recovery);
    void recoveryWithoutFile(frmDocument *document, CrashRecovery *recovery);
    void journalKeystrokes(CrashRecovery *recovery);
    void selectionMarkup();
    void withoutGrouping();

    frmDocument *freshDocument();
    frmDocument *loadedDocument(const QString &path, bool grouped = true);

    frmMain *m_main;
    InputFiles m_inputs;
    BenchOptions m_options;
    ResultTable *m_table;
};

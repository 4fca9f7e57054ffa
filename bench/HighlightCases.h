#pragma once

#include "BenchOptions.h"
#include "InputFiles.h"

#include <QString>

class ResultTable;
class frmDocument;
class frmMain;

// What colouring the source costs: each case runs with highlighting on and,
// as its baseline, on the same build with it switched off.
class HighlightCases
{
public:
    HighlightCases(frmMain *main, const InputFiles &inputs, const BenchOptions &options, ResultTable *table);

    void run();

private:
    void open();
    void memory();
    void keystrokes();
    void typedOpener(const QString &opener, double keystrokeGoal);
    void openerToTheEnd();
    void oneLine();

    frmDocument *freshDocument(bool highlighted);
    frmDocument *loadedDocument(const QString &path, bool highlighted);

    frmMain *m_main;
    InputFiles m_inputs;
    BenchOptions m_options;
    ResultTable *m_table;
};

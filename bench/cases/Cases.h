#pragma once

#include "bench/support/ResultTable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class DocumentCases;
class FindCases;
class HighlightCases;
class ProcessCases;

// One row of the benchmark's table.
struct Case
{
    // {large}, {oneLine}, {selection}, {find}, {matches} and {idle} stand for
    // the inputs' sizes and counts, {pages} for the page downs of a case.
    QString name;
    // Our figure and the baseline's, measured side by side in the same run.
    std::function<Measured()> run;
    // What the baseline is; empty where the goal needs none.
    QString baseline;
    Goal goal;
    // Anything else the reader should know of the figure.
    QString remark = {};
};

// The cases of one part, measured in their order; --only names parts.
struct CasePart
{
    QString name;
    QList<Case> cases;
    // Once its cases are done.
    std::function<void()> finish = {};
    // Its cases start programs of their own, and the benchmark's own main
    // window goes before them.
    bool programsOfTheirOwn = false;
};

// The whole table, over the parts that measure its rows.
QList<CasePart> benchmarkCases(DocumentCases &documents, FindCases &find, HighlightCases &highlighting,
                               ProcessCases &processes);

// The name with each {word} replaced by what words gives for it.
QString caseName(QString name, const QHash<QString, QString> &words);

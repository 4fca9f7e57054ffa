#pragma once

#include "bench/cases/BenchOptions.h"
#include "bench/inputs/InputFiles.h"
#include "bench/support/ResultTable.h"

#include <QMap>
#include <QString>

#include <array>
#include <optional>

class frmDocument;
class frmMain;

// What colouring the source costs: each case runs with highlighting on and,
// as its baseline, on the same build with it switched off. Rows that come
// from one measurement read it from a group, measured when the first of them
// asks (see Cases.cpp for the rows).
class HighlightCases
{
public:
    HighlightCases(frmMain *main, const InputFiles &inputs, const BenchOptions &options);

    Measured open();
    Measured memory();
    // At the start, in the middle and at the end of the text.
    using Keystrokes = std::array<Measured, 3>;
    const Keystrokes &keystrokes();
    // An opener typed at the start: the keystroke that completes it, and the
    // colouring that follows in the background.
    struct Opener
    {
        Measured keystroke, recoloured;
    };
    const Opener &typedOpener(const QString &opener);
    Measured openerToTheEnd();
    // Paging down through a long line and typing into it.
    const Measured &oneLine();
    // Closes what the cases left open.
    void finish();

private:
    Keystrokes measureKeystrokes();
    Opener measureOpener(const QString &opener);
    Measured measureOneLine();

    frmDocument *freshDocument(bool highlighted);
    frmDocument *loadedDocument(const QString &path, bool highlighted);

    frmMain *m_main;
    InputFiles m_inputs;
    BenchOptions m_options;
    std::optional<Keystrokes> m_keystrokes;
    QMap<QString, Opener> m_openers;
    std::optional<Measured> m_oneLine;
};

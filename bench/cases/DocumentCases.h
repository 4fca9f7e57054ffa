#pragma once

#include "bench/cases/BenchOptions.h"
#include "bench/inputs/InputFiles.h"
#include "bench/support/ResultTable.h"
#include "bench/support/Samples.h"

#include <array>
#include <optional>

class CrashRecovery;
class frmDocument;
class frmMain;

// The cases that run inside the benchmark's own main window: opening,
// typing, resizing, saving and the clipboard's codec, each against what Qt
// alone needs for the same bytes, or against an empty document. Rows that
// come from one measurement read it from a group, measured when the first of
// them asks (see Cases.cpp for the rows).
class DocumentCases
{
public:
    DocumentCases(frmMain *main, const InputFiles &inputs, const BenchOptions &options);

    // At the start, in the middle and at the end of the text.
    using Keystrokes = std::array<Measured, 3>;

    Measured openLarge();

    struct OneLine
    {
        Measured open, longestBlock;
    };
    const OneLine &oneLine();

    // Typing, resizing and saving share one loaded document: loading it is
    // the slow part. An empty document beside it gives their baselines.
    struct Loaded
    {
        Keystrokes keystrokes;
        Measured resize;
        Measured typingWhileSnapshot, snapshot, snapshotTaken;
        Measured save;
        Measured noFilePause, noFileWhole;
        Measured journal;
    };
    const Loaded &loaded();

    Measured selectionMarkup();

    // Whether grouping short lines into blocks still pays: the large file
    // opened and typed into with lines grouped and without, in turns.
    struct Ungrouped
    {
        Measured open;
        Keystrokes keystrokes;
    };
    const Ungrouped &ungrouped();

private:
    OneLine measureOneLine();
    Loaded measureLoaded();
    Ungrouped measureUngrouped();
    bool typeOnce(frmDocument *document, Samples *samples);
    Keystrokes keystrokes(frmDocument *document, frmDocument *blank);
    Samples resizeRepeatedly(frmDocument *document);
    Measured save(frmDocument *document);
    void recoverySnapshot(frmDocument *document, CrashRecovery *recovery, Loaded *loaded);
    void recoveryWithoutFile(frmDocument *document, CrashRecovery *recovery, Loaded *loaded);
    Measured journalKeystrokes(CrashRecovery *recovery);

    frmDocument *freshDocument();
    frmDocument *loadedDocument(const QString &path, bool grouped = true);

    frmMain *m_main;
    InputFiles m_inputs;
    BenchOptions m_options;
    std::optional<OneLine> m_oneLine;
    std::optional<Loaded> m_loaded;
    std::optional<Ungrouped> m_ungrouped;
};

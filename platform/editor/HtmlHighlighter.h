#pragma once

#include "platform/editor/HighlightTheme.h"
#include "platform/syntax/HtmlScanner.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

struct BlockLimits;
class QTextBlock;
class QTextDocument;
class TextModel;
struct TextChange;

// Colours a document's HTML source lazily. Each block keeps in its
// userState the scanner's state at its end, packed; the blocks about to be painted
// get their colours as spans kept beside the block, which the view draws
// them in: neither the text, nor the undo history, nor the layout changes.
// After an edit, the states from the edited block
// on are brought up to date in short slices of a timer, until a block ends in
// the state it ended in before; what is shown meanwhile is coloured at once
// from the best state known, and again when the slices reach it.
class HtmlHighlighter : public QObject
{
    Q_OBJECT

public:
    explicit HtmlHighlighter(TextModel *model, QObject *parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    // Off, no block keeps a colour and no slice runs.
    void setEnabled(bool enabled);
    void setTheme(const HighlightTheme &theme);
    const HighlightTheme &theme() const { return m_theme; }

    // While text is being put in, nothing is coloured: a change of formats
    // must not meet an edit that is still open.
    void setSuspended(bool suspended);

    // Colours the blocks from first to last, in the document's order, if
    // they need it; true when the colours of any of them changed, and then
    // from and to, when given, hold the first and the last such block's
    // number (from is left alone when it is not negative).
    bool colour(const QTextBlock &first, const QTextBlock &last, int *from = nullptr, int *to = nullptr);
    // The runs of one kind other than plain that the block is drawn in, as
    // colour() left them; none when it has not coloured the block since its
    // text or the colours last changed.
    const std::vector<HtmlScanner::Span> &spans(const QTextBlock &block) const;

    // The end state of every block that loading text into an empty document
    // makes of it (see TextModel::forEachLoadedBlock), in their order, packed as the blocks
    // keep them (see PackedState), as the slices would find them: a load can
    // find them on another thread while it fills.
    static std::vector<int> loadedStates(QStringView text, bool lineSeparators, const BlockLimits &limits);
    // Takes the states loadedStates gave for the text just loaded; false,
    // and nothing taken, when they are not one for each block.
    bool adoptStates(const std::vector<int> &states);

    // Every block's state is known, or none is wanted.
    bool isSettled() const;
    // Brings every state up to date at once.
    void settle();

    // Cuts text that leaves the control, lines parted by '\n', into runs of
    // one kind each, going on from the state its first piece begins in
    // (see stateAt): for the selection's markup and for printing.
    using Runs = std::function<void(QStringView text, HtmlScanner::Kind kind)>;
    class RunWriter
    {
    public:
        RunWriter(HtmlScanner::State state, Runs runs)
            : m_state(state)
            , m_runs(std::move(runs))
        {
        }
        // Consecutive pieces of the text.
        void write(QStringView piece);

    private:
        HtmlScanner::State m_state;
        Runs m_runs;
        std::vector<HtmlScanner::Kind> m_kinds;
    };
    // The state of the text just before position.
    HtmlScanner::State stateAt(int position);

signals:
    // States or colours changed; a view shows them by colouring again what
    // it shows.
    void recoloured();
    // Every state is known.
    void settledDown();

private:
    void changed(const TextChange &change);
    bool work(qint64 budgetNs, int untilBlock);
    // Colours the blocks from first to the one numbered last that need it.
    bool colourBlocks(const QTextBlock &first, int lastNumber, int *from, int *to);
    void runSlice();
    void beginsOtherwise(QTextBlock block);
    HtmlScanner::State startState(const QTextBlock &block) const;
    static HtmlScanner::State storedState(int userState);
    static HtmlScanner::State goOn(const HtmlScanner::State &previous, bool continuesLine);
    HtmlScanner::State scanBlock(const QTextBlock &block, HtmlScanner::State start);
    void clearColours();

    TextModel *m_model;
    QTextDocument *m_document;
    HighlightTheme m_theme;
    bool m_enabled = true;
    bool m_suspended = false;
    // Blocks before this one have their right end states; from it on they
    // may not.
    int m_dirtyFrom = 0;
    // About how many blocks edits marked, or whose state is not known, that
    // the slices have not scanned yet: none, and a block that ends as it
    // did before ends the work. Too many only costs a walk to the end.
    int m_marked = 0;
    // A theme or a switch on changes every block's colours.
    int m_generation = 1;
    QTimer m_slices;
    std::vector<HtmlScanner::Kind> m_kinds;
};

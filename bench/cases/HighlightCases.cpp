#include "bench/cases/HighlightCases.h"

#include "bench/cases/DocumentSteps.h"
#include "bench/support/MdiChild.h"
#include "bench/support/Samples.h"
#include "bench/support/Settle.h"

#include "documents/frmDocument.h"
#include "platform/editor/HtmlHighlighter.h"
#include "platform/editor/RichTextBox.h"
#include "platform/syntax/HtmlScanner.h"
#include "platform/syntax/PackedState.h"
#include "platform/text/BlockText.h"
#include "shell/frmMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextBlock>

#include <malloc.h>

#include <vector>

namespace {

bool backspace(frmDocument *document)
{
    return Settle::typeKey(document->rtfText, Qt::Key_Backspace, QString());
}

// The heap in use, small blocks and mapped ones alike: what the text and
// what is kept about it cost.
double heapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Runs the event loop until every state is known; false after the timeout.
bool untilSettled(HtmlHighlighter *highlighter)
{
    QElapsedTimer clock;
    clock.start();
    while (!highlighter->isSettled()) {
        if (clock.elapsed() > Settle::DefaultTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The whole text scanned at once, block by block, as colouring it from
// scratch would.
double scanFromScratch(const QTextDocument *document)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<HtmlScanner::Kind> kinds;
    HtmlScanner::State state = HtmlScanner::Start;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin() && !BlockText::continuesLine(block))
            state = HtmlScanner::lineBreak(state);
        const QString text = block.text();
        kinds.resize(size_t(text.size()));
        state = HtmlScanner::scan(text, state, kinds.data(), BlockText::groupsLines(block));
    }
    return milliseconds(clock);
}

// Every block's end state from scratch at once, read the way the
// background reads it.
double statesFromScratch(const QTextDocument *document)
{
    QElapsedTimer clock;
    clock.start();
    HtmlScanner::State state = HtmlScanner::Start;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const BlockText::Marks marks = BlockText::marks(block);
        if (block != document->begin() && !marks.continuesLine)
            state = HtmlScanner::lineBreak(state);
        state = HtmlScanner::endState(block.text(), state, marks.groupsLines);
    }
    return milliseconds(clock);
}

} // namespace

HighlightCases::HighlightCases(frmMain *main, const InputFiles &inputs, const BenchOptions &options)
    : m_main(main)
    , m_inputs(inputs)
    , m_options(options)
{
}

void HighlightCases::finish()
{
    qDeleteAll(m_main->mdiArea()->subWindowList());
}

const HighlightCases::Keystrokes &HighlightCases::keystrokes()
{
    if (!m_keystrokes)
        m_keystrokes = measureKeystrokes();
    return *m_keystrokes;
}

const HighlightCases::Opener &HighlightCases::typedOpener(const QString &opener)
{
    if (!m_openers.contains(opener))
        m_openers.insert(opener, measureOpener(opener));
    return m_openers[opener];
}

const Measured &HighlightCases::oneLine()
{
    if (!m_oneLine)
        m_oneLine = measureOneLine();
    return *m_oneLine;
}

frmDocument *HighlightCases::freshDocument(bool highlighted)
{
    qDeleteAll(m_main->mdiArea()->subWindowList());
    frmDocument *document = m_main->NewDocumentWindow();
    document->rtfText->setHighlighting(highlighted);
    maximizeChild(document);
    Settle::untilRepainted(viewport(document));
    return document;
}

frmDocument *HighlightCases::loadedDocument(const QString &path, bool highlighted)
{
    frmDocument *document = freshDocument(highlighted);
    if (!document->rtfText->LoadFile(path).ok)
        return nullptr;
    document->setCaption(path);
    Settle::untilRepainted(viewport(document));
    return document;
}

Measured HighlightCases::open()
{
    Samples on, off;
    for (int run = 0; run < m_options.runs; ++run) {
        if (!openAndType(freshDocument(false), m_inputs.large, &off)
            || !openAndType(freshDocument(true), m_inputs.large, &on))
            break;
    }
    return {Figure::median(on), Figure::median(off)};
}

// Once the whole text is coloured in the background: every block keeps its
// state, and the blocks shown their colours.
Measured HighlightCases::memory()
{
    Samples on, off;
    for (int run = 0; run < m_options.runs; ++run) {
        for (const bool highlighted : {false, true}) {
            freshDocument(highlighted);
            malloc_trim(0);
            const double before = heapMegabytes();
            frmDocument *document = loadedDocument(m_inputs.large, highlighted);
            if (!document || !untilSettled(document->rtfText->highlighter())) {
                (highlighted ? on : off).fail(QStringLiteral("cannot load"));
                break;
            }
            (highlighted ? on : off).add(heapMegabytes() - before);
        }
    }
    return {Figure::median(on, Figure::Unit::Megabytes), Figure::median(off, Figure::Unit::Megabytes)};
}

// The two documents take turns, a few keystrokes each, as DocumentCases
// does against an empty one.
HighlightCases::Keystrokes HighlightCases::measureKeystrokes()
{
    constexpr int KeysPerTurn = 5;
    qDeleteAll(m_main->mdiArea()->subWindowList());
    frmDocument *documents[2] = {nullptr, nullptr};
    for (const bool highlighted : {false, true}) {
        frmDocument *document = m_main->NewDocumentWindow();
        document->rtfText->setHighlighting(highlighted);
        if (!document->rtfText->LoadFile(m_inputs.large).ok) {
            const Measured failed = Measured::failed(QStringLiteral("cannot load"));
            return {failed, failed, failed};
        }
        documents[highlighted] = document;
    }
    const QSize area = m_main->mdiArea()->viewport()->size();
    const int half = area.height() / 2;
    for (int i = 0; i < 2; ++i) {
        QMdiSubWindow *window = childWindowOf(documents[i]);
        window->showNormal();
        window->setGeometry(0, i * half, area.width(), half);
        Settle::untilRepainted(viewport(documents[i]));
    }
    untilSettled(documents[1]->rtfText->highlighter());
    const struct
    {
        const char *name;
        QTextCursor::MoveOperation move;
    } places[] = {{"start", QTextCursor::Start}, {"middle", QTextCursor::NoMove}, {"end", QTextCursor::End}};
    Keystrokes measured;
    for (size_t at = 0; at < measured.size(); ++at) {
        const auto &place = places[at];
        for (frmDocument *document : documents) {
            RichTextBox *box = document->rtfText;
            QTextCursor cursor = box->textCursor();
            if (place.move == QTextCursor::NoMove)
                cursor.setPosition(box->document()->characterCount() / 2);
            else
                cursor.movePosition(place.move);
            box->setTextCursor(cursor);
            box->ensureCursorVisible();
        }
        Samples samples[2];
        bool typed = true;
        for (int turn = 0; turn < m_options.keystrokeTurns() && typed; ++turn) {
            for (int i = 0; i < 2 && typed; ++i) {
                documents[i]->rtfText->setFocus();
                Settle::drain();
                for (int key = 0; key <= KeysPerTurn && typed; ++key) {
                    QElapsedTimer clock;
                    clock.start();
                    typed = typeCharacter(documents[i], QLatin1Char('x'));
                    if (key > 0)
                        samples[i].add(milliseconds(clock));
                    Settle::drain();
                    typed = typed && backspace(documents[i]);
                    Settle::drain();
                }
            }
        }
        if (!typed)
            samples[1].fail(QStringLiteral("timed out"));
        measured[at] = {Figure::median(samples[1]), Figure::median(samples[0])};
    }
    return measured;
}

// An opener typed at the start changes the colours of all that follows,
// up to where it closes: the keystroke that completes it against a plain
// one there, and the colouring that follows in the background against
// scanning the whole text at once. The generated markup holds comments and
// scripts, so both "<!--" and "<script>" close a few lines on, at the
// first of them, and the background colours only that far.
HighlightCases::Opener HighlightCases::measureOpener(const QString &opener)
{
    frmDocument *document = loadedDocument(m_inputs.large, true);
    if (!document || !untilSettled(document->rtfText->highlighter())) {
        const Measured failed = Measured::failed(QStringLiteral("cannot load"));
        return {failed, failed};
    }
    RichTextBox *box = document->rtfText;
    HtmlHighlighter *highlighter = box->highlighter();
    box->setFocus();
    box->moveCursor(QTextCursor::Start);
    Settle::untilRepainted(viewport(document));
    Samples opening, plain, background, scratch;
    bool typed = true;
    for (int run = 0; run < m_options.runs && typed; ++run) {
        QElapsedTimer clock;
        clock.start();
        typed = typeCharacter(document, QLatin1Char('x'));
        plain.add(milliseconds(clock));
        typed = typed && backspace(document) && untilSettled(highlighter);

        // Its first character comes last: what follows it, typed first, is
        // still text, and the markup after it stays as it was. (Typed in
        // order, "<script" would already be closed by the first '>' of the
        // markup, and its own '>' change nothing beyond the first line.)
        for (qsizetype i = 1; i < opener.size(); ++i)
            typed = typed && typeCharacter(document, opener.at(i));
        box->moveCursor(QTextCursor::Start);
        typed = typed && untilSettled(highlighter);
        clock.start();
        typed = typed && typeCharacter(document, opener.front());
        opening.add(milliseconds(clock));
        typed = typed && untilSettled(highlighter);
        background.add(milliseconds(clock));
        scratch.add(scanFromScratch(box->document()));
        typed = typed && backspace(document);
        for (qsizetype i = 1; i < opener.size() && typed; ++i)
            typed = Settle::typeKey(document->rtfText, Qt::Key_Delete, QString());
        typed = typed && untilSettled(highlighter);
    }
    if (!typed)
        opening.fail(QStringLiteral("timed out"));
    return {{Figure::median(opening), Figure::median(plain)}, {Figure::median(background), Figure::median(scratch)}};
}

// A comment opened at the start of a text that closes none runs to its end:
// every block after it begins in another state, and the background goes
// over the whole text. Against scanning it all at once as the background
// does, block by block for the end states alone, what it costs is the
// slicing and what it keeps to go on from an edit.
Measured HighlightCases::openerToTheEnd()
{
    frmDocument *document = loadedDocument(m_inputs.uncommented, true);
    if (!document || !untilSettled(document->rtfText->highlighter()))
        return Measured::failed(QStringLiteral("cannot load"));
    RichTextBox *box = document->rtfText;
    HtmlHighlighter *highlighter = box->highlighter();
    box->setFocus();
    const QString opener = QStringLiteral("<!--");
    // The state the last block ends in once the comment runs to its end.
    const int inComment = PackedState::pack(HtmlScanner::endState(u"<!-- x", HtmlScanner::Start));
    Samples background, scratch;
    bool typed = true;
    for (int run = 0; run < m_options.runs && typed; ++run) {
        // As the cases above do, its first character comes last.
        box->moveCursor(QTextCursor::Start);
        for (qsizetype i = 1; i < opener.size(); ++i)
            typed = typed && typeCharacter(document, opener.at(i));
        box->moveCursor(QTextCursor::Start);
        typed = typed && untilSettled(highlighter);
        QElapsedTimer clock;
        clock.start();
        typed = typed && typeCharacter(document, opener.front()) && untilSettled(highlighter);
        background.add(milliseconds(clock));
        if (typed && box->document()->lastBlock().userState() != inComment) {
            background.fail(QStringLiteral("the comment did not reach the end"));
            break;
        }
        scratch.add(statesFromScratch(box->document()));
        typed = typed && backspace(document);
        for (qsizetype i = 1; i < opener.size() && typed; ++i)
            typed = Settle::typeKey(document->rtfText, Qt::Key_Delete, QString());
        typed = typed && untilSettled(highlighter);
    }
    if (!typed)
        background.fail(QStringLiteral("timed out"));
    return {Figure::median(background), Figure::median(scratch)};
}

// The longest the window answers nothing while paging down through a long
// line and typing into it.
Measured HighlightCases::measureOneLine()
{
    Samples samples[2];
    for (int run = 0; run < m_options.runs; ++run) {
        for (const bool highlighted : {false, true}) {
            frmDocument *document = loadedDocument(m_inputs.oneLine, highlighted);
            if (!document) {
                samples[highlighted].fail(QStringLiteral("cannot load"));
                continue;
            }
            document->rtfText->setFocus();
            double longest = 0;
            bool answered = true;
            for (int page = 0; page <= PagesScrolled && answered; ++page) {
                QElapsedTimer clock;
                clock.start();
                answered = page < PagesScrolled ? Settle::typeKey(document->rtfText, Qt::Key_PageDown, QString())
                                                : typeCharacter(document, QLatin1Char('y'));
                longest = qMax(longest, milliseconds(clock));
            }
            if (answered)
                samples[highlighted].add(longest);
            else
                samples[highlighted].fail(QStringLiteral("timed out"));
        }
    }
    return {Figure::median(samples[1]), Figure::median(samples[0])};
}

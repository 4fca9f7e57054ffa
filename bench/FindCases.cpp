/*
 * Measures searching a large generated document against the same work done on a QString held in
 * memory. run writes the input file once, keeps its text in m_text, opens it in a maximized child
 * window and opens the find bar. The cases that follow share m_document, m_bar and m_finder and
 * run in a fixed order. The bar is closed before keystrokes, and replaceAll comes last because it
 * reopens the file and replaces those pointers. The cases drive the bar through its txtFind field,
 * wait on FindController's searchDone signal or isCounting, and each adds a row to the result
 * table.
 */
#include "FindCases.h"

#include "DocumentSteps.h"
#include "InputFiles.h"
#include "MdiChild.h"
#include "ResultTable.h"
#include "Samples.h"
#include "Settle.h"

#include "documents/frmDocument.h"
#include "platform/editor/EditorPanels.h"
#include "platform/editor/FindBar.h"
#include "platform/editor/RichTextBox.h"
#include "platform/editor/FindController.h"
#include "platform/text/TextModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTimer>

#include "shell/frmMain.h"

namespace {

// Sizes at scale 1: 50,000,000 characters holding 100,000 needles. run multiplies both by the
// options' scale.
constexpr qint64 FullSize = 50'000'000;
constexpr int FullMatches = 100'000;
// Lower case, while every search and count here ignores case.
const QString Needle = QStringLiteral("needle");

// Waits for events rather than spinning: a search in another thread would
// share the processor with the wait.
bool waitUntil(const std::function<bool()> &done)
{
    // Gives up after Settle::DefaultTimeoutMs and returns false, and the caller then marks its
    // samples failed.
    QElapsedTimer clock;
    clock.start();
    // The 10 ms timer posts events, so WaitForMoreEvents returns at least that often and done and
    // the timeout are checked even when nothing else happens.
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (clock.elapsed() > Settle::DefaultTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lines of markup of about 80 characters, with the needle in evenly spaced
// ones: as many as asked for in all.
QString writeInput(const QString &path, qint64 size, int needles, QString *text)
{
    // About 80 characters a line: 50,000,000 gives 625,000 lines.
    const int lines = int(size / 80);
    QString all;
    all.reserve(size + 100);
    int placed = 0;
    for (int line = 0; line < lines; ++line) {
        const bool needle = qint64(placed) * lines < qint64(line + 1) * needles && placed < needles;
        all += QStringLiteral("<p class=\"c%1\">%2 of the text, line %1, with some more words</p>\n")
                   .arg(line)
                   .arg(needle ? Needle : QStringLiteral("hay"));
        placed += needle;
    }
    // Returns the error text on failure and an empty string on success; *text is set only once the
    // file is written.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(all.toUtf8()) < 0)
        return file.errorString();
    *text = all;
    return {};
}

class FindCases
{
public:
    FindCases(frmMain *main, const BenchOptions &options, ResultTable *table)
        : m_main(main)
        , m_options(options)
        , m_table(table)
    {
    }

    void run(const QString &workDir);

private:
    frmDocument *open(const QString &path);
    void setPattern(const QString &pattern, bool regex);
    bool findNext(Samples *samples);
    void findNoMatch();
    void count();
    void stalls();
    void replaceAll(const QString &path);
    void keystrokes();

    frmMain *m_main;
    BenchOptions m_options;
    ResultTable *m_table;
    QString m_text;
    QString m_size;
    int m_needles = 0;
    frmDocument *m_document = nullptr;
    FindBar *m_bar = nullptr;
    FindController *m_finder = nullptr;
};

frmDocument *FindCases::open(const QString &path)
{
    // Deleting every child first leaves this document alone in the area, so an earlier case's
    // window adds no work.
    qDeleteAll(m_main->mdiArea()->subWindowList());
    frmDocument *document = m_main->NewDocumentWindow();
    maximizeChild(document);
    // Null when loading fails, which callers report as "cannot load".
    if (!document->rtfText->LoadFile(path).ok)
        return nullptr;
    // Waits for the repaint so the cost of loading does not spill into the first timing.
    Settle::untilRepainted(document->rtfText->viewport());
    return document;
}

// Typing searches as well as counts: both are over before anything is
// timed, or the answer to the search typed would pass for the next one's.
void FindCases::setPattern(const QString &pattern, bool regex)
{
    auto *field = m_bar->findChild<QLineEdit *>(QStringLiteral("txtFind"));
    // Cleared first, so the setText below is a change even when the pattern is already in the
    // field.
    field->clear();
    m_bar->findChild<QCheckBox *>(QStringLiteral("chkRegularExpression"))->setChecked(regex);
    bool searched = false;
    // Connected before setText, so a search that finishes inside setText is not missed.
    const QMetaObject::Connection watch = QObject::connect(m_finder, &FindController::searchDone,
                                                           [&searched] { searched = true; });
    field->setText(pattern);
    waitUntil([this, &searched] { return searched && !m_finder->isCounting(); });
    QObject::disconnect(watch);
    // Drains what is left of the events the search posted before anything is timed.
    Settle::drain();
}

// From the key to the answer that there is none; the text was taken before.
bool FindCases::findNext(Samples *samples)
{
    bool done = false;
    // Connected before findNext for the same reason: an answer given at once still sets done.
    const QMetaObject::Connection watch = QObject::connect(m_finder, &FindController::searchDone, [&done] { done = true; });
    QElapsedTimer clock;
    clock.start();
    m_finder->findNext(false);
    const bool answered = waitUntil([&done] { return done; });
    // The sample is added even after a timeout and then marked failed.
    samples->add(milliseconds(clock));
    QObject::disconnect(watch);
    if (!answered)
        samples->fail(QStringLiteral("timed out"));
    return answered;
}

// Ours and the baseline take turns, so that whatever else the machine does
// weighs on both alike.
void FindCases::findNoMatch()
{
    // Built once, outside the loop, so the baseline times only the match.
    const QRegularExpression absent(QStringLiteral("zq[0-9]+x"),
                                    QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption
                                        | QRegularExpression::CaseInsensitiveOption);
    // Plain text first, then the regular expression, each with its own row.
    for (const bool regex : {false, true}) {
        const QString pattern = regex ? QStringLiteral("zq[0-9]+x") : QStringLiteral("zqzqx");
        setPattern(pattern, regex);
        Samples ours, baseline;
        // Stops at quickRuns or at the first findNext that times out, so the baseline never has
        // more samples than ours.
        for (int run = 0; run < m_options.quickRuns() && findNext(&ours); ++run) {
            QElapsedTimer clock;
            clock.start();
            // Neither pattern occurs in the lines writeInput makes, so a match is counted as a
            // failure.
            const bool found = regex ? absent.match(m_text).hasMatch()
                                     : m_text.indexOf(pattern, 0, Qt::CaseInsensitive) >= 0;
            baseline.add(milliseconds(clock));
            if (found)
                baseline.fail(QStringLiteral("found what is not there"));
        }
        m_table->addRatio(
            QStringLiteral("20 find next, no match, %1%2").arg(m_size, regex ? QStringLiteral(", regex") : QString()),
            Figure::median(ours), Figure::median(baseline), 2,
            regex ? QStringLiteral("baseline: QRegularExpression::match")
                  : QStringLiteral("baseline: QString::indexOf"));
    }
}

void FindCases::count()
{
    Samples ours, baseline;
    for (int run = 0; run < m_options.runs; ++run) {
        // Reset each run to a pattern with no matches, so setting Needle below starts a new search
        // and count.
        setPattern(QStringLiteral("zqzqx"), false);
        QElapsedTimer clock;
        clock.start();
        // The timing starts before setText, so it covers the search the bar starts and the count
        // through to its end.
        m_bar->findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(Needle);
        // Fails when the wait times out or the count differs from the needles placed; the time is
        // still added.
        if (!waitUntil([this] { return !m_finder->isCounting(); }) || m_finder->matchCount() != m_needles)
            ours.fail(QStringLiteral("counted %1").arg(m_finder->matchCount()));
        ours.add(milliseconds(clock));
        clock.restart();
        int counted = 0;
        // Each step resumes after the end of the last match, so matches are counted without
        // overlap.
        for (qsizetype at = m_text.indexOf(Needle, 0, Qt::CaseInsensitive); at >= 0;
             at = m_text.indexOf(Needle, at + Needle.size(), Qt::CaseInsensitive))
            ++counted;
        baseline.add(milliseconds(clock));
        if (counted != m_needles)
            baseline.fail(QStringLiteral("counted %1").arg(counted));
    }
    m_table->addRatio(QStringLiteral("20 count %1 matches in %2").arg(m_needles).arg(m_size), Figure::median(ours),
                      Figure::median(baseline), 2, QStringLiteral("baseline: QString::indexOf loop"));
}

// The longest time the window answers nothing while a changed text is taken
// again and counted.
void FindCases::stalls()
{
    RichTextBox *box = m_document->rtfText;
    Samples longest;
    for (int run = 0; run < m_options.runs; ++run) {
        setPattern(QStringLiteral("zqzqx"), false);
        // A key typed over a match found before would take it away.
        QTextCursor caret = box->textCursor();
        caret.clearSelection();
        box->setTextCursor(caret);
        box->setFocus();
        // Typing x and then Backspace leaves the text as it was but changed, so the finder must
        // take it again.
        if (!Settle::typeKey(box, Qt::Key_X, QStringLiteral("x"))
            || !Settle::typeKey(box, Qt::Key_Backspace, QString())) {
            longest.fail(QStringLiteral("timed out"));
            break;
        }
        double worst = 0;
        QElapsedTimer gap;
        QTimer beat;
        // Each 5 ms beat records the time since the previous beat; a gap well above 5 ms means the
        // thread was blocked that long.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            worst = qMax(worst, milliseconds(gap));
            gap.restart();
        });
        beat.start(5);
        gap.start();
        m_bar->findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(Needle);
        // setText may itself block, and no beat can fire during it, so that time is measured here.
        worst = qMax(worst, milliseconds(gap));
        gap.restart();
        if (!waitUntil([this] { return !m_finder->isCounting() && m_finder->matchCount() == m_needles; }))
            longest.fail(QStringLiteral("timed out"));
        longest.add(worst);
    }
    // The median of each run's longest gap, against a limit of 100 ms.
    m_table->addLimit(QStringLiteral("20 longest block: a changed %1 searched and counted").arg(m_size),
                      Figure::median(longest), Figure::none(), Figure::of(100, Figure::Unit::Milliseconds));
}

// Replace All, until the window has painted and taken a key; against
// QString::replace and loading its result into a window of its own.
void FindCases::replaceAll(const QString &path)
{
    Samples ours, baseline;
    // At most 3 runs, since each reloads the whole file.
    for (int run = 0; run < qMin(m_options.runs, 3); ++run) {
        // Replaces m_document, m_bar and m_finder; open deletes the previous window.
        m_document = open(path);
        if (!m_document) {
            ours.fail(QStringLiteral("cannot load"));
            break;
        }
        RichTextBox *box = m_document->rtfText;
        m_bar = box->panels()->findBar();
        m_finder = m_bar->finder();
        // Opened again because run closed the bar before keystrokes.
        m_bar->open(false);
        setPattern(Needle, false);
        QElapsedTimer clock;
        clock.start();
        const int replaced = m_finder->replaceAll(QStringLiteral("pin"));
        if (!Settle::untilPainted(box->viewport()) || !Settle::typeKey(box, Qt::Key_X, QStringLiteral("x")))
            ours.fail(QStringLiteral("timed out"));
        ours.add(milliseconds(clock));
        if (replaced != m_needles)
            ours.fail(QStringLiteral("replaced %1").arg(replaced));

        // The baseline gets its own maximized window, painted before the timing starts, so both
        // sides include showing the text and taking a key.
        frmDocument *other = m_main->NewDocumentWindow();
        maximizeChild(other);
        Settle::untilRepainted(other->rtfText->viewport());
        clock.restart();
        // Copied from the unchanged text on each run.
        QString result = m_text;
        result.replace(Needle, QStringLiteral("pin"), Qt::CaseInsensitive);
        other->rtfText->setPlainText(result);
        if (!Settle::untilPainted(other->rtfText->viewport())
            || !Settle::typeKey(other->rtfText, Qt::Key_X, QStringLiteral("x")))
            baseline.fail(QStringLiteral("timed out"));
        baseline.add(milliseconds(clock));
    }
    m_table->addRatio(QStringLiteral("20 replace all %1 in %2, shown, keystroke").arg(m_needles).arg(m_size),
                      Figure::median(ours), Figure::median(baseline), 2,
                      QStringLiteral("baseline: QString::replace, then loaded"));
}

// Keystrokes with the line numbers shown and hidden take turns.
void FindCases::keystrokes()
{
    RichTextBox *box = m_document->rtfText;
    QTextCursor cursor = box->textCursor();
    // The caret goes to the middle of the document.
    cursor.setPosition(box->document()->characterCount() / 2);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->setFocus();
    Samples shown, hidden;
    bool typed = true;
    for (int turn = 0; turn < m_options.keystrokeTurns() && typed; ++turn) {
        // Hidden, then shown, on every turn.
        for (const auto &[numbers, samples] : {std::pair(false, &hidden), std::pair(true, &shown)}) {
            box->panels()->setLineNumbersShown(numbers);
            Settle::untilRepainted(box->viewport());
            // Six keys for each setting, the first one untimed, so every turn adds five samples to
            // each side.
            for (int key = 0; key <= 5 && typed; ++key) {
                QElapsedTimer clock;
                clock.start();
                typed = Settle::typeKey(box, Qt::Key_X, QStringLiteral("x"));
                if (key > 0)
                    samples->add(milliseconds(clock));
                Settle::drain();
                // Backspace removes the x, so the text is the same for every key.
                typed = typed && Settle::typeKey(box, Qt::Key_Backspace, QString());
                Settle::drain();
            }
        }
    }
    if (!typed)
        shown.fail(QStringLiteral("timed out"));
    m_table->addRatio(QStringLiteral("20 keystroke in %1, line numbers shown").arg(m_size), Figure::median(shown),
                      Figure::median(hidden), 1.1, QStringLiteral("baseline: line numbers hidden"));
}

void FindCases::run(const QString &workDir)
{
    const QString path = QDir(workDir).filePath(QStringLiteral("find.html"));
    // At scale 0.1 the file has 5,000,000 characters and 10,000 needles; qMax keeps at least one
    // needle.
    const qint64 size = qint64(FullSize * m_options.scale);
    m_needles = qMax(1, int(FullMatches * m_options.scale));
    const QString error = writeInput(path, size, m_needles, &m_text);
    m_size = InputFiles::sizeText(size);
    // Opened only when the file was written.
    m_document = error.isEmpty() ? open(path) : nullptr;
    if (!m_document) {
        const Figure failed = Figure::failed(error.isEmpty() ? QStringLiteral("cannot load") : error);
        // One failed row stands for all the find cases.
        m_table->addRatio(QStringLiteral("20 find"), failed, failed, 2);
        return;
    }
    m_bar = m_document->rtfText->panels()->findBar();
    m_finder = m_bar->finder();
    m_bar->open(false);
    findNoMatch();
    count();
    stalls();
    // Closed so that keystrokes types with the bar hidden.
    m_bar->close();
    keystrokes();
    replaceAll(path);
    // Leaves the main window with no child windows.
    qDeleteAll(m_main->mdiArea()->subWindowList());
}

} // namespace

void runFindCases(frmMain *main, const QString &workDir, const BenchOptions &options, ResultTable *table)
{
    // The cases object lives only for this call.
    FindCases(main, options, table).run(workDir);
}

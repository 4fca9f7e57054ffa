/*
 * Times the find bar against plain QString and QRegularExpression work on the same text. A
 * generated markup file with a known number of needle lines is written and opened in a maximized
 * window, and FindRun then measures searches that find nothing, counting, the longest event-loop
 * stall during a recount, keystrokes with line numbers shown or hidden, and Replace All.
 * FindCases::results runs this once and caches it; each case fills one field of the shared Results
 * with a median of ours beside a median baseline. The cases share the open document, find bar and
 * controller, so run fetches these first, and replaceAll, which reopens the file, comes last.
 */
#include "bench/cases/FindCases.h"

#include "bench/cases/DocumentSteps.h"
#include "bench/support/MdiChild.h"
#include "bench/support/Samples.h"
#include "bench/support/Settle.h"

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

// The input at scale 1: about 50,000,000 characters holding 100,000 needles; inputSize and matches
// multiply these by options.scale.
constexpr qint64 FullSize = 50'000'000;
constexpr int FullMatches = 100'000;
const QString Needle = QStringLiteral("needle");

// Waits for events rather than spinning: a search in another thread would
// share the processor with the wait.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // The ticking timer posts an event every 10 ms, so WaitForMoreEvents wakes to check done and
    // the timeout even when nothing else happens.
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
    // Each line is about 80 characters, so a size of 8,000 gives 100 lines.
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
    // The text reaches *text only after a good write, since every baseline searches this same
    // string; an error returns the file's message, success an empty string.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(all.toUtf8()) < 0)
        return file.errorString();
    *text = all;
    return {};
}

class FindRun
{
public:
    FindRun(frmMain *main, const BenchOptions &options, FindCases::Results *results)
        : m_main(main)
        , m_options(options)
        , m_results(results)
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
    FindCases::Results *m_results;
    QString m_text;
    int m_needles = 0;
    frmDocument *m_document = nullptr;
    FindBar *m_bar = nullptr;
    FindController *m_finder = nullptr;
};

frmDocument *FindRun::open(const QString &path)
{
    // Closing every subwindow first leaves the new document alone in the MDI area.
    qDeleteAll(m_main->mdiArea()->subWindowList());
    frmDocument *document = m_main->NewDocumentWindow();
    maximizeChild(document);
    if (!document->rtfText->LoadFile(path).ok)
        return nullptr;
    Settle::untilRepainted(document->rtfText->viewport());
    return document;
}

// Typing searches as well as counts: both are over before anything is
// timed, or the answer to the search typed would pass for the next one's.
void FindRun::setPattern(const QString &pattern, bool regex)
{
    auto *field = m_bar->findChild<QLineEdit *>(QStringLiteral("txtFind"));
    field->clear();
    m_bar->findChild<QCheckBox *>(QStringLiteral("chkRegularExpression"))->setChecked(regex);
    bool searched = false;
    // The connection is made before setText, so a searchDone emitted from inside setText is not
    // missed.
    const QMetaObject::Connection watch = QObject::connect(m_finder, &FindController::searchDone,
                                                           [&searched] { searched = true; });
    field->setText(pattern);
    waitUntil([this, &searched] { return searched && !m_finder->isCounting(); });
    QObject::disconnect(watch);
    Settle::drain();
}

// From the key to the answer that there is none; the text was taken before.
bool FindRun::findNext(Samples *samples)
{
    bool done = false;
    const QMetaObject::Connection watch = QObject::connect(m_finder, &FindController::searchDone, [&done] { done = true; });
    QElapsedTimer clock;
    clock.start();
    m_finder->findNext(false);
    const bool answered = waitUntil([&done] { return done; });
    // The time is kept even on timeout, with the failure marked beside it.
    samples->add(milliseconds(clock));
    QObject::disconnect(watch);
    if (!answered)
        samples->fail(QStringLiteral("timed out"));
    return answered;
}

// Ours and the baseline take turns, so that whatever else the machine does
// weighs on both alike.
void FindRun::findNoMatch()
{
    // The same pattern as the regex pass, case-insensitive, so both sides look for the same absent
    // text.
    const QRegularExpression absent(QStringLiteral("zq[0-9]+x"),
                                    QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption
                                        | QRegularExpression::CaseInsensitiveOption);
    for (const bool regex : {false, true}) {
        const QString pattern = regex ? QStringLiteral("zq[0-9]+x") : QStringLiteral("zqzqx");
        setPattern(pattern, regex);
        Samples ours, baseline;
        // Each of our searches is followed at once by one baseline search; the loop stops at the
        // first findNext that times out, so fewer than quickRuns samples can result.
        for (int run = 0; run < m_options.quickRuns() && findNext(&ours); ++run) {
            QElapsedTimer clock;
            clock.start();
            const bool found = regex ? absent.match(m_text).hasMatch()
                                     : m_text.indexOf(pattern, 0, Qt::CaseInsensitive) >= 0;
            baseline.add(milliseconds(clock));
            if (found)
                baseline.fail(QStringLiteral("found what is not there"));
        }
        (regex ? m_results->noMatchRegex : m_results->noMatch) = {Figure::median(ours), Figure::median(baseline)};
    }
}

void FindRun::count()
{
    Samples ours, baseline;
    for (int run = 0; run < m_options.runs; ++run) {
        // The field is first set to a pattern with no matches, so each timed run starts by
        // changing the text to the needle.
        setPattern(QStringLiteral("zqzqx"), false);
        QElapsedTimer clock;
        clock.start();
        m_bar->findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(Needle);
        // A count that differs from the needles written marks a failure, but the time is still
        // kept.
        if (!waitUntil([this] { return !m_finder->isCounting(); }) || m_finder->matchCount() != m_needles)
            ours.fail(QStringLiteral("counted %1").arg(m_finder->matchCount()));
        ours.add(milliseconds(clock));
        clock.restart();
        int counted = 0;
        // The baseline counts non-overlapping case-insensitive occurrences by restarting each
        // search just past the previous match.
        for (qsizetype at = m_text.indexOf(Needle, 0, Qt::CaseInsensitive); at >= 0;
             at = m_text.indexOf(Needle, at + Needle.size(), Qt::CaseInsensitive))
            ++counted;
        baseline.add(milliseconds(clock));
        if (counted != m_needles)
            baseline.fail(QStringLiteral("counted %1").arg(counted));
    }
    m_results->count = {Figure::median(ours), Figure::median(baseline)};
}

// The longest time the window answers nothing while a changed text is taken
// again and counted.
void FindRun::stalls()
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
        // Typing x then Backspace leaves the text as it was, yet edited, so the find bar must take
        // it again before counting.
        if (!Settle::typeKey(box, Qt::Key_X, QStringLiteral("x"))
            || !Settle::typeKey(box, Qt::Key_Backspace, QString())) {
            longest.fail(QStringLiteral("timed out"));
            break;
        }
        // A 5 ms timer measures the gaps between its own timeouts; a gap far above 5 ms means the
        // event loop was blocked, and worst keeps the largest.
        double worst = 0;
        QElapsedTimer gap;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            worst = qMax(worst, milliseconds(gap));
            gap.restart();
        });
        beat.start(5);
        gap.start();
        m_bar->findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(Needle);
        // Work done synchronously inside setText shows up as one gap, read here before the wait
        // begins.
        worst = qMax(worst, milliseconds(gap));
        gap.restart();
        // The wait ends only when counting is over and the count is right, so the zero count left
        // from the previous pattern cannot end it early.
        if (!waitUntil([this] { return !m_finder->isCounting() && m_finder->matchCount() == m_needles; }))
            longest.fail(QStringLiteral("timed out"));
        longest.add(worst);
    }
    // Figure::none fills the baseline slot, as nothing is compared here.
    m_results->longestBlock = {Figure::median(longest), Figure::none()};
}

// Replace All, until the window has painted and taken a key; against
// QString::replace and loading its result into a window of its own.
void FindRun::replaceAll(const QString &path)
{
    Samples ours, baseline;
    // At most three runs, each reopening the file since Replace All changes the text.
    for (int run = 0; run < qMin(m_options.runs, 3); ++run) {
        m_document = open(path);
        if (!m_document) {
            ours.fail(QStringLiteral("cannot load"));
            break;
        }
        RichTextBox *box = m_document->rtfText;
        m_bar = box->panels()->findBar();
        m_finder = m_bar->finder();
        m_bar->open(false);
        setPattern(Needle, false);
        QElapsedTimer clock;
        clock.start();
        // The timed span covers the replacement, the repaint and one handled key.
        const int replaced = m_finder->replaceAll(QStringLiteral("pin"));
        if (!Settle::untilPainted(box->viewport()) || !Settle::typeKey(box, Qt::Key_X, QStringLiteral("x")))
            ours.fail(QStringLiteral("timed out"));
        ours.add(milliseconds(clock));
        if (replaced != m_needles)
            ours.fail(QStringLiteral("replaced %1").arg(replaced));

        // The baseline window is created and painted before the clock restarts, so only the
        // replace, setPlainText, paint and key are timed.
        frmDocument *other = m_main->NewDocumentWindow();
        maximizeChild(other);
        Settle::untilRepainted(other->rtfText->viewport());
        clock.restart();
        QString result = m_text;
        result.replace(Needle, QStringLiteral("pin"), Qt::CaseInsensitive);
        other->rtfText->setPlainText(result);
        if (!Settle::untilPainted(other->rtfText->viewport())
            || !Settle::typeKey(other->rtfText, Qt::Key_X, QStringLiteral("x")))
            baseline.fail(QStringLiteral("timed out"));
        baseline.add(milliseconds(clock));
    }
    m_results->replaceAll = {Figure::median(ours), Figure::median(baseline)};
}

// Keystrokes with the line numbers shown and hidden take turns.
void FindRun::keystrokes()
{
    RichTextBox *box = m_document->rtfText;
    QTextCursor cursor = box->textCursor();
    // The caret goes to the middle of the document, so each keystroke edits the middle of the
    // large text.
    cursor.setPosition(box->document()->characterCount() / 2);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->setFocus();
    Samples shown, hidden;
    bool typed = true;
    for (int turn = 0; turn < m_options.keystrokeTurns() && typed; ++turn) {
        for (const auto &[numbers, samples] : {std::pair(false, &hidden), std::pair(true, &shown)}) {
            box->panels()->setLineNumbersShown(numbers);
            Settle::untilRepainted(box->viewport());
            // Six keys per setting, of which the first after each toggle is left out of the
            // samples; each x is undone by Backspace so the text keeps its length.
            for (int key = 0; key <= 5 && typed; ++key) {
                QElapsedTimer clock;
                clock.start();
                typed = Settle::typeKey(box, Qt::Key_X, QStringLiteral("x"));
                if (key > 0)
                    samples->add(milliseconds(clock));
                Settle::drain();
                typed = typed && Settle::typeKey(box, Qt::Key_Backspace, QString());
                Settle::drain();
            }
        }
    }
    if (!typed)
        shown.fail(QStringLiteral("timed out"));
    // The shown samples are our figure and the hidden ones the baseline.
    m_results->lineNumbers = {Figure::median(shown), Figure::median(hidden)};
}

void FindRun::run(const QString &workDir)
{
    const QString path = QDir(workDir).filePath(QStringLiteral("find.html"));
    m_needles = FindCases::matches(m_options);
    const QString error = writeInput(path, FindCases::inputSize(m_options), m_needles, &m_text);
    m_document = error.isEmpty() ? open(path) : nullptr;
    if (!m_document) {
        const Measured failed = Measured::failed(error.isEmpty() ? QStringLiteral("cannot load") : error);
        *m_results = {failed, failed, failed, failed, failed, failed};
        return;
    }
    m_bar = m_document->rtfText->panels()->findBar();
    m_finder = m_bar->finder();
    m_bar->open(false);
    findNoMatch();
    count();
    stalls();
    // The keystroke case runs with the find bar closed; replaceAll opens it again on its own
    // document.
    m_bar->close();
    keystrokes();
    replaceAll(path);
    // Closing every subwindow at the end leaves no benchmark window behind.
    qDeleteAll(m_main->mdiArea()->subWindowList());
}

} // namespace

FindCases::FindCases(frmMain *main, const QString &workDir, const BenchOptions &options)
    : m_main(main)
    , m_workDir(workDir)
    , m_options(options)
{
}

const FindCases::Results &FindCases::results()
{
    if (!m_results) {
        // The Results are built once and filled in place by a FindRun; later calls return the
        // cached value.
        m_results = Results();
        FindRun(m_main, m_options, &*m_results).run(m_workDir);
    }
    return *m_results;
}

qint64 FindCases::inputSize(const BenchOptions &options)
{
    // A scale of 0.01 gives 500,000 characters.
    return qint64(FullSize * options.scale);
}

int FindCases::matches(const BenchOptions &options)
{
    // The count never falls below 1: a scale of 0.000001 gives 0.1, truncated to 0, raised to 1.
    return qMax(1, int(FullMatches * options.scale));
}

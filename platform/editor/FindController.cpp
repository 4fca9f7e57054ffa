/*
 * Finds, counts and marks matches of a search pattern in a copy of the model's text, taken through
 * the model's snapshot a time-limited stretch at a time. Turning it on, new options or a new scope
 * all go through restart: the copy is taken when stale, then the matches are counted in the
 * background by m_run and those around the screen are marked as extra selections. Finding goes
 * through searchFrom to m_run.find and then found, which selects the match in the document. An
 * edit makes the copy stale and drops every mark; the work restarts once the settle timer runs
 * out. Offsets in the copy and positions in the document are mapped through the model.
 */
#include "platform/editor/FindController.h"

#include "platform/editor/TextView.h"
#include "platform/text/TextModel.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

// How long one stretch of taking the text may hold the window.
constexpr int TakeBudgetMs = 25;
// Marks look this far beyond the screen for matches that reach into it.
constexpr int MarkReach = 4096;
// marks stop here in one pass, however many matches the screen holds.
constexpr int MostMarks = 2000;

} // namespace

FindController::FindController(TextView *view)
    : QObject(view->textEdit())
    , m_view(view)
    , m_box(view->textEdit())
{
    // With interval 0, takeText runs whenever the event loop is free, so the window stays
    // responsive between stretches.
    m_taking.setInterval(0);
    connect(&m_taking, &QTimer::timeout, this, &FindController::takeText);
    // Typing into a large text takes it again only once the typing pauses.
    m_settle.setSingleShot(true);
    m_settle.setInterval(300);
    connect(&m_settle, &QTimer::timeout, this, &FindController::restart);
    connect(view->model(), &TextModel::changed, this, &FindController::textChanged);
    // Which matches lie on screen changes with every scroll, whether from the bar or from an
    // update that moved the viewport by dy.
    connect(m_box->verticalScrollBar(), &QScrollBar::valueChanged, this, &FindController::updateMarks);
    connect(m_box, &QPlainTextEdit::updateRequest, this, [this](const QRect &, int dy) {
        if (dy != 0)
            updateMarks();
    });
}

void FindController::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (!active) {
        // Leaving drops the copy and marks it stale, so that the next activation takes the text
        // again.
        m_run.cancel();
        m_taking.stop();
        m_settle.stop();
        m_whenReady.clear();
        m_text = QString();
        m_textStale = true;
        m_starts.clear();
        m_box->setExtraSelections({});
        return;
    }
    restart();
}

void FindController::setOptions(const SearchOptions &options)
{
    // A new pattern leaves the last match meaningless, and the search starts over.
    m_search = SearchPattern(options);
    m_current = {};
    restart();
}

void FindController::setInSelection(bool inSelection)
{
    m_inSelection = inSelection;
    // The scope is read from the selection at the moment of the toggle. It is held as document
    // cursors, which QTextCursor moves along with later edits.
    const QTextCursor selection = m_box->textCursor();
    m_scopeStart = QTextCursor(m_box->document());
    m_scopeStart.setPosition(selection.selectionStart());
    m_scopeEnd = QTextCursor(m_box->document());
    m_scopeEnd.setPosition(selection.selectionEnd());
    restart();
}

FindController::Scope FindController::scope() const
{
    const int size = int(m_text.size());
    // An empty selection searches the whole text.
    if (!m_inSelection || m_scopeStart.position() == m_scopeEnd.position())
        return {0, size};
    return {offsetOf(m_scopeStart.position()), offsetOf(m_scopeEnd.position())};
}

// The copy searched is the model's snapshot, whose offsets the model maps to
// the document's positions while the two are alike.
int FindController::offsetOf(int position) const
{
    return qBound(0, m_view->model()->offset(position), int(m_text.size()));
}

int FindController::positionOf(int offset, bool endOfMatch) const
{
    return m_view->model()->position(offset, endOfMatch ? TextModel::Seam::Before : TextModel::Seam::After);
}

void FindController::takeAll()
{
    m_text = m_view->model()->snapshot().text;
    m_textStale = false;
}

void FindController::textChanged()
{
    if (!m_active)
        return;
    // Each edit restarts the 300 ms settle timer, so a run of typing leads to one restart after it
    // stops.
    m_run.cancel();
    // A snapshot half taken is begun again.
    m_taking.stop();
    m_whenReady.clear();
    m_textStale = true;
    m_counting = false;
    m_startsComplete = false;
    m_current = {};
    // The marks' positions no longer match the text, so they are removed at once.
    m_box->setExtraSelections({});
    m_settle.start();
}

// Everything that was known of the matches goes; the text is taken again if
// it changed, then counted and marked.
void FindController::restart()
{
    m_run.cancel();
    m_total = 0;
    m_counting = false;
    m_starts.clear();
    m_startsComplete = false;
    m_wrapped = false;
    m_notFound = false;
    m_note.clear();
    m_box->setExtraSelections({});
    // Off, it only reports the cleared state.
    if (!m_active) {
        emit statusChanged();
        return;
    }
    whenTextReady([this] {
        startCount();
        updateMarks();
    });
    emit statusChanged();
}

void FindController::whenTextReady(std::function<void()> then)
{
    m_settle.stop();
    // A file coming in changes the text between its steps; it is taken once
    // it is all in.
    if (m_view->model()->isLoading()) {
        // While loading, the settle timer tries again after 300 ms; the request is dropped, and
        // restart redoes it.
        m_settle.start();
        return;
    }
    // A current copy runs the step at once; a stale one queues it, so several callers wait on one
    // taking.
    if (!m_textStale) {
        then();
        return;
    }
    m_whenReady.push_back(std::move(then));
    // takeSnapshot returns false while text remains, and the zero-interval timer finishes the job.
    if (!m_view->model()->takeSnapshot(TakeBudgetMs)) {
        m_taking.start();
        return;
    }
    takeText();
}

// The model makes the copy searched a stretch at a time.
void FindController::takeText()
{
    if (!m_view->model()->takeSnapshot(TakeBudgetMs))
        return;
    m_taking.stop();
    m_text = m_view->model()->snapshot().text;
    m_textStale = false;
    // The queue is moved out before the steps run, and cleared because a moved-from vector is left
    // unspecified.
    const std::vector<std::function<void()>> waiting = std::move(m_whenReady);
    m_whenReady.clear();
    for (const std::function<void()> &then : waiting)
        then();
}

void FindController::startCount()
{
    // An empty or invalid pattern counts nothing; m_total stays 0 from restart.
    if (m_search.isEmpty() || !m_search.isValid())
        return;
    m_counting = true;
    m_run.count(
        m_text, m_search, scope(),
        [this](int count) {
            m_total = count;
            emit statusChanged();
        },
        [this](int count, std::vector<int> starts) {
            m_total = count;
            m_counting = false;
            // Match numbers need every start; with fewer starts than matches, currentNumber gives
            // 0.
            m_startsComplete = starts.size() == std::size_t(count);
            m_starts = std::move(starts);
            emit statusChanged();
        });
}

void FindController::findFromSelectionStart()
{
    searchFrom(From::SelectionStart);
}

void FindController::findNext(bool backward)
{
    searchFrom(backward ? From::BeforeSelection : From::AfterSelection);
}

void FindController::searchFrom(From where)
{
    if (!m_active)
        return;
    whenTextReady([this, where] {
        if (m_search.isEmpty() || !m_search.isValid()) {
            emit statusChanged();
            return;
        }
        const bool backward = where == From::BeforeSelection;
        const Scope range = scope();
        const QTextCursor selection = m_box->textCursor();
        // SelectionStart, used while the pattern is typed, starts at the selection's start so the
        // match already selected can grow in place.
        int from = offsetOf(where == From::AfterSelection ? selection.selectionEnd() : selection.selectionStart());
        // An empty match found last time is passed over, or it would be found again.
        if (where == From::AfterSelection && !selection.hasSelection() && m_current.found() && m_current.length == 0
            && m_current.start == from)
            ++from;
        // The start may stand one past the scope's end.
        from = qBound(range.from, from, range.to + 1);
        m_run.find(m_text, m_search, range, from, backward,
                   [this](SearchMatch match, bool wrapped) { found(match, wrapped); });
    });
}

void FindController::found(SearchMatch match, bool wrapped)
{
    m_wrapped = wrapped;
    m_notFound = !match.found();
    m_note.clear();
    // Not found clears the current match and redraws the marks without it.
    if (!match.found()) {
        m_current = {};
        updateMarks();
        emit statusChanged();
        emit searchDone(false);
        return;
    }
    m_current = match;
    QTextCursor cursor(m_box->document());
    cursor.setPosition(positionOf(match.start));
    // A zero-length match's end is mapped like its start, so the selection stays empty.
    cursor.setPosition(positionOf(match.end(), match.length > 0), QTextCursor::KeepAnchor);
    // Selecting the match is no change of the text: the copy searched stays.
    m_box->setTextCursor(cursor);
    m_box->ensureCursorVisible();
    updateMarks();
    emit statusChanged();
    emit searchDone(true);
}

int FindController::currentNumber() const
{
    // During counting, or with starts incomplete, the status falls back to a bare count.
    if (!m_current.found() || m_counting || !m_startsComplete)
        return 0;
    const int inScope = m_current.start - scope().from;
    // Starts are held sorted and relative to the scope: starts {0, 12, 40}, with the scope at 0
    // and the current match at 40, give 3.
    const auto at = std::lower_bound(m_starts.begin(), m_starts.end(), inScope);
    if (at == m_starts.end() || *at != inScope)
        return 0;
    return int(at - m_starts.begin()) + 1;
}

QString FindController::statusText() const
{
    // With no pattern, only a note, as after a replace, is shown.
    if (m_search.isEmpty())
        return m_note;
    if (!m_search.isValid())
        return m_search.errorString();
    if (!m_note.isEmpty())
        return m_note;
    QString status;
    if (m_counting)
        status = tr("%n or more matches", nullptr, m_total);
    else if (m_total == 0 && (!m_textStale || m_notFound))
        status = tr("No matches");
    else if (const int number = currentNumber(); number > 0)
        status = tr("%1 of %2").arg(number).arg(m_total);
    else
        status = tr("%n matches", nullptr, m_total);
    if (m_wrapped)
        status += tr(", wrapped around");
    return status;
}

void FindController::replace(const QString &with)
{
    if (!m_active || m_search.isEmpty() || !m_search.isValid())
        return;
    m_settle.stop();
    // The copy is taken now, in full, so its offsets match the document being edited.
    takeAll();
    const Scope range = scope();
    const QStringView view = QStringView(m_text).sliced(range.from, range.to - range.from);
    QTextCursor cursor = m_box->textCursor();
    // A selection that starts before the scope gives a negative start and no match.
    const int start = offsetOf(cursor.selectionStart()) - range.from;
    const int end = offsetOf(cursor.selectionEnd()) - range.from;
    const SearchMatch match = start >= 0 ? m_search.next(view, start) : SearchMatch();
    // Only a selection that is exactly the match at its own start is replaced; otherwise this just
    // finds the next one, so a first press selects and a second press replaces.
    if (cursor.hasSelection() && match.start == start && match.end() == end) {
        const QString replacement = m_search.replacement(view, match, with);
        // One edit block, so one undo takes the replacement back.
        cursor.beginEditBlock();
        m_view->model()->insert(cursor, replacement);
        cursor.endEditBlock();
        m_box->setTextCursor(cursor);
        // Cleared so the empty-match skip in searchFrom does not act on a match already replaced.
        m_current = {};
    }
    findNext(false);
}

int FindController::replaceAll(const QString &with)
{
    if (!m_active || m_search.isEmpty() || !m_search.isValid())
        return 0;
    m_settle.stop();
    takeAll();
    const Scope range = scope();
    const QStringView view = QStringView(m_text).sliced(range.from, range.to - range.from);
    std::vector<SearchMatch> matches;
    // Returning true keeps forEach going through every match in the scope.
    m_search.forEach(view, [&matches](const SearchMatch &match) {
        matches.push_back(match);
        return true;
    });
    if (!matches.empty()) {
        // From the last to the first, so that the places of the matches
        // still to come stay where the copy searched has them.
        QTextCursor cursor(m_box->document());
        // All the replacements share one edit block, so one undo reverts them all.
        cursor.beginEditBlock();
        for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
            const QString replacement = m_search.replacement(view, *match, with);
            cursor.setPosition(positionOf(range.from + match->start));
            cursor.setPosition(positionOf(range.from + match->end(), match->length > 0), QTextCursor::KeepAnchor);
            m_view->model()->insert(cursor, replacement);
        }
        cursor.endEditBlock();
        m_box->setTextCursor(cursor);
        m_box->ensureCursorVisible();
    }
    restart();
    // restart clears m_note, so the note is set after it and stays until the next restart.
    m_note = tr("Replaced %n", nullptr, int(matches.size()));
    emit statusChanged();
    return int(matches.size());
}

// The matches on screen, found in the text around it alone, so that a large
// text costs no more than a small one.
void FindController::updateMarks()
{
    // Clears the marks only when some are shown.
    if (!m_active || m_textStale || m_search.isEmpty() || !m_search.isValid()) {
        if (!m_box->extraSelections().isEmpty())
            m_box->setExtraSelections({});
        return;
    }
    const QRect area = m_box->viewport()->rect();
    const int first = offsetOf(m_box->cursorForPosition(area.topLeft()).position());
    // The screen's text ends at the start of the block after the one at the bottom-right corner,
    // or at the end of the copy.
    const QTextBlock below = m_box->cursorForPosition(area.bottomRight()).block().next();
    const int last = below.isValid() ? offsetOf(below.position()) : int(m_text.size());
    const Scope range = scope();
    const QString &text = m_text;
    // For example, with first at 10000 and the scope starting at 0, the window starts at 5904.
    int from = qMax(range.from, first - MarkReach);
    // From a line's start where there is one near, so that ^ sees it as one.
    const qsizetype lineStart = text.lastIndexOf(QLatin1Char('\n'), qMax(0, first - 1));
    // A newline at 9950 moves that start forward to 9951, which is never past first.
    if (lineStart >= 0 && lineStart + 1 > from)
        from = int(lineStart + 1);
    from = qMin(from, range.to);
    // to is at least from, so the slice is never negative.
    const int to = qMax(from, qMin(range.to, last + MarkReach));
    const QStringView window = QStringView(text).sliced(from, to - from);

    QTextCharFormat other;
    other.setBackground(QColor(255, 236, 140));
    QTextCharFormat current;
    current.setBackground(QColor(255, 160, 60));
    QList<QTextEdit::ExtraSelection> marks;
    m_search.forEach(window, [&](const SearchMatch &match) {
        const int start = from + match.start;
        // Returning false stops at the first match past the screen, or at MostMarks.
        if (start > last || marks.size() >= MostMarks)
            return false;
        // Matches that end above the screen are passed over, and so are empty ones, which have
        // nothing to colour.
        if (start + match.length < first || match.length == 0)
            return true;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_box->document());
        mark.cursor.setPosition(positionOf(start));
        mark.cursor.setPosition(positionOf(start + match.length, true), QTextCursor::KeepAnchor);
        // Both sides are offsets in the copy, so the current match is recognised by start and
        // length.
        mark.format = start == m_current.start && match.length == m_current.length ? current : other;
        marks.append(mark);
        return true;
    });
    m_box->setExtraSelections(marks);
}

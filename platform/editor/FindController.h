#pragma once

#include "platform/search/SearchPattern.h"
#include "platform/search/SearchRun.h"

#include <QObject>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <vector>

class QPlainTextEdit;
class TextView;

// Finding and replacing in one edit control, the view's side of it, with no
// widget of its own: the find bar drives it. It searches the model's snapshot
// of the text, taken in stretches while the window goes on, by runs of its
// own (SearchRun), and moves the caret to what they find. The matches on
// screen are marked, the current one more strongly.
class FindController : public QObject
{
    Q_OBJECT

public:
    explicit FindController(TextView *view);

    // While it is active, it counts and marks; otherwise it forgets.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    void setOptions(const SearchOptions &options);
    const SearchPattern &search() const { return m_search; }
    // Searches from now on only in the text selected now, or everywhere.
    void setInSelection(bool inSelection);
    bool inSelection() const { return m_inSelection; }

    // The next match after the selection, or the one before it; past the end
    // of the text (or the selection searched in) it goes on from the other end.
    void findNext(bool backward = false);
    // The first match from the selection's start on: what typing finds.
    void findFromSelectionStart();
    // Replaces the selection when it is a match, then finds the next one.
    void replace(const QString &with);
    // Replaces every match as one step of the undo history; how many.
    int replaceAll(const QString &with);

    // What the find bar shows: "3 of 120", a count so far, or why there is none.
    QString statusText() const;
    // The matches counted so far, and whether the count goes on.
    int matchCount() const { return m_total; }
    bool isCounting() const { return m_counting; }
    // The current match's number from 1, or 0 when it is not known.
    int currentNumber() const;
    bool wrapped() const { return m_wrapped; }

signals:
    void statusChanged();
    // A search for the next or the previous match has ended, found or not.
    void searchDone(bool found);

private:
    using Scope = SearchRun::Range;
    Scope scope() const;
    // Where a search begins: at the selection's start (what typing finds),
    // past the selection, or before it going back.
    enum class From { SelectionStart, AfterSelection, BeforeSelection };
    void searchFrom(From where);
    void whenTextReady(std::function<void()> then);
    void takeText();
    void takeAll();
    int offsetOf(int position) const;
    int positionOf(int offset, bool endOfMatch = false) const;
    void textChanged();
    void restart();
    void startCount();
    void found(SearchMatch match, bool wrapped);
    void showNone();
    void updateMarks();

    TextView *m_view;
    QPlainTextEdit *m_box;
    QString m_text; // the model's snapshot, while it is not stale
    bool m_textStale = true;
    std::vector<std::function<void()>> m_whenReady;
    QTimer m_taking;
    QTimer m_settle;
    SearchPattern m_search;
    SearchRun m_run;
    bool m_active = false;
    bool m_inSelection = false;
    QTextCursor m_scopeStart;
    QTextCursor m_scopeEnd;

    int m_total = 0;
    bool m_counting = false;
    std::vector<int> m_starts; // of every match in the text searched, when the count is done
    bool m_startsComplete = false;
    SearchMatch m_current; // in the text's offsets
    bool m_wrapped = false;
    bool m_notFound = false;
    QString m_note;
};

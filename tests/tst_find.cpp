/*
 * Drives a RichTextBox through its find bar, replace, go-to-line bar and line-number margin with
 * real key and mouse clicks, and checks each outcome against a plain regular-expression search
 * over the text the control saves. init builds a fresh window for each test and gives the
 * control's model tiny block limits, so lines are grouped into and cut across document blocks;
 * cleanup deletes every window again. Keys go to whichever widget holds focus, so the order of
 * steps matters: Ctrl+F or Ctrl+H opens the bar and focuses a field before type() fills it.
 * Results are read back from the selection, the plain text, the bar's status label and model
 * offsets.
 */
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/editor/EditorPanels.h"
#include "platform/editor/FindBar.h"
#include "platform/editor/FindController.h"
#include "platform/editor/GoToLineBar.h"
#include "platform/editor/LineNumberMargin.h"
#include "platform/editor/RichTextBox.h"
#include "platform/search/SearchPattern.h"
#include "platform/text/BlockText.h"
#include "platform/text/TextModel.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

// Blocks small enough that a few short lines share one and a line of a few
// words is cut into pieces.
BlockLimits tiny()
{
    BlockLimits limits;
    // With three lines per block, the short-line texts below end up with a block count that
    // differs from their line count, which several tests assert before going on.
    limits.linesPerBlock = 3;
    limits.longestBlock = 7;
    limits.groupingFrom = 0;
    return limits;
}

// One match as the reference search sees it: its start as an offset into the searched string, and
// the text it covers.
struct Found
{
    int start;
    QString text;
};

// The same search, done over the text as saved, without the control.
QList<Found> reference(const QString &saved, const QString &pattern, bool matchCase, bool wholeWords, bool regex)
{
    // In plain mode the pattern is escaped, so characters such as '(' or '.' match only
    // themselves.
    QString expression = regex ? pattern : QRegularExpression::escape(pattern);
    // Whole words wraps the expression in lookarounds that forbid a word character just before or
    // after it, so in "applesauce apple" only the second apple counts; the non-capturing group
    // keeps an alternation inside the pattern under both guards.
    if (wholeWords)
        expression = QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(expression);
    // Multiline makes ^ and $ match at every line break, which the "line starts" and "line ends"
    // rows rely on; without DotMatchesEverything, '.' stops at '\n', which is what the "dot stays
    // in its line" row relies on.
    QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption
        | QRegularExpression::UseUnicodePropertiesOption;
    if (!matchCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    QList<Found> found;
    // globalMatch scans left to right and starts each match after the end of the one before, so
    // matches never overlap.
    QRegularExpressionMatchIterator matches = QRegularExpression(expression, options).globalMatch(saved);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // Zero-length matches are skipped, so only matches that select at least one character are
        // compared with the control.
        if (match.capturedLength() > 0)
            found.append({int(match.capturedStart()), match.captured()});
    }
    return found;
}

} // namespace

// QTest runs each private slot between init and cleanup, and runs a slot once for each row of its
// _data partner.
class tst_Find : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searches_data();
    void searches();
    void inSelection();
    void badExpression();
    void marksOnScreen();
    void barFitsItsControl_data();
    void barFitsItsControl();
    void tabGoesRoundTheBar();
    void largeTextCountsInBackground();
    void replaceAllUndoesInOneStep();
    void replaceOne();
    void goToLine_data();
    void goToLine();
    void lineNumbers();
    void marginKeepsRightMarginFromTextEdge();
    void snapshotMapsPositions();
    void keysInTheMainWindow();

private:
    // Returns the widget that had focus, or null when nothing had focus and no key was sent.
    QWidget *key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Sends one key click per character to the focused widget, so a field sees the pattern grow
    // one character at a time.
    void type(const QString &text);
    // Saves the control to a file in the temporary directory and reads it back as UTF-8; a failed
    // save returns a marker string, so later comparisons fail instead of the test stopping.
    QString saved();
    // Turns a document position into an offset in the whole text by asking the model for the
    // length from 0 to it, since positions and offsets need not agree once blocks group or cut
    // lines.
    int offsetOf(int position) const { return m_box->model()->length(0, position); }
    QString status() const { return m_box->findChild<QLabel *>("lblFindStatus")->text(); }

    QWidget *m_window = nullptr;
    RichTextBox *m_box = nullptr;
    // One temporary directory serves every test, and files written in it by name are overwritten
    // by later tests.
    QTemporaryDir m_dir;
};

void tst_Find::init()
{
    // The window has no parent; cleanup's deleteAllWindows frees it, and the control with it as
    // its child.
    m_window = new QWidget;
    m_window->resize(700, 400);
    m_box = new RichTextBox(m_window);
    m_box->setGeometry(10, 10, 680, 380);
    // The limits are set before any text arrives, so each test's setPlainText lays out its blocks
    // by them.
    m_box->model()->setLimits(tiny());
    m_window->show();
    // Waiting for the window to become active makes sure the focus and key clicks that follow
    // reach it.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), m_box);
}

void tst_Find::cleanup()
{
    TestSupport::deleteAllWindows();
    // A leftover top-level window, such as the main window from keysInTheMainWindow, fails the
    // test here.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Keys go where the keyboard sends them.
QWidget *tst_Find::key(int key, Qt::KeyboardModifiers modifiers)
{
    // Key clicks go to the focused widget, so after Ctrl+F they land in the bar's field and not in
    // the text.
    QWidget *focus = QApplication::focusWidget();
    if (focus)
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    return focus;
}

void tst_Find::type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

QString tst_Find::saved()
{
    const QString path = m_dir.filePath(QStringLiteral("saved.html"));
    if (!m_box->SaveFile(path).ok)
        return QStringLiteral("<not saved>");
    return QString::fromUtf8(TestSupport::readBytes(path));
}

void tst_Find::searches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWords");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<int>("count");

    // Worked counts: case-insensitive "apple" finds Apple, apple, APPLE, the start of applesauce
    // and the last apple (5); matching case drops Apple and APPLE (3); whole words drops
    // applesauce (4).
    const QString lines = QStringLiteral("Apple pie\napple tart\nno fruit\nAPPLE\napplesauce apple\n");
    QTest::newRow("any case") << lines << "apple" << false << false << false << 5;
    QTest::newRow("match case") << lines << "apple" << true << false << false << 3;
    QTest::newRow("whole words") << lines << "apple" << false << true << false << 4;
    QTest::newRow("line starts") << lines << "^a\\w+" << false << false << true << 4;
    QTest::newRow("line ends") << lines << "\\w+$" << false << false << true << 5;
    // "e.a" matches only "esa" and "e a" in "applesauce apple", both inside one line.
    QTest::newRow("dot stays in its line") << lines << "e.a" << false << false << true << 2;
    QTest::newRow("across lines sharing a block") << lines << "pie\\napple" << false << false << true << 1;
    // With matching case, (p)\1 needs two lowercase p's in a row, found in Apple, apple,
    // applesauce and apple, but not in APPLE (4).
    QTest::newRow("groups") << lines << "(p)\\1" << true << false << true << 4;
    // The first line is long enough under tiny() to be cut across blocks, so a match can straddle
    // the cut.
    const QString cut = QStringLiteral("<p>haystack needle haystack</p>\n<b>needle</b>\n");
    QTest::newRow("across a cut") << cut << "needle" << false << false << false << 2;
    QTest::newRow("regex across a cut") << cut << "stack n\\w+" << false << false << true << 1;
    QTest::newRow("word spanning pieces") << cut << "haystack" << true << true << false << 2;
    QTest::newRow("U+2028 inside a line")
        << lines + QStringLiteral("a\u2028b\nab\n") << "a.b" << false << false << true << 1;
}

// Typing finds the first match; Enter goes through every match in order and
// back to the first, Shift+Enter back again, just as the same search over
// the saved text finds them, however the blocks group or cut the lines.
void tst_Find::searches()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWords);
    QFETCH(bool, regex);
    QFETCH(int, count);

    m_box->setPlainText(text);
    // Guards that the lines really were grouped or cut; otherwise the row would prove nothing
    // about matches across blocks.
    QVERIFY(m_box->document()->blockCount() != m_box->model()->lineCount());
    // Expected matches come from the saved file, so the control is checked against the bytes it
    // would write.
    const QList<Found> expected = reference(saved(), pattern, matchCase, wholeWords, regex);
    // Only a pattern that asks for a line break matches one.
    for (const Found &found : expected)
        QVERIFY(pattern.contains(QLatin1String("\\n")) || !found.text.contains(QLatin1Char('\n')));
    QCOMPARE(expected.size(), count);

    key(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtFind"));
    // The three option boxes are unchecked first, then set from the row.
    for (const char *name : {"chkMatchCase", "chkWholeWords", "chkRegularExpression"})
        m_box->findChild<QCheckBox *>(name)->setChecked(false);
    m_box->findChild<QCheckBox *>("chkMatchCase")->setChecked(matchCase);
    m_box->findChild<QCheckBox *>("chkWholeWords")->setChecked(wholeWords);
    m_box->findChild<QCheckBox *>("chkRegularExpression")->setChecked(regex);
    type(pattern);

    // The loop runs count + 1 times: with 5 matches, i = 0..4 visit matches 1 to 5, and at i = 5
    // Enter has come round to match 1, whose status reads "1 of 5, wrapped around".
    for (int i = 0; i <= count; ++i) {
        const Found &want = expected[i % count];
        QTRY_COMPARE(m_box->SelText(), want.text);
        QCOMPARE(offsetOf(m_box->textCursor().selectionStart()), want.start);
        const QString number = QStringLiteral("%1 of %2").arg(i % count + 1).arg(count);
        QTRY_COMPARE(status(), i == count ? number + QStringLiteral(", wrapped around") : number);
        key(Qt::Key_Return);
    }
    // Now at the second; back over the first to the last.
    QTRY_COMPARE(offsetOf(m_box->textCursor().selectionStart()), expected[1 % count].start);
    // Shift+Enter from the second match steps back to the first, then Shift+F3 steps back past it,
    // wrapping to the last; with one match every index is 0.
    key(Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(offsetOf(m_box->textCursor().selectionStart()), expected[0].start);
    key(Qt::Key_F3, Qt::ShiftModifier);
    QTRY_COMPARE(offsetOf(m_box->textCursor().selectionStart()), expected[count - 1].start);
    QCOMPARE(m_box->SelText(), expected[count - 1].text);

    // Esc gives the text the focus back, and F3 there goes on searching.
    key(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), m_box);
    QVERIFY(!m_box->findChild<FindBar *>()->isVisible());
    // Searching and stepping through matches never change the text.
    QCOMPARE(m_box->toPlainText(), text);
}

void tst_Find::inSelection()
{
    const QString text = QStringLiteral("one two\ntwo three two\nfour two\ntwo");
    m_box->setPlainText(text);
    QTextCursor cursor = m_box->textCursor();
    cursor.setPosition(m_box->model()->lineStart(1));
    cursor.setPosition(m_box->model()->lineEnd(2), QTextCursor::KeepAnchor);
    m_box->setTextCursor(cursor);
    const int from = offsetOf(cursor.selectionStart());

    key(Qt::Key_F, Qt::ControlModifier);
    m_box->findChild<QCheckBox *>("chkInSelection")->setChecked(true);
    m_box->findChild<QLineEdit *>("txtFind")->clear();
    type(QStringLiteral("two"));
    const QString selected = text.mid(from, offsetOf(m_box->model()->lineEnd(2)) - from);
    const QList<Found> expected = reference(selected, QStringLiteral("two"), false, false, false);
    QCOMPARE(expected.size(), 3);
    for (int i = 0; i <= 3; ++i) {
        QTRY_COMPARE(offsetOf(m_box->textCursor().selectionStart()), from + expected[i % 3].start);
        QTRY_COMPARE(status(),
                     QStringLiteral("%1 of 3").arg(i % 3 + 1)
                         + (i == 3 ? QStringLiteral(", wrapped around") : QString()));
        // F3 steps forward through matches inside the selection only, wrapping from the third back
        // to the first.
        key(Qt::Key_F3);
    }
    // Replace All in the selection leaves the lines around it as they were.
    key(Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtReplace"));
    type(QStringLiteral("2"));
    QTest::mouseClick(m_box->findChild<QPushButton *>("cmdReplaceAll"), Qt::LeftButton);
    // The "two" on the first and last lines lie outside the selection and stay as they were.
    QCOMPARE(m_box->toPlainText(), QStringLiteral("one two\n2 three 2\nfour 2\ntwo"));
}

void tst_Find::badExpression()
{
    m_box->setPlainText(QStringLiteral("a(b\n"));
    key(Qt::Key_F, Qt::ControlModifier);
    m_box->findChild<QCheckBox *>("chkRegularExpression")->setChecked(true);
    // After "a" the pattern is valid and selects the "a"; the "(" then makes it an invalid
    // expression.
    type(QStringLiteral("a("));
    QVERIFY2(status().startsWith(QStringLiteral("Bad expression")), qPrintable(status()));
    // What the last good pattern found stays selected.
    key(Qt::Key_Return);
    key(Qt::Key_F3);
    // Enter and F3 on the bad pattern leave the "a" selected and the focus in the field.
    QCOMPARE(m_box->SelText(), QStringLiteral("a"));
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(field);
    field->clear();
    type(QStringLiteral("zz"));
    QTRY_COMPARE(status(), QStringLiteral("No matches"));
    field->clear();
    // The escaped parenthesis is valid again and matches "a(" once.
    type(QStringLiteral("a\\("));
    QTRY_COMPARE(status(), QStringLiteral("1 of 1"));
    QCOMPARE(m_box->SelText(), QStringLiteral("a("));
}

// Each match on screen is marked, the current one in another colour, and a
// match cut in two by the blocks is marked whole.
void tst_Find::marksOnScreen()
{
    m_box->setPlainText(QStringLiteral("needle hay needle\nhay\nneedles\n"));
    key(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("needle"));
    // "needles" holds a third "needle", so three marks are expected.
    QTRY_COMPARE(m_box->extraSelections().size(), 3);
    const QList<QTextEdit::ExtraSelection> marks = m_box->extraSelections();
    QSet<QString> texts;
    int current = 0;
    for (const QTextEdit::ExtraSelection &mark : marks) {
        // Each mark covers the whole word in the model's text, so a match cut between blocks is
        // one mark, not two.
        QCOMPARE(m_box->model()->text(mark.cursor.selectionStart(), mark.cursor.selectionEnd()),
                 QStringLiteral("needle"));
        // Exactly one mark starts where the selection starts: the current match.
        if (mark.cursor.selectionStart() == m_box->textCursor().selectionStart())
            ++current;
        texts.insert(mark.format.background().color().name());
    }
    QCOMPARE(current, 1);
    // Two distinct background colours: one for the current match and one for the rest.
    QCOMPARE(texts.size(), 2);
    key(Qt::Key_Escape);
    // Esc clears every mark along with closing the bar.
    QVERIFY(m_box->extraSelections().isEmpty());
}

// A text that is searched in another thread: the count grows while the window
// goes on, and ends with every match.
void tst_Find::barFitsItsControl_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withReplace");
    // The first is about a document window of the size it opens at.
    QTest::newRow("narrow") << 280 << false;
    QTest::newRow("narrow, replacing") << 280 << true;
    QTest::newRow("middling, replacing") << 480 << true;
    QTest::newRow("wide") << 1000 << false;
    QTest::newRow("wide, replacing") << 1000 << true;
}

// However narrow the control, every part of the bar is whole, none covers
// another, and the text ends where the bar begins.
void tst_Find::barFitsItsControl()
{
    QFETCH(int, width);
    QFETCH(bool, withReplace);
    // The window is 20 wider than the control so the control fits at x = 10 with room on both
    // sides.
    m_window->resize(width + 20, 400);
    m_box->setGeometry(10, 10, width, 380);
    m_box->setPlainText(QStringLiteral("one two\nthree two\ntwo\n"));
    key(withReplace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("two"));
    key(Qt::Key_F3);
    key(Qt::Key_F3);
    key(Qt::Key_F3);
    // Typing selects match 1 and three F3 go to 2, 3 and back to 1, which gives the longest status
    // text.
    QTRY_COMPARE(status(), QStringLiteral("1 of 3, wrapped around"));
    // What a paint would come to: the bar laid out again for its report.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    auto *bar = m_box->findChild<FindBar *>();
    QTRY_VERIFY(bar->isVisible());
    const QRect inside = m_box->contentsRect();
    // The bar sits on the bottom edge of the control's contents, and the text viewport must end
    // above it.
    QCOMPARE(bar->geometry().bottom(), inside.bottom());
    QVERIFY2(m_box->viewport()->geometry().bottom() < bar->geometry().top(), "the bar covers the text");

    QList<QWidget *> parts;
    for (const char *name :
         {"txtFind", "cmdFindPrevious", "cmdFindNext", "chkMatchCase", "chkWholeWords", "chkRegularExpression",
          "chkInSelection", "lblFindStatus", "cmdFindClose", "txtReplace", "cmdReplace", "cmdReplaceAll"}) {
        auto *part = bar->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(part, name);
        if (part->isVisibleTo(bar))
            parts.append(part);
    }
    // Without replacing, the replace field and both replace buttons are hidden, leaving 9 of the
    // 12 named parts.
    QCOMPARE(parts.size(), withReplace ? 12 : 9);
    // Parts may sit in nested widgets, so each rectangle is mapped into the bar's own coordinates
    // before comparing.
    const auto placed = [bar](QWidget *part) { return QRect(part->mapTo(bar, QPoint()), part->size()); };
    for (QWidget *part : parts) {
        const QByteArray name = part->objectName().toUtf8();
        QVERIFY2(bar->rect().contains(placed(part)), name);
        const bool field = qobject_cast<QLineEdit *>(part);
        // A line edit only has to reach its minimum size hint, since it can shrink, while buttons
        // and check boxes need their full size hint to show their text whole.
        const int wanted = field ? part->minimumSizeHint().width() : part->sizeHint().width();
        QVERIFY2(part->width() >= wanted, name + " is cut short: " + QByteArray::number(part->width()));
        for (QWidget *other : parts) {
            // A container and its own child always overlap, so such pairs are not compared.
            if (other != part && !part->isAncestorOf(other) && !other->isAncestorOf(part))
                QVERIFY2(!placed(part).intersects(placed(other)), name + " covers " + other->objectName().toUtf8());
        }
    }
}

// Tab and Shift+Tab reach every field, option and button of the bar in
// turn and never type a tab into the text.
void tst_Find::tabGoesRoundTheBar()
{
    m_box->setPlainText(QStringLiteral("one two"));
    key(Qt::Key_H, Qt::ControlModifier);
    const QStringList order = {"txtFind",        "chkMatchCase", "chkWholeWords", "chkRegularExpression",
                               "chkInSelection", "txtReplace",   "cmdReplace",    "cmdReplaceAll"};
    QCOMPARE(QApplication::focusWidget()->objectName(), order.first());
    // Eight Tab presses go round once: the eighth lands on order[0], so Tab wraps from
    // cmdReplaceAll to txtFind, and the previous, next and close buttons never take focus.
    for (int step = 1; step <= order.size(); ++step) {
        key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), order[step % order.size()]);
    }
    // Shift+Tab from txtFind wraps backwards to cmdReplaceAll.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), order.last());
    // Letters typed on a button reach neither a field nor the text.
    type(QStringLiteral("two"));
    QCOMPARE(QApplication::focusWidget()->objectName(), order.last());
    QCOMPARE(m_box->toPlainText(), QStringLiteral("one two"));
}

void tst_Find::largeTextCountsInBackground()
{
    QString text;
    // 60000 lines, each holding "needle" once, so the finished count must equal the line count.
    const int lines = 60000;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<p class=\"c%1\">needle in line %1</p>\n").arg(i);
    // Default limits for this test, so the text is not cut into tiny blocks.
    m_box->model()->setLimits({});
    m_box->setPlainText(text);
    key(Qt::Key_F, Qt::ControlModifier);
    type(QStringLiteral("needle"));
    FindController *finder = m_box->findChild<FindBar *>()->finder();
    // Counting can take long, so the wait is stretched to 20 seconds and ends only when counting
    // has stopped with every match counted.
    QTRY_VERIFY_WITH_TIMEOUT(!finder->isCounting() && finder->matchCount() == lines, 20000);
    QTRY_COMPARE(status(), QStringLiteral("1 of %1").arg(lines));
    // Shift+F3 from the first match wraps to the last, on line index 59999.
    key(Qt::Key_F3, Qt::ShiftModifier);
    QTRY_COMPARE(status(), QStringLiteral("%1 of %1, wrapped around").arg(lines));
    QCOMPARE(m_box->model()->lineOf(m_box->textCursor().position()), lines - 1);
}

// Replace All over grouped lines and cut ones is one step of the undo
// history: one undo gives back the file's very bytes.
void tst_Find::replaceAllUndoesInOneStep()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("<li>item %1 of the list, with words to cut</li>\r\n").arg(i);
    const QByteArray bytes = text.toUtf8();
    const QString path = m_dir.filePath(QStringLiteral("list.html"));
    QVERIFY(TestSupport::writeBytes(path, bytes));
    QVERIFY(m_box->LoadFile(path).ok);
    // The loaded lines must be grouped or cut, so replacements cross block boundaries.
    QVERIFY(m_box->document()->blockCount() != m_box->model()->lineCount());
    const QString before = m_box->toPlainText();

    key(Qt::Key_H, Qt::ControlModifier);
    m_box->findChild<QCheckBox *>("chkRegularExpression")->setChecked(true);
    type(QStringLiteral("item (\\d+) of the list,\\s"));
    // With the bar already open, a second Ctrl+H moves focus from the find field to the replace
    // field.
    key(Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtReplace"));
    // $1 takes the captured number and \n becomes a line break, so "item 7 of the list, " becomes
    // "[7]" followed by a new line.
    type(QStringLiteral("[$1]\\n"));
    QTest::mouseClick(m_box->findChild<QPushButton *>("cmdReplaceAll"), Qt::LeftButton);

    // The reference does the same replacement over the text as it was, ignoring case and using \1
    // for the group.
    QString want = before;
    want.replace(
        QRegularExpression(QStringLiteral("item (\\d+) of the list,\\s"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("[\\1]\n"));
    QCOMPARE(m_box->toPlainText(), want);
    // An empty list from checkInvariants means the model reports no broken rule after the edit.
    QVERIFY(m_box->model()->checkInvariants().isEmpty());
    QCOMPARE(status(), QStringLiteral("Replaced 40"));

    // Focus goes back to the text so Ctrl+Z reaches the control's undo rather than the replace
    // field.
    m_box->setFocus();
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_box->toPlainText(), before);
    QVERIFY(m_box->model()->checkInvariants().isEmpty());
    const QString again = m_dir.filePath(QStringLiteral("again.html"));
    QVERIFY(m_box->SaveFile(again).ok);
    // The saved bytes equal the loaded ones, \r\n endings included.
    QCOMPARE(TestSupport::readBytes(again), bytes);
}

// Replace takes the match that is selected, then finds the next.
void tst_Find::replaceOne()
{
    m_box->setPlainText(QStringLiteral("cat dog cat\ncat"));
    key(Qt::Key_H, Qt::ControlModifier);
    // Ctrl+H opens the bar in the find field, and the second Ctrl+H moves to the replace field for
    // "cow".
    type(QStringLiteral("cat"));
    key(Qt::Key_H, Qt::ControlModifier);
    type(QStringLiteral("cow"));
    QTRY_COMPARE(m_box->SelText(), QStringLiteral("cat"));
    // Enter in the replace field replaces the selected first "cat" and selects the next one, at
    // offset 8.
    key(Qt::Key_Return);
    QTRY_COMPARE(m_box->toPlainText(), QStringLiteral("cow dog cat\ncat"));
    QTRY_COMPARE(offsetOf(m_box->textCursor().selectionStart()), 8);
    QTest::mouseClick(m_box->findChild<QPushButton *>("cmdReplace"), Qt::LeftButton);
    QTRY_COMPARE(m_box->toPlainText(), QStringLiteral("cow dog cow\ncat"));
    m_box->setFocus();
    // One undo takes back only the last single replacement.
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_box->toPlainText(), QStringLiteral("cow dog cat\ncat"));
}

void tst_Find::goToLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");

    // Typed numbers count from 1 and expected ones from 0: "3" is line index 2, column 0.
    QTest::newRow("a line sharing a block") << "3" << 2 << 0;
    // Line index 4 is 33 characters long and cut into pieces; "5:12" gives column 11, past the
    // first cut.
    QTest::newRow("a column past a cut") << "5:12" << 4 << 11;
    // A column past the line's end stops at its length, 33.
    QTest::newRow("the end of a cut line") << "5:40" << 4 << 33;
    // The text ends in '\n', so its last line, index 6, is empty; a line past it stops there.
    QTest::newRow("past the last line") << "99" << 6 << 0;
    // Spaces around the numbers and the colon are ignored.
    QTest::newRow("spaces around") << " 2 : 2 " << 1 << 1;
}

void tst_Find::goToLine()
{
    QFETCH(QString, typed);
    QFETCH(int, line);
    QFETCH(int, column);
    m_box->setPlainText(QStringLiteral("a\nbb\nccc\nd\n<p>a long line, cut in pieces</p>\nf\n"));
    QVERIFY(m_box->document()->blockCount() != m_box->model()->lineCount());
    key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtGoToLine"));
    type(typed);
    key(Qt::Key_Return);
    // Enter closes the bar and hands focus back to the text.
    QCOMPARE(QApplication::focusWidget(), m_box);
    const int position = m_box->textCursor().position();
    QCOMPARE(m_box->model()->lineOf(position), line);
    // The column is measured with the model's length from the line's start, so cuts between blocks
    // do not count.
    QCOMPARE(m_box->model()->length(m_box->model()->lineStart(line), position), column);
}

// Every line has its number beside its first screen line, and a piece of a cut
// line or a wrapped continuation has none; more lines take a wider margin.
void tst_Find::lineNumbers()
{
    QString text;
    for (int i = 0; i < 9; ++i)
        text += i == 4
            ? QStringLiteral("a long line, cut in pieces and wrapped %1\n").arg(QString(60, QLatin1Char('x')))
            : QStringLiteral("line %1\n").arg(i);
    m_box->setPlainText(text);
    const LineNumberMargin *margin = m_box->panels()->lineNumbers();
    QTRY_VERIFY(margin->isVisible());
    const QList<LineNumberMargin::Number> numbers = margin->visibleNumbers();
    QCOMPARE(numbers.size(), m_box->model()->lineCount());
    for (int i = 0; i < numbers.size(); ++i) {
        // Numbers shown count from 1, and each sits at the top of its line's first screen line.
        QCOMPARE(numbers[i].line, i + 1);
        QTextCursor at(m_box->document());
        at.setPosition(m_box->model()->lineStart(i));
        QCOMPARE(numbers[i].top, m_box->cursorRect(at).top());
    }
    const int narrow = margin->width();
    // The viewport starts just after the margin.
    QCOMPARE(m_box->viewport()->geometry().left(), m_box->contentsRect().left() + narrow);
    // Repeated 120 times the text has over a thousand lines, so the numbers need more digits and a
    // wider margin.
    m_box->setPlainText(text.repeated(120));
    QTRY_VERIFY(margin->width() > narrow);
    QCOMPARE(m_box->viewport()->geometry().left(), m_box->contentsRect().left() + margin->width());
}

// The text wraps at the right margin's distance from its own left edge,
// whatever room the numbers take before it.
void tst_Find::marginKeepsRightMarginFromTextEdge()
{
    m_box->setPlainText(QString(400, QLatin1Char('w')));
    // setRightMargin returns whether the margin was taken; the width with numbers shown is the one
    // kept when they are hidden or shown again.
    QVERIFY(m_box->setRightMargin(3000));
    const qreal shown = m_box->document()->textWidth();
    m_box->panels()->setLineNumbersShown(false);
    QCOMPARE(m_box->document()->textWidth(), shown);
    m_box->panels()->setLineNumbersShown(true);
    QCOMPARE(m_box->document()->textWidth(), shown);
}

void tst_Find::snapshotMapsPositions()
{
    m_box->setPlainText(QStringLiteral("ab\ncd\nef\n<p>a long line</p>\ngh"));
    TextModel *model = m_box->model();
    // The snapshot holds the same text as the control's plain text.
    QCOMPARE(model->snapshot().text, m_box->toPlainText());
    // Every position up to the end maps to the same offset the model's length gives, and each
    // offset maps back to it whichever seam is chosen.
    for (int position = 0; position <= model->endPosition(); ++position) {
        const int offset = model->offset(position);
        QCOMPARE(offset, offsetOf(position));
        QCOMPARE(offsetOf(model->position(offset)), offset);
        QCOMPARE(offsetOf(model->position(offset, TextModel::Seam::Before)), offset);
    }
}

// In a document of the main window, the keys reach the control and its bars,
// and none of them belongs to a command of the window's own.
void tst_Find::keysInTheMainWindow()
{
    // The test's own window is deleted first, so only the main window and its documents remain for
    // cleanup to free.
    delete m_window;
    auto *main = new frmMain;
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    frmDocument *document = main->NewDocumentWindow();
    document->rtfText->setPlainText(QStringLiteral("one\ntwo\none two\n"));
    document->rtfText->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), document->rtfText);

    // The control's own keys: no action of the main window may carry any of them as a shortcut.
    const QList<QKeySequence> ours = {QKeySequence(Qt::CTRL | Qt::Key_F),   QKeySequence(Qt::CTRL | Qt::Key_H),
                                      QKeySequence(Qt::CTRL | Qt::Key_G),   QKeySequence(Qt::Key_F3),
                                      QKeySequence(Qt::SHIFT | Qt::Key_F3), QKeySequence(Qt::Key_Escape)};
    for (const QAction *action : main->findChildren<QAction *>()) {
        for (const QKeySequence &shortcut : action->shortcuts())
            QVERIFY2(!ours.contains(shortcut), qPrintable(action->objectName()));
    }

    key(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtFind"));
    // The find field belongs to the document's control, not to the main window.
    QVERIFY(document->rtfText->isAncestorOf(QApplication::focusWidget()));
    type(QStringLiteral("two"));
    QTRY_COMPARE(document->rtfText->SelText(), QStringLiteral("two"));
    key(Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), document->rtfText);
    key(Qt::Key_F3);
    QTRY_COMPARE(document->rtfText->model()->lineOf(document->rtfText->textCursor().position()), 2);
    key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txtGoToLine"));
    type(QStringLiteral("2:2"));
    key(Qt::Key_Return);
    QCOMPARE(document->rtfText->textCursor().position(), 5);
    QCOMPARE(QApplication::focusWidget(), document->rtfText);
}

// Creates the application object and runs every slot of tst_Find.
QTEST_MAIN(tst_Find)
#include "tst_find.moc"

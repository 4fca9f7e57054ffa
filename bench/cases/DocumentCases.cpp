#include "bench/cases/DocumentCases.h"

#include "bench/cases/DocumentSteps.h"
#include "bench/support/MdiChild.h"
#include "bench/support/Samples.h"
#include "bench/support/Settle.h"

#include "documents/CrashRecovery.h"
#include "documents/RecoveryStore.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "platform/text/TextModel.h"
#include "shell/frmMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>

namespace {

// The baselines of saving: the same bytes written the plain Qt way. Empty
// when they were written, otherwise why not.
QString writeWithQSaveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return {};
    return file.errorString();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What any editor needs before it can show a file: its bytes, decoded.
double readAndDecode(const QString &path, Samples *samples)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        samples->fail(file.errorString());
        return 0;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    const double ms = milliseconds(clock);
    if (text.isEmpty())
        samples->fail(QStringLiteral("nothing decoded"));
    samples->add(ms);
    return ms;
}

// Runs the event loop until done says so; false after five minutes.
bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > Settle::DefaultTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The first change of a document is kept at once, as the base of its
// journal; the cases time what comes after, with that snapshot written.
bool firstChangeKept(frmDocument *document, CrashRecovery *recovery, const std::function<bool()> &change)
{
    bool written = false;
    const QMetaObject::Connection done = QObject::connect(recovery, &CrashRecovery::written, recovery,
                                                          [&](frmDocument *kept) { written |= kept == document; });
    const bool changed = change();
    const bool kept = changed && waitUntil([&] { return written; });
    QObject::disconnect(done);
    Settle::drain();
    return kept;
}

// The control as it would be if it never grouped lines into blocks.
frmDocument *neverGrouping(frmDocument *document)
{
    BlockLimits limits;
    limits.groupingFrom = std::numeric_limits<qsizetype>::max();
    document->rtfText->model()->setLimits(limits);
    return document;
}

} // namespace

DocumentCases::DocumentCases(frmMain *main, const InputFiles &inputs, const BenchOptions &options)
    : m_main(main)
    , m_inputs(inputs)
    , m_options(options)
{
}

const DocumentCases::OneLine &DocumentCases::oneLine()
{
    if (!m_oneLine)
        m_oneLine = measureOneLine();
    return *m_oneLine;
}

DocumentCases::OneLine DocumentCases::measureOneLine()
{
    Samples ours, baseline, blocked;
    for (int run = 0; run < m_options.runs; ++run) {
        readAndDecode(m_inputs.oneLine, &baseline);
        frmDocument *document = freshDocument();
        if (!openAndType(document, m_inputs.oneLine, &ours))
            break;
        // Each step is one stretch of time in which the window answers nothing.
        double longest = 0;
        bool answered = true;
        for (int page = 0; page <= PagesScrolled && answered; ++page) {
            QElapsedTimer clock;
            clock.start();
            answered = page < PagesScrolled ? Settle::typeKey(document->rtfText, Qt::Key_PageDown, QString())
                                            : typeCharacter(document, QLatin1Char('y'));
            longest = qMax(longest, milliseconds(clock));
        }
        if (!answered) {
            blocked.fail(QStringLiteral("timed out"));
            break;
        }
        blocked.add(longest);
    }
    return {{Figure::median(ours), Figure::median(baseline)},
            {Figure::median(blocked), Figure::none(),
             blocked.failed() ? QString() : QStringLiteral("worst run %1 ms").arg(qRound(blocked.max()))}};
}

const DocumentCases::Loaded &DocumentCases::loaded()
{
    if (!m_loaded)
        m_loaded = measureLoaded();
    return *m_loaded;
}

DocumentCases::Loaded DocumentCases::measureLoaded()
{
    frmDocument *document = loadedDocument(m_inputs.large);
    frmDocument *blank = m_main->NewDocumentWindow();
    maximizeChild(blank);
    if (!document) {
        const Measured failed = Measured::failed(QStringLiteral("cannot load"));
        return {{failed, failed, failed}, failed, failed, failed, failed, failed, failed, failed, failed};
    }
    Loaded loaded;
    loaded.keystrokes = keystrokes(document, blank);
    // The empty document is resized first, then the loaded one, in the order
    // the figures have always been taken in.
    const Samples emptyResized = resizeRepeatedly(blank);
    loaded.resize = {Figure::median(resizeRepeatedly(document)), Figure::median(emptyResized)};
    delete childWindowOf(blank);
    // One recovery for both cases, as a run has: a second would find the
    // first one's entries and ask about them.
    CrashRecovery *recovery = CrashRecovery::begin(m_main);
    // Snapshots come only when a case asks for one.
    constexpr int Never = 24 * 3600 * 1000;
    recovery->setTiming({Never, Never, Never});
    recoverySnapshot(document, recovery, &loaded);
    loaded.save = save(document);
    recoveryWithoutFile(document, recovery, &loaded);
    loaded.journal = journalKeystrokes(recovery);
    delete recovery;
    return loaded;
}

const DocumentCases::Ungrouped &DocumentCases::ungrouped()
{
    if (!m_ungrouped)
        m_ungrouped = measureUngrouped();
    return *m_ungrouped;
}

DocumentCases::Ungrouped DocumentCases::measureUngrouped()
{
    Ungrouped result;
    Samples grouped, apart;
    for (int run = 0; run < m_options.runs; ++run) {
        if (!openAndType(freshDocument(), m_inputs.large, &grouped)
            || !openAndType(neverGrouping(freshDocument()), m_inputs.large, &apart))
            break;
    }
    result.open = {Figure::median(apart), Figure::median(grouped)};
    frmDocument *document = loadedDocument(m_inputs.large, false);
    frmDocument *blank = m_main->NewDocumentWindow();
    maximizeChild(blank);
    const Measured failed = Measured::failed(QStringLiteral("cannot load"));
    result.keystrokes = document ? keystrokes(document, blank) : Keystrokes{failed, failed, failed};
    delete childWindowOf(blank);
    return result;
}

frmDocument *DocumentCases::freshDocument()
{
    // A closed document waits for the event loop to be deleted; here it goes
    // at once, so that no run pays for the one before.
    const QList<QMdiSubWindow *> windows = m_main->mdiArea()->subWindowList();
    qDeleteAll(windows);
    frmDocument *document = m_main->NewDocumentWindow();
    maximizeChild(document);
    Settle::untilRepainted(viewport(document));
    return document;
}

frmDocument *DocumentCases::loadedDocument(const QString &path, bool grouped)
{
    frmDocument *document = grouped ? freshDocument() : neverGrouping(freshDocument());
    if (!document->rtfText->LoadFile(path).ok)
        return nullptr;
    document->setCaption(path);
    Settle::untilRepainted(viewport(document));
    return document;
}

Measured DocumentCases::openLarge()
{
    Samples ours, baseline;
    for (int run = 0; run < m_options.runs; ++run) {
        readAndDecode(m_inputs.large, &baseline);
        if (!openAndType(freshDocument(), m_inputs.large, &ours))
            break;
    }
    return {Figure::median(ours), Figure::median(baseline)};
}

// One keystroke in document, counted in samples if there are any, and taken
// back by a Backspace that is not counted, so that every keystroke meets the
// same line.
bool DocumentCases::typeOnce(frmDocument *document, Samples *samples)
{
    QElapsedTimer clock;
    clock.start();
    if (!typeCharacter(document, QLatin1Char('x')))
        return false;
    if (samples)
        samples->add(milliseconds(clock));
    Settle::drain();
    const bool typed = Settle::typeKey(document->rtfText, Qt::Key_Backspace, QString());
    Settle::drain();
    return typed;
}

// Keystrokes in the empty document and in the loaded one take turns, a few
// at a time, so that whatever else the machine is doing weighs on both alike.
// The first of each turn, which finds the caches holding the other document,
// is not counted. The two windows share the main window, one above the
// other, at its full width.
DocumentCases::Keystrokes DocumentCases::keystrokes(frmDocument *document, frmDocument *blank)
{
    constexpr int KeysPerTurn = 5;
    const QSize area = m_main->mdiArea()->viewport()->size();
    const int half = area.height() / 2;
    for (frmDocument *each : {blank, document}) {
        QMdiSubWindow *window = childWindowOf(each);
        window->showNormal();
        window->setGeometry(0, each == blank ? 0 : half, area.width(), half);
        Settle::untilRepainted(viewport(each));
    }
    const struct
    {
        const char *name;
        QTextCursor::MoveOperation move;
    } places[] = {{"start", QTextCursor::Start}, {"middle", QTextCursor::NoMove}, {"end", QTextCursor::End}};
    Keystrokes measured;
    for (size_t at = 0; at < measured.size(); ++at) {
        const auto &place = places[at];
        QTextCursor cursor = document->rtfText->textCursor();
        if (place.move == QTextCursor::NoMove)
            cursor.setPosition(document->rtfText->document()->characterCount() / 2);
        else
            cursor.movePosition(place.move);
        document->rtfText->setTextCursor(cursor);
        document->rtfText->ensureCursorVisible();
        Samples ours, empty;
        bool typed = true;
        for (int turn = 0; turn < m_options.keystrokeTurns() && typed; ++turn) {
            for (const auto &[each, samples] : {std::pair(blank, &empty), std::pair(document, &ours)}) {
                each->rtfText->setFocus();
                Settle::drain();
                for (int key = 0; key <= KeysPerTurn && typed; ++key)
                    typed = typeOnce(each, key > 0 ? samples : nullptr);
            }
        }
        if (!typed)
            ours.fail(QStringLiteral("timed out"));
        measured[at] = {Figure::median(ours), Figure::median(empty)};
    }
    maximizeChild(document);
    return measured;
}

// The user drags the window's edge: each step gives the text a new width to
// wrap at, and the window paints again.
Samples DocumentCases::resizeRepeatedly(frmDocument *document)
{
    QMdiSubWindow *window = childWindowOf(document);
    Samples samples;
    if (!window) {
        samples.fail(QStringLiteral("no child window"));
        return samples;
    }
    m_main->mdiArea()->setActiveSubWindow(window);
    window->showNormal();
    const QSize size = m_main->mdiArea()->viewport()->size();
    window->resize(size);
    Settle::untilRepainted(viewport(document));
    for (int run = 0; run <= m_options.quickRuns(); ++run) {
        QElapsedTimer clock;
        clock.start();
        window->resize(size.width() - (run % 2 == 0 ? 40 : 0), size.height());
        if (!Settle::untilRepainted(viewport(document))) {
            samples.fail(QStringLiteral("timed out"));
            break;
        }
        if (run > 0)
            samples.add(milliseconds(clock));
    }
    maximizeChild(document);
    Settle::untilRepainted(viewport(document));
    return samples;
}

// The document has had a few keystrokes by now; the baseline writes the file
// as it was, a few bytes shorter.
Measured DocumentCases::save(frmDocument *document)
{
    const QByteArray bytes = readAll(m_inputs.large);
    const QString dir = QFileInfo(m_inputs.large).absolutePath();
    const QString ourPath = dir + QStringLiteral("/saved-by-vellumark.html");
    const QString basePath = dir + QStringLiteral("/saved-by-qsavefile.html");
    Samples ours, baseline;
    for (int run = 0; run < m_options.runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const FileResult saved = document->rtfText->SaveFile(ourPath);
        if (!saved.ok) {
            ours.fail(saved.error);
            break;
        }
        ours.add(milliseconds(clock));

        clock.start();
        if (const QString failed = writeWithQSaveFile(basePath, bytes); !failed.isEmpty()) {
            baseline.fail(failed);
            break;
        }
        baseline.add(milliseconds(clock));
    }
    return {Figure::median(ours), Figure::median(baseline)};
}

// The document has unsaved changes, so a snapshot of it is kept for recovery
// after a crash. The UI thread only takes the text; typing meanwhile is
// timed against typing with no snapshot under way, and the snapshot against
// QSaveFile writing the same bytes.
void DocumentCases::recoverySnapshot(frmDocument *document, CrashRecovery *recovery, Loaded *loaded)
{
    bool writing = false;
    QElapsedTimer snapshotClock;
    double snapshotTime = 0;
    const QMetaObject::Connection done = QObject::connect(recovery, &CrashRecovery::written, recovery,
                                                          [&](frmDocument *) {
                                                              snapshotTime = milliseconds(snapshotClock);
                                                              writing = false;
                                                          });
    const auto startSnapshot = [&](Samples *taking) {
        writing = true;
        snapshotClock.start();
        recovery->snapshotNow(document);
        if (taking)
            taking->add(milliseconds(snapshotClock));
    };

    const QString text = document->rtfText->toPlainText();
    const QByteArray bytes = text.toUtf8();
    const QString basePath = QFileInfo(m_inputs.large).absolutePath() + QStringLiteral("/snapshot-by-qsavefile");
    Samples normal, during, snapshot, baseline, taking;
    const bool based = firstChangeKept(document, recovery, [&] { return typeOnce(document, nullptr); });
    if (!based)
        snapshot.fail(QStringLiteral("no first snapshot written"));
    for (int run = 0; run < m_options.runs && based; ++run) {
        // Each keystroke leaves the text as it was, but it has changes still.
        for (int key = 0; key <= 5; ++key) {
            if (!typeOnce(document, key > 0 ? &normal : nullptr))
                normal.fail(QStringLiteral("timed out"));
        }

        startSnapshot(&taking);
        if (!waitUntil([&] { return !writing; })) {
            snapshot.fail(QStringLiteral("no snapshot written"));
            break;
        }
        snapshot.add(snapshotTime);

        QElapsedTimer clock;
        clock.start();
        if (const QString failed = writeWithQSaveFile(basePath, bytes); !failed.isEmpty()) {
            baseline.fail(failed);
            break;
        }
        baseline.add(milliseconds(clock));

        // Only keystrokes begun and ended while the writer was at work count.
        // A small file's writer can be done within the first of them; it is
        // then set to work again, a few times at most.
        const qsizetype counted = during.count();
        for (int attempt = 0; attempt < 5 && during.count() == counted; ++attempt) {
            startSnapshot(nullptr);
            for (int key = 0; writing; ++key) {
                Samples one;
                if (!typeOnce(document, &one)) {
                    during.fail(QStringLiteral("timed out"));
                    break;
                }
                if (writing && key > 0)
                    during.add(one.median());
            }
            waitUntil([&] { return !writing; });
        }
    }
    QObject::disconnect(done);
    // Too small a file leaves no keystroke to time, which is no failure.
    const Figure typing = during.count() == 0 && during.failure() == QStringLiteral("no run")
        ? Figure::notAvailable(QStringLiteral("the writer was done within every first keystroke"))
        : Figure::median(during);
    loaded->typingWhileSnapshot = {typing, Figure::median(normal),
                                   QStringLiteral("%1 keystrokes counted").arg(during.count())};
    loaded->snapshot = {Figure::median(snapshot), Figure::median(baseline)};
    loaded->snapshotTaken = {Figure::median(taking), Figure::none()};
}

// A text of the same size that no file holds (typed, pasted, or from a file
// the editor had to convert) is taken from the window a piece at a time; the
// longest the window answers nothing meanwhile is what typing would feel.
void DocumentCases::recoveryWithoutFile(frmDocument *from, CrashRecovery *recovery, Loaded *loaded)
{
    const QString text = from->rtfText->toPlainText();
    frmDocument *document = freshDocument();
    document->rtfText->setPlainText(text);
    Settle::untilRepainted(viewport(document));
    if (!firstChangeKept(document, recovery, [&] { return typeOnce(document, nullptr); })) {
        loaded->noFilePause = loaded->noFileWhole = {Figure::failed(QStringLiteral("timed out")), Figure::none()};
        return;
    }
    bool writing = false;
    const QMetaObject::Connection done = QObject::connect(recovery, &CrashRecovery::written, recovery,
                                                          [&](frmDocument *) { writing = false; });
    Samples longest, whole;
    for (int run = 0; run < m_options.runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        double pause = 0;
        writing = true;
        QElapsedTimer step;
        step.start();
        recovery->snapshotNow(document);
        pause = milliseconds(step);
        while (writing && clock.elapsed() < Settle::DefaultTimeoutMs) {
            step.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            pause = qMax(pause, milliseconds(step));
        }
        if (writing) {
            longest.fail(QStringLiteral("no snapshot written"));
            break;
        }
        whole.add(milliseconds(clock));
        longest.add(pause);
    }
    QObject::disconnect(done);
    loaded->noFilePause = {Figure::median(longest), Figure::none(),
                           longest.failed() ? QString()
                                            : QStringLiteral("worst run %1 ms").arg(longest.max(), 0, 'f', 1)};
    loaded->noFileWhole = {Figure::median(whole), Figure::none()};
}

// Every edit of a document with changes goes into its recovery journal as it
// is made. The same text in a second main window, which no recovery watches,
// is the baseline; keystrokes in the two take turns, a few at a time.
Measured DocumentCases::journalKeystrokes(CrashRecovery *recovery)
{
    frmDocument *journaled = loadedDocument(m_inputs.selection);
    frmMain plain;
    plain.resize(m_main->size());
    plain.show();
    frmDocument *unwatched = plain.NewDocumentWindow();
    if (!journaled || !unwatched || !unwatched->rtfText->LoadFile(m_inputs.selection).ok)
        return Measured::failed(QStringLiteral("cannot load"));
    maximizeChild(unwatched);
    Settle::untilRepainted(viewport(unwatched));
    // Both with changes, the watched one's first snapshot in place: its
    // keystrokes go into the journal from now on.
    for (frmDocument *each : {journaled, unwatched}) {
        QTextCursor cursor = each->rtfText->textCursor();
        cursor.setPosition(each->rtfText->document()->characterCount() / 2);
        each->rtfText->setTextCursor(cursor);
        each->rtfText->ensureCursorVisible();
    }
    typeOnce(unwatched, nullptr);
    const bool kept = firstChangeKept(journaled, recovery, [&] { return typeOnce(journaled, nullptr); });

    constexpr int KeysPerTurn = 5;
    Samples withJournal, without;
    bool typed = kept;
    for (int turn = 0; turn < m_options.keystrokeTurns() && typed; ++turn) {
        for (const auto &[each, samples] : {std::pair(unwatched, &without), std::pair(journaled, &withJournal)}) {
            Settle::drain();
            for (int key = 0; key <= KeysPerTurn && typed; ++key)
                typed = typeOnce(each, key > 0 ? samples : nullptr);
        }
    }
    if (!typed)
        withJournal.fail(kept ? QStringLiteral("timed out") : QStringLiteral("no snapshot written"));
    const Measured measured{Figure::median(withJournal), Figure::median(without),
                            QStringLiteral("%1 keystrokes each").arg(withJournal.count())};
    delete childWindowOf(journaled);
    return measured;
}

Measured DocumentCases::selectionMarkup()
{
    frmDocument *document = loadedDocument(m_inputs.selection);
    if (!document)
        return Measured::failed(QStringLiteral("cannot load"));
    RichTextBox *box = document->rtfText;
    box->selectAll();
    const QString text = box->textCursor().selectedText();

    Samples baseline;
    qsizetype keep = 0; // so that the round trip cannot be left out
    for (int run = 0; run < m_options.runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        const QByteArray bytes = text.toUtf8();
        const QString back = QString::fromUtf8(bytes);
        baseline.add(milliseconds(clock));
        keep += back.size();
    }
    if (keep == 0)
        baseline.fail(QStringLiteral("empty selection"));

    Samples samples;
    for (int run = 0; run < m_options.runs; ++run) {
        box->selectAll();
        QElapsedTimer clock;
        clock.start();
        const QString markup = box->SelRTF();
        box->setSelRTF(markup);
        samples.add(milliseconds(clock));
        Settle::untilRepainted(viewport(document));
    }
    return {Figure::median(samples), Figure::median(baseline)};
}

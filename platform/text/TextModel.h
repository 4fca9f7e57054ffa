#pragma once

#include "platform/files/DocumentFile.h"
#include "platform/text/BlockLimits.h"
#include "platform/text/LineIndex.h"
#include "platform/text/TextChange.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// A document's text, held in the blocks of a QTextDocument that a view lays
// out and shows. Two kinds of place: positions are the document's, and where
// a long line is cut into pieces the seam between two pieces is a position
// but no character; offsets count the characters of the text as it is saved,
// lines parted by '\n'. Lines, offsets and positions are found from an index
// that every change keeps up to date, in logarithmic time.
//
// It is the one listener to its document. Every change of the text, however
// made (typing, undo, a paste, a load), comes out of changed(), once each
// edit block of the document closes: until then the answers are those from
// before it. Loading and saving files, and a copy of the text for other
// threads (snapshot()), are its job too; which blocks the text is laid out
// in (see BlockText) stays inside it.
class TextModel : public QObject
{
    Q_OBJECT

public:
    explicit TextModel(QTextDocument *document, const BlockLimits &limits = {}, QObject *parent = nullptr);

    // The document a view shows. Edits made to it directly, as the view
    // makes them for plain keys, are heard of; any edit that may meet a seam
    // or a line break goes through insert() and the other edits below.
    QTextDocument *document() const { return m_document; }

    // Counts every change of the text: equal revisions, equal texts.
    quint64 revision() const { return m_revision; }

    // They apply to text put in from now on.
    const BlockLimits &limits() const { return m_limits; }
    void setLimits(const BlockLimits &limits) { m_limits = limits; }

    int lineCount() const { return m_index.totalBreaks() + 1; }
    // The line that position lies in, from 0.
    int lineOf(int position) const;
    // Where a line starts, and where it ends: at the break after it, or the
    // end of the text.
    int lineStart(int line) const;
    int lineEnd(int line) const;
    QString lineText(int line) const;

    // The last position, past every character.
    int endPosition() const;
    // The number of characters of the text as saved.
    int textLength() const;

    // The offset of a position, and the position of an offset. At a seam an
    // offset is both the end of one piece and the start of the next: After
    // gives the start of the next (where the character at offset lies),
    // Before the end of the one before (where a range that ends at offset
    // ends).
    enum class Seam { After, Before };
    int offset(int position) const;
    int position(int offset, Seam seam = Seam::After) const;

    // A line and a column in it, both from 0, columns counting characters.
    struct LineColumn
    {
        int line = 0;
        int column = 0;
        bool operator==(const LineColumn &other) const { return line == other.line && column == other.column; }
    };
    LineColumn lineColumn(int position) const;
    // A line past the last is the last, a column past the line's end its end.
    int position(int line, int column) const;
    // The text between two positions, lines separated by '\n', and the
    // number of its characters.
    QString text(int from, int to) const;
    QString text() const { return text(0, endPosition()); }
    int length(int from, int to) const;
    // Calls take with consecutive pieces of that text. Each lives only for
    // the call.
    void read(int from, int to, const std::function<void(QStringView)> &take) const;
    // The whole text, each run of blocks that still follow each other as a
    // load put them, breaks between them included, going to keep as the range
    // of the loaded text it holds instead.
    void readKeeping(const std::function<void(QStringView)> &take,
                     const std::function<void(qsizetype from, qsizetype to)> &keep) const;

    // The whole text at one moment, lines parted by '\n', for any thread to
    // read while the text goes on changing: an immutable copy that copies of
    // it share. One is made at most once for each revision.
    struct Snapshot
    {
        QString text;
        quint64 revision = 0;
    };
    Snapshot snapshot() const;
    // Makes the snapshot of this revision a stretch at a time, for about
    // budgetMs at each call, so that the window goes on between them; true
    // once it is made, and snapshot() then hands it over at once. A change
    // meanwhile begins it again.
    bool takeSnapshot(int budgetMs) const;

    // How a text of a file comes in: a text longer than from goes in a step
    // at a time, in steps of length characters, as many as fit in interval
    // milliseconds between two calls of between.
    struct Stepping
    {
        qsizetype from = qsizetype(1) << 19;
        qsizetype length = qsizetype(1) << 16;
        qint64 intervalMs = 40;
    };
    void setStepping(const Stepping &stepping) { m_stepping = stepping; }

    // What a view does while a whole text comes in. starting hears of it
    // before it goes in: the text, whether it holds a U+2028 of its own, and
    // whether it goes in a step at a time (a reader on another thread keeps
    // a copy of the string, and lets go of it when done). between comes after
    // each step, and may go on painting; when it returns false the model is
    // gone and nothing of it may be touched.
    struct Loading
    {
        std::function<void(const QString &text, bool lineSeparators, bool stepwise)> starting;
        std::function<bool(qsizetype done, qsizetype total)> between;
    };
    // Reads the file and puts its text in place of the whole document's, with
    // no undo history, unmodified; on failure nothing changes. The file's
    // format is kept for saving.
    FileResult loadFile(const QString &path, const Loading &loading = {});
    // Puts text, with any line breaks, in place of the whole document's, as
    // a load does, at once; false, having done nothing, while a load is
    // under way.
    bool setText(const QString &text, const Loading &loading = {});
    // A file is being read or a text is going in.
    bool isLoading() const { return m_loading; }

    // Writes the text to a file in the format it was loaded in; the document
    // is then unmodified.
    FileResult save(const QString &path);
    const TextFormat &fileFormat() const { return m_file.format(); }
    // The text is to be saved in this format from now on, as if it had been
    // loaded from a file that had it.
    void setFileFormat(const TextFormat &format) { m_file.setFormat(format); }
    bool isModified() const;
    void setModified(bool modified);
    // The text as it is now, for another thread to read at leisure, where it
    // can be had cheaply: the stretches still as they were loaded come from
    // the file's bytes. False when the text has nothing of a file.
    bool keptSnapshot(TextSnapshot *snapshot);
    // A piece of the text, lines parted by '\n', from a position to about
    // length characters on, or the text's end; next is where the next piece
    // begins, or -1 when the text ends. Pieces taken one after another from 0
    // make the whole text, and never part a surrogate pair.
    QString textPiece(int from, int length, int *next) const;

    // Puts text, whose lines are '\n' alone (see BlockText::withNewlines), in
    // place of the whole document's, with no undo history; lineSeparators
    // tells whether it holds any U+2028. A text longer than stepwiseFrom goes
    // in a step at a time (see Stepping), calling between after each step;
    // when it returns false the model is gone and load returns false at once.
    // With origins, the blocks remember where in text they began, and
    // readKeeping can tell.
    bool load(QString text, bool lineSeparators, bool origins, qsizetype stepwiseFrom,
              const std::function<bool(qsizetype done, qsizetype total)> &between);

    // For views and colouring that walk the document's blocks. Whether a
    // line of the text begins at the block's start, and the positions in the
    // block, from its start, where lines begin.
    static bool startsLine(const QTextBlock &block);
    static QList<int> lineStartsIn(const QTextBlock &block);
    // The block's characters, as many as it holds. Where
    // separatorsBreakLines comes back true, a U+2028 among them is a line
    // break, as '\n' is (the block holds several lines), and a reader takes
    // it so; elsewhere it is a character like any other. Handed on as it is,
    // it costs no copy of the text.
    static QString blockText(const QTextBlock &block, bool *separatorsBreakLines);
    // The text of each block that a load of text into an empty document
    // makes of it, in their order, lines parted by '\n', and whether a line
    // begins at its start: safe on any thread.
    static void forEachLoadedBlock(QStringView text, bool lineSeparators, const BlockLimits &limits,
                                   const std::function<void(QStringView text, bool startsLine)> &each);
    // Whether the view may put text in at its caret as it does a key typed:
    // false for text that only insert() puts in as it means.
    static bool typesPlainly(const QString &text);
    // Replaces the cursor's selection by text, with any line breaks, as one
    // more step of the cursor's edit; the cursor ends after it.
    void insert(QTextCursor &cursor, const QString &text);
    // Deletes from the cursor to the end of its line.
    void removeToLineEnd(QTextCursor &cursor);

    // The edits of a key near a seam between pieces of a line, which
    // QTextCursor would carry out as if the cut were a character, or over a
    // selection from a block that groups lines into one that does not.
    enum class KeyEdit { DeleteBack, DeleteForward, DeleteWordBack, DeleteWordForward, Type };
    // False, having done nothing, when the control's own handling is sound;
    // otherwise one step of the undo history that leaves no empty block
    // beside a seam.
    bool editNearCut(QTextCursor &cursor, KeyEdit edit, const QString &typed);
    // The same place in the text as position, past any seams: forward to the
    // start of the next piece, or backward to the end of the one before.
    int pastCutsForward(int position) const;
    int pastCutsBackward(int position) const;

    // Whether the block that position lies in groups lines.
    bool groupsLines(int position) const;
    // The line that position lies in, as far as its block holds it.
    struct Span
    {
        int start;
        int end;
    };
    Span lineInBlock(int position) const;
    // The line separators that part the line that position lies in from the
    // lines beside it in its block.
    QList<int> separatorsAround(int position) const;
    // Puts a block break that groups lines in place of the line separator at
    // position, as more steps of the cursor's edit; every position stays.
    void separatorToBreak(QTextCursor &cursor, int position);

    // What an index built afresh from the blocks would differ in, and any
    // block that breaks a rule of the blocks; empty when there is none.
    QString checkInvariants() const;

signals:
    // The text changed; see TextChange.
    void changed(const TextChange &change);
    // The text became unlike, or again like, the one last loaded or saved.
    void modificationChanged(bool modified);

private:
    void documentChanged(int position, int removed, int added);
    void replacedAll(int oldLines, int oldLength);
    bool fill(QString text, bool lineSeparators, bool stepwise, bool origins, const Loading &loading);
    void rebuild();
    LineIndex::Block describe(const QTextBlock &block, bool first) const;

    QTextDocument *m_document;
    BlockLimits m_limits;
    Stepping m_stepping;
    LineIndex m_index;
    DocumentFile m_file;
    // Reading a file, or putting a text in: the document's own changes are
    // not told meanwhile, the whole text is once it is in.
    bool m_loading = false;
    bool m_filling = false;
    quint64 m_revision = 0;
    std::vector<LineIndex::Block> m_changed; // reused by every change
    // The last snapshot made, and one being taken a stretch at a time: what
    // is in, and where the next stretch begins. Asking for a snapshot changes
    // nothing of the text.
    mutable Snapshot m_snapshot;
    mutable bool m_snapshotMade = false;
    mutable QString m_taking;
    mutable quint64 m_takingRevision = 0;
    mutable int m_takenTo = -1;
};

Q_DECLARE_METATYPE(TextChange)

#include "platform/text/TextModel.h"

#include "platform/encoding/Utf16Scan.h"
#include "platform/files/DocumentReader.h"
#include "platform/text/BlockFiller.h"
#include "platform/text/BlockText.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

// Between two calls of between, a stepwise load puts in steps (see Stepping)
// for about their interval. The window answers nothing meanwhile, not even
// the desktop's pings, and the layout of the steps and the paint that follow
// come on top: the interval stays well below the tenth of a second in which a
// window still seems to answer at once.

qsizetype separatorsIn(QStringView text)
{
    return qsizetype(Utf16Scan::count(text.utf16(), text.utf16() + text.size(), char16_t(QChar::LineSeparator)));
}

} // namespace

TextModel::TextModel(QTextDocument *document, const BlockLimits &limits, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_limits(limits)
{
    // A document without a layout tells no one of its changes.
    document->documentLayout();
    rebuild();
    connect(document, &QTextDocument::contentsChange, this, &TextModel::documentChanged);
    connect(document, &QTextDocument::modificationChanged, this, &TextModel::modificationChanged);
}

// A block's breaks are the one before it, unless it is the first or continues
// its line, and in a block that groups lines its separators. A large paste
// passes every block it makes through here.
LineIndex::Block TextModel::describe(const QTextBlock &block, bool first) const
{
    const BlockText::Marks marks = BlockText::marks(block);
    LineIndex::Block described;
    described.length = block.length();
    described.breaks = first || marks.continuesLine ? 0 : 1;
    described.cuts = !first && marks.continuesLine ? 1 : 0;
    if (marks.groupsLines)
        described.breaks += int(separatorsIn(block.text()));
    return described;
}

void TextModel::rebuild()
{
    m_changed.clear();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        m_changed.push_back(describe(block, block == m_document->begin()));
    m_index.clear();
    m_index.replace(0, 1, m_changed.data(), int(m_changed.size()));
}

// The blocks that held the changed range give way to those that hold it now;
// none before or after it changed but in position. Blocks made anew forget
// where a load took them from. The document reports some changes larger than
// they were, never smaller, so the ranges are kept inside the text; should
// the totals still disagree, the index is made again from the blocks. What
// the change comes to in lines and characters is found from the totals
// before and after, and from the changed range as it is now: nothing else of
// the old text is left to read.
void TextModel::documentChanged(int position, int removed, int added)
{
    if (m_filling)
        return;
    // The index still holds the text before the change; the document not.
    const int oldEnd = m_index.totalLength() - 1;
    const int oldLines = lineCount();
    const int oldLength = oldEnd - m_index.totalCuts();
    const int newEnd = m_document->characterCount() - 1;
    position = qBound(0, position, qMin(oldEnd, newEnd));
    const int first = m_index.blockAt(position);
    const int oldLast = m_index.blockAt(qMin(position + removed, oldEnd));
    const QTextBlock last = m_document->findBlock(qMin(position + added, newEnd));
    m_changed.clear();
    QTextBlock block = m_document->findBlock(position);
    for (bool first = block.position() == 0; block.isValid(); block = block.next(), first = false) {
        m_changed.push_back(describe(block, first));
        if (block == last)
            break;
    }
    m_index.replace(first, oldLast - first + 1, m_changed.data(), int(m_changed.size()));
    if (m_index.blockCount() != m_document->blockCount() || m_index.totalLength() != newEnd + 1)
        rebuild();
    Q_ASSERT(m_index.blockCount() == m_document->blockCount());
    if (!m_loading)
        m_file.textChanged();

    TextChange change;
    change.from = position;
    change.to = qMin(position + added, newEnd);
    const int positionsAdded = change.to - change.from;
    if (positionsAdded + (oldEnd - newEnd) < 0) {
        // No range so reported holds the change: the whole text is told.
        change.from = 0;
        change.to = newEnd;
    }
    change.first = lineOf(change.from);
    change.added = lineOf(change.to) - change.first + 1;
    change.removed = change.added + oldLines - lineCount();
    change.offset = offset(change.from);
    change.charsAdded = offset(change.to) - change.offset;
    change.charsRemoved = change.charsAdded + oldLength - textLength();
    change.revision = ++m_revision;
    emit changed(change);
}

// A whole text went in while the document's own changes were not heard.
void TextModel::replacedAll(int oldLines, int oldLength)
{
    TextChange change;
    change.first = 0;
    change.removed = oldLines;
    change.added = lineCount();
    change.offset = 0;
    change.charsRemoved = oldLength;
    change.charsAdded = textLength();
    change.from = 0;
    change.to = endPosition();
    change.revision = ++m_revision;
    change.replacedAll = true;
    emit changed(change);
}

int TextModel::offset(int position) const
{
    position = qBound(0, position, endPosition());
    const int number = m_index.blockAt(position);
    return position - m_index.before(number).cuts - m_index.at(number).cuts;
}

int TextModel::position(int offset, Seam seam) const
{
    if (offset <= 0)
        return 0;
    if (offset >= textLength())
        return endPosition();
    const int number = m_index.blockAtOffset(offset);
    const LineIndex::Before before = m_index.before(number);
    const LineIndex::Block block = m_index.at(number);
    const int position = offset + before.cuts + block.cuts;
    // The end of the block, where a seam may follow.
    if (seam == Seam::After && position == before.position + block.length - 1 && number + 1 < m_index.blockCount()
        && m_index.at(number + 1).cuts > 0)
        return position + 1;
    return position;
}

TextModel::LineColumn TextModel::lineColumn(int position) const
{
    const int line = lineOf(position);
    return {line, offset(position) - offset(lineStart(line))};
}

int TextModel::position(int line, int column) const
{
    line = qBound(0, line, lineCount() - 1);
    const int start = offset(lineStart(line));
    const int end = offset(lineEnd(line));
    return position(start + qBound(0, column, end - start), Seam::Before);
}

int TextModel::lineOf(int position) const
{
    position = qBound(0, position, endPosition());
    const int number = m_index.blockAt(position);
    const LineIndex::Before before = m_index.before(number);
    const QTextBlock block = m_document->findBlockByNumber(number);
    int line = before.breaks;
    if (before.position > 0 && !BlockText::continuesLine(block))
        ++line;
    if (BlockText::groupsLines(block))
        line += int(separatorsIn(QStringView(block.text()).first(position - before.position)));
    return line;
}

int TextModel::lineStart(int line) const
{
    if (line <= 0 || line >= lineCount())
        return line == 0 ? 0 : -1;
    int breaksBefore = 0;
    const int number = m_index.blockOfBreak(line, &breaksBefore);
    const QTextBlock block = m_document->findBlockByNumber(number);
    const int start = block.position();
    int nth = line - breaksBefore;
    if (start > 0 && !BlockText::continuesLine(block)) {
        if (nth == 1)
            return start;
        --nth;
    }
    const QString text = block.text();
    qsizetype at = -1;
    for (; nth > 0; --nth)
        at = text.indexOf(QChar(QChar::LineSeparator), at + 1);
    return start + int(at) + 1;
}

int TextModel::lineEnd(int line) const
{
    if (line < 0 || line >= lineCount())
        return -1;
    return line + 1 < lineCount() ? lineStart(line + 1) - 1 : endPosition();
}

QString TextModel::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    return text(lineStart(line), lineEnd(line));
}

int TextModel::textLength() const
{
    return m_index.totalLength() - 1 - m_index.totalCuts();
}

int TextModel::endPosition() const
{
    return BlockText::endPosition(m_document);
}

QString TextModel::text(int from, int to) const
{
    return BlockText::text(m_document, from, to);
}

int TextModel::length(int from, int to) const
{
    return BlockText::length(m_document, from, to);
}

void TextModel::read(int from, int to, const std::function<void(QStringView)> &take) const
{
    BlockText::read(m_document, from, to, take);
}

void TextModel::readKeeping(const std::function<void(QStringView)> &take,
                            const std::function<void(qsizetype from, qsizetype to)> &keep) const
{
    static const QString newline(QLatin1Char('\n'));
    qsizetype keptFrom = 0;
    qsizetype keptTo = -1; // nothing kept yet
    const auto flush = [&] {
        if (keptTo >= 0)
            keep(keptFrom, keptTo);
        keptTo = -1;
    };
    int position = 0;
    QTextBlock block = m_document->begin();
    m_index.forEach([&](const LineIndex::Block &indexed) {
        const int length = indexed.length - 1;
        const bool breaks = position > 0 && !BlockText::continuesLine(block);
        const qsizetype origin = indexed.origin;
        if (origin >= 0 && keptTo >= 0 && origin == keptTo + (breaks ? 1 : 0)) {
            keptTo = origin + length;
        } else {
            flush();
            if (breaks)
                take(newline);
            if (origin >= 0) {
                keptFrom = origin;
                keptTo = origin + length;
            } else {
                BlockText::read(m_document, position, position + length, take);
            }
        }
        position += length + 1;
        block = block.next();
    });
    flush();
}

// The blocks a load makes are told to the index as they are made, a step at a
// time, which spares it reading them again.
bool TextModel::load(QString text, bool lineSeparators, bool origins, qsizetype stepwiseFrom,
                     const std::function<bool(qsizetype done, qsizetype total)> &between)
{
    if (!m_document->isEmpty())
        m_document->clear();
    // What the clear left, which the change of the load replaces.
    const int oldLines = lineCount();
    const int oldLength = textLength();
    m_filling = true;
    m_document->setUndoRedoEnabled(false);
    m_index.clear();
    std::vector<LineIndex::Block> made;
    bool first = true;
    const auto index = [this, &made, &first] {
        m_index.replace(first ? 0 : m_index.blockCount(), first ? 1 : 0, made.data(), int(made.size()));
        first = false;
        made.clear();
    };
    {
        BlockFiller filler(m_document, std::move(text), lineSeparators, m_limits, origins, &made);
        const bool stepwise = filler.total() > stepwiseFrom;
        if (!stepwise) {
            filler.fill(filler.total());
            index();
        }
        // The steps between two calls make one edit, so that the document's
        // layout hears of them once.
        QElapsedTimer sinceBetween;
        for (QTextCursor batch(m_document); stepwise;) {
            if (!between(filler.done(), filler.total()))
                return false;
            if (filler.atEnd())
                break;
            sinceBetween.restart();
            batch.beginEditBlock();
            do
                filler.fill(m_stepping.length);
            while (!filler.atEnd() && sinceBetween.elapsed() < m_stepping.intervalMs);
            batch.endEditBlock();
            index();
        }
    }
    m_document->setUndoRedoEnabled(true);
    m_filling = false;
    Q_ASSERT(checkInvariants().isEmpty());
    replacedAll(oldLines, oldLength);
    return true;
}

// Nothing of the model may be touched once between has said it is gone.
bool TextModel::fill(QString text, bool lineSeparators, bool stepwise, bool origins, const Loading &loading)
{
    const QPointer<TextModel> self(this);
    m_loading = true;
    if (loading.starting)
        loading.starting(text, lineSeparators, stepwise && text.size() > m_stepping.from);
    if (!self)
        return false;
    const bool filled = load(std::move(text), lineSeparators, origins,
                             stepwise ? m_stepping.from : std::numeric_limits<qsizetype>::max(),
                             [&loading, &self](qsizetype done, qsizetype total) {
                                 return (!loading.between || loading.between(done, total)) && !self.isNull();
                             });
    if (!filled)
        return false;
    m_document->setModified(false);
    m_loading = false;
    return true;
}

FileResult TextModel::loadFile(const QString &path, const Loading &loading)
{
    if (m_loading)
        return {false, tr("Another file is still being opened in this window")};
    // The window answers its events while a large file is read, and may be
    // closed meanwhile.
    const QPointer<TextModel> self(this);
    m_loading = true;
    DocumentReader::Loaded loaded = DocumentReader::read(path);
    if (!self)
        return {false, tr("The window was closed before the file was in")};
    m_loading = false;
    if (!loaded.result.ok)
        return loaded.result;
    m_file = std::move(loaded.file);
    if (!fill(std::move(loaded.text), loaded.lineSeparators, true, m_file.keepsLoadedText(), loading))
        return {false, tr("The window was closed before the file was in")};
    return loaded.result;
}

bool TextModel::setText(const QString &text, const Loading &loading)
{
    if (m_loading)
        return false;
    QString lines = BlockText::withNewlines(text);
    const bool lineSeparators = lines.contains(QChar(QChar::LineSeparator));
    if (!fill(std::move(lines), lineSeparators, false, false, loading))
        return false;
    m_file.textReplaced();
    return true;
}

FileResult TextModel::save(const QString &path)
{
    const int end = endPosition();
    // Blocks still as the file had them are written from its bytes.
    const DocumentFile::Parts parts = [this, end](const std::function<void(QStringView)> &take,
                                                  const std::function<void(qsizetype, qsizetype)> &keep) {
        if (keep)
            readKeeping(take, keep);
        else
            read(0, end, take);
    };
    const FileResult result = m_file.save(path, parts, end);
    if (result.ok)
        m_document->setModified(false);
    return result;
}

bool TextModel::isModified() const
{
    return m_document->isModified();
}

void TextModel::setModified(bool modified)
{
    m_document->setModified(modified);
}

bool TextModel::keptSnapshot(TextSnapshot *snapshot)
{
    if (!m_file.keepsLoadedText())
        return false;
    const DocumentFile::Parts parts = [this](const std::function<void(QStringView)> &take,
                                             const std::function<void(qsizetype, qsizetype)> &keep) {
        readKeeping(take, keep);
    };
    TextSnapshot kept;
    if (!m_file.snapshot(parts, &kept))
        return false;
    *snapshot = std::move(kept);
    return true;
}

QString TextModel::textPiece(int from, int length, int *next) const
{
    const int end = endPosition();
    int to = std::min(end, from + length);
    // Pieces are encoded one at a time: neither may hold half a character.
    if (to < end && text(to, to + 1).front().isLowSurrogate())
        ++to;
    *next = to >= end ? -1 : to;
    return text(from, to);
}

TextModel::Snapshot TextModel::snapshot() const
{
    if (!m_snapshotMade || m_snapshot.revision != m_revision)
        while (!takeSnapshot(std::numeric_limits<int>::max())) { }
    return m_snapshot;
}

// Stretches of about this many positions between looks at the clock: a block
// of a short line costs less than reading it.
bool TextModel::takeSnapshot(int budgetMs) const
{
    constexpr int Stretch = 1 << 16;
    if (m_snapshotMade && m_snapshot.revision == m_revision)
        return true;
    const int end = endPosition();
    if (m_takenTo < 0 || m_takingRevision != m_revision) {
        m_taking = QString();
        // Room for it all at once: a string grown step by step would copy a
        // large text over and over, each copy holding the window up.
        m_taking.reserve(textLength());
        m_takingRevision = m_revision;
        m_takenTo = 0;
    }
    QElapsedTimer clock;
    clock.start();
    while (m_takenTo < end) {
        int to = std::min(end, m_takenTo + Stretch);
        read(m_takenTo, to, [this](QStringView piece) { m_taking.append(piece); });
        m_takenTo = to;
        if (m_takenTo < end && clock.elapsed() >= budgetMs)
            return false;
    }
    m_snapshot = {std::move(m_taking), m_revision};
    m_snapshotMade = true;
    m_taking = QString();
    m_takenTo = -1;
    return true;
}

bool TextModel::startsLine(const QTextBlock &block)
{
    return !BlockText::continuesLine(block);
}

QList<int> TextModel::lineStartsIn(const QTextBlock &block)
{
    QList<int> starts;
    const BlockText::Marks marks = BlockText::marks(block);
    if (!marks.continuesLine)
        starts.append(0);
    if (!marks.groupsLines)
        return starts;
    const QString text = block.text();
    for (qsizetype at = text.indexOf(QChar::LineSeparator); at >= 0; at = text.indexOf(QChar::LineSeparator, at + 1))
        starts.append(int(at + 1));
    return starts;
}

QString TextModel::blockText(const QTextBlock &block, bool *separatorsBreakLines)
{
    *separatorsBreakLines = BlockText::groupsLines(block);
    return block.text();
}

void TextModel::forEachLoadedBlock(QStringView text, bool lineSeparators, const BlockLimits &limits,
                                   const std::function<void(QStringView text, bool startsLine)> &each)
{
    BlockSplitter splitter = BlockFiller::splitter(text, BlockFiller::groupsLines(text, lineSeparators, limits),
                                                   limits);
    while (!splitter.atEnd()) {
        const BlockSplitter::Block block = splitter.next();
        each(block.text, !block.continuesLine);
    }
}

// The view's own insertion would take a line separator for a line break.
bool TextModel::typesPlainly(const QString &text)
{
    return !text.contains(QChar::LineSeparator);
}

void TextModel::insert(QTextCursor &cursor, const QString &text)
{
    BlockText::insert(cursor, BlockText::withNewlines(text), m_limits);
}

void TextModel::removeToLineEnd(QTextCursor &cursor)
{
    const int end = lineEnd(lineOf(cursor.position()));
    cursor.beginEditBlock();
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    BlockText::removeSelection(cursor);
    QTextCursor tidying = cursor;
    BlockText::tidyCuts(tidying, cursor.position());
    cursor.endEditBlock();
}

bool TextModel::editNearCut(QTextCursor &cursor, KeyEdit edit, const QString &typed)
{
    if (!BlockText::nearCut(m_document, cursor.selectionStart(), cursor.selectionEnd())
        && !BlockText::groupingDiffers(m_document, cursor.selectionStart(), cursor.selectionEnd()))
        return false;
    cursor.beginEditBlock();
    // An empty block that some other edit left beside a cut goes first, so
    // that the key meets none.
    QTextCursor tidying(m_document);
    BlockText::tidyCuts(tidying, cursor.selectionStart());
    BlockText::tidyCuts(tidying, cursor.selectionEnd());
    if (!cursor.hasSelection()) {
        switch (edit) {
        case KeyEdit::DeleteBack:
            cursor.setPosition(BlockText::pastCutsBackward(m_document, cursor.position()));
            cursor.deletePreviousChar();
            break;
        case KeyEdit::DeleteForward:
            cursor.setPosition(BlockText::pastCutsForward(m_document, cursor.position()));
            cursor.deleteChar();
            break;
        case KeyEdit::DeleteWordBack:
            cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            BlockText::removeSelection(cursor);
            break;
        case KeyEdit::DeleteWordForward:
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            BlockText::removeSelection(cursor);
            break;
        case KeyEdit::Type:
            break;
        }
    }
    if (edit == KeyEdit::Type)
        BlockText::insert(cursor, typed, m_limits);
    else
        BlockText::removeSelection(cursor);
    BlockText::tidyCuts(tidying, cursor.position());
    cursor.endEditBlock();
    return true;
}

int TextModel::pastCutsForward(int position) const
{
    return BlockText::pastCutsForward(m_document, position);
}

int TextModel::pastCutsBackward(int position) const
{
    return BlockText::pastCutsBackward(m_document, position);
}

bool TextModel::groupsLines(int position) const
{
    return BlockText::groupsLines(m_document->findBlock(position));
}

TextModel::Span TextModel::lineInBlock(int position) const
{
    const BlockText::LineSpan line = BlockText::lineInBlock(m_document, position);
    return {line.start, line.end};
}

QList<int> TextModel::separatorsAround(int position) const
{
    return BlockText::separatorsAround(m_document, position);
}

void TextModel::separatorToBreak(QTextCursor &cursor, int position)
{
    BlockText::separatorToBreak(cursor, position);
}

QString TextModel::checkInvariants() const
{
    if (m_index.blockCount() != m_document->blockCount())
        return QStringLiteral("the index has %1 blocks, the document %2")
            .arg(m_index.blockCount())
            .arg(m_document->blockCount());
    QString fault;
    int number = 0;
    int breaks = 0;
    QTextBlock block = m_document->begin();
    m_index.forEach([&](const LineIndex::Block &indexed) {
        if (!fault.isEmpty())
            return;
        const LineIndex::Block scanned = describe(block, number == 0);
        const LineIndex::Before before = m_index.before(number);
        if (indexed.length != scanned.length || indexed.breaks != scanned.breaks || indexed.cuts != scanned.cuts)
            fault = QStringLiteral("block %1 is indexed with length %2, %3 breaks and %4 cuts, but has %5, %6 and %7")
                        .arg(number)
                        .arg(indexed.length)
                        .arg(indexed.breaks)
                        .arg(indexed.cuts)
                        .arg(scanned.length)
                        .arg(scanned.breaks)
                        .arg(scanned.cuts);
        else if (before.position != block.position() || before.breaks != breaks)
            fault = QStringLiteral("block %1 is indexed at %2 after %3 breaks, but is at %4 after %5")
                        .arg(number)
                        .arg(before.position)
                        .arg(before.breaks)
                        .arg(block.position())
                        .arg(breaks);
        else if (m_index.blockAt(block.position()) != number
                 || m_index.blockAt(block.position() + block.length() - 1) != number)
            fault = QStringLiteral("block %1 is not found at its own positions").arg(number);
        else if (block.length() == 1 && block.next().isValid()
                 && (BlockText::continuesLine(block) || BlockText::continuesLine(block.next())))
            fault = QStringLiteral("block %1 is empty beside a cut").arg(number);
        breaks += scanned.breaks;
        block = block.next();
        ++number;
    });
    if (!fault.isEmpty())
        return fault;
    if (BlockText::continuesLine(m_document->firstBlock()))
        return QStringLiteral("the first block continues a line");
    // Every block's sums are checked above; the look-ups by line, which read
    // the blocks' text, at most a few thousand times.
    const int lines = lineCount();
    const int step = qMax(1, lines / 2000);
    for (int line = 0; line < lines; line = line + step < lines || line == lines - 1 ? line + step : lines - 1) {
        const int start = lineStart(line);
        if (lineOf(start) != line || (line > 0 && lineOf(start - 1) != line - 1))
            return QStringLiteral("line %1 starts at %2, where line %3 lies").arg(line).arg(start).arg(lineOf(start));
    }
    return QString();
}

#include "platform/editor/RichTextBox.h"

#include "platform/editor/ColouredLayout.h"
#include "platform/editor/EditorPanels.h"
#include "platform/editor/HtmlHighlighter.h"
#include "platform/editor/LineNumberMargin.h"
#include "platform/editor/TextPrinter.h"
#include "platform/encoding/Utf16Scan.h"
#include "platform/forms/Twips.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/text/LineTyping.h"
#include "platform/text/SeamKeys.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <future>
#include <system_error>

struct RichTextBox::LoadedStates
{
    std::future<std::vector<int>> states;
};

RichTextBox::RichTextBox(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_model(new TextModel(document(), {}, this))
    , m_typing(new LineTyping(m_model))
    , m_panels(new EditorPanels(this))
    , m_highlighter(new HtmlHighlighter(m_model, this))
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A scroll bar that came and went with the length of the text would move
    // the wrap point and lay the whole document out again each time.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &RichTextBox::keepGlyphsNearCaret);
    m_highlighter->setTheme(HighlightTheme::forPalette(palette()));
    connect(m_highlighter, &HtmlHighlighter::recoloured, this, &RichTextBox::recolourShown);
    // An edit may change the colours of all that follows it; once the
    // control has laid the edit out and asks for its repaint, the blocks
    // shown are coloured again: the edited lines are painted in their new
    // colours, and the others whose colours changed just after.
    connect(m_model, &TextModel::changed, this, [this] { m_editedSinceColoured = true; });
    connect(this, &QPlainTextEdit::updateRequest, this, [this] {
        if (m_editedSinceColoured)
            recolourShown();
    });
    m_recolourLater.setSingleShot(true);
    m_recolourLater.setInterval(0);
    connect(&m_recolourLater, &QTimer::timeout, this, [this] {
        viewport()->update(m_recolouredRegion);
        m_recolouredRegion = QRect();
    });
}

bool RichTextBox::highlighting() const
{
    return m_highlighter->isEnabled();
}

void RichTextBox::setHighlighting(bool on)
{
    m_highlighter->setEnabled(on);
    viewport()->update();
}

// The blocks shown get their colours, and the region of those whose
// colours changed is given back.
QRect RichTextBox::colourShown()
{
    m_editedSinceColoured = false;
    if (!m_highlighter->isEnabled() || isLoading())
        return {};
    const QTextBlock first = firstVisibleBlock();
    if (!first.isValid())
        return {};
    const QPointF offset = contentOffset();
    const int height = viewport()->height();
    QTextBlock last = first;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        last = block;
        if (blockBoundingGeometry(block).translated(offset).bottom() >= height)
            break;
    }
    int from = -1;
    int to = -1;
    if (!m_highlighter->colour(first, last, &from, &to))
        return {};
    const QTextDocument *document = this->document();
    const QRectF top = blockBoundingGeometry(document->findBlockByNumber(from)).translated(offset);
    const QRectF bottom = blockBoundingGeometry(document->findBlockByNumber(to)).translated(offset);
    return QRectF(QPointF(0, top.top()), QPointF(viewport()->width(), bottom.bottom())).toAlignedRect()
        & viewport()->rect();
}

// Colours that change with no change of the text, or beyond the part an
// edit repaints, are painted in the next turn of the event loop: the
// keystroke's own line reaches the screen first.
void RichTextBox::recolourShown()
{
    const QRect recoloured = colourShown();
    if (recoloured.isEmpty())
        return;
    m_recolouredRegion |= recoloured;
    m_recolourLater.start();
}

void RichTextBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        m_highlighter->setTheme(HighlightTheme::forPalette(palette()));
    QPlainTextEdit::changeEvent(event);
}

// A block's layout lets go of its glyphs once it is laid out or painted, and
// the line typed into would be shaped again to place the caret, to paint it
// and to paint the caret. The caret's block, and the blocks beside it that a
// keystroke repaints an edge of, keep theirs while the caret stays there.
void RichTextBox::keepGlyphsNearCaret()
{
    const QTextBlock block = textCursor().block();
    const QTextBlock kept = document()->findBlock(m_glyphsKept.position());
    if (kept == block)
        return;
    for (const QTextBlock &near : {kept.previous(), kept, kept.next()}) {
        if (near.isValid())
            near.layout()->setCacheEnabled(false);
    }
    for (const QTextBlock &near : {block.previous(), block, block.next()}) {
        if (near.isValid())
            near.layout()->setCacheEnabled(true);
    }
    m_glyphsKept.setPosition(block.position());
}

bool RichTextBox::Move(int left, int top, int width, int height)
{
    if (width < 0 || height < 0)
        return false;
    m_placed = QRect(left, top, width, height);
    setGeometry(Twips::toPixels(left, top, width, height));
    return true;
}

// Pixels are coarser than twips: as long as the control still has the size it
// was given, it reports that size rather than its rounded pixels.
int RichTextBox::Width() const
{
    if (Twips::toPixelsX(m_placed.width()) == width())
        return m_placed.width();
    return qRound(Twips::fromPixelsX(width()));
}

bool RichTextBox::setRightMargin(int twips)
{
    if (twips < 0)
        return false;
    m_rightMargin = twips;
    rewrap();
    return true;
}

RichTextBox::WrapHold::WrapHold(RichTextBox *box)
    : m_box(box)
{
    ++m_box->m_wrapHolds;
}

RichTextBox::WrapHold::~WrapHold()
{
    --m_box->m_wrapHolds;
    m_box->rewrap();
}

// Ctrl+X, Ctrl+C and Ctrl+V belong to the main window's Edit commands, which
// carry the selection as markup; left to QPlainTextEdit they would never reach
// the menu. Undo and redo keys stay with the control, and so do the keys of
// finding and going to a line.
bool RichTextBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeyCombination keys = static_cast<QKeyEvent *>(event)->keyCombination();
        if (m_panels->wantsKeys(keys)) {
            event->accept();
            return true;
        }
        if (keys == (Qt::CTRL | Qt::Key_X) || keys == (Qt::CTRL | Qt::Key_C) || keys == (Qt::CTRL | Qt::Key_V)) {
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

// The keys that would act on the cut between two pieces of one line act on
// the character beyond it instead, and a line break typed is a block break,
// never a line separator, whose meaning depends on the block.
void RichTextBox::keyPressEvent(QKeyEvent *event)
{
    if (m_panels->keyPressed(event))
        return;
    if (!isReadOnly()) {
        if (event == QKeySequence::InsertParagraphSeparator || event == QKeySequence::InsertLineSeparator) {
            setSelText(QStringLiteral("\n"));
            event->accept();
            return;
        }
        if (event == QKeySequence::DeleteEndOfLine) {
            deleteToEndOfLine();
            event->accept();
            return;
        }
    }
    if (!isReadOnly()) {
        QTextCursor cursor = textCursor();
        if (event == QKeySequence::Cut && cursor.hasSelection()) {
            QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
            setSelText(QString());
            event->accept();
            return;
        }
        if (SeamKeys::edit(*m_model, cursor, event)) {
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
        if (m_typing->type(
                cursor, event, [this] { return firstShownPosition(); },
                [this, event] { QPlainTextEdit::keyPressEvent(event); })) {
            ensureCursorVisible();
            return;
        }
    }
    moveOverCut(event);
    QPlainTextEdit::keyPressEvent(event);
}

// Text that an input method commits goes in the way setSelText puts it, when
// the control's own way would put it in otherwise than the model means.
void RichTextBox::inputMethodEvent(QInputMethodEvent *event)
{
    if (!isReadOnly() && event->preeditString().isEmpty() && event->replacementLength() == 0
        && !TextModel::typesPlainly(event->commitString())) {
        setSelText(event->commitString());
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

// The menu's own Cut and Delete would take the selection out the control's
// way; they go the way of setSelText instead.
void RichTextBox::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    for (QAction *action : menu->actions()) {
        const bool cut = action->objectName() == QLatin1String("edit-cut");
        if (!cut && action->objectName() != QLatin1String("edit-delete"))
            continue;
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, cut] {
            if (cut)
                QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
            setSelText(QString());
        });
    }
    menu->exec(event->globalPos());
}

// Left and Right pass a cut as if it were not there, and so pass one
// character at each press.
// The view keeps its place as a block's number and a line in that block.
int RichTextBox::firstShownPosition() const
{
    const QTextCursor shown = cursorForPosition(QPoint(0, 0));
    const QTextLine line = shown.block().layout()->lineForTextPosition(shown.positionInBlock());
    return shown.block().position() + (line.isValid() ? line.textStart() : 0);
}

bool RichTextBox::moveOverCut(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    const bool selecting = event == QKeySequence::SelectNextChar || event == QKeySequence::SelectPreviousChar;
    if (cursor.hasSelection() && !selecting)
        return false;
    int to = -1;
    if (event == QKeySequence::MoveToNextChar || event == QKeySequence::SelectNextChar)
        to = m_model->pastCutsForward(cursor.position());
    else if (event == QKeySequence::MoveToPreviousChar || event == QKeySequence::SelectPreviousChar)
        to = m_model->pastCutsBackward(cursor.position());
    if (to < 0 || to == cursor.position())
        return false;
    cursor.setPosition(to, selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    return true;
}

void RichTextBox::deleteToEndOfLine()
{
    QTextCursor cursor = textCursor();
    m_model->removeToLineEnd(cursor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

// What leaves the control by the clipboard or a drag is the text as saved;
// what comes in is inserted the way setSelText does it.
QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    data->setText(SelText());
    return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    setSelText(source->text());
}

void RichTextBox::resizeEvent(QResizeEvent *)
{
    rewrap();
}

// Nothing while a hold lives. The margin is fitted first, and the viewport
// resize that causes comes back here held and does nothing. QPlainTextEdit
// then hears of the final size once, against the size it last heard, and lays
// the text out again only when the width differs.
void RichTextBox::rewrap()
{
    if (m_wrapHolds > 0)
        return;
    ++m_wrapHolds;
    applyRightMargin();
    --m_wrapHolds;
    const QSize size = viewport()->size();
    QResizeEvent resized(size, m_wrappedFor);
    m_wrappedFor = size;
    QPlainTextEdit::resizeEvent(&resized);
    m_panels->place();
}

// QPlainTextEdit wraps at its viewport's width less the document margin on
// either side, so the wrap distance is made by narrowing the viewport from the
// right, and the room the panels take at the left and the foot is left out
// before it. A margin wider than the room there is wraps at the edge. The room is
// measured on a viewport laid out afresh without the margin: a control resized
// while hidden (a window restored from maximized) still has the viewport of
// its old size, and a viewport squeezed to nothing tells nothing of the room.
void RichTextBox::applyRightMargin()
{
    const QMargins panels = m_panels->margins();
    setViewportMargins(panels.left(), 0, 0, panels.bottom());
    const int room = viewport()->width();
    const int textMargins = 2 * qRound(document()->documentMargin());
    const int wanted = m_rightMargin > 0 ? Twips::toPixelsX(m_rightMargin) + textMargins : room;
    const int gap = qMax(0, room - wanted);
    if (gap > 0)
        setViewportMargins(panels.left(), 0, gap, panels.bottom());
}

QString RichTextBox::currentText() const
{
    return m_model->text();
}

QString RichTextBox::toPlainText() const
{
    return currentText();
}

void RichTextBox::setPlainText(const QString &text)
{
    LoadedStates states;
    if (m_model->setText(text, loading(&states)))
        textIn(&states);
}

// A line of its own after the text, as QPlainTextEdit's own puts it.
void RichTextBox::appendPlainText(const QString &text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    m_model->insert(cursor, document()->isEmpty() ? text : QLatin1Char('\n') + text);
    cursor.endEditBlock();
}

// A large text goes in a step at a time, and the window paints between steps
// but takes no input, so that no command can run halfway through; once
// between says the control was destroyed meanwhile, nothing of it may be
// touched.
TextModel::Loading RichTextBox::loading(LoadedStates *states)
{
    TextModel::Loading loading;
    loading.starting = [this, states](const QString &text, bool lineSeparators, bool stepwise) {
        m_highlighter->setSuspended(true);
        QPlainTextEdit::setPlainText(QString());
        const auto *units = reinterpret_cast<const char16_t *>(text.constData());
        m_panels->lineNumbers()->expectLines(int(Utf16Scan::count(units, units + text.size(), u'\n')) + 1);
        // A large text's states are found on another thread while it goes
        // in, so that no slices go through it all once it is in. That thread
        // lets go of the text as soon as it is done, so that the load can give
        // back its pages.
        if (!stepwise || !m_highlighter->isEnabled())
            return;
        try {
            states->states = std::async(std::launch::async,
                                        [shared = text, lineSeparators, limits = m_model->limits()]() mutable {
                                            const QString text = std::move(shared);
                                            return HtmlHighlighter::loadedStates(text, lineSeparators, limits);
                                        });
        } catch (const std::system_error &) {
            // No thread to be had: the slices find the states afterwards.
        }
    };
    const QPointer<RichTextBox> self(this);
    loading.between = [this, self](qsizetype done, qsizetype total) {
        // Text put in at the caret moves it along; the view stays at the
        // start of the file.
        setTextCursor(QTextCursor(document()));
        emit loadProgress(done, total);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !self.isNull();
    };
    return loading;
}

void RichTextBox::textIn(LoadedStates *states)
{
    setTextCursor(QTextCursor(document()));
    m_panels->lineNumbers()->textLoaded();
    m_highlighter->setSuspended(false);
    if (states->states.valid())
        m_highlighter->adoptStates(states->states.get());
}

// The font as it was matched, not as it was asked for: a family alias such as
// "monospace" means nothing to another program reading the markup.
QString RichTextBox::SelRTF() const
{
    const QFontInfo matched(font());
    const RtfFont written{matched.family(), matched.pointSizeF(), matched.fixedPitch()};
    // Written from the blocks themselves: a copy of a large selection would
    // cost as much again.
    const TextModel *model = m_model;
    const QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    const RtfWriter::Pieces pieces = [model, from, to](const std::function<void(QStringView)> &take) {
        model->read(from, to, take);
    };
    if (!m_highlighter->isEnabled())
        return RtfWriter::write(pieces, to - from, written);
    // In the colours shown, so that the source pastes coloured elsewhere.
    std::vector<unsigned> table;
    const auto numbers = m_highlighter->theme().colourTable(&table);
    const HtmlScanner::State state = m_highlighter->stateAt(from);
    const RtfWriter::ColouredRuns runs = [&](const std::function<void(QStringView, int)> &take) {
        HtmlHighlighter::RunWriter writer(
            state, [&](QStringView text, HtmlScanner::Kind kind) { take(text, numbers[size_t(kind)]); });
        pieces([&writer](QStringView piece) { writer.write(piece); });
    };
    return RtfWriter::write(runs, to - from, written, table);
}

void RichTextBox::setSelRTF(const QString &markup)
{
    setSelText(RtfReader::read(markup));
}

QString RichTextBox::SelText() const
{
    const QTextCursor cursor = textCursor();
    return m_model->text(cursor.selectionStart(), cursor.selectionEnd());
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    m_model->insert(cursor, text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    // However the text came in, the caret stays in view, as after typing.
    ensureCursorVisible();
}

int RichTextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return m_model->length(cursor.selectionStart(), cursor.selectionEnd());
}

FileResult RichTextBox::LoadFile(const QString &path)
{
    // The window answers its events while a large file is read, and may be
    // closed meanwhile.
    const QPointer<RichTextBox> self(this);
    LoadedStates states;
    const FileResult result = m_model->loadFile(path, loading(&states));
    if (self && result.ok)
        textIn(&states);
    return result;
}

namespace {

constexpr qreal PointsPerInch = 72.0;

} // namespace

bool RichTextBox::SelPrint(QPrinter *printer)
{
    const QTextCursor cursor = textCursor();
    const QString text = cursor.hasSelection() ? SelText() : currentText();
    // Sizes in points carry over to the printer's resolution; pixels would not.
    QFont printed = font();
    if (printed.pointSizeF() <= 0)
        printed.setPointSizeF(printed.pixelSize() * PointsPerInch / logicalDpiY());
    // In the colours shown.
    std::vector<TextPrinter::Run> runs;
    if (m_highlighter->isEnabled()) {
        const HighlightTheme &theme = m_highlighter->theme();
        int at = 0;
        HtmlHighlighter::RunWriter writer(m_highlighter->stateAt(cursor.hasSelection() ? cursor.selectionStart() : 0),
                                          [&](QStringView run, HtmlScanner::Kind kind) {
                                              if (kind != HtmlScanner::Kind::Plain)
                                                  runs.push_back({at, int(run.size()), theme.colour(kind)});
                                              at += int(run.size());
                                          });
        writer.write(text);
    }
    return TextPrinter::print(printer, text, printed, tabStopDistance(), runs);
}

#pragma once

#include "platform/editor/TextView.h"
#include "platform/files/DocumentFile.h"
#include "platform/text/TextModel.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRect>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

class EditorPanels;
class HtmlHighlighter;
class LineTyping;
class QMimeData;
class QPainter;
class QPrinter;

// The document's edit control. It offers the operations the document commands
// rely on, with lengths in twips; a refused request reports false and changes
// nothing. It shows its TextModel, which holds the text and makes every change
// to it: what comes out of it (saving, the selection, printing, the
// clipboard) is always the text with '\n' between lines, whichever way the
// blocks are cut.
class RichTextBox : public QPlainTextEdit, public TextView
{
    Q_OBJECT
    // Whether the text is coloured as HTML source. Nothing that leaves the
    // control as text changes with it.
    Q_PROPERTY(bool highlighting READ highlighting WRITE setHighlighting)

public:
    explicit RichTextBox(QWidget *parent = nullptr);

    bool highlighting() const;
    void setHighlighting(bool on);
    HtmlHighlighter *highlighter() const { return m_highlighter; }

    bool Move(int left, int top, int width, int height);
    int Width() const;

    // Lines wrap at this distance from the left edge of the text; 0 wraps
    // them at the control's edge.
    int RightMargin() const { return m_rightMargin; }
    bool setRightMargin(int twips);

    // Every change of the width the text wraps at lays out the whole document
    // again. While a WrapHold lives, changes of the control's size and margin
    // wait, and the text wraps once, for all of them, when the last one goes.
    class WrapHold
    {
    public:
        explicit WrapHold(RichTextBox *box);
        ~WrapHold();
        WrapHold(const WrapHold &) = delete;
        WrapHold &operator=(const WrapHold &) = delete;

    private:
        RichTextBox *m_box;
    };

    // The selection as RTF, and replacing it by the text that RTF describes;
    // a string that is not RTF is inserted as it stands.
    QString SelRTF() const;
    void setSelRTF(const QString &markup);

    // The selected text, lines separated by '\n'. Setting it replaces the
    // selection, or inserts at the caret, as one step of the undo history.
    QString SelText() const override;
    void setSelText(const QString &text);

    int SelLength() const;

    // Prints the selection, or the whole text when nothing is selected, in the
    // control's font; false when nothing could be printed.
    bool SelPrint(QPrinter *printer);

    // Both leave the document unmodified when they succeed, and change
    // nothing when they fail. The model reads and writes the file; the
    // control shows the text coming in.
    FileResult LoadFile(const QString &path);
    FileResult SaveFile(const QString &path) { return m_model->save(path); }

    const TextFormat &fileFormat() const { return m_model->fileFormat(); }
    void setFileFormat(const TextFormat &format) { m_model->setFileFormat(format); }
    // See TextModel.
    bool keptSnapshot(TextSnapshot *snapshot) { return m_model->keptSnapshot(snapshot); }
    QString textPiece(int from, int length, int *next) const { return m_model->textPiece(from, length, next); }
    // A file is still coming in.
    bool isLoading() const { return m_model->isLoading(); }

    // The whole text, lines separated by '\n', and replacing it as a load
    // does, with an empty undo history. They stand in for QPlainTextEdit's
    // own, which know nothing of blocks that group lines or continue them.
    QString toPlainText() const;
    void setPlainText(const QString &text);
    // QPlainTextEdit's own would put text past the model; these go through it.
    void insertPlainText(const QString &text) { setSelText(text); }
    void appendPlainText(const QString &text);
    void clear() { setPlainText(QString()); }

    // The text, by lines. Its document is the control's document().
    TextModel *model() const override { return m_model; }

    // The line numbers and the find and go-to-line bars around the text.
    EditorPanels *panels() const { return m_panels; }
    // They need other room than before.
    void panelsChanged() override { rewrap(); }

    QPlainTextEdit *textEdit() override { return this; }
    const QPlainTextEdit *textEdit() const override { return this; }
    QTextBlock firstShownBlock() const override { return firstVisibleBlock(); }
    QPointF shownOffset() const override { return contentOffset(); }
    QRectF blockGeometry(const QTextBlock &block) const override { return blockBoundingGeometry(block); }

signals:
    // While a large file is put into the control, now and then: how many of
    // its characters are in. The window goes on painting meanwhile, but takes
    // no input.
    void loadProgress(qint64 done, qint64 total);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rewrap();
    void applyRightMargin();
    QString currentText() const;
    // What the control does while a whole text goes into the model, and
    // once it is in; the colours of a large text are found on another thread
    // meanwhile, into states.
    struct LoadedStates;
    TextModel::Loading loading(LoadedStates *states);
    void textIn(LoadedStates *states);
    int firstShownPosition() const;
    bool moveOverCut(QKeyEvent *event);
    void keepGlyphsNearCaret();
    void deleteToEndOfLine();
    QRect colourShown();
    void recolourShown();
    void paintBlock(QPainter *painter, const QTextBlock &block, const QPointF &offset, const QRectF &r,
                    const QRect &exposed, const QAbstractTextDocumentLayout::PaintContext &context, bool editable,
                    qreal maximumWidth);

    QRect m_placed; // in twips, as last given to Move
    int m_rightMargin = 0;
    int m_wrapHolds = 0;
    QSize m_wrappedFor; // the viewport's size as QPlainTextEdit last heard it
    TextModel *m_model;
    LineTyping *m_typing;
    EditorPanels *m_panels;
    HtmlHighlighter *m_highlighter;
    bool m_editedSinceColoured = false;
    QRect m_recolouredRegion;
    QTimer m_recolourLater;
    QTextCursor m_glyphsKept{document()}; // in the block whose glyphs are kept
};

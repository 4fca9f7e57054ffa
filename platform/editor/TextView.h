#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

class QPlainTextEdit;
class QTextBlock;
class TextModel;

// What the panels around the text (the line numbers, the find and go-to-line
// bars) and finding use of the edit control: the widget that shows the text,
// the model it shows, and where its blocks lie on screen. The control
// implements it, so that they need not know the control, nor the control
// them but as its parts.
class TextView
{
public:
    virtual QPlainTextEdit *textEdit() = 0;
    virtual const QPlainTextEdit *textEdit() const = 0;
    virtual TextModel *model() const = 0;
    // The selected text, lines separated by '\n'.
    virtual QString SelText() const = 0;
    // The first block shown, the offset the blocks are drawn at, and where
    // a block lies before that offset, in the viewport's pixels.
    virtual QTextBlock firstShownBlock() const = 0;
    virtual QPointF shownOffset() const = 0;
    virtual QRectF blockGeometry(const QTextBlock &block) const = 0;
    // The panels need other room than before.
    virtual void panelsChanged() = 0;

protected:
    ~TextView() = default;
};

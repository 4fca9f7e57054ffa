#include "documents/frmDocument.h"

#include "platform/editor/RichTextBox.h"
#include "platform/forms/Twips.h"

frmDocument::frmDocument(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDocument"));
    setWindowTitle(tr("Type your markup here"));
    resize(sizeHint());

    rtfText = new RichTextBox(this);
    rtfText->setObjectName(QStringLiteral("rtfText"));
    rtfText->Move(100, 100, 3000, 2000);
    setFocusProxy(rtfText);

    layoutEditor();
}

QSize frmDocument::sizeHint() const
{
    return Twips::sizeToPixels(4680, 3195);
}

void frmDocument::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutEditor();
}

// Each step stands alone: a size the control refuses keeps its previous one and
// the margin is still worked out from the width it has.
void frmDocument::layoutEditor()
{
    // The new width and the new margin are wrapped at together.
    const RichTextBox::WrapHold hold(rtfText);
    const int clientWidth = qRound(Twips::fromPixelsX(width()));
    const int clientHeight = qRound(Twips::fromPixelsY(height()));
    rtfText->Move(100, 100, clientWidth - 200, clientHeight - 200);
    rtfText->setRightMargin(rtfText->Width() - 400);
}

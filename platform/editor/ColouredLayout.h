#pragma once

#include "platform/editor/HighlightTheme.h"
#include "platform/syntax/HtmlScanner.h"

#include <QList>
#include <QStringView>
#include <QTextLayout>

#include <vector>

class QPainter;

// Draws a block's layout with its characters in the colours of their kinds,
// given as it is drawn: colours change no width, and formats set into the
// layout would cost laying the block out again, and the edit control a
// repaint of all it shows. Selections are drawn as QTextLayout draws them;
// the text a selection colours itself stays in the selection's colour.
namespace ColouredLayout {

// The layout's text is text, which the spans index.
void draw(const QTextLayout &layout, QStringView text, QPainter *painter, const QPointF &position,
          const QList<QTextLayout::FormatRange> &selections, const QRectF &clip,
          const std::vector<HtmlScanner::Span> &spans, const HighlightTheme &theme);

} // namespace ColouredLayout

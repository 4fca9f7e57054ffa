#include "platform/editor/ColouredLayout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

using Span = HtmlScanner::Span;

struct Range
{
    int from;
    int to;
};

// The glyphs of one stretch of a line, in one colour.
struct Stretch
{
    QColor colour;
    QList<QGlyphRun> glyphs;
};

class LineColours
{
public:
    LineColours(const QTextLine &line, const std::vector<Range> &owned, std::vector<Stretch> *out)
        : m_line(line), m_owned(owned), m_out(out)
    {
    }

    // The stretch from from to to, less the text that selections colour.
    void add(int from, int to, const QColor &colour)
    {
        for (const Range &owned : m_owned) {
            if (owned.to <= from || owned.from >= to)
                continue;
            if (owned.from > from)
                take(from, owned.from, colour);
            from = std::max(from, owned.to);
            if (from >= to)
                return;
        }
        take(from, to, colour);
    }

private:
    void take(int from, int to, const QColor &colour)
    {
        if (to > from)
            m_out->push_back({colour, m_line.glyphRuns(from, to - from)});
    }

    const QTextLine &m_line;
    const std::vector<Range> &m_owned;
    std::vector<Stretch> *m_out;
};

} // namespace

namespace ColouredLayout {

void draw(const QTextLayout &layout, QPainter *painter, const QPointF &position,
          const QList<QTextLayout::FormatRange> &selections, const QRectF &clip,
          const std::vector<HtmlScanner::Span> &spans, const HighlightTheme &theme)
{
    // Text that an input method is composing lies between the block's
    // characters and would take their colours.
    if (spans.empty() || !layout.preeditAreaText().isEmpty()) {
        layout.draw(painter, position, selections, clip);
        return;
    }
    std::vector<Range> owned;
    for (const QTextLayout::FormatRange &selection : selections) {
        if (selection.format.foreground().style() != Qt::NoBrush && selection.length > 0)
            owned.push_back({selection.start, selection.start + selection.length});
    }
    std::sort(owned.begin(), owned.end(), [](const Range &a, const Range &b) { return a.from < b.from; });

    const QPen pen = painter->pen();
    const QColor plain = pen.color();
    const QPointF origin = position + layout.position();
    // Only the lines that the clip reaches, as QTextLayout draws them.
    const qreal top = clip.isValid() ? clip.top() - origin.y() : -std::numeric_limits<qreal>::max();
    const qreal bottom = clip.isValid() ? clip.bottom() - origin.y() : std::numeric_limits<qreal>::max();
    // Shaped before the layout draws, which lets go of its glyphs when done.
    std::vector<Stretch> stretches;
    auto span = spans.begin();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() > bottom)
            break;
        if (line.y() + line.height() < top)
            continue;
        const int from = line.textStart();
        const int to = from + line.textLength();
        span = std::partition_point(span, spans.end(), [from](const Span &s) { return s.start + s.length <= from; });
        LineColours colours(line, owned, &stretches);
        int at = from;
        for (auto s = span; s != spans.end() && s->start < to; ++s) {
            const int start = std::max(s->start, from);
            const int end = std::min(s->start + s->length, to);
            colours.add(at, start, plain);
            colours.add(start, end, theme.colour(s->kind));
            at = end;
        }
        colours.add(at, to, plain);
    }

    // The layout draws the selections and their text; the rest of its text
    // it draws with no pen, and the stretches then draw it in colour.
    painter->setPen(Qt::NoPen);
    layout.draw(painter, position, selections, clip);
    for (const Stretch &stretch : stretches) {
        painter->setPen(stretch.colour);
        for (const QGlyphRun &run : stretch.glyphs)
            painter->drawGlyphRun(origin, run);
    }
    painter->setPen(pen);
}

} // namespace ColouredLayout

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

// The colour each character is drawn in, asked for from left to right; none
// where a selection colours the text itself.
class CharacterColours
{
public:
    CharacterColours(const std::vector<Span> &spans, const std::vector<Range> &owned, const HighlightTheme &theme,
                     const QColor &plain)
        : m_span(spans.begin())
        , m_spansEnd(spans.end())
        , m_owned(owned.begin())
        , m_ownedEnd(owned.end())
        , m_theme(theme)
        , m_plain(plain)
    {
    }

    const QColor *at(int position)
    {
        // Selections may overlap, but one that ends before position is of no
        // use for any later one either.
        while (m_owned != m_ownedEnd && m_owned->to <= position)
            ++m_owned;
        if (m_owned != m_ownedEnd && m_owned->from <= position)
            return nullptr;
        while (m_span != m_spansEnd && m_span->start + m_span->length <= position)
            ++m_span;
        if (m_span != m_spansEnd && m_span->start <= position) {
            m_colour = m_theme.colour(m_span->kind);
            return &m_colour;
        }
        return &m_plain;
    }

private:
    std::vector<Span>::const_iterator m_span;
    std::vector<Span>::const_iterator m_spansEnd;
    std::vector<Range>::const_iterator m_owned;
    std::vector<Range>::const_iterator m_ownedEnd;
    const HighlightTheme &m_theme;
    QColor m_plain;
    QColor m_colour;
};

// A line ends before a separator, which draws nothing, and a tab is room,
// not a glyph.
bool drawsNoGlyph(QChar c)
{
    return c == QLatin1Char('\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Characters that a layout may set in another order than they come in.
bool mayRunRightToLeft(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x0590)
            continue;
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i].unicode());
        switch (QChar::direction(code)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
        case QChar::DirFSI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Where the character after the one at position begins.
int nextCharacter(QStringView text, int position)
{
    if (text[position].isHighSurrogate() && position + 1 < text.size() && text[position + 1].isLowSurrogate())
        return position + 2;
    return position + 1;
}

// One glyph run of a line, shared out among the colours of its glyphs,
// which mostly come in long stretches of one colour.
class RunColours
{
public:
    explicit RunColours(qsizetype glyphs)
        : m_glyphs(glyphs)
    {
    }

    void add(const QColor &colour, quint32 glyph, const QPointF &position)
    {
        if (m_last == m_parts.end() || m_last->colour != colour) {
            m_last = std::find_if(m_parts.begin(), m_parts.end(), [&](const Part &p) { return p.colour == colour; });
            if (m_last == m_parts.end()) {
                m_parts.push_back({colour, {}, {}});
                m_last = m_parts.end() - 1;
                m_last->glyphs.reserve(m_glyphs);
                m_last->positions.reserve(m_glyphs);
            }
        }
        m_last->glyphs.append(glyph);
        m_last->positions.append(position);
    }

    // Each colour's glyphs as a run of their own, in the run's font.
    void take(const QGlyphRun &run, std::vector<Stretch> *out)
    {
        for (Part &part : m_parts) {
            QGlyphRun piece;
            piece.setRawFont(run.rawFont());
            piece.setFlags(run.flags());
            piece.setGlyphIndexes(part.glyphs);
            piece.setPositions(part.positions);
            out->push_back({part.colour, {piece}});
        }
    }

private:
    struct Part
    {
        QColor colour;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    qsizetype m_glyphs;
    std::vector<Part> m_parts;
    std::vector<Part>::iterator m_last = m_parts.end();
};

// The glyphs of a line of text that runs left to right come one for each
// character that draws one, in the characters' order, unless a ligature or
// an accent composed with its letter joins two: asked for once, they are
// shared out among the colours of their characters. False when they do not
// match the characters one for one.
bool colourByCharacter(const QTextLine &line, QStringView text, CharacterColours *colours, std::vector<Stretch> *out)
{
    const int from = line.textStart();
    const int to = std::min(from + line.textLength(), int(text.size()));
    // The spaces that a line wraps after belong to it, but are not drawn.
    qsizetype characters = 0;
    qsizetype spacesAtEnd = 0;
    for (int at = from; at < to; at = nextCharacter(text, at)) {
        if (drawsNoGlyph(text[at]))
            continue;
        ++characters;
        spacesAtEnd = text[at].isSpace() && text[at] != QChar::Nbsp ? spacesAtEnd + 1 : 0;
    }
    const QList<QGlyphRun> runs = line.glyphRuns(from, to - from);
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : runs)
        glyphs += run.glyphIndexes().size();
    if (glyphs != characters && glyphs != characters - spacesAtEnd)
        return false;

    int at = from;
    for (const QGlyphRun &run : runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        RunColours parts(indexes.size());
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            while (drawsNoGlyph(text[at]))
                ++at;
            const QColor *colour = colours->at(at);
            at = nextCharacter(text, at);
            if (colour)
                parts.add(*colour, indexes[i], positions[i]);
        }
        parts.take(run, out);
    }
    return true;
}

// Each stretch of one colour asked for alone, which costs the layout a walk
// from the start of the text it shaped at once for each of them.
class LineColours
{
public:
    LineColours(const QTextLine &line, const std::vector<Range> &owned, std::vector<Stretch> *out)
        : m_line(line)
        , m_owned(owned)
        , m_out(out)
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

void colourByStretch(const QTextLine &line, std::vector<Span>::const_iterator span,
                     std::vector<Span>::const_iterator spansEnd, const std::vector<Range> &owned,
                     const HighlightTheme &theme, const QColor &plain, std::vector<Stretch> *out)
{
    const int from = line.textStart();
    const int to = from + line.textLength();
    LineColours colours(line, owned, out);
    int at = from;
    for (auto s = span; s != spansEnd && s->start < to; ++s) {
        const int start = std::max(s->start, from);
        const int end = std::min(s->start + s->length, to);
        colours.add(at, start, plain);
        colours.add(start, end, theme.colour(s->kind));
        at = end;
    }
    colours.add(at, to, plain);
}

} // namespace

namespace ColouredLayout {

void draw(const QTextLayout &layout, QStringView text, QPainter *painter, const QPointF &position,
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
    const bool inOrder = layout.textOption().textDirection() != Qt::RightToLeft && !mayRunRightToLeft(text);
    CharacterColours colours(spans, owned, theme, plain);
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
        span = std::partition_point(span, spans.end(), [from](const Span &s) { return s.start + s.length <= from; });
        if (!inOrder || !colourByCharacter(line, text, &colours, &stretches))
            colourByStretch(line, span, spans.end(), owned, theme, plain, &stretches);
    }

    // The layout draws the selections and their text; the rest of its text
    // it draws with no pen, and the stretches then draw it in colour. With
    // no selection it has nothing to draw, yet it is still asked to draw, at
    // a place where it has no line: only drawing makes a layout let go of
    // its glyphs, and walking its lines to let go of them otherwise would
    // cost as much as asking for the glyphs did.
    painter->setPen(Qt::NoPen);
    if (selections.isEmpty() && layout.formats().isEmpty())
        layout.draw(painter, position, {}, QRectF(origin.x(), origin.y() - 2, 1, 1));
    else
        layout.draw(painter, position, selections, clip);
    for (const Stretch &stretch : stretches) {
        painter->setPen(stretch.colour);
        for (const QGlyphRun &run : stretch.glyphs)
            painter->drawGlyphRun(origin, run);
    }
    painter->setPen(pen);
}

} // namespace ColouredLayout

#pragma once

#include "platform/syntax/HtmlScanner.h"

#include <QColor>
#include <QTextCharFormat>

#include <array>
#include <vector>

class QPalette;

// The colours of the kinds of source text: a few, each readable on the
// palette's base colour, from a set for light and one for dark palettes.
class HighlightTheme
{
public:
    HighlightTheme();
    static HighlightTheme forPalette(const QPalette &palette);

    // Invalid for plain text, which keeps the palette's text colour.
    QColor colour(HtmlScanner::Kind kind) const { return m_colours[size_t(kind)]; }
    const QTextCharFormat &format(HtmlScanner::Kind kind) const { return m_formats[size_t(kind)]; }
    QColor base() const { return m_base; }

    // The WCAG contrast ratio of two colours, from 1 to 21.
    static double contrast(const QColor &one, const QColor &other);

    // Gives each kind its colour's number in table, from 1 (0 is the
    // text's own colour), as a writer of markup with a colour table wants.
    std::array<int, HtmlScanner::KindCount> colourTable(std::vector<unsigned> *rgb) const;

private:
    explicit HighlightTheme(const QColor &base);

    QColor m_base;
    std::array<QColor, HtmlScanner::KindCount> m_colours;
    std::array<QTextCharFormat, HtmlScanner::KindCount> m_formats;
};

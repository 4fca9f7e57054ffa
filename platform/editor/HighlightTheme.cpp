/*
 * Picks a readable foreground colour for each scanner kind on a given base colour. The base's WCAG
 * relative luminance chooses the light or dark hex of each kind's role. Each colour is then
 * stepped away from the base until its contrast ratio reaches 4.5; plain text gets none and stays
 * invalid. colourTable turns the chosen colours into a numbered list of distinct RGB values.
 */
#include "platform/editor/HighlightTheme.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

using Kind = HtmlScanner::Kind;

// The least contrast that text needs to stay readable.
constexpr double ReadableContrast = 4.5;

// Hex strings for light and dark bases; both null means the kind keeps the text colour.
struct Role
{
    const char *light;
    const char *dark;
};

// Kinds that play the same part in HTML, CSS and script share a colour.
Role roleOf(Kind kind)
{
    switch (kind) {
    case Kind::Tag:
    case Kind::Selector:
        return {"#0b4f9c", "#6cb6ff"};
    case Kind::AttributeName:
    case Kind::Property:
        return {"#8a3b00", "#f0a860"};
    case Kind::AttributeValue:
    case Kind::String:
    case Kind::Value:
        return {"#1d6b12", "#8fd18f"};
    case Kind::Comment:
        return {"#646464", "#a0a0a0"};
    case Kind::Doctype:
    case Kind::CData:
        return {"#6f2c91", "#d3a4f5"};
    case Kind::Entity:
    case Kind::Number:
        return {"#8c4400", "#f5c46b"};
    case Kind::Keyword:
    case Kind::AtRule:
        return {"#8b0a6e", "#ff9ad8"};
    case Kind::Regex:
        return {"#a31515", "#ff9a8a"};
    case Kind::Plain:
        break;
    }
    return {nullptr, nullptr};
}

double luminance(const QColor &colour)
{
    const auto channel = [](double value) {
        // This is the WCAG sRGB channel linearisation: white gives luminance 1, black gives 0.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// A base colour that is neither white nor black could leave a colour of the
// set short of the contrast; it is moved away from the base until it has it.
QColor readableOn(QColor colour, const QColor &base, bool dark)
{
    // Each step makes the colour 10% lighter on dark bases or darker on light ones, for at most 40
    // steps; if it is still short, it becomes white or black.
    for (int step = 0; step < 40 && HighlightTheme::contrast(colour, base) < ReadableContrast; ++step)
        colour = dark ? colour.lighter(110) : colour.darker(110);
    if (HighlightTheme::contrast(colour, base) < ReadableContrast)
        colour = dark ? QColor(Qt::white) : QColor(Qt::black);
    return colour;
}

} // namespace

HighlightTheme::HighlightTheme()
    : HighlightTheme(QColor(Qt::white))
{
}

HighlightTheme::HighlightTheme(const QColor &base)
    : m_base(base)
{
    // A luminance below 0.18 counts as dark; white, with luminance 1, takes the light set.
    const bool dark = luminance(base) < 0.18;
    for (int kind = 0; kind < HtmlScanner::KindCount; ++kind) {
        const Role role = roleOf(Kind(kind));
        if (!role.light)
            continue;
        const QColor colour = readableOn(QColor(QLatin1String(dark ? role.dark : role.light)), base, dark);
        m_colours[size_t(kind)] = colour;
        m_formats[size_t(kind)].setForeground(colour);
    }
}

HighlightTheme HighlightTheme::forPalette(const QPalette &palette)
{
    return HighlightTheme(palette.color(QPalette::Active, QPalette::Base));
}

double HighlightTheme::contrast(const QColor &one, const QColor &other)
{
    const double a = luminance(one);
    const double b = luminance(other);
    // Adding 0.05 keeps the ratio finite: white on black gives 1.05 / 0.05 = 21, and a colour on
    // itself gives 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::array<int, HtmlScanner::KindCount> HighlightTheme::colourTable(std::vector<unsigned> *rgb) const
{
    std::array<int, HtmlScanner::KindCount> numbers{};
    rgb->clear();
    for (int kind = 0; kind < HtmlScanner::KindCount; ++kind) {
        const QColor colour = m_colours[size_t(kind)];
        if (!colour.isValid())
            continue;
        const unsigned value = colour.rgb() & 0xFFFFFF;
        // Kinds with the same colour, such as Tag and Selector, share one entry and one number;
        // the first colour added is number 1.
        auto found = std::find(rgb->begin(), rgb->end(), value);
        if (found == rgb->end())
            found = rgb->insert(rgb->end(), value);
        numbers[size_t(kind)] = int(found - rgb->begin()) + 1;
    }
    return numbers;
}

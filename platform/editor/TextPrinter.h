#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

class QPrinter;

// Prints plain text on a printer: in the given font, wrapped to the width
// inside the page's margins and broken into as many pages as it needs.
namespace TextPrinter {

// A stretch of the text printed in a colour of its own.
struct Run
{
    int start;
    int length;
    QColor colour;
};

// tabStop is the distance between tab stops in the screen's pixels, as an edit
// control measures it; the layout scales it to the printer's resolution.
// False when the printer cannot take a job or a page cannot be started.
// Runs, in the order of the text, give stretches of it their colours.
bool print(QPrinter *printer, const QString &text, const QFont &font, qreal tabStop, const std::vector<Run> &runs = {});

} // namespace TextPrinter

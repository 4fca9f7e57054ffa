#include "platform/editor/TextPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace {

// A PDF printer with no file to write fails to start and then refuses every
// later change of its settings, so such a job is never begun.
bool canStart(const QPrinter *printer)
{
    if (!printer || !printer->isValid() || printer->printerState() == QPrinter::Active)
        return false;
    return printer->outputFormat() != QPrinter::PdfFormat || !printer->outputFileName().isEmpty();
}

// Each line is a block, and a block's position is its offset in the text.
void colour(QTextDocument *document, const std::vector<TextPrinter::Run> &runs)
{
    auto run = runs.begin();
    for (QTextBlock block = document->begin(); block.isValid() && run != runs.end(); block = block.next()) {
        const int start = block.position();
        const int end = start + block.length();
        QList<QTextLayout::FormatRange> ranges;
        for (; run != runs.end() && run->start < end; ++run) {
            const int from = std::max(run->start, start);
            const int to = std::min(run->start + run->length, end);
            QTextCharFormat format;
            format.setForeground(run->colour);
            if (to > from)
                ranges.append({from - start, to - from, format});
            // A run that goes on into the next line is met again there.
            if (run->start + run->length > end)
                break;
        }
        block.layout()->setFormats(ranges);
    }
}

} // namespace

bool TextPrinter::print(QPrinter *printer, const QString &text, const QFont &font, qreal tabStop,
                        const std::vector<Run> &runs)
{
    if (!canStart(printer))
        return false;

    // Laid out on the printer itself, so that every measure is in its pixels
    // and the font keeps its size in points.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(printer);
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(tabStop);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    colour(&document, runs);
    // The printer's pixels already lie inside the page margins.
    const qreal pageHeight = printer->height();
    document.setPageSize(QSizeF(printer->width(), pageHeight));
    document.documentLayout()->documentSize();

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // Line by line rather than a page's rectangle at a time: the layout moves a
    // line that would cross the foot of a page to the next one, but its
    // paragraph still overlaps both pages and would be drawn on each.
    int page = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QPointF origin = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int linePage = int((origin.y() + line.y()) / pageHeight);
            for (; page < linePage; ++page) {
                if (!printer->newPage()) {
                    painter.end();
                    return false;
                }
            }
            line.draw(&painter, origin - QPointF(0, page * pageHeight));
        }
    }
    return painter.end();
}

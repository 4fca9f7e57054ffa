#include "platform/text/BlockMarks.h"

#include <QTextBlock>
#include <QTextBlockFormat>

namespace {

constexpr int ContinuesLineProperty = QTextFormat::UserProperty + 1;
constexpr int GroupsLinesProperty = QTextFormat::UserProperty + 2;

} // namespace

namespace BlockMarks {

bool continuesLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(ContinuesLineProperty);
}

Marks marks(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    return {format.boolProperty(GroupsLinesProperty), format.boolProperty(ContinuesLineProperty)};
}

bool groupsLines(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(GroupsLinesProperty);
}

// A mark that is off is left out, so that a plain block keeps the default
// format that the control gives blocks of its own.
QTextBlockFormat format(bool groupsLines, bool continuesLine)
{
    QTextBlockFormat format;
    if (groupsLines)
        format.setProperty(GroupsLinesProperty, true);
    if (continuesLine)
        format.setProperty(ContinuesLineProperty, true);
    return format;
}

} // namespace BlockMarks

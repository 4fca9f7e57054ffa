#pragma once

#include <QStringView>
#include <functional>

class QTextBlock;
class QTextDocument;

// A block that a load put in can remember where its text began in the text
// loaded; any change to it makes it forget. A save can then take the blocks
// that are still as they came from the file's own bytes, without reading
// their text.
namespace BlockOrigins {

void remember(QTextBlock block, qsizetype index);
// Every block with a character between the two positions, or the break
// after it, forgets.
void forget(QTextDocument *document, int from, int to);

// Like BlockText::read over the whole document, except that each stretch of
// blocks that still follow each other as they were loaded, breaks between
// them included, goes to keep instead, as the range of the loaded text that
// it holds.
void read(const QTextDocument *document, const std::function<void(QStringView)> &take,
          const std::function<void(qsizetype from, qsizetype to)> &keep);

} // namespace BlockOrigins

#pragma once

#include <QByteArray>

// Writes made-up but realistic HTML in UTF-8: a head with style and script,
// then chapters of nested sections, cards, lists and tables, with attributes,
// inline styles and scripts, entities, comments and text in several scripts
// (accented Latin, Greek, Cyrillic, Japanese, emoji). Lines are indented by
// depth and wrapped at about 80 characters. The same size always gives the
// same bytes.
namespace HtmlGenerator {

// About `bytes` bytes; the document is closed properly, so it ends a little
// past that size.
QByteArray document(qint64 bytes);

// The same document with no comment in it, and so nothing that ends one:
// a comment opened anywhere runs to its end.
QByteArray uncommented(qint64 bytes);

// The same kind of document written as a single line, the way minified pages
// come: no line break at all.
QByteArray singleLine(qint64 bytes);

} // namespace HtmlGenerator

#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The character set that an HTML file names for itself in a <meta> tag, as a
// browser reads it: only the first 1024 bytes count.
namespace CharsetDeclaration {

constexpr qsizetype ScanLength = 1024;

// The label as written ("windows-1252"), or empty when there is none.
QByteArray find(QByteArrayView bytes);

} // namespace CharsetDeclaration

#pragma once

#include <QByteArray>
#include <QString>

// How a document's bytes map to its text, remembered at load so that saving an
// unchanged document writes the very same bytes.
struct TextFormat
{
    QByteArray encoding = "UTF-8"; // a name QStringConverter knows
    bool byteOrderMark = false;
    QString lineEnding = QStringLiteral("\n");

    bool operator==(const TextFormat &other) const
    {
        return encoding == other.encoding && byteOrderMark == other.byteOrderMark && lineEnding == other.lineEnding;
    }
};

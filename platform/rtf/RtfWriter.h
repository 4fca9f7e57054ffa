#pragma once

#include "platform/rtf/RtfFont.h"

#include <QString>
#include <QStringView>

#include <functional>

// Writes plain text as a complete RTF 1.x document in one font. Everything the
// markup cannot carry as it stands goes out as an escape that RtfReader reads
// back to the same character, so text survives the trip unchanged.
namespace RtfWriter {

QString write(const QString &text, const RtfFont &font);

// The same for a text given in pieces, so that a large selection need not be
// copied out whole first: pieces(take) calls take with each piece in turn,
// and length is about how many characters they hold.
using Pieces = std::function<void(const std::function<void(QStringView)> &take)>;
QString write(const Pieces &pieces, qsizetype length, const RtfFont &font);

} // namespace RtfWriter

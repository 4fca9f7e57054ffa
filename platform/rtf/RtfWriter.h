#pragma once

#include "platform/rtf/RtfFont.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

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

// The same in colours: colours are the colour table's entries as 0xRRGGBB,
// and runs(take) calls take with each run of text and the number of its
// colour in that table, from 1, or 0 for the reader's own text colour.
using ColouredRuns = std::function<void(const std::function<void(QStringView text, int colour)> &take)>;
QString write(const ColouredRuns &runs, qsizetype length, const RtfFont &font, const std::vector<unsigned> &colours);

} // namespace RtfWriter

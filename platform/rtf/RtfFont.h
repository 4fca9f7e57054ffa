#pragma once

#include <QString>

// The font that a written document names in its font table: only what the
// markup says of it, so that the codec needs no font machinery.
struct RtfFont
{
    QString family;
    // In points; 0 leaves the size to the reader.
    qreal pointSize = 0;
    bool fixedPitch = false;
};

/*
 * Red, green and blue come from the low three bytes; the top byte is dropped.
 */
#include "platform/forms/OleColor.h"

namespace OleColor {

QColor toQColor(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace OleColor

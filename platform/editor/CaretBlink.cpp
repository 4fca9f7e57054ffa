#include "platform/editor/CaretBlink.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace CaretBlink {

void limitToOncePerSecond()
{
    // The flash time is a whole on-off cycle; 0 means the user turned blinking
    // off, which stays so. The blink runs on a coarse timer, which may fire up
    // to a twentieth of its interval early, so each half is a little longer
    // than a second.
    constexpr int BlinkCycle = 2200;
    QStyleHints *hints = QGuiApplication::styleHints();
    if (hints->cursorFlashTime() > 0 && hints->cursorFlashTime() < BlinkCycle)
        hints->setCursorFlashTime(BlinkCycle);
}

} // namespace CaretBlink

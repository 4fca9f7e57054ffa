#include "platform/CaretBlink.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace CaretBlink {

void limitToOncePerSecond()
{
    // The flash time is a whole on-off cycle; 0 means the user turned blinking
    // off, which stays so.
    constexpr int OncePerSecondCycle = 2000;
    QStyleHints *hints = QGuiApplication::styleHints();
    if (hints->cursorFlashTime() > 0 && hints->cursorFlashTime() < OncePerSecondCycle)
        hints->setCursorFlashTime(OncePerSecondCycle);
}

} // namespace CaretBlink

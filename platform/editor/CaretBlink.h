#pragma once

// The text caret's blink is the one timer that runs while the editor sits
// idle; it is slowed so that it wakes the program at most once a second.
namespace CaretBlink {

void limitToOncePerSecond();

} // namespace CaretBlink

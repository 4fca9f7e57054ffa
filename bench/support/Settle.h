#pragma once

#include <QString>

class QWidget;

// Drives the event loop the way a user's session would, so that a figure
// covers everything up to the moment the user sees the result. Each call
// gives up after timeoutMs and then returns false.
namespace Settle {

constexpr int DefaultTimeoutMs = 300000;

// Returns once `widget` has been painted after the call began, without asking
// for a repaint: the caller has just changed something that needs one.
bool untilPainted(QWidget *widget, int timeoutMs = DefaultTimeoutMs);

// The same, but the widget is marked for repaint first, so that it also ends
// when nothing else changed.
bool untilRepainted(QWidget *widget, int timeoutMs = DefaultTimeoutMs);

// Queues a key press and release for `target` behind whatever work is already
// waiting, as a real keystroke would be, and returns once the release has
// been handled and every repaint it asked for is done. Widgets repaint
// through queued requests, so nothing is painted that the key did not ask for.
bool typeKey(QWidget *target, int key, const QString &text, int timeoutMs = DefaultTimeoutMs);

// Handles whatever is already waiting, without waiting for more.
void drain();

// Runs the event loop for the given time.
void idle(int ms);

} // namespace Settle

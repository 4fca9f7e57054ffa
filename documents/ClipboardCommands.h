#pragma once

class QWidget;

// The main window's Cut, Copy and Paste commands. The selection travels as RTF
// in the clipboard's plain-text format. Each acts on the active child window;
// where that is no document (a browser window, or no window at all) there is
// no edit control, every step is skipped and nothing changes.
namespace ClipboardCommands {

void Copy(QWidget *activeChild);
// Two steps, each on its own: the copy, then the selection's removal.
void Cut(QWidget *activeChild);
void Paste(QWidget *activeChild);

} // namespace ClipboardCommands

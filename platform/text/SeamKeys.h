#pragma once

class QKeyEvent;
class QTextCursor;
class TextModel;

// The editing keys near a seam between pieces of one line. The control's own
// handling would delete a seam as if it were a character, or merge an empty
// block into its neighbour the wrong way round (see BlockText::tidyCuts), so
// near a seam these keys are carried out here, each as one step of the undo
// history that leaves no empty block beside a seam.
namespace SeamKeys {

// False for a key that is none of them, which the control then handles.
bool edit(TextModel &model, QTextCursor &cursor, const QKeyEvent *event);

// Whether the key types text: what the control itself would insert for it.
bool typesText(const QKeyEvent *event);

} // namespace SeamKeys

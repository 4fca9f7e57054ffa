#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QKeyEvent;
class QTextCursor;
class TextModel;
struct TextChange;

// Typing into the lines of a large file, which share blocks (see BlockText).
// The control lays out and paints a whole block after each key, so a key
// typed into a line that shares its block first gives that line, and the
// lines beside it that are painted with it, blocks of their own: this key and
// the ones after it then cost what they would in a small file. That happens
// in the key's own step of the undo history, and only where the key would
// begin a step anyway, so that the history holds the steps it always did.
class LineTyping : public QObject
{
public:
    explicit LineTyping(TextModel *model);

    // Types the key by typeKey, the control's own handling at its caret,
    // when it goes into such a line; false, having done nothing, for any
    // other key. firstShown tells the first position the view shows, which
    // no block may be cut before: the view keeps its place as a block's
    // number and a line in that block.
    bool type(const QTextCursor &caret, const QKeyEvent *event, const std::function<int()> &firstShown,
              const std::function<void()> &typeKey);

private:
    void changed(const TextChange &change);
    QList<int> separatorsToCut(int position, int top) const;

    TextModel *m_model;
    // Where the last change put text, or -1: a key typed there may become part of the
    // change's step.
    int m_changeFrom = -1;
    int m_changeEnd = -1;
};

/*
 * Sorts a key event into an edit kind. Only when the selection touches a block that continues a
 * line does it carry the edit out itself, with the BlockText helpers in one edit block, and return
 * true. Otherwise it returns false and changes nothing. Joins are stepped over so that a delete
 * removes a real character, and empty blocks left beside joins are tidied before and after.
 */
#include "platform/JoinKeys.h"

#include "platform/BlockText.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace {

enum class Edit { None, DeleteBack, DeleteForward, DeleteWordBack, DeleteWordForward, Type };

Edit editOf(const QKeyEvent *event)
{
    // Backspace with Shift alone, or no modifier at all, deletes back whatever the key bindings
    // would match.
    if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier))
        return Edit::DeleteBack;
    if (event->matches(QKeySequence::Delete))
        return Edit::DeleteForward;
    if (event->matches(QKeySequence::Backspace))
        return Edit::DeleteBack;
    if (event->matches(QKeySequence::DeleteStartOfWord))
        return Edit::DeleteWordBack;
    if (event->matches(QKeySequence::DeleteEndOfWord))
        return Edit::DeleteWordForward;
    return JoinKeys::typesText(event) ? Edit::Type : Edit::None;
}

} // namespace

namespace JoinKeys {

bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // A format character counts as typed even with Control held.
    if (c.category() == QChar::Other_Format)
        return true;
    // Otherwise Control, with or without Shift, makes a shortcut, not text.
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c == u'\t'
        || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

bool edit(QTextCursor &cursor, const QKeyEvent *event)
{
    const Edit edit = editOf(event);
    QTextDocument *document = cursor.document();
    if (edit == Edit::None || !BlockText::nearJoin(document, cursor.selectionStart(), cursor.selectionEnd()))
        return false;

    cursor.beginEditBlock();
    // An empty block that some other edit left beside a join goes first, so
    // that the key meets none.
    QTextCursor tidying(document);
    // A separate cursor tidies, so the user's cursor keeps its selection.
    BlockText::tidyJoins(tidying, cursor.selectionStart());
    BlockText::tidyJoins(tidying, cursor.selectionEnd());
    if (!cursor.hasSelection()) {
        switch (edit) {
        case Edit::DeleteBack:
            // From the start of a continuing block this steps to the end of the block before it,
            // so the character deleted is text and not the join.
            cursor.setPosition(BlockText::pastJoinsBackward(document, cursor.position()));
            cursor.deletePreviousChar();
            break;
        case Edit::DeleteForward:
            cursor.setPosition(BlockText::pastJoinsForward(document, cursor.position()));
            cursor.deleteChar();
            break;
        case Edit::DeleteWordBack:
            // Word deletes only select here; the removal below takes the selection away.
            cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case Edit::DeleteWordForward:
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        default:
            break;
        }
    }
    // insert removes any selection before it puts the text in.
    if (edit == Edit::Type)
        BlockText::insert(cursor, event->text());
    else
        cursor.removeSelectedText();
    BlockText::tidyJoins(tidying, cursor.position());
    cursor.endEditBlock();
    return true;
}

} // namespace JoinKeys

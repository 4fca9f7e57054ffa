/*
 * Sorts a key event into one of TextModel's edit kinds and hands it to editNearCut, which declines
 * away from a cut or a change of grouping, so edit is false when either step declines.
 */
#include "platform/text/SeamKeys.h"

#include "platform/text/TextModel.h"

#include <QKeyEvent>

#include <optional>

namespace {

using Edit = TextModel::KeyEdit;

std::optional<Edit> editOf(const QKeyEvent *event)
{
    // Backspace with no modifier but Shift deletes back before any key sequence is tried.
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
    if (SeamKeys::typesText(event))
        return Edit::Type;
    return std::nullopt;
}

} // namespace

namespace SeamKeys {

bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Format characters count as typed whatever the modifiers; otherwise Control, alone or with
    // Shift, marks no text.
    if (c.category() == QChar::Other_Format)
        return true;
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A surrogate pair counts only when both halves are in the event's text.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse || c == u'\t'
        || (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

bool edit(TextModel &model, QTextCursor &cursor, const QKeyEvent *event)
{
    const std::optional<Edit> edit = editOf(event);
    return edit && model.editNearCut(cursor, *edit, event->text());
}

} // namespace SeamKeys

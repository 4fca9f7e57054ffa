/*
 * Moves a location to the top of a combo box's list, removing any equal entry first, so each
 * location appears once.
 */
#include "browser/AddressHistory.h"

#include <QComboBox>

namespace AddressHistory {

int find(const QComboBox *box, const QString &location)
{
    // A linear scan where the first match wins.
    for (int position = 0; position < box->count(); ++position) {
        if (box->itemText(position) == location)
            return position;
    }
    return -1;
}

void enter(QComboBox *box, const QString &location)
{
    const int found = find(box, location);
    if (found >= 0)
        box->removeItem(found);
    box->insertItem(0, location);
}

} // namespace AddressHistory

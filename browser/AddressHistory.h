#pragma once

#include <QString>

class QComboBox;

// The address box's list: most recent first, each location once.
namespace AddressHistory {

// Position of the first entry equal to location (whole, exact, case-sensitive),
// searching from the top; -1 when there is none.
int find(const QComboBox *box, const QString &location);

// Puts a location just reached at the top: an entry already equal to it moves
// there, the others keep their order.
void enter(QComboBox *box, const QString &location);

} // namespace AddressHistory

#pragma once

#include "platform/db/SavedBill.h"

#include <QList>
#include <QString>

#include <functional>

namespace db {

// Saves the program reported saved that a server which took over the set (a promoted standby)
// does not hold: the standby had not received them when the old server stopped. The connection
// finds them once it reaches such a server; the program tells its clerk.
namespace LostSaves {

// Told the set's name and the saves; called on the thread of the connection that found them.
using Teller = std::function<void(const QString& set, const QList<SavedBill>& lost)>;
void setTeller(Teller teller);
// False where nothing has been set to tell them.
bool tell(const QString& set, const QList<SavedBill>& lost);

// What the clerk is told of them.
QString text(const QList<SavedBill>& lost);

} // namespace LostSaves

} // namespace db

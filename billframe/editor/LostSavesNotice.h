#pragma once

#include "platform/db/SavedBill.h"

#include <QList>

// Tells the clerk of the saves a server that took over the set lacks (db::LostSaves), on the
// windows' thread, and lets each bill editor that still holds one of them offer to save it again.
namespace LostSavesNotice {

// From now on, for the whole program.
void install();
void show(const QList<db::SavedBill>& lost);

} // namespace LostSavesNotice

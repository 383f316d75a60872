#pragma once

#include "basedata/ItemClass.h"

// The view of an operator's own accounting-item class and the fields its lists offer (the
// tblViewDesc rows of list type 6000 + class id): one column per dictionary field, a linked
// field also by its entry's name ("<field>Name"), the parent category's name and the lock
// flag, as the views of the classes that come with the program have them.
namespace basedata::classview {

QString viewName(int classId);

// Re-creates both from the class's dictionary; call inside the transaction that changed it.
void refresh(db::Connection& connection, const ItemClass& itemClass);
// Drops the view, which a column of the class table may not be dropped under.
void drop(db::Connection& connection, int classId);

} // namespace basedata::classview

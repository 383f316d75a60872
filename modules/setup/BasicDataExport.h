#pragma once

#include "basedata/ItemClass.h"
#include "platform/sheet/SheetTable.h"

// The sheet the basic-data export writes: one heading row, then each unlocked category and
// item of the class once, in tree order (a category before what lies under it). Item rows hold
// their field values, linked fields by the entry's name, and for goods the opening quantity
// and amount (0 without an initial row); category rows their code, name, "是" and parent.
namespace basicexport {

constexpr const char* SheetName = "Sheet1";

// Throws db::DbError.
sheet::SheetTable build(db::Connection& connection, const basedata::ItemClass& itemClass);

} // namespace basicexport

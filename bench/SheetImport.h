#pragma once

#include "platform/db/Connection.h"
#include "platform/sheet/SheetTable.h"

// Imports `table`, its columns in the export's order, in append mode into class `classId` of
// the set on `c`, as the wizard does; throws where a row is refused.
void importWholeSheet(db::Connection& c, int classId, const sheet::SheetTable& table);

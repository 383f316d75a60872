#pragma once

#include "billframe/journal/BillSelection.h"

#include <QString>

struct BillModuleState;

// A module's bill query: the query dialog, then the journal of what it found, modal, until the
// operator closes them; both as the module profile's journal settings say. `selectionMode` 0 is the normal journal; 1 offers only 追加 and 2 only
// 下推, for a module that chooses bills; `extraWhere` (code-owned, beginning " AND ") narrows
// every query. Returns what 追加 or 下推 chose, also left in the state's gSelectedIds and
// gSelectedEntryIds; nothing is carried over from an earlier query.
BillSelection openBillQuery(BillModuleState& state, int selectionMode, const QString& extraWhere = QString());

#pragma once

#include <QString>

namespace db { class Connection; }

namespace billview {

// The view a bill kind is read through (vGIn for kind 1, ...); empty for an unknown kind.
QString viewNameOfKind(int kind);

// Drops and re-creates the bill-kind view of `kind` from the layout rows of that kind and
// rewrites its field captions in tblViewDesc. Runs inside the caller's transaction.
void recreateBillKindView(db::Connection& connection, int kind);

} // namespace billview

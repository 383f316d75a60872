#pragma once

namespace db { class Connection; }

// Brings an account set written by an earlier build of this data version up to the current
// schema: columns and tables added since then are added, empty, so the set reads as before. Runs at
// log-in; throws db::DbError when the set cannot be changed.
namespace AccountSetUpgrade {

void run(db::Connection& connection);

} // namespace AccountSetUpgrade

#pragma once

#include <functional>

namespace db { class Connection; }

namespace backgroundquery {

// Runs `work` in a worker thread on a connection of its own to the session's account set (on a
// server, one kept from run to run), while the calling thread's event loop keeps the windows
// painting; returns when it has finished.
// Rethrows what the work threw (db::DbError; also a refused open).
void run(const std::function<void(db::Connection&)>& work);

} // namespace backgroundquery

#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace db { class Connection; }

namespace backgroundquery {

// Runs `work` in a worker thread on a connection of its own to the session's account set (on a
// server, one kept from run to run), while the calling thread's event loop keeps the windows
// painting; returns when it has finished.
// Rethrows what the work threw (db::DbError; also a refused open).
void run(const std::function<void(db::Connection&)>& work);

// The same for work the operator may stop: once it has run a moment, a window over `parent`
// says `text` and offers 取消, which stops the statement under way and the work with it. False
// when 取消 stopped it, whatever the work failed with then.
bool runCancellable(QWidget* parent, const QString& text, const std::function<void(db::Connection&)>& work);

} // namespace backgroundquery

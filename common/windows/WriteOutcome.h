#pragma once

#include <QString>

class QWidget;
namespace db {
class Connection;
class DbError;
}

// Learns by itself whether a write whose commit's answer was lost (a cut network, a server
// that crashed or restarted) is in the set, from the key the write stored with its rows: no
// operator is asked to guess. A server that cannot be reached yet, or is still recovering, is
// waited for a bounded time, in a window that says so and offers 取消.
namespace WriteOutcome {

enum class Found { Stored, NotStored, Unknown };

// `what` names the work for the window ("保存", "审核", …). A file is looked at once: it has
// nothing to wait for.
Found learn(QWidget* parent, db::Connection& connection, const QString& key, const QString& what);

// What the operator is told when it could not be learned on `connection`, a server's or a
// file's: why (a server not reached, or one whose writers' turn another transaction still
// holds), that the work stays as it is, and that the program looks again when it is asked for
// once more.
QString unknownText(const QString& what, db::Connection& connection);

// A write failed with `failure` on `connection`. Returns nothing where only its answer was lost
// and it is in the set after all: the work is done. Otherwise the text to tell: `notDone`
// followed by why or, where that cannot be learned yet, that alone. `what` as for learn().
QString afterFailure(QWidget* parent, db::Connection& connection, const db::DbError& failure, const QString& what,
                     const QString& notDone);

} // namespace WriteOutcome

#include "app/login/AccountSetUpgrade.h"

#include "platform/db/Connection.h"

namespace AccountSetUpgrade {

void run(db::Connection& connection)
{
    // The place of a freed number in the reuse order the administrator sets (empty: the number).
    if (!connection.columnExists(QStringLiteral("tblBillNoAdd"), QStringLiteral("fposition")))
        connection.execute(QStringLiteral("ALTER TABLE tblBillNoAdd ADD COLUMN fposition INTEGER"));
    // What first-in-first-out runs that refused an item left unpriced.
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tblFifoRestart "
                                      "(fitemid INTEGER PRIMARY KEY, fbegindate TEXT NOT NULL, fenddate TEXT NOT NULL)"));
}

} // namespace AccountSetUpgrade

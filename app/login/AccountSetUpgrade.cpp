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
    // Bill numbers are looked up without regard to ASCII case. The index is no unique one: an
    // earlier build may have stored numbers that differ only in case, and the save's own check
    // keeps new ones apart.
    connection.execute(QStringLiteral("DROP INDEX IF EXISTS ix_icstockbill_fbillno"));
    connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_icstockbill_fbillno_nocase ON icstockbill (fbillno COLLATE NOCASE)"));
    // Each save looks for the stock rows left empty through this.
    connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tblTimeStock_empty ON tblTimeStock (fitemid) "
                                      "WHERE fqty = 0 AND famount = 0"));
}

} // namespace AccountSetUpgrade

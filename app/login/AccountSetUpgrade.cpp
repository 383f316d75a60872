#include "app/login/AccountSetUpgrade.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetMark.h"
#include "platform/db/WriteKeys.h"

namespace AccountSetUpgrade {

namespace {

// A server set made before its own functions were marked safe for the server's parallel workers
// gains the marks, so that its reports may share their work out. Only their owner may mark them;
// a log-in under another role leaves them as they are.
void markServerFunctionsParallelSafe(db::Connection& connection)
{
    const db::Recordset unmarked = connection.query(QStringLiteral(
        "SELECT p.oid::regprocedure::text, p.prokind FROM pg_proc AS p "
        "WHERE p.pronamespace = current_schema()::regnamespace AND p.proparallel <> 's' "
        "AND p.proname IN ('ifnull', 'isnull', 'year', 'month', 'day', 'julianday', 'round', 'total', "
        "'pragma_table_info', 'iif', 'hex', 'json_each', 'group_concat_step') AND pg_has_role(p.proowner, 'USAGE')"));
    if (unmarked.rows().isEmpty())
        return;
    // The set alone: a second program logging in meanwhile then finds nothing left to mark.
    db::Transaction tx(connection);
    for (const QVariantList& row : unmarked.rows()) {
        if (row.at(1).toString() == QLatin1String("a"))
            connection.execute(QStringLiteral(
                "CREATE OR REPLACE AGGREGATE total(double precision) (sfunc = float8pl, stype = double precision, "
                "initcond = '0', combinefunc = float8pl, parallel = safe)"));
        else
            connection.execute(QStringLiteral("ALTER FUNCTION %1 PARALLEL SAFE").arg(row.at(0).toString()));
    }
    tx.commit();
}

// A set made before it carried a mark gains the table, with the same mark 0 that its absence
// stood for, so no program logged in meanwhile finds its writes refused. On a server, a role
// that may not make tables leaves it to the set's owner; the set then reads as mark 0 still.
void addSetMarkWherePossible(db::Connection& connection)
{
    const QString table = QStringLiteral("tblSetMark");
    if (connection.tableExists(table)
        || (connection.isServer()
            && !connection.scalar(QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')")).toBool()))
        return;
    // The set alone: a second program logging in meanwhile then finds it made.
    db::Transaction tx(connection);
    if (!connection.tableExists(table))
        db::SetMark::addTable(connection);
    tx.commit();
}

void addIndexWhereMissing(db::Connection& connection, const QString& name, const QString& on)
{
    if (!connection.indexExists(name))
        connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(name, on));
}

void addWhatIsMissing(db::Connection& connection)
{
    // Each change is made only where it is missing: on a server even an index that exists
    // already would wait for every save under way, and hold up every save after it meanwhile.
    // The place of a freed number in the reuse order the administrator sets (empty: the number).
    if (!connection.columnExists(QStringLiteral("tblBillNoAdd"), QStringLiteral("fposition")))
        connection.execute(QStringLiteral("ALTER TABLE tblBillNoAdd ADD COLUMN fposition INTEGER"));
    // What first-in-first-out runs that refused an item left unpriced.
    if (!connection.tableExists(QStringLiteral("tblFifoRestart")))
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tblFifoRestart "
                                          "(fitemid INTEGER PRIMARY KEY, fbegindate TEXT NOT NULL, fenddate TEXT NOT NULL)"));
    // Where a write's answer is lost, its key tells whether it is in the set.
    if (!connection.tableExists(db::WriteKeys::table())) {
        connection.execute(db::WriteKeys::tableDefinition());
        connection.lookForWriteKeys();
    }
    // Bill numbers are looked up without regard to ASCII case. The index is no unique one: an
    // earlier build may have stored numbers that differ only in case, and the save's own check
    // keeps new ones apart.
    if (connection.indexExists(QStringLiteral("ix_icstockbill_fbillno")))
        connection.execute(QStringLiteral("DROP INDEX IF EXISTS ix_icstockbill_fbillno"));
    addIndexWhereMissing(connection, QStringLiteral("ix_icstockbill_fbillno_nocase"),
                         QStringLiteral("icstockbill (fbillno COLLATE NOCASE)"));
    // Each save looks for the stock rows left empty through this.
    addIndexWhereMissing(connection, QStringLiteral("ix_tblTimeStock_empty"),
                         QStringLiteral("tblTimeStock (fitemid) WHERE fqty = 0 AND famount = 0"));
    addSetMarkWherePossible(connection);
    if (connection.isServer())
        markServerFunctionsParallelSafe(connection);
}

} // namespace

void run(db::Connection& connection)
{
    try {
        // An index added to a large set's bills takes a while.
        const db::LongWork upgrading(connection);
        addWhatIsMissing(connection);
    } catch (const db::DbError& e) {
        // On a server only the owner of the set's database may add to its structure.
        const QString refused = e.kind() == db::DbError::Kind::Denied
                                    ? db::ServerRoles::ownerRefusal(connection, QStringLiteral("升级账套"))
                                    : QString();
        if (refused.isEmpty())
            throw;
        throw db::DbError(QStringLiteral("此账套是较早的程序写成的，登陆前要先升级。") + refused);
    }
    db::ServerRoles::letClerksIn(connection);
}

} // namespace AccountSetUpgrade

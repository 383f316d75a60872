#include "app/login/AccountSetUpgrade.h"

#include "app/admin/AllKindsSwitch.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/server/ServerRoles.h"
#include "platform/db/SetMark.h"
#include "platform/db/WriteKeys.h"
#include "schema/AccountSetBuilder.h"
#include "schema/ApiSchema.h"

#include <QSet>

#include <algorithm>

namespace AccountSetUpgrade {

namespace {

const QString kSetMark = QStringLiteral("tblSetMark");
const QString kFifoRestart = QStringLiteral("tblFifoRestart");
const QString kFifoLayer = QStringLiteral("tblFifoLayer");
const QString kOldBillNoIndex = QStringLiteral("ix_icstockbill_fbillno");
const QString kBillNoIndex = QStringLiteral("ix_icstockbill_fbillno_nocase");
const QString kEmptyStockIndex = QStringLiteral("ix_tblTimeStock_empty");
const QString kWarehouseStock = QStringLiteral("tblWarehouseStock");
const QString kCustomerPrice = QStringLiteral("tblCustomerPrice");
const QString kBarcodeIndex = QStringLiteral("ix_icitem_fbarcode");
const QString kBarcodeCaseIndex = QStringLiteral("ix_icitem_fbarcode_nocase");
const QString kPayment = QStringLiteral("tblPayment");

const QString kUnmarkedFunctions = QStringLiteral(
    "SELECT p.oid::regprocedure::text, p.prokind FROM pg_proc AS p "
    "WHERE p.pronamespace = 'public'::regnamespace AND p.proparallel <> 's' "
    "AND p.proname IN ('ifnull', 'isnull', 'year', 'month', 'day', 'julianday', 'round', 'total', "
    "'pragma_table_info', 'iif', 'hex', 'json_each', 'group_concat_step') AND pg_has_role(p.proowner, 'USAGE')");

// A set that keeps all its kinds since before the 销售出库单's selling price, the 盘点单's book and
// counted quantities and the right to see a sale's cost were brought with the option.
const QString kAllKindsRowsMissing = QStringLiteral(
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM tblSystemInfo WHERE ftypeid = ? AND fvalue <> '0') "
    "AND ((SELECT count(*) FROM tblSystemPrivillenge WHERE fitemid = 185) = 0 "
    "OR (SELECT count(*) FROM tblBillInfoEntry WHERE (ftypeid = 4 AND fCol = 11) OR (ftypeid = 5 AND fCol IN (10, 11))) < 3 "
    "OR NOT EXISTS (SELECT 1 FROM tblFindInfoEntry WHERE ftypeid = 4 AND lower(fFieldName) = 'famounttax')) "
    "THEN 1 ELSE 0 END");

// What the set already has of what an upgrade adds, read in one exchange: a set that has it all
// costs the log-in no more.
struct Found {
    bool billNoPosition = false;
    bool barcode = false;      // icitem has its fbarcode column
    bool salePrice = false;    // icstockbillentry has its fSalePrice column
    bool allKindsRowsMissing = false;   // the option is on, but rows a later build brings with it are not
    QSet<QString> relations;   // of the tables and indexes asked for, lower case
    bool writeKeysNumbered = false;   // on a file: the write keys' table keeps row numbers
    bool mayCreate = true;     // on a server: the role may make tables
    QList<QVariantList> unmarkedFunctions;
    db::Recordset clerksLacking;   // on a server: the clerks' role, where it lacks rights
    db::Recordset api;             // on a server: the program's functions the set has (ApiSchema)

    bool has(const QString& relation) const { return relations.contains(relation.toLower()); }
    // Whether the upgrade adds a table or a column, which the clerks' rights and their views
    // over the set then have to follow.
    bool addsToTables() const
    {
        const QStringList tables{kFifoRestart, kFifoLayer, db::WriteKeys::table(), kPayment, kWarehouseStock, kCustomerPrice};
        return !billNoPosition || !barcode || !salePrice || (mayCreate && !has(kSetMark))
               || std::any_of(tables.cbegin(), tables.cend(), [this](const QString& t) { return !has(t); });
    }
};

db::Connection::Statement relationRead(const db::Connection& connection, const QString& name)
{
    if (connection.isServer())
        return {QStringLiteral("SELECT CASE WHEN to_regclass(?) IS NULL THEN 0 ELSE 1 END"),
                {db::Connection::quoteName(name.toLower())}};
    return {QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view', 'index') AND name = ? "
                           "COLLATE NOCASE"),
            {name}};
}

const QStringList kRelations = {kFifoRestart,        kOldBillNoIndex, kBillNoIndex, kEmptyStockIndex, kSetMark,
                                db::WriteKeys::table(), kWarehouseStock, kCustomerPrice,
                                kBarcodeIndex, kFifoLayer, kPayment, kBarcodeCaseIndex};

bool hasColumn(const db::Recordset& columns, const char* name)
{
    for (const QVariantList& row : columns.rows())
        if (row.value(0).toString().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

Found foundIn(const db::Connection& connection, const QList<db::Recordset>& answers)
{
    Found found;
    found.billNoPosition = hasColumn(answers.at(0), "fposition");
    found.salePrice = hasColumn(answers.constLast(), "fSalePrice");
    found.barcode = hasColumn(answers.at(answers.size() - 2), "fbarcode");
    found.allKindsRowsMissing = answers.at(answers.size() - 3).rows().value(0).value(0).toInt() > 0;
    for (qsizetype i = 0; i < kRelations.size(); ++i)
        if (answers.at(i + 1).rows().value(0).value(0).toInt() > 0)
            found.relations.insert(kRelations.at(i).toLower());
    const qsizetype after = kRelations.size();
    if (connection.isServer()) {
        found.mayCreate = answers.at(after + 1).rows().value(0).value(0).toInt() > 0;
        found.unmarkedFunctions = answers.at(after + 2).rows();
        found.clerksLacking = answers.at(after + 3);
        found.api = answers.at(after + 4);
    } else {
        found.writeKeysNumbered = answers.at(after + 1).rows().value(0).value(0).toInt() > 0;
    }
    return found;
}

// A server set made before its own functions were marked safe for the server's parallel workers
// gains the marks, so that its reports may share their work out. Only their owner may mark them;
// a log-in under another role leaves them as they are.
void markServerFunctionsParallelSafe(db::Connection& connection, const QList<QVariantList>& unmarked)
{
    if (unmarked.isEmpty())
        return;
    // The set alone: a second program logging in meanwhile then finds nothing left to mark.
    db::Transaction tx(connection);
    for (const QVariantList& row : unmarked) {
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
void addSetMarkWherePossible(db::Connection& connection, const Found& found)
{
    if (found.has(kSetMark) || !found.mayCreate)
        return;
    // The set alone: a second program logging in meanwhile then finds it made.
    db::Transaction tx(connection);
    if (!connection.tableExists(kSetMark))
        db::SetMark::addTable(connection);
    tx.commit();
}

void addIndexWhereMissing(db::Connection& connection, const Found& found, const QString& name, const QString& on)
{
    if (found.has(name))
        return;
    // An index added to a large set's bills takes a while.
    const db::LongWork indexing(connection);
    connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2").arg(name, on));
}

void addWhatIsMissing(db::Connection& connection, const Found& found)
{
    // Each change is made only where it is missing: on a server even an index that exists
    // already would wait for every save under way, and hold up every save after it meanwhile.
    // The place of a freed number in the reuse order the administrator sets (empty: the number).
    if (!found.billNoPosition)
        connection.execute(QStringLiteral("ALTER TABLE tblBillNoAdd ADD COLUMN fposition INTEGER"));
    // What first-in-first-out runs that refused an item left unpriced.
    if (!found.has(kFifoRestart))
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tblFifoRestart "
                                          "(fitemid INTEGER PRIMARY KEY, fbegindate TEXT NOT NULL, fenddate TEXT NOT NULL)"));
    // The first-in-first-out layers a period close keeps; a set closed before keeps none, and a
    // run after such a close starts from its opening rows.
    if (!found.has(kFifoLayer))
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tblFifoLayer (fyear INTEGER NOT NULL, fperiod INTEGER NOT NULL, "
                                          "fitemid INTEGER NOT NULL, flayer INTEGER NOT NULL, fqty REAL NOT NULL, "
                                          "famount REAL NOT NULL, PRIMARY KEY (fyear, fperiod, fitemid, flayer))"));
    // Where a write's answer is lost, its key tells whether it is in the set.
    if (!found.has(db::WriteKeys::table())) {
        connection.execute(db::WriteKeys::tableDefinition());
        connection.lookForWriteKeys();
    }
    // A file's table, as earlier builds made it, writes two pages a save where one does.
    if (found.writeKeysNumbered)
        db::WriteKeys::dropRowNumbers(connection);
    // Money owed by customers and to suppliers, kept once the set keeps all its bill kinds.
    if (!found.has(kPayment))
        schema::addOwedTables(connection);
    // The quantities per warehouse, kept once the set keeps all its bill kinds; empty until then.
    if (!found.has(kWarehouseStock))
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tblWarehouseStock (fitemid INTEGER NOT NULL, "
                                          "fstockid INTEGER NOT NULL, fqty REAL NOT NULL DEFAULT 0, PRIMARY KEY (fitemid, fstockid))"));
    // The customers' own selling prices; empty until a price list is filled in.
    if (!found.has(kCustomerPrice))
        connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS tblCustomerPrice (fcustomerid INTEGER NOT NULL, "
                                          "fitemid INTEGER NOT NULL, fprice REAL NOT NULL DEFAULT 0, "
                                          "PRIMARY KEY (fcustomerid, fitemid))"));
    // Bill numbers are looked up without regard to ASCII case. The index is no unique one: an
    // earlier build may have stored numbers that differ only in case, and the save's own check
    // keeps new ones apart.
    if (found.has(kOldBillNoIndex))
        connection.execute(QStringLiteral("DROP INDEX IF EXISTS ix_icstockbill_fbillno"));
    addIndexWhereMissing(connection, found, kBillNoIndex, QStringLiteral("icstockbill (fbillno COLLATE NOCASE)"));
    // Each save looks for the stock rows left empty through this.
    addIndexWhereMissing(connection, found, kEmptyStockIndex,
                         QStringLiteral("tblTimeStock (fitemid) WHERE fqty = 0 AND famount = 0"));
    // The goods' barcodes, each naming one item.
    if (!found.barcode)
        connection.execute(QStringLiteral("ALTER TABLE icitem ADD COLUMN fbarcode TEXT DEFAULT ''"));
    if (!found.has(kBarcodeIndex))
        connection.execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ix_icitem_fbarcode ON icitem (fbarcode) "
                                          "WHERE fbarcode <> ''"));
    // Each goods item saved looks for its code among the barcodes without regard to case.
    addIndexWhereMissing(connection, found, kBarcodeCaseIndex, QStringLiteral("icitem (fbarcode COLLATE NOCASE) WHERE fbarcode <> ''"));
    // A sale's line keeps the selling price it was typed at.
    if (!found.salePrice)
        schema::addSalePriceColumn(connection);
    if (found.allKindsRowsMissing)
        schema::addAllKindsRows(connection);
    addSetMarkWherePossible(connection, found);
    markServerFunctionsParallelSafe(connection, found.unmarkedFunctions);
}

} // namespace

QList<db::Connection::Statement> reads(const db::Connection& connection)
{
    QList<db::Connection::Statement> reads{connection.columnsRead(QStringLiteral("tblBillNoAdd"))};
    for (const QString& relation : kRelations)
        reads << relationRead(connection, relation);
    if (connection.isServer())
        reads << db::Connection::Statement{QStringLiteral("SELECT CASE WHEN has_schema_privilege('public', 'CREATE') "
                                                          "THEN 1 ELSE 0 END"), {}}
              << db::Connection::Statement{kUnmarkedFunctions, {}} << db::ServerRoles::clerksRightsRead()
              << schema::ApiSchema::stateRead();
    else
        reads << db::Connection::Statement{db::WriteKeys::rowNumbersRead(), {}};
    // Last, so the places of the reads before them stay as they are.
    reads << db::Connection::Statement{kAllKindsRowsMissing, {AllKindsSwitch::Row}}
          << connection.columnsRead(QStringLiteral("icitem")) << connection.columnsRead(QStringLiteral("icstockbillentry"));
    return reads;
}

void run(db::Connection& connection)
{
    run(connection, connection.queryAll(reads(connection)));
}

void run(db::Connection& connection, const QList<db::Recordset>& answers)
{
    const Found found = foundIn(connection, answers);
    try {
        addWhatIsMissing(connection, found);
    } catch (const db::DbError& e) {
        // On a server only the owner of the set's database may add to its structure.
        const QString refused = e.kind() == db::DbError::Kind::Denied
                                    ? db::ServerRoles::ownerRefusal(connection, QStringLiteral("升级账套"))
                                    : QString();
        if (refused.isEmpty())
            throw;
        throw db::DbError(QStringLiteral("此账套是较早的程序写成的，登陆前要先升级。") + refused);
    }
    if (!connection.isServer())
        return;
    // The program's functions, installed by the owner where they are missing or another
    // program's; the clerks' rights on them go with them. A clerk's log-in leaves them.
    if (schema::ApiSchema::needsInstall(found.api)) {
        schema::ApiSchema::install(connection);
        db::ServerRoles::letClerksIn(connection);
        return;
    }
    // Functions another version of the program installed take other calls, or the same calls
    // meaning other work: a clerk waits for the owner's log-in with this version.
    if (schema::ApiSchema::isOthers(found.api))
        throw db::DbError(QStringLiteral("此账套在服务器上的程序函数是另一个版本的程序安装的，本程序不能通过它们保存。")
                          + db::ServerRoles::ownerRefusal(connection, QStringLiteral("安装本版本的程序函数")));
    // The clerks' rights as the read found them, or, where the upgrade added tables or columns,
    // as they stand now: the owner's default rights let the clerks read a new table whole, cost
    // and the write keys included, and their views over the set lack what was added.
    if (found.addsToTables())
        db::ServerRoles::letClerksIn(connection);
    else
        db::ServerRoles::letClerksIn(connection, found.clerksLacking);
}

} // namespace AccountSetUpgrade

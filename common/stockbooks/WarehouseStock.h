#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariantList>

// The quantity of each goods item in each warehouse (tblWarehouseStock), kept beside the
// current stock while the account set keeps all its bill kinds. Values stay company-wide in
// the current stock; this table holds quantities only. A bill's lines count in its warehouse
// (fstockid1), or in the default warehouse when it names none; a transfer takes from fstockid1
// what it gives fstockid2. Initial stock counts in the warehouse of its row.
namespace WarehouseStock {

// Item and warehouse.
using Place = QPair<qint64, qint64>;
using Quantities = QMap<Place, double>;

// A select of fitemid, fstockid, fqty: every counted balance row and every line of a bill that
// is not cancelled, each with the sign its kind gives it in the warehouse it moves.
QString movementsSql(qint64 defaultStock, QVariantList& params);

// Empties the table and writes the sums, in a savepoint of the caller's transaction.
void rebuild(db::Connection& connection, qint64 defaultStock);
// Adds `sign` times what bill `billId` moves to the quantities of its warehouses, for saving,
// checking, deleting and cancelling alike. Rows left at 0 stay until the next rebuild.
db::Connection::Statement posting(qint64 billId, int sign, qint64 defaultStock);

// Where a bill moves quantities, as its head names them: its kind, its warehouse (fstockid1)
// and a transfer's destination (fstockid2); 0 for none, which counts as the default warehouse.
struct BillPlaces {
    int kind = 0;
    qint64 from = 0;
    qint64 to = 0;
    qint64 defaultStock = 0;
};
// A select of fitemid, fstockid, fqty: what the lines stored under `linesId` move in the
// warehouses `places` names, before any head names them; nothing for a kind the set does not
// count.
QString linesMovesSql(qint64 linesId, const BillPlaces& places, QVariantList& params);
// The same for the stored bill `billId`, as its head stands.
QString billMovesSql(qint64 billId, qint64 defaultStock, QVariantList& params);
// Adds `sign` times what the lines under `linesId` move in `places`.
db::Connection::Statement linesPosting(qint64 linesId, const BillPlaces& places, int sign);
// What the stored bill moves in each place.
Quantities moved(db::Connection& connection, qint64 billId, qint64 defaultStock);

// The same for the initial rows of item `itemId`, as they stand.
db::Connection::Statement initialPosting(qint64 itemId, int sign, qint64 defaultStock);

// The warehouse the SQL `column` names, or `defaultStock` where it names none.
QString placeOf(const QString& column, qint64 defaultStock);

Quantities current(db::Connection& connection);
// The book quantities at the end of `date`: the counted balance rows and the lines of the bills
// dated up to it that are not cancelled, bill `exceptBill` left out (a count being typed does
// not count itself). Places at 0 are left out.
Quantities at(db::Connection& connection, qint64 defaultStock, const QDate& date, qint64 exceptBill = 0);
// The set's warehouses, id and name, by code.
QList<QPair<qint64, QString>> warehouses(db::Connection& connection);
// What the table should hold by the rebuild, places left at 0 left out.
Quantities rebuilt(db::Connection& connection, qint64 defaultStock);

constexpr int Places = 6;

} // namespace WarehouseStock

#pragma once

#include "billframe/store/StockShortage.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/stockbooks/WarehouseStock.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QMap>
#include <QString>

// The current stock tblTimeStock as bill saves keep it: one row per item, moved by the signed
// quantity and amount of every stored line.
class StockPosting {
public:
    struct Level {
        double qty = 0;
        double amount = 0;
        bool operator==(const Level&) const = default;
    };

    // Adds `sign` times the stored lines of the bill to the stock of their items; an item
    // without a row gets one.
    static void post(db::Connection& connection, qint64 billId, int sign);
    static db::Connection::Statement posting(qint64 billId, int sign);
    // Rows whose quantity and amount are both 0 do not stay, whoever left them.
    static void removeEmptyRows(db::Connection& connection);
    static db::Connection::Statement emptyRowsRemoval();
    // The same for the rows of the items of bill `billId` alone, all a new bill's posting
    // can have left empty.
    static db::Connection::Statement emptiedRowsRemoval(qint64 billId);

    static QMap<qint64, Level> current(db::Connection& connection);
    // The item's stock amount over its quantity; 0 when it holds none.
    static double unitCost(db::Connection& connection, qint64 itemId);
    // The same for the goods item whose code `numberSql` gives, to send with its lookup; no
    // row without stock.
    static db::Connection::Statement unitCostOfCode(const QString& numberSql, const QVariantList& numberParams);
    // What posting bills takes out of each item's stock (negative: puts in), by item id.
    using Taken = QMap<qint64, double>;
    // What posting the stored lines of the bills with `sign` takes out (+1 adds them to the stock).
    static Taken taken(db::Connection& connection, const QList<qint64>& billIds, int sign);

    using Shortage = StockShortage;
    // The items of `taken` whose stock is now below 0, by item code.
    static QList<Shortage> belowZero(db::Connection& connection, const Taken& taken);
    // The query for those of them the posting lowered, where what was taken is what posting the
    // stored lines of the bills with `sign` took, plus `givenBack`: stock an item already lacked,
    // and lost no more of, is not the posting's doing. One statement, to go with the writes.
    static db::Connection::Statement loweredBelowZero(const db::Connection& connection, const QList<qint64>& billIds,
                                                      int sign, const Taken& givenBack);
    // The same for the warehouses: the places the moves `moves` (a select of fitemid, fstockid,
    // fqty whose text binds `moveParams`) lowered below zero, where what was taken is what they
    // took out plus `givenBack`.
    static db::Connection::Statement placesLoweredBelowZero(const QString& moves, const QVariantList& moveParams,
                                                            const WarehouseStock::Quantities& givenBack);
    // The places the stored bills lowered below zero, each bill by all its lines.
    static QList<Shortage> placesBelowZero(db::Connection& connection, const QList<qint64>& billIds, int sign,
                                           qint64 defaultStock);
    // Shortages as the queries above give them; the warehouse's column only where they list one.
    static QList<Shortage> shortagesFrom(const db::Recordset& rs);
    // What the stock should be by the opening rule (StockRebuild), empty items left out.
    static QMap<qint64, Level> rebuild(db::Connection& connection);

    static constexpr int Places = StockRebuild::Places;
};

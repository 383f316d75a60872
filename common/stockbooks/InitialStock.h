#pragma once

#include "common/Session.h"

#include <QList>
#include <QString>

namespace db { class Connection; }

// The initial stock of the goods: the balance rows with no year and no row kind. The period
// rows a close writes are never shown or touched here.
namespace InitialStock {

struct Row {
    qint64 itemId = 0;
    QString number;
    QString name;
    QString model;
    QString unit;
    double qty = 0;
    double price = 0;
    double amount = 0;
    QString memo;
    qint64 warehouse = 0;   // 0: none, the default warehouse where the set keeps one
};

// Condition that a tblStockBal row under `alias` is an initial row.
QString isInitialRow(const QString& alias);

// Every goods item once, by code, with its initial row (zeros without one). A non-empty
// `codePart` keeps the items whose code contains it. `perWarehouse` lists an item once for each
// of its initial rows, one a warehouse, in the order they were saved.
QList<Row> load(db::Connection& connection, const QString& codePart, bool perWarehouse = false);

// Gives the item of `row` exactly one initial row with the row's quantity, price, amount and
// memo; the current stock is left to the caller.
void replaceRow(db::Connection& connection, const Row& row);

// In one transaction, gives each item of `rows` the initial rows `rows` holds for it and moves
// its current stock by the change; with a default warehouse (the set keeps all its kinds) the
// quantities per warehouse move too. An item given several rows, one a warehouse (rows naming
// one warehouse are summed, rows of nothing left out), keeps their summed amount as its value:
// each row stores its quantity at the item's unit cost, the row holding the most taking what
// rounding to the cent leaves, so the opening costs as one row of the summed figures would. A
// server set the program logged in to saves them in its function, for an operator with the
// right W03, with the set's own default warehouse.
void save(db::Connection& connection, const QList<Row>& rows, qint64 defaultStock = session().gDefaultStockId);

} // namespace InitialStock

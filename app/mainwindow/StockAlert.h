#pragma once

#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One goods item whose current stock lies outside its minimum or maximum quantity.
struct StockAlertRow {
    QString number;
    QString name;
    QString model;
    QString unit;
    double quantity = 0;        // 0 when the item has no current-stock row
    double minQty = 0;          // 0 when missing
    double maxQty = 0;          // 0 when missing
    std::optional<double> shortage;   // minimum minus quantity, for an item under its minimum
    std::optional<double> excess;     // quantity minus maximum, for an item over its maximum
};

// Every goods item outside its limits, by id: what the log-in counts, each row read when it is
// shown. A missing limit never lists an item on that side; a quantity equal to a limit is
// within it.
QList<qint64> stockAlertIds(db::Connection& connection);
// The same read, to send among others, and the ids in its rows.
db::Connection::Statement stockAlertIdsRead();
QList<qint64> stockAlertIdsFrom(const db::Recordset& rows);
// The rows of the items `ids` by id; an item that is gone has none.
QHash<qint64, StockAlertRow> loadStockAlert(db::Connection& connection, const QList<qint64>& ids);

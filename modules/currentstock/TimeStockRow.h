#pragma once

#include <QString>
#include <QVariant>

// One line of a current-stock list: one goods item, or one item in one warehouse.
struct TimeStockRow {
    QString stockName;   // per-warehouse lists only
    QString itemNumber;  // empty for a stock row whose item has no goods record
    QString itemName;
    QString model;
    QString unit;
    double qty = 0;
    double amount = 0;
    QVariant minQty;     // null when the item sets none
    QVariant maxQty;
    qint64 itemId = 0;
    qint64 stockId = 0;  // per-warehouse lists only
};
// A list of them grows by moving its memory, not by copying each row.
Q_DECLARE_TYPEINFO(TimeStockRow, Q_RELOCATABLE_TYPE);

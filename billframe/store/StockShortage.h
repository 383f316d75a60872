#pragma once

#include <QString>

// An item whose stock is below 0 after some bills were posted: in the company's stock, or in
// one warehouse's where `warehouse` names it.
struct StockShortage {
    qint64 itemId = 0;
    QString number;
    QString name;
    QString model;
    QString unit;
    double billQty = 0;      // what the bills took out of the item's stock (negative: put in)
    double stockAfter = 0;   // the stock now, with the bills
    QString warehouse;       // the warehouse's name; empty: the company's stock
    double stockBefore() const { return stockAfter + billQty; }
};

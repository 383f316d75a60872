#pragma once

#include "common/stockbooks/WarehouseStock.h"

#include <QHash>
#include <QList>
#include <QtGlobal>

// The value of one goods item's stock in each warehouse, while the set keeps all its kinds: the
// warehouse's quantity at the company's unit cost (the company's value over its quantity), to
// the cent. The heaviest shelf (most units; ties: the lowest warehouse id, then the first added)
// takes what rounding leaves, so that the shelves add up to the company's value. Value left
// with no company units rests on the default warehouse, which is added as a shelf of no units
// where it holds none. 即时库存, 收发存汇总表 and the period close all value a shelf so.
class WarehouseValue {
public:
    struct Shelf {
        qint64 warehouse = 0;
        double qty = 0;
    };

    explicit WarehouseValue(qint64 defaultStock) : m_defaultStock(defaultStock) {}

    void add(qint64 warehouse, double qty) { m_shelves.append({warehouse, qty}); }
    // The shelves added, and the default warehouse's where split() added it.
    const QList<Shelf>& shelves() const { return m_shelves; }
    // The value of each shelf, in the order of shelves(), out of the company's `value`.
    QList<double> split(double value);

    // The value of every place of `quantities`, each item's `values` spread over its warehouses;
    // an item with value and no units gains a place in the default warehouse.
    static WarehouseStock::Quantities spread(const WarehouseStock::Quantities& quantities, const QHash<qint64, double>& values,
                                             qint64 defaultStock);

private:
    qsizetype taker(double companyQty);

    qint64 m_defaultStock;
    QList<Shelf> m_shelves;
};

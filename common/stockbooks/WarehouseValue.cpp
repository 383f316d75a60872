/*
 * Shares each item's company-wide value among its warehouses. spread() collects the quantities
 * into one WarehouseValue per item, then split() prices that item's shelves, leaving the remainder
 * to the shelf taker() picks. split() can append a shelf, so spread() reads shelves() only after
 * it, pairing values and shelves by index.
 */
#include "common/stockbooks/WarehouseValue.h"
#include "common/stockbooks/StockRebuild.h"
#include "platform/db/SqlFunctions.h"

#include <map>

namespace {

constexpr int Cents = 2;

} // namespace

QList<double> WarehouseValue::split(double value)
{
    double companyQty = 0;
    for (const Shelf& shelf : m_shelves)
        companyQty += shelf.qty;
    // Rounded so that quantities which cancel out compare equal to 0 below, despite binary
    // residue.
    companyQty = db::roundHalfAway(companyQty, StockRebuild::Places);
    // Must run before `values` is sized, since taker() may append the default warehouse's shelf.
    const qsizetype rest = taker(companyQty);
    QList<double> values(m_shelves.size(), 0.0);
    double others = 0;
    for (qsizetype i = 0; i < m_shelves.size(); ++i) {
        if (i == rest || companyQty == 0)
            continue;
        // Adding 0.0 turns a negative zero into a plain 0.
        values[i] = db::roundHalfAway(m_shelves.at(i).qty * value / companyQty, Cents) + 0.0;
        others += values.at(i);
    }
    // Three shelves of 1 unit sharing 100 get 33.33, 33.33 and, here, 33.34. With no company units
    // `others` is 0, so the whole value lands on this shelf.
    values[rest] = db::roundHalfAway(value - others, StockRebuild::Places) + 0.0;
    return values;
}

// The shelf that takes what rounding leaves: the heaviest, or with no company units the default
// warehouse's, added where it is missing.
qsizetype WarehouseValue::taker(double companyQty)
{
    if (companyQty == 0) {
        for (qsizetype i = 0; i < m_shelves.size(); ++i)
            if (m_shelves.at(i).warehouse == m_defaultStock)
                return i;
        add(m_defaultStock, 0);
        return m_shelves.size() - 1;
    }
    // A total other than 0 means at least one shelf exists, so index 0 is valid.
    qsizetype heaviest = 0;
    for (qsizetype i = 1; i < m_shelves.size(); ++i) {
        const Shelf& shelf = m_shelves.at(i);
        const Shelf& best = m_shelves.at(heaviest);
        if (shelf.qty > best.qty || (shelf.qty == best.qty && shelf.warehouse < best.warehouse))
            heaviest = i;
    }
    return heaviest;
}

WarehouseStock::Quantities WarehouseValue::spread(const WarehouseStock::Quantities& quantities, const QHash<qint64, double>& values,
                                                  qint64 defaultStock)
{
    std::map<qint64, WarehouseValue> items;
    for (auto place = quantities.cbegin(); place != quantities.cend(); ++place)
        items.try_emplace(place.key().first, defaultStock).first->second.add(place.key().second, place.value());
    // Items with a value but no quantity start without shelves; split() then gives them the
    // default warehouse's.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        items.try_emplace(value.key(), defaultStock);
    WarehouseStock::Quantities spread;
    for (auto& [item, shelves] : items) {
        const QList<double> split = shelves.split(values.value(item));
        for (qsizetype i = 0; i < split.size(); ++i)
            spread.insert({item, shelves.shelves().at(i).warehouse}, split.at(i));
    }
    return spread;
}

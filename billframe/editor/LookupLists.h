#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <optional>

struct FoundItem;
namespace db { class Connection; }

// The lists the bill editor shows while the operator types into a lookup field: at most 30
// entries of one class whose number or name contains the text, in number order.
namespace lookuplists {

constexpr int MaxRows = 30;

// Accounting items (link kind 1: detail rows that are not locked) or lookup-list entries
// (any other kind): number and name per row.
QList<QStringList> entries(db::Connection& connection, int linkKind, int classId, const QString& text);

// A query of the number the popup for `text` would list first (goods list in the same order
// as the entries), no row when it lists none; its parameters.
QString firstListedSql(int linkKind);
QVariantList firstListedParams(int classId, const QString& text);

// What leaving a lookup cell asks of the set, in one exchange.
struct CodeAnswer {
    QString listed;                    // the number the popup lists first, or that of the goods item
                                       // the text is the barcode of; empty when none or not asked
    bool known = false;                // the number (or the typed text) was found
    bool byBarcode = false;            // the text is a goods item's barcode
    std::optional<double> stockCost;   // a goods item's stock unit cost, when asked for
};
// The number the popup for `typed` would put in first (when `withList`), that number, or the
// typed text where the popup lists none, looked up into `found`, and with `withCost` a goods
// item's stock unit cost. Where goods carry barcodes, a goods item's barcode comes first and
// brings its number.
CodeAnswer checkCode(db::Connection& connection, int linkKind, int classId, const QString& typed, bool withList,
                     bool withCost, FoundItem& found);

// Goods with their whole current stock: number, name, model, unit, quantity (rounded to
// `qtyDecimals`), price = amount / quantity (rounded to `priceDecimals`, 0 without stock) and
// amount (2 decimals); without `withCost`, price and amount (the stock's cost) are empty.
QList<QStringList> goodsWithStock(db::Connection& connection, const QString& text, int qtyDecimals, int priceDecimals,
                                  bool withCost = true);

// What the popup under a grid cell lists for a column's lookup: goods with stock for class 3
// of link kind 1, else the plain entries.
QList<QStringList> popupRows(db::Connection& connection, int linkKind, int classId, const QString& text,
                             int qtyDecimals, int priceDecimals, bool withCost = true);
QStringList popupHeadings(int linkKind, int classId);

} // namespace lookuplists

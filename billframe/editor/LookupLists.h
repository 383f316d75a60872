#pragma once

#include <QList>
#include <QStringList>
#include <QVariantList>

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

// Goods with their whole current stock: number, name, model, unit, quantity (rounded to
// `qtyDecimals`), price = amount / quantity (rounded to `priceDecimals`, 0 without stock) and
// amount (2 decimals).
QList<QStringList> goodsWithStock(db::Connection& connection, const QString& text, int qtyDecimals, int priceDecimals);

// What the popup under a grid cell lists for a column's lookup: goods with stock for class 3
// of link kind 1, else the plain entries.
QList<QStringList> popupRows(db::Connection& connection, int linkKind, int classId, const QString& text,
                             int qtyDecimals, int priceDecimals);
QStringList popupHeadings(int linkKind, int classId);

} // namespace lookuplists

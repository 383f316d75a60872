#pragma once

#include "common/Session.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace db { class Connection; }

// The current stock tblTimeStock recomputed from the opening rule: one row per item that has a
// counted balance row or a line on a counted bill, zero sums included.
namespace StockRebuild {

// Stock sums are kept at this many places, so that additions that cancel out leave an exact 0.
constexpr int Places = 6;

// The page cache (cache_size, negative: KiB) under which a file sums a million lines by item.
// The engine sorts the lines of a GROUP BY in runs as large as the page cache; the connection
// keeps a large cache for reading reports, and a million lines sorted in one run of that size
// miss the processor's caches: short runs merged take half the time.
constexpr qint64 kSortCacheSize = -2000;

// A select of fitemid, fqty, famount: the current-stock sums per item, rounded to Places, of the
// kinds the set keeps.
QString sumsSql(QVariantList& params, bool allKinds = session().allKinds());

// Empties tblTimeStock and writes the sums, in one transaction (a savepoint inside the
// caller's). `tick` is called now and then while the statements run, so that a window can
// keep its progress display moving; `step` tells it which of the two statements runs. With a
// default warehouse (the set keeps all its kinds) the quantities per warehouse are rebuilt too.
void rebuild(db::Connection& connection, const std::function<void(int step)>& tick = {},
             qint64 defaultStock = session().gDefaultStockId);
// An item's sums, rounded to Places, worked out by a caller that holds every one of its rows.
struct ItemSums {
    qint64 item = 0;
    double qty = 0;
    double amount = 0;
};

// The rows of the items replaced by their sums, in a savepoint.
void writeItems(db::Connection& connection, const QList<ItemSums>& sums);

} // namespace StockRebuild

#pragma once

#include "common/StockRebuild.h"

#include <QMap>

namespace db { class Connection; }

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
    // Rows whose quantity and amount are both 0 do not stay, whoever left them.
    static void removeEmptyRows(db::Connection& connection);

    static QMap<qint64, Level> current(db::Connection& connection);
    // What the stock should be by the opening rule (StockRebuild), empty items left out.
    static QMap<qint64, Level> rebuild(db::Connection& connection);

    static constexpr int Places = StockRebuild::Places;
};

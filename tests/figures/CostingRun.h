#pragma once

#include <QDate>
#include <QString>

namespace db { class Connection; }

// One issue-costing run over a date range, as the costing windows run it.
namespace CostingRun {

enum class Method { WeightedAverage, Fifo };

// What the run did, in words: how many items and lines it priced and which items it left
// unpriced. Throws db::DbError.
QString run(db::Connection& connection, Method method, QDate from, QDate to);

} // namespace CostingRun

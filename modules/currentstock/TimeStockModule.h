#pragma once

#include "modules/currentstock/TimeStockGrid.h"

#include <QString>
#include <exception>

// What the windows of the current-stock library share.
namespace timestock {

// The row of tblReportPrint both current-stock lists print with; by warehouse, the next one,
// whose columns start with the warehouse.
constexpr int ReportId = 60;
constexpr int PerWarehouseReportId = 61;
int reportId(TimeStockGrid::Layout layout);

// The list options of the session in force: goods word and decimals.
TimeStockGrid::Options gridOptions(bool roundPrice = true);
// Shows a failed query: what happened, what to do, then the engine's text.
void showQueryError(const std::exception& e);

} // namespace timestock

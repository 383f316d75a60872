#pragma once

#include <QString>

namespace db { class Connection; class Recordset; }
namespace rk { class Report; }

// Printing one saved bill through its kind's template (tblBillPrint).
namespace billprinting {

// Loads the kind's stored template into `report` and returns the view that feeds it. A kind
// without a stored template gets its default and the module's own view; `usedDefault` says so.
QString loadTemplate(db::Connection& connection, int kind, const QString& moduleView, rk::Report& report,
                     bool* usedDefault = nullptr);

// The bill's rows of the view, in line order; without `withCost`, the lines' cost reads as
// nothing. Throws db::DbError when the view does not exist.
db::Recordset billRows(db::Connection& connection, const QString& viewName, qint64 billId, bool withCost = true);
// Leaves the columns and boxes of `report`'s template that print a line's cost where they are,
// to print blank (the rows, read without cost, hold nothing for them): the cost columns keep
// their titles, widths and total cells, blank too, so that the bill keeps its template's layout.
void blankCost(rk::Report& report);

} // namespace billprinting

// timestock: the current-stock window's list of every item with stock on a 10 k goods / 1 M
// line set: the query and the fill of a shown list grid, against the bare SQL of the same rows
// on the same set, every value read as text. Goal: at most 3 times the bare query.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "modules/currentstock/TimeStockGrid.h"
#include "modules/currentstock/TimeStockQuery.h"
#include "platform/db/Connection.h"
#include "platform/ui/grid/FlexGrid.h"

#include <cstdio>
#include <stdexcept>

namespace {

const char* BareSql =
    "SELECT b.fnumber, b.fname, b.fmodel, b.funit, sum(a.fqty), sum(a.famount), b.fMinQty, b.fMaxQty, a.fitemid "
    "FROM tblTimeStock AS a LEFT JOIN icitem AS b ON a.fitemid = b.fitemid "
    "GROUP BY a.fitemid, b.fnumber, b.fname, b.fmodel, b.funit, b.fMinQty, b.fMaxQty HAVING sum(a.fqty) <> 0 ORDER BY b.fnumber";

int fillOurs(const QString& path)
{
    const db::ConnectionPtr connection = db::Connection::open(path);
    ui::FlexGrid grid;
    grid.setFixedRows(1);
    grid.resize(1100, 600);
    grid.show();
    const QList<TimeStockRow> rows = TimeStockQuery::perItem(*connection);
    TimeStockGrid::show(grid, TimeStockGrid::Layout::PerItem, rows, TimeStockGrid::Options{});
    grid.repaint();
    return int(rows.size());
}

int runTimeStock()
{
    const BenchSet set(QStringLiteral("timestock"), GenerateOptions{10000, 100000, 10, 1});
    const QString path = set.name();
    if (path.isEmpty())
        return 1;
    try {
        const int ours = fillOurs(path);
        if (ours == 0 || ours != bareQuery(path, BareSql))
            throw std::runtime_error("the list and the bare query disagree on the rows");
        std::printf("%d items with stock\n", ours);
        compareRuns("timestock", [&] { fillOurs(path); }, [&] { bareQuery(path, BareSql); }, 5);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("timestock", runTimeStock);

} // namespace

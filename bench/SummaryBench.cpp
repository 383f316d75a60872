// summary: 收发存汇总表 of every item over 2023 on a 10 k goods / 1 M line set, with its category
// subtotals, built and filled into its result window; the reference is the bare grouped SQL of
// the same sums (openings, receipts and issues in quantity and amount per item), every value
// read. The window keeps its widths in the set, so it works on a copy. Goal: a ratio of at most 2
// and under 2 s.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "modules/report/inoutbalance/InOutSummary.h"
#include "modules/report/inoutbalance/ItemInOutDateResult.h"
#include "platform/ui/grid/FlexGrid.h"

#include <stdexcept>

namespace {

void fillOurs()
{
    ItemInOutDateResult window;
    window.resize(1200, 700);
    window.show();
    inoutsummary::Query query;
    query.begin = QDate(2023, 1, 1);
    query.end = QDate(2023, 12, 31);
    if (!window.run(query, ReportTexts(), QString()) || window.vsf1->rowCount() < 1000)
        throw std::runtime_error("the summary did not fill");
    window.vsf1->repaint();
}

void queryBare(const QString& path)
{
    bareQuery(path,
              "SELECT m.fitemid, sum(CASE WHEN m.t = 1 THEN m.q ELSE 0 END), sum(CASE WHEN m.t = 1 THEN m.a ELSE 0 END), "
              "sum(CASE WHEN m.t = 2 THEN m.q ELSE 0 END), sum(CASE WHEN m.t = 2 THEN m.a ELSE 0 END), "
              "sum(CASE WHEN m.t = 3 THEN m.q ELSE 0 END), sum(CASE WHEN m.t = 3 THEN m.a ELSE 0 END) FROM ("
              "SELECT fitemid, 1 AS t, fqty AS q, famount AS a FROM tblStockBal UNION ALL "
              "SELECT e.fitemid, CASE WHEN h.fdate < '2023-01-01' THEN 1 WHEN h.ftrantype = 3 THEN 3 ELSE 2 END, "
              "CASE WHEN h.fdate < '2023-01-01' AND h.ftrantype = 3 THEN -e.fqty ELSE e.fqty END, "
              "CASE WHEN h.fdate < '2023-01-01' AND h.ftrantype = 3 THEN -e.famount ELSE e.famount END "
              "FROM icstockbill AS h JOIN icstockbillentry AS e ON e.finterid = h.finterid "
              "WHERE h.fcancellation = 0 AND h.ftrantype IN (1, 3, 5) AND h.fdate < '2024-01-01') AS m GROUP BY m.fitemid");
}

int runSummary()
{
    const BenchSet set(QStringLiteral("summary"), GenerateOptions{10000, 100000, 10, 1});
    const QString path = set.name();
    if (path.isEmpty())
        return 1;
    return compareReportRuns("summary", set, fillOurs, [&] { queryBare(path); });
}

const BenchCommand command("summary", runSummary);

} // namespace

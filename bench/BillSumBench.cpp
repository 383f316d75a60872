// billsum: 收发单据汇总表 over the whole of 2023 on a 10 k goods / 1 M line set, query and fill
// of its result window; the reference is the bare grouped SQL of the same sums, every value
// read. Goal: a ratio of at most 2 and under 2 s.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "modules/report/CodeRange.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "platform/ui/grid/FlexGrid.h"

#include <stdexcept>

namespace {

const QString kBegin = QStringLiteral("2023-01-01");
const QString kEnd = QStringLiteral("2023-12-31");

void fillOurs()
{
    frmGoodsBillSumResult window;
    window.resize(1200, 700);
    window.show();
    if (!window.run(kBegin, kEnd, CodeRange()) || window.vsf1->rowCount() < 1000)
        throw std::runtime_error("the summary did not fill");
    window.vsf1->repaint();
}

void queryRaw(const QString& path)
{
    bareQuery(path, "SELECT sum(fInQty), sum(fOutQty), sum(fInAmount), sum(fOutAmount), fItemNumber, fItemName, fModel, fUnit "
                  "FROM vGBillSum1 WHERE fdate >= '2023-01-01' AND fdate < '2024-01-01' "
                  "GROUP BY fItemNumber, fItemName, fModel, fUnit");
}

int runBillSum()
{
    const BenchSet set(QStringLiteral("billsum"), GenerateOptions{10000, 100000, 10, 1});
    const QString path = set.name();
    if (path.isEmpty())
        return 1;
    return compareReportRuns("billsum", set, fillOurs, [&] { queryRaw(path); });
}

const BenchCommand command("billsum", runBillSum);

} // namespace

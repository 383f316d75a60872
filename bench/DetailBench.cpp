// detail: 收发明细表 of the whole of 2023 on a 10 k goods / 1 M line set (inbound, outbound and
// stock-count bills, every check state, as the dialog starts), query and fill of its window;
// the reference is the bare SQL of the same lines, every value read. Goals: a ratio of at most
// 1.5, a peak of the program's memory under 400 MB, and under 5 % of a core on the window's
// thread, whose share of the run it prints: the lines are read and made into the grid's rows on
// a thread of their own.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "modules/report/ReportModule.h"
#include "modules/report/detail/frmGoodsInOutDetailResult.h"
#include "platform/ui/grid/FlexGrid.h"

#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

// CPU time of the calling thread so far, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

void fillOurs()
{
    frmGoodsInOutDetailResult window(frmGoodsInOutDetailResult::Caller::Own);
    window.resize(1200, 700);
    window.show();
    movementdetail::Query query;
    query.beginDate = QStringLiteral("2023-01-01");
    query.endDate = QStringLiteral("2023-12-31");
    query.kinds = QList<int>{1, 5, 3};
    query.priceDecimals = reportModule().intPriceNumber;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuMs();
    if (!window.run(query) || window.vsf1->rowCount() < 100000)
        throw std::runtime_error("the detail did not fill");
    const double cpu = threadCpuMs() - cpuBefore;
    std::printf("window thread %.0f ms of CPU in %lld ms (%.0f %% of a core)\n", cpu, clock.elapsed(),
                100.0 * cpu / double(std::max<qint64>(clock.elapsed(), 1)));
    window.vsf1->repaint();
}

void queryRaw(const QString& path)
{
    bareQuery(path, "SELECT a.finterid, a.fdate, a.fbillno, b.fNewBillName, a.fitemidNumber, a.fitemidName, a.fmodel, a.fmemory, "
                    "a.ftrantype, a.funitname, a.fqty, a.fprice, a.famount "
                    "FROM vGoodsInOutDetail AS a LEFT JOIN tblMaxBillNo AS b ON a.ftrantype = b.fTypeId "
                    "WHERE a.fdate >= '2023-01-01' AND a.fdate < '2024-01-01' AND a.ftrantype IN (1,5,3) "
                    "ORDER BY a.fdate, a.ftrantype, a.finterid, a.fbillno, a.fitemidNumber, a.fentryid");
}

int runDetail()
{
    const BenchSet set(QStringLiteral("detail"), GenerateOptions{10000, 100000, 10, 1});
    const QString path = set.name();
    if (path.isEmpty())
        return 1;
    return compareReportRuns("detail", set, fillOurs, [&] { queryRaw(path); });
}

const BenchCommand command("detail", runDetail);

} // namespace

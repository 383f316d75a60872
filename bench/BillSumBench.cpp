// billsum: 收发单据汇总表 over the whole of 2023 on a 10 k goods / 1 M line set, query and fill
// of its result window; the reference is the bare grouped SQL of the same sums, every value
// read. Goal: a ratio of at most 2 and under 2 s.
#include "BenchCommand.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/Session.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportModule.h"
#include "modules/report/frmGoodsBillSumResult.h"
#include "platform/ui/FlexGrid.h"

#include <QTemporaryDir>
#include <cstdio>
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
    QTemporaryDir dir;
    QString path = qEnvironmentVariable("PELVAN_BENCH_SET");
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("billsum.qv"));
        std::printf("generating 10000 goods and 100000 bills of 10 lines ...\n");
        std::fflush(stdout);
        QString error;
        if (!AccountSetGenerator::generate(path, GenerateOptions{10000, 100000, 10, 1}, &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
    }
    Session session;
    session.connection.filePath = path;
    session.gUserType = 1;
    publishSession(session);
    reportModule().refresh();
    try {
        compareRuns("billsum", fillOurs, [&] { queryRaw(path); }, 3);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand command("billsum", runBillSum);

} // namespace

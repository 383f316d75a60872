// ledger: 库存台账 of the busiest goods item over 2024 on a 10 k goods / 1 M line set (its
// opening over 2023, its lines of 2024), query and fill of its window; the reference is the same
// work in bare SQL: the item's opening as the opening rule sums it and its lines of 2024, in one
// statement, every value read. Goal: under 20 ms and a ratio of at most 2.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "common/BillKinds.h"
#include "common/stockbooks/OpeningRule.h"
#include "modules/report/detail/StockLedger.h"
#include "modules/report/detail/frmGoodsDetailByItemResult.h"
#include "platform/db/Connection.h"
#include "platform/db/SetName.h"
#include "platform/ui/grid/FlexGrid.h"

#include <cstdio>
#include <stdexcept>

namespace {

QString busiestItem(const QString& path, qint64* id)
{
    const db::ConnectionPtr connection = db::Connection::open(path);
    QString code;
    connection->forEachRow(QStringLiteral("SELECT e.fitemid, i.fnumber FROM icstockbillentry AS e JOIN icitem AS i ON i.fitemid = e.fitemid "
                                          "GROUP BY e.fitemid, i.fnumber ORDER BY count(*) DESC, e.fitemid LIMIT 1"),
                           {}, [&](const db::RowView& row) {
                               *id = row.integer(0);
                               code = row.text(1);
                           });
    return code;
}

int runLedger()
{
    const BenchSet set(QStringLiteral("ledger"), GenerateOptions{10000, 100000, 10, 1});
    const QString path = set.name();
    if (path.isEmpty())
        return 1;
    qint64 id = 0;
    const QString code = busiestItem(path, &id);
    // One item's lines are found through the lines' item index first: SQLite keeps a CROSS
    // JOIN in its written order, where a plain join may start from the bills' date index and
    // read every bill before the range; the server plans the order itself.
    const QString lines = QStringLiteral("FROM icstockbillentry AS e %1 icstockbill AS h ON h.finterid = e.finterid "
                                         "WHERE e.fitemid = %2 AND h.fcancellation = 0 AND h.ftrantype IN (%3) AND h.fdate %4 ")
                              .arg(db::SetName::isServer(path) ? QStringLiteral("JOIN") : QStringLiteral("CROSS JOIN"));
    const QString stockKinds = OpeningRule::kindList(billkinds::issuedKinds(1) + billkinds::issuedKinds(-1));
    const QByteArray raw =
        (QStringLiteral("SELECT 0, NULL, NULL, NULL, NULL, coalesce(sum(m.q), 0), coalesce(sum(m.a), 0), NULL FROM ("
                        "SELECT bal.fqty AS q, bal.famount AS a FROM tblStockBal AS bal WHERE bal.fitemid = %1 AND %2 "
                        "UNION ALL SELECT e.fqty, e.famount %3"
                        "UNION ALL SELECT -e.fqty, -e.famount %4) AS m ")
             .arg(id)
             .arg(OpeningRule::countedBalance(QStringLiteral("bal")),
                  lines.arg(id).arg(OpeningRule::kindList(billkinds::issuedKinds(1)), QStringLiteral("< '2024-01-01'")),
                  lines.arg(id).arg(OpeningRule::kindList(billkinds::issuedKinds(-1)), QStringLiteral("< '2024-01-01'")))
         + QStringLiteral("UNION ALL SELECT 1, h.finterid, h.fdate, h.ftrantype, h.fbillno, e.fqty, e.famount, e.fMemory ")
         + lines.arg(id).arg(stockKinds, QStringLiteral(">= '2024-01-01' AND h.fdate < '2025-01-01'"))
         + QStringLiteral("ORDER BY 1, 3, 4, 5"))
            .toUtf8();
    // The window is opened on the item once; each timed run builds and shows its ledger again.
    std::unique_ptr<frmGoodsDetailByItemResult> window;
    const auto ours = [&] {
        if (!window) {
            window = std::make_unique<frmGoodsDetailByItemResult>();
            window->resize(1200, 700);
            window->show();
            if (!window->run(stockledger::ItemQuery{code, code, false, QDate(2024, 1, 1), QDate(2024, 12, 31)}))
                throw std::runtime_error("the ledger did not build");
            std::printf("item %s: %d rows\n", code.toUtf8().constData(), window->vsf1->rowCount());
        }
        if (!window->showItem(0))
            throw std::runtime_error("the ledger did not build");
        window->vsf1->repaint();
    };
    return compareReportRuns("ledger", set, ours, [&] { bareQuery(path, raw.constData()); });
}

const BenchCommand command("ledger", runLedger);

} // namespace

// journal: the inbound journal's query and fill of its first 20,000 lines (the list's cap) on a
// 10 k goods / 100 k bill set, into a shown list grid; the reference is the bare SQL query of
// the same lines on the same file, every value read as text. Goal: the fill within 300 ms.
#include "BareDb.h"
#include "BenchCommand.h"
#include "BenchSet.h"

#include "bench/gen/AccountSetGenerator.h"
#include "billframe/journal/BillCondition.h"
#include "billframe/journal/BillJournal.h"
#include "billframe/journal/JournalGrid.h"
#include "platform/db/Connection.h"
#include "platform/ui/grid/FlexGrid.h"

#include <cstdio>
#include <stdexcept>

namespace {

// The dialog's defaults with no condition row: every normal bill of the kind.
QueryConditions allNormalBills()
{
    QueryConditions conditions;
    conditions.advanced = true;
    return conditions;
}

void fillOurs(const QString& path)
{
    const db::ConnectionPtr connection = db::Connection::open(path);
    ui::FlexGrid grid;
    grid.setFixedRows(1);
    grid.resize(1100, 600);
    grid.show();
    const BillJournal journal(*connection, 1, QStringLiteral("vGIn"));
    const SqlWhere where = BillCondition(journal.viewColumns()).where(allNormalBills(), QDate::currentDate());
    const JournalData data = journal.load(where);
    if (data.rowCount() != BillJournal::RowCap)
        throw std::runtime_error("the set holds fewer inbound lines than the list's cap");
    JournalGrid::show(grid, data);
    grid.repaint();
}

void queryRaw(const QString& path)
{
    bareQuery(path, "SELECT * FROM vGIn WHERE fcancellation = 0 ORDER BY finterid, forderid LIMIT 20000");
}

int runJournal()
{
    const BenchSet set(QStringLiteral("journal"), GenerateOptions{10000, 100000, 10, 1});
    const QString path = set.name();
    if (path.isEmpty())
        return 1;
    try {
        compareRuns("journal", [&] { fillOurs(path); }, [&] { queryRaw(path); }, 5);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

const BenchCommand registration("journal", runJournal);

} // namespace

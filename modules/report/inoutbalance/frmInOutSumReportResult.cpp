/*
 * Shows the opening, received, issued and closing stock of a month in a grid whose columns depend
 * on whether warehouses are listed. The query dialog calls run, which lays out the grid for the
 * mode and then has showRows read the balances and turn them into rows. The dialog is made on
 * first use and kept, so its entries last from one query to the next.
 */
#include "modules/report/inoutbalance/frmInOutSumReportResult.h"

#include "modules/report/inoutbalance/InOutBalance.h"
#include "modules/report/inoutbalance/InOutBalanceResult.h"
#include "modules/report/inoutbalance/frmInOutSumReportFind.h"
#include "platform/db/Connection.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"

#include <QLabel>

namespace {

ReportWindowSetup sumReportSetup()
{
    return {.name = QStringLiteral("frmInOutSumReportResult"), .caption = QStringLiteral("收发存汇总表"),
            .title = QStringLiteral("收发存汇总表"), .lockKey = QStringLiteral("ReportA5"), .reportId = 133};
}

QList<reportgrid::Column> columns(bool byWarehouse)
{
    return inOutBalanceColumns(byWarehouse, QStringLiteral("期间"),
                               {QStringLiteral("上期结存"), QStringLiteral("本期收入"), QStringLiteral("本期发出"),
                                QStringLiteral("期末结存")});
}

} // namespace

frmInOutSumReportResult::frmInOutSumReportResult(QWidget* parent) : PlainPrintResult(sumReportSetup(), parent)
{
    lblTip->setVisible(false);
    vsf1->setRowHeightTwips(0, 360);
    reportgrid::layout(*vsf1, columns(false), reportgrid::Widths::Set);
}

// The dialog is also a Qt child of this window. The unique_ptr deletes it first, which takes it
// off the child list, so it is not deleted twice.
frmInOutSumReportResult::~frmInOutSumReportResult() = default;

bool frmInOutSumReportResult::run(const inoutbalance::Query& query, const inoutbalance::RowOptions& options,
                                  bool includeLocked)
{
    // Must be read before the layout call changes the column count. Only a change of mode sets the
    // default widths again; a run in the same mode asks to keep the present ones.
    const bool widened = vsf1->columnCount() != inoutbalance::columnCount(query.byWarehouse);
    reportgrid::layout(*vsf1, columns(query.byWarehouse), widened ? reportgrid::Widths::Set : reportgrid::Widths::Keep);
    return showRows([&](db::Connection& connection) {
        QList<inoutbalance::Balance> list = inoutbalance::balances(connection, query);
        // Dropped before the rows are built, so nothing computed from the list includes locked
        // goods.
        if (!includeLocked)
            list.removeIf([](const inoutbalance::Balance& b) { return b.locked; });
        return inoutbalance::rows(list, query.byWarehouse, options);
    });
}

frmInOutSumReportFind& frmInOutSumReportResult::findDialog()
{
    if (!m_find)
        m_find = std::make_unique<frmInOutSumReportFind>(*this);
    return *m_find;
}

void frmInOutSumReportResult::filter()
{
    ui::prompts().exec(findDialog());
}

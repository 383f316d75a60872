/*
 * Shows for a period what customers or suppliers owed, party by party, with one class serving both
 * sides. The side picks the setup and the columns, which are handed to OwedPeriodWindow. read()
 * supplies the rows for the dates and codes it is given, and relationReport() opens the statement
 * of the current row's party over the window's dates.
 */
#include "modules/owed/frmOwedSummary.h"

#include "modules/owed/OwedRows.h"
#include "modules/owed/frmStatement.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportGrid.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"


namespace {

// The report id, 142 for customers and 143 for suppliers, is repeated in the lock key, and the
// window's name ends in the side's number, so the two sides differ in all three.
ReportWindowSetup summarySetup(owed::Side side)
{
    const bool customers = side == owed::Side::Receivable;
    const QString title = customers ? QStringLiteral("应收汇总表") : QStringLiteral("应付汇总表");
    return {.name = QStringLiteral("frmOwedSummary%1").arg(int(side)), .caption = title, .title = title,
            .lockKey = QStringLiteral("Owed%1").arg(customers ? 142 : 143), .reportId = customers ? 142 : 143,
            .hasFilterDialog = false, .drillsDown = true, .relationMenuTitle = QStringLiteral("对账单(&D)"),
            .relationCaption = customers ? QStringLiteral("客户对账单") : QStringLiteral("供应商对账单"),
            .relationKey = Qt::Key_D};
}

QList<reportgrid::Column> summaryColumns(owed::Side side)
{
    using ui::Align;
    const bool customers = side == owed::Side::Receivable;
    const QString partner = owed::partnerName(side);
    const QString money = QStringLiteral("#,###0.00");
    // relationReport() reads columns 0 and 1 by number, so the untitled first column and the code
    // must keep their places.
    return {
        {QString(), QString(), 0, Align::General, QString(), true},
        {partner + QStringLiteral("代码"), QString(), 1300, Align::Left},
        {partner + QStringLiteral("名称"), QString(), 2600, Align::Left},
        {QStringLiteral("期初余额"), QString(), 1600, Align::Right, money},
        {customers ? QStringLiteral("本期应收") : QStringLiteral("本期应付"), QString(), 1600, Align::Right, money},
        {customers ? QStringLiteral("本期收款") : QStringLiteral("本期付款"), QString(), 1600, Align::Right, money},
        {QStringLiteral("期末余额"), QString(), 1600, Align::Right, money},
    };
}

} // namespace

frmOwedSummary::frmOwedSummary(owed::Side side, QWidget* parent)
    : OwedPeriodWindow(summarySetup(side), side, summaryColumns(side), parent)
{
}

ReportRows frmOwedSummary::read(db::Connection& c, const QDate& from, const QDate& to, const CodeRange& codes) const
{
    return owedrows::summaryRows(owed::OwedReports::summary(c, side(), from, to, codes.from, codes.to));
}

void frmOwedSummary::relationReport()
{
    // A row without a code, or with nothing in column 0, has no statement to open.
    const QString code = currentDataText(1);
    if (code.isEmpty() || currentDataText(0).isEmpty())
        return;
    frmStatement statement(side(), this);
    statement.setWindowState(Qt::WindowNoState);
    // The statement is shown only when its run succeeded, and it lives on the stack until its
    // window closes.
    if (statement.run(code, from(), to()))
        ui::prompts().exec(statement);
}

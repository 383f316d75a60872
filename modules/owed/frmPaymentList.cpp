/*
 * Sets up one side's payment list as a period report: the side given to the constructor decides
 * the captions, report id, lock key and column titles. read() turns the stored payments of the
 * period and code range into rows, and relationReport() opens the payment behind the current row
 * and then runs the query again.
 */
#include "modules/owed/frmPaymentList.h"

#include "modules/owed/OwedRows.h"
#include "modules/owed/frmPayment.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportGrid.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/prompts/PromptService.h"


namespace {

ReportWindowSetup listSetup(owed::Side side)
{
    const bool receipts = side == owed::Side::Receivable;
    const QString name = owed::paymentName(side);
    // The side's integer value goes into the window name, which keeps the two lists apart. A
    // receivable list has report id 146 and lock key Owed146, a payable one 147 and Owed147.
    return {.name = QStringLiteral("frmPaymentList%1").arg(int(side)), .caption = name + QStringLiteral("查询"),
            .title = name + QStringLiteral("列表"), .lockKey = QStringLiteral("Owed%1").arg(receipts ? 146 : 147),
            .reportId = receipts ? 146 : 147, .hasFilterDialog = false, .drillsDown = true,
            .relationMenuTitle = QStringLiteral("单据(&B)"), .relationCaption = QStringLiteral("查看") + name,
            .relationKey = Qt::Key_B};
}

QList<reportgrid::Column> listColumns(owed::Side side)
{
    using ui::Align;
    const bool receipts = side == owed::Side::Receivable;
    const QString partner = owed::partnerName(side);
    const QString money = QStringLiteral("#,###0.00");
    return {
        {QString(), QString(), 0, Align::General, QString(), true},
        {QStringLiteral("日期"), QString(), 1300, Align::Left},
        {QStringLiteral("单据编号"), QString(), 1800, Align::Left},
        {partner + QStringLiteral("代码"), QString(), 1200, Align::Left},
        {partner + QStringLiteral("名称"), QString(), 2400, Align::Left},
        {receipts ? QStringLiteral("收款金额") : QStringLiteral("付款金额"), QString(), 1500, Align::Right, money},
        {QStringLiteral("结算账户"), QString(), 1100, Align::Left},
        {QStringLiteral("已核销"), QString(), 1500, Align::Right, money},
        {receipts ? QStringLiteral("预收未核销") : QStringLiteral("预付未核销"), QString(), 1500, Align::Right, money},
        {QStringLiteral("状态"), QString(), 900, Align::Left},
        {QStringLiteral("备注"), QString(), 2400, Align::Left},
    };
}

} // namespace

frmPaymentList::frmPaymentList(owed::Side side, QWidget* parent)
    : OwedPeriodWindow(listSetup(side), side, listColumns(side), parent)
{
}

ReportRows frmPaymentList::read(db::Connection& c, const QDate& from, const QDate& to, const CodeRange& codes) const
{
    return owedrows::paymentRows(owed::PaymentStore::list(c, owed::paymentKind(side()), from, to, codes.from, codes.to));
}

void frmPaymentList::relationReport()
{
    const qint64 id = currentDataText(0).toLongLong();
    // toLongLong() gives 0 for text that is no number, so a row without a payment id opens
    // nothing.
    if (id <= 0)
        return;
    frmPayment payment(side(), id, this);
    // The editor lives on the stack, so the query below must wait until exec() has returned.
    ui::prompts().exec(payment);
    findInfo();   // the payment may have been changed, checked or deleted there
}

/*
 * Shows one party's statement for a period and opens the document behind a row. The query button
 * goes through findInfo(), which reads the filter bar and hands over to run(); relationReport()
 * calls run() directly after a payment was open. run() checks its input first, then sets the
 * boxes, the texts and m_partnerText, and fetches the rows last. headerTexts() and finishReport()
 * read m_partnerText and the texts, so they speak of the statement last run, not of what has been
 * typed since.
 */
#include "modules/owed/frmStatement.h"

#include "billframe/store/ShopPrint.h"
#include "common/mdlMain.h"
#include "modules/owed/OwedFilterBar.h"
#include "modules/owed/OwedRows.h"
#include "modules/owed/PartnerLookup.h"
#include "modules/owed/frmPayment.h"
#include "modules/report/CodeBox.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/detail/ReportBillViewer.h"
#include "platform/db/DbError.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

ReportWindowSetup statementSetup(owed::Side side)
{
    const bool customers = side == owed::Side::Receivable;
    const QString title = customers ? QStringLiteral("客户对账单") : QStringLiteral("供应商对账单");
    return {.name = QStringLiteral("frmStatement%1").arg(int(side)), .caption = title, .title = title,
            .lockKey = QStringLiteral("Owed%1").arg(customers ? 140 : 141), .reportId = customers ? 140 : 141,
            .hasFilterDialog = false, .drillsDown = true, .relationMenuTitle = QStringLiteral("单据(&B)"),
            .relationCaption = QStringLiteral("查看单据"), .relationKey = Qt::Key_B};
}

QList<reportgrid::Column> statementColumns(owed::Side side)
{
    using ui::Align;
    const bool customers = side == owed::Side::Receivable;
    const QString money = QStringLiteral("#,###0.00");
    // The party has no column here, since a statement has only one; its code and name stand in the
    // tip and the header texts instead.
    return {
        {QString(), QString(), 0, Align::General, QString(), true},
        {QStringLiteral("日期"), QString(), 1300, Align::Left},
        {QStringLiteral("单据编号"), QString(), 1900, Align::Left},
        {QStringLiteral("摘要"), QString(), 2600, Align::Left},
        {customers ? QStringLiteral("应收金额") : QStringLiteral("应付金额"), QString(), 1600, Align::Right, money},
        {customers ? QStringLiteral("收款金额") : QStringLiteral("付款金额"), QString(), 1600, Align::Right, money},
        {QStringLiteral("余额"), QString(), 1600, Align::Right, money},
    };
}

} // namespace

frmStatement::frmStatement(owed::Side side, QWidget* parent) : ReportResultWindow(statementSetup(side), parent), m_side(side)
{
    const QString partner = owed::partnerName(side);
    filterBar()->addWidget(new QLabel(partner + QStringLiteral("代码："), this));
    txtPartner = new CodeBox(int(side), this);
    txtPartner->setObjectName(QStringLiteral("txtPartner"));
    txtPartner->setKeepOnCancel(true);
    txtPartner->setMinimumWidth(110);
    filterBar()->addWidget(txtPartner);
    filterBar()->addWidget(txtPartner->seekButton());
    lblPartnerName = new QLabel(this);
    lblPartnerName->setObjectName(QStringLiteral("lblPartnerName"));
    lblPartnerName->setMinimumWidth(160);
    filterBar()->addWidget(lblPartnerName);
    filterBar()->addSpacing(12);
    const reportquery::DateRange range = reportquery::addDateRange(*filterBar(), this, QStringLiteral("日期："));
    // findInfo() passes dtp[0] as the start and dtp[1] as the end, so this order must stay.
    dtp[0] = range.begin;
    dtp[1] = range.end;
    cmdXPOK = owedfilter::addQueryButton(*filterBar(), this, [this] { findInfo(); });
    reportgrid::layout(*vsf1, statementColumns(side), reportgrid::Widths::Set);
}

bool frmStatement::findInfo()
{
    // Typed text has to be taken into both pickers before date() is read below. The first one that
    // refuses ends the query, and the statement shown before stays as it was.
    for (ui::DatePicker* d : dtp)
        if (!d->takeTyped())
            return false;
    return run(txtPartner->text(), dtp[0]->date(), dtp[1]->date());
}

bool frmStatement::run(const QString& code, const QDate& from, const QDate& to)
{
    const QString partner = owed::partnerName(m_side);
    // A code of spaces alone counts as empty.
    if (code.trimmed().isEmpty()) {
        ui::prompts().message(QStringLiteral("请输入%1代码（或按 F7 选择），再查询对账单。").arg(partner), reportModule().msgTitle,
                              ui::Icon::Warning);
        txtPartner->setFocus();
        return false;
    }
    if (reportquery::refusesRange(from.toString(Qt::ISODate), to.toString(Qt::ISODate)))
        return false;
    // Up to here the heading is untouched, so an unknown code leaves the earlier statement's party
    // name and texts standing with its rows.
    const std::optional<Partner> found = Partner::typed(m_side, code);
    if (!found) {
        txtPartner->setFocus();
        return false;
    }
    // run() can be called with values that are not in the boxes, so the party's own number and
    // both dates are written back to make the filter bar agree with the rows.
    txtPartner->setText(found->number);
    dtp[0]->setDate(from);
    dtp[1]->setDate(to);
    lblPartnerName->setText(found->name);
    // Number 1001 and name ABC give "1001 ABC". The tip, the header texts and the report's file
    // name all use this one text.
    m_partnerText = found->number + QLatin1Char(' ') + found->name;
    const ReportTexts texts = owedfilter::periodTexts(from, to, m_partnerText);
    // relationReport() parses beginDate and endDate from these texts as ISO dates to repeat the
    // query, so they must keep that form.
    setTexts(texts);
    lblTip->setText(QStringLiteral("%1：%2    %3 至 %4").arg(partner, m_partnerText, texts.beginDate, texts.endDate));
    const qint64 partnerId = found->id;
    // The function captures locals of run() by reference, so it must not be kept and called after
    // run() has returned.
    return showRows([&](db::Connection& c) {
        return owedrows::statementRows(owed::OwedReports::statement(c, m_side, partnerId, from, to), from);
    });
}

QStringList frmStatement::headerTexts() const
{
    return {m_partnerText, texts().beginDateText, texts().endDateText};
}

// The statement goes to the customer: the shop's name stands above its title and its address
// and telephone below it, as on a delivery note. Its file is named for the customer, so that
// one customer's statement does not replace another's.
void frmStatement::finishReport(rk::Report& report)
{
    // Set before the database is needed, so the file name stands even when the shop's details
    // cannot be read; the report then goes on without them.
    report.setFileName(windowTitle() + QLatin1Char(' ') + m_partnerText);
    mdlMain::DbScope db;
    if (!db)
        return;
    try {
        ShopPrint::read(*db).applyShop(report);
    } catch (const db::DbError& e) {
        ui::prompts().message(e.message(), reportModule().msgTitle, ui::Icon::Critical);
    }
}

void frmStatement::relationReport()
{
    // The row's key holds both the kind of document and its id, because bills and payments share
    // this grid. A row without a positive id has nothing to open.
    const auto [kind, id] = owedrows::keyOf(currentDataText(0));
    if (id <= 0)
        return;
    if (kind == owed::paymentKind(m_side)) {
        // The period for the new run comes from the texts of the statement shown. Dates changed in
        // the pickers since then are not used, and run() sets the pickers back.
        frmPayment payment(m_side, id, this);
        ui::prompts().exec(payment);
        // The payment may have been changed there.
        run(txtPartner->text(), QDate::fromString(texts().beginDate, Qt::ISODate), QDate::fromString(texts().endDate, Qt::ISODate));
    } else {
        // After a bill is shown the statement is not run again, unlike after a payment.
        reportbills::showBill(id, this);
    }
}

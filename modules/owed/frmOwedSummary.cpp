#include "modules/owed/frmOwedSummary.h"

#include "modules/owed/OwedFilterBar.h"
#include "modules/owed/OwedRows.h"
#include "modules/owed/frmStatement.h"
#include "modules/report/CodeBox.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportQuery.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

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

frmOwedSummary::frmOwedSummary(owed::Side side, QWidget* parent) : ReportResultWindow(summarySetup(side), parent), m_side(side)
{
    const reportquery::DateRange range = reportquery::addDateRange(*filterBar(), this, QStringLiteral("日期："));
    dtp[0] = range.begin;
    dtp[1] = range.end;
    dtp[0]->setIsoText(reportquery::monthStart());
    filterBar()->addSpacing(12);
    const reportquery::CodeBoxes boxes =
        reportquery::addCodeBoxes(*filterBar(), this, owed::partnerName(side) + QStringLiteral("代码："), int(side));
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    cmdXPOK = owedfilter::addQueryButton(*filterBar(), this, [this] { findInfo(); });
    reportgrid::layout(*vsf1, summaryColumns(side), reportgrid::Widths::Set);
}

bool frmOwedSummary::findInfo()
{
    for (ui::DatePicker* d : dtp)
        if (!d->takeTyped())
            return false;
    const QDate from = dtp[0]->date();
    const QDate to = dtp[1]->date();
    if (reportquery::refusesRange(from.toString(Qt::ISODate), to.toString(Qt::ISODate)))
        return false;
    const CodeRange codes(txt[0]->text(), txt[1]->text());
    ReportTexts texts;
    texts.beginDate = from.toString(Qt::ISODate);
    texts.endDate = to.toString(Qt::ISODate);
    texts.beginDateText = texts.beginDate;
    texts.endDateText = texts.endDate;
    texts.partnerRangeText = codes.description();
    setTexts(texts);
    lblTip->setText(QStringLiteral("%1 至 %2    %3代码:%4").arg(texts.beginDate, texts.endDate, owed::partnerName(m_side),
                                                          codes.description()));
    return showRows([&](db::Connection& c) {
        return owedrows::summaryRows(owed::OwedReports::summary(c, m_side, from, to, codes.from, codes.to));
    });
}

QStringList frmOwedSummary::headerTexts() const
{
    return {texts().beginDateText, texts().endDateText, texts().partnerRangeText};
}

void frmOwedSummary::relationReport()
{
    const QString code = currentDataText(1);
    if (code.isEmpty() || currentDataText(0).isEmpty())
        return;
    frmStatement statement(m_side, this);
    statement.setWindowState(Qt::WindowNoState);
    if (statement.run(code, QDate::fromString(texts().beginDate, Qt::ISODate), QDate::fromString(texts().endDate, Qt::ISODate)))
        ui::prompts().exec(statement);
}

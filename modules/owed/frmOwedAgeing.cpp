/*
 * Shows the open balances of a side's parties as of one date, split into age bands the operator
 * can change. m_bands shapes both the grid and the printed columns, so findInfo settles the bands
 * and lays the grid out again before it loads rows. The run's date and codes are kept in the
 * report texts, which the printed head and the drill-down read. From a party's row, relationReport
 * opens that party's statement up to the same date.
 */
#include "modules/owed/frmOwedAgeing.h"

#include "common/Session.h"
#include "common/mdlMain.h"
#include "modules/owed/OwedFilterBar.h"
#include "modules/owed/OwedRows.h"
#include "modules/owed/frmStatement.h"
#include "modules/report/CodeBox.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportGrid.h"
#include "modules/report/ReportModule.h"
#include "modules/report/ReportQuery.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/input/DatePicker.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The section does not depend on the side, so the customer and supplier windows share the bands
// kept in it.
const QString Section = QStringLiteral("OwedAgeing");

// The number also goes into the lock key and picks the default template in finishReport, so the
// two sides stay apart in all three.
int reportIdOf(owed::Side side)
{
    return side == owed::Side::Receivable ? 144 : 145;
}

ReportWindowSetup ageingSetup(owed::Side side)
{
    const bool customers = side == owed::Side::Receivable;
    const QString title = customers ? QStringLiteral("应收账龄分析表") : QStringLiteral("应付账龄分析表");
    // The side's number is part of the window name, which gives each side a name of its own.
    return {.name = QStringLiteral("frmOwedAgeing%1").arg(int(side)), .caption = title, .title = title,
            .lockKey = QStringLiteral("Owed%1").arg(reportIdOf(side)), .reportId = reportIdOf(side),
            .hasFilterDialog = false, .drillsDown = true, .relationMenuTitle = QStringLiteral("对账单(&D)"),
            .relationCaption = customers ? QStringLiteral("客户对账单") : QStringLiteral("供应商对账单"),
            .relationKey = Qt::Key_D};
}

QString aheadCaption(owed::Side side)
{
    return side == owed::Side::Receivable ? QStringLiteral("预收未核销") : QStringLiteral("预付未核销");
}

} // namespace

frmOwedAgeing::frmOwedAgeing(owed::Side side, QWidget* parent) : ReportResultWindow(ageingSetup(side), parent), m_side(side)
{
    QString problem;
    // The initial m_bands serve as the default for the setting. A kept text that no longer parses
    // is passed over without a message, and those initial bands stay.
    const QList<int> kept =
        owedrows::parseBands(mdlMain::GetIniS(Section, QStringLiteral("Bands"), owedrows::bandsText(m_bands)), &problem);
    if (!kept.isEmpty())
        m_bands = kept;
    filterBar()->addWidget(new QLabel(QStringLiteral("截止日期："), this));
    dtpAsOf = new ui::DatePicker(this);
    dtpAsOf->setObjectName(QStringLiteral("dtpAsOf"));
    dtpAsOf->setDate(QDate::currentDate());
    filterBar()->addWidget(dtpAsOf);
    filterBar()->addSpacing(12);
    filterBar()->addWidget(new QLabel(QStringLiteral("账龄分段（天）："), this));
    txtBands = new QLineEdit(owedrows::bandsText(m_bands), this);
    txtBands->setObjectName(QStringLiteral("txtBands"));
    txtBands->setToolTip(QStringLiteral("由小到大的天数，用逗号隔开，如 30,60,90"));
    txtBands->setMaximumWidth(140);
    filterBar()->addWidget(txtBands);
    const reportquery::CodeBoxes boxes = owedfilter::addPartnerCodes(*filterBar(), this, side);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    cmdXPOK = owedfilter::addQueryButton(*filterBar(), this, [this] { findInfo(); });
    // Must follow the reading of the kept bands, since columns() makes its captions from them.
    reportgrid::layout(*vsf1, columns(), reportgrid::Widths::Set);
}

QList<reportgrid::Column> frmOwedAgeing::columns() const
{
    using ui::Align;
    const QString partner = owed::partnerName(m_side);
    const QString money = QStringLiteral("#,###0.00");
    // The order has to match the cells of ageingRows: key, code, name, bands, on account, balance.
    // The first column has width 0 and holds the party's id for the drill-down.
    QList<reportgrid::Column> list{
        {QString(), QString(), 0, Align::General, QString(), true},
        {partner + QStringLiteral("代码"), QString(), 1300, Align::Left},
        {partner + QStringLiteral("名称"), QString(), 2400, Align::Left},
    };
    for (const QString& caption : owed::OwedReports::bandCaptions(m_bands))
        list.append({caption, QString(), 1400, Align::Right, money});
    list.append({aheadCaption(m_side), QString(), 1400, Align::Right, money});
    list.append({QStringLiteral("余额"), QString(), 1500, Align::Right, money});
    return list;
}

QStringList frmOwedAgeing::printedColumns() const
{
    const QString partner = owed::partnerName(m_side);
    QStringList list{partner + QStringLiteral("代码"), partner + QStringLiteral("名称")};
    // The asterisk is part of what DefaultTemplates::report is given; finishReport strips it where
    // a caption is used directly as a title.
    for (const QString& caption : owed::OwedReports::bandCaptions(m_bands))
        list << caption + QLatin1Char('*');
    list << aheadCaption(m_side) + QLatin1Char('*') << QStringLiteral("余额*");
    return list;
}

bool frmOwedAgeing::findInfo()
{
    // A date that cannot be taken over stops the run before bands, settings or texts are touched.
    if (!dtpAsOf->takeTyped())
        return false;
    QString problem;
    const QList<int> bands = owedrows::parseBands(txtBands->text(), &problem);
    if (bands.isEmpty()) {
        ui::prompts().message(problem, reportModule().msgTitle, ui::Icon::Warning);
        txtBands->setFocus();
        txtBands->selectAll();
        return false;
    }
    // Other bands mean other captions and perhaps another number of columns, so the grid is laid
    // out again before the rows arrive. Unchanged bands leave the layout alone.
    if (bands != m_bands) {
        m_bands = bands;
        reportgrid::layout(*vsf1, columns(), reportgrid::Widths::Set);
    }
    // The box shows the bands as they were understood: full-width commas come back as plain ones.
    txtBands->setText(owedrows::bandsText(bands));
    // Kept before the rows are read, so accepted bands are remembered even if the read fails.
    mdlMain::SetIniS(Section, QStringLiteral("Bands"), owedrows::bandsText(bands));
    const QDate asOf = dtpAsOf->date();
    const CodeRange codes(txt[0]->text(), txt[1]->text());
    // Only the end date is filled, as this report has no beginning.
    ReportTexts texts;
    texts.endDate = asOf.toString(Qt::ISODate);
    texts.endDateText = texts.endDate;
    texts.partnerRangeText = codes.description();
    setTexts(texts);
    lblTip->setText(QStringLiteral("截止 %1    %2代码:%3").arg(texts.endDate, owed::partnerName(m_side), codes.description()));
    return showRows([&](db::Connection& c) {
        return owedrows::ageingRows(owed::OwedReports::ageing(c, m_side, asOf, bands, codes.from, codes.to));
    });
}

QStringList frmOwedAgeing::headerTexts() const
{
    return {texts().endDateText, texts().partnerRangeText};
}

// The template's columns take the bands' captions; other bands than its columns print in columns
// made for them.
void frmOwedAgeing::finishReport(rk::Report& report)
{
    const QStringList wanted = printedColumns();
    // The hidden id column is not printed, so bands 30,60,90 want eight columns: code, name, four
    // bands, on account and balance. With an equal count only the titles change, and the design's
    // other column settings survive.
    if (int(report.tmpl().grid.columns.size()) == wanted.size()) {
        for (int i = 0; i < wanted.size(); ++i)
            report.tmpl().grid.columns[i].title = QString(wanted.at(i)).remove(QLatin1Char('*'));
        return;
    }
    // With 30,60 only seven columns are wanted. Columns and fields are taken together from one
    // generated template so that they fit each other; the rest of the design is kept.
    const rk::Template made = rk::DefaultTemplates::report(reportIdOf(m_side), wanted);
    report.tmpl().grid.columns = made.grid.columns;
    report.tmpl().fields = made.fields;
}

void frmOwedAgeing::relationReport()
{
    const QString code = currentDataText(1);
    // The total row has a caption in the code column, so the code alone does not mark a party; its
    // empty key does.
    if (code.isEmpty() || currentDataText(0).isEmpty())
        return;
    const Session& s = session();
    // Taken from the last run, not from the date box, which may have been changed since the rows
    // were shown.
    const QDate asOf = QDate::fromString(texts().endDate, Qt::ISODate);
    QDate from(s.gStartYear, s.gStartPeriod, 1);
    // The statement starts on the first day of the account set's starting period: period 3 gives 1
    // March of the starting year. If that is no valid date, or lies after the as-of date, 1
    // January of the as-of year is used, so the range never runs backwards.
    if (!from.isValid() || from > asOf)
        from = QDate(asOf.year(), 1, 1);
    frmStatement statement(m_side, this);
    statement.setWindowState(Qt::WindowNoState);
    // The statement is run before it is shown, and a run that fails opens no window.
    if (statement.run(code, from, asOf))
        ui::prompts().exec(statement);
}

/*
 * Runs a report over a period and a range of party codes. The constructor fills the filter bar and
 * lays out the grid; the query button leads to findInfo, which checks the input, records the run's
 * texts and has the derived report's read supply the rows. Those texts also feed headerTexts,
 * from() and to(), so they describe the last accepted run and not what the boxes hold now.
 */
#include "modules/owed/OwedPeriodWindow.h"

#include "modules/owed/OwedFilterBar.h"
#include "modules/report/CodeBox.h"
#include "modules/report/CodeRange.h"
#include "modules/report/ReportQuery.h"
#include "modules/report/ReportRows.h"
#include "platform/ui/grid/FlexGrid.h"
#include "platform/ui/input/DatePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

OwedPeriodWindow::OwedPeriodWindow(const ReportWindowSetup& setup, owed::Side side, const QList<reportgrid::Column>& columns,
                                   QWidget* parent)
    : ReportResultWindow(setup, parent), m_side(side)
{
    const reportquery::DateRange range = reportquery::addDateRange(*filterBar(), this, QStringLiteral("日期："));
    dtp[0] = range.begin;
    dtp[1] = range.end;
    const reportquery::CodeBoxes boxes = owedfilter::addPartnerCodes(*filterBar(), this, side);
    txt[0] = boxes.from;
    txt[1] = boxes.to;
    cmdXPOK = owedfilter::addQueryButton(*filterBar(), this, [this] { findInfo(); });
    reportgrid::layout(*vsf1, columns, reportgrid::Widths::Set);
}

bool OwedPeriodWindow::findInfo()
{
    // Typed dates must be taken over before date() is read below; the first one that cannot be
    // taken ends the run.
    for (ui::DatePicker* d : dtp)
        if (!d->takeTyped())
            return false;
    const QDate begin = dtp[0]->date();
    const QDate end = dtp[1]->date();
    if (reportquery::refusesRange(begin.toString(Qt::ISODate), end.toString(Qt::ISODate)))
        return false;
    const CodeRange codes(txt[0]->text(), txt[1]->text());
    const ReportTexts texts = owedfilter::periodTexts(begin, end, codes.description());
    // Set only after both checks, so a refused range leaves the texts of the previous run in
    // place.
    setTexts(texts);
    lblTip->setText(owedfilter::periodTip(texts, owed::partnerName(m_side)));
    return showRows([&](db::Connection& c) { return read(c, begin, end, codes); });
}

QStringList OwedPeriodWindow::headerTexts() const
{
    return {texts().beginDateText, texts().endDateText, texts().partnerRangeText};
}

/*
 * Prepares a report for printing in two steps: loadTemplate gives it a layout, then fillTexts adds
 * this run's texts, second because it appends to captions the template holds.
 */
#include "modules/report/ReportPrinting.h"

#include "common/PrintTemplateStore.h"
#include "modules/report/ReportTexts.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"

namespace reportprinting {

bool loadTemplate(db::Connection& connection, rk::Report& report, int reportId)
{
    const std::optional<QByteArray> stored =
        PrintTemplateStore::storedContent(connection, PrintTemplateStore::Table::Report, reportId);
    // Stored bytes that do not load count as no template: the default is set and the result is
    // false.
    if (stored && report.loadFromBytes(*stored))
        return true;
    report.setTemplate(rk::DefaultTemplates::report(reportId));
    return false;
}

void fillTexts(rk::Report& report, const QString& title, const QStringList& headerTexts, const ReportTexts& texts,
               const QString& userName)
{
    // Text i goes to control i + 2, so three texts land in 2, 3 and 4. A second call on the same
    // report would append them again.
    for (int i = 0; i < headerTexts.size(); ++i)
        report.setHeaderText(i + 2, report.headerText(i + 2) + QLatin1Char(' ') + headerTexts.at(i));
    report.setFooterText(2, report.footerText(2) + QLatin1Char(' ') + userName);
    report.setTitle(title);
    report.setParameter(QStringLiteral("beginDateText"), texts.beginDateText);
    report.setParameter(QStringLiteral("endDateText"), texts.endDateText);
    report.setParameter(QStringLiteral("itemRangeText"), texts.itemRangeText);
    report.setParameter(QStringLiteral("partnerRangeText"), texts.partnerRangeText);
    report.setParameter(QStringLiteral("userName"), userName);
}

} // namespace reportprinting

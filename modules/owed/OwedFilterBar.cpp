/*
 * Adds the controls that report windows of money owed share to a filter bar, and makes the texts
 * of one run. periodTip takes its dates and codes from what periodTexts filled, so the tip and the
 * printed head show the same period.
 */
#include "modules/owed/OwedFilterBar.h"

#include "modules/report/ReportQuery.h"
#include "platform/ui/input/DialogKeys.h"

#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace owedfilter {

reportquery::CodeBoxes addPartnerCodes(QHBoxLayout& bar, QDialog* window, owed::Side side)
{
    bar.addSpacing(12);
    return reportquery::addCodeBoxes(bar, window, owed::partnerName(side) + QStringLiteral("代码："), int(side));
}

QPushButton* addQueryButton(QHBoxLayout& bar, QDialog* window, std::function<void()> query)
{
    bar.addSpacing(12);
    QPushButton* button = reportquery::addButton(bar, window, QStringLiteral("cmdXPOK"), QStringLiteral("查询(&Q)"));
    // The window is the connection's context, so the query is no longer called once the window is
    // gone.
    QObject::connect(button, &QPushButton::clicked, window, std::move(query));
    ui::DialogKeys::install(window, button);
    return button;
}

ReportTexts periodTexts(const QDate& from, const QDate& to, const QString& codesDescription)
{
    ReportTexts texts;
    texts.beginDate = from.toString(Qt::ISODate);
    texts.endDate = to.toString(Qt::ISODate);
    // The shown date texts start out equal to the plain ISO dates.
    texts.beginDateText = texts.beginDate;
    texts.endDateText = texts.endDate;
    texts.partnerRangeText = codesDescription;
    return texts;
}

QString periodTip(const ReportTexts& texts, const QString& partnerWord)
{
    return QStringLiteral("%1 至 %2    %3代码:%4").arg(texts.beginDate, texts.endDate, partnerWord, texts.partnerRangeText);
}

} // namespace owedfilter

#pragma once

#include <QString>

// What one result window's last query chose, as its print header and drill-downs show it.
// Each window keeps its own, so two open reports never print each other's ranges.
struct ReportTexts {
    QString beginDate;        // ISO dates of the run
    QString endDate;
    QString beginDateText;
    QString endDateText;
    QString itemRangeText;
    QString partnerRangeText;
};

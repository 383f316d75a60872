#pragma once

#include "modules/report/summary/SummaryReport.h"

#include <QString>

// How the five summaries differ: one query dialog class and one result window class read
// their captions, labels, picker classes, report ids and behaviour from this table.
struct SummarySettings {
    summary::Kind kind;
    QString findName;          // object name of the query dialog
    QString resultName;        // object name of the result window; its widths are kept under "R" + it
    QString title;             // dialog and window caption, title of the print
    QString partnerLabel;      // label of the second code range in the dialog
    QString partnerHeader;     // grid header of the partner column
    int partnerClass;          // basic-data class the partner boxes pick from
    bool productWords;         // 产品代码 and 产品名称 instead of the account set's goods word
    bool accountingMonth;      // default dates: the session's accounting month, not today's month
    QString byPartnerCaption;  // check box choosing per partner or per item only; empty: none
    int reportId;              // the template of the run per partner (or the only one)
    int itemOnlyReportId;      // the template of the run per item only
    bool salesDrillDown;       // drills into the sales lines with batch and warehouse
};

const SummarySettings& summarySettings(summary::Kind kind);

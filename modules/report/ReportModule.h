#pragma once

#include <QString>

// The session values every window of the report library reads. Creating a clsReport object
// refreshes them; what a query chose (report id, dates, range texts) belongs to each window.
struct ReportModule {
    QString msgTitle;
    QString gLoginUserName;
    QString gAppPath;
    QString gItemAllName = QStringLiteral("货品");
    int gCurrentYear = 0;
    int gCurrentPeriod = 0;
    int intZeroNumber = 0;
    int intPriceNumber = 2;
    QString gAviPath;

    void refresh();
};

ReportModule& reportModule();

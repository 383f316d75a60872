/*
 * Copies the session's values into one process-wide ReportModule, a snapshot that stays as it is
 * until refresh() runs again; refresh() leaves gAviPath alone.
 */
#include "modules/report/ReportModule.h"

#include "common/Session.h"

void ReportModule::refresh()
{
    const Session& s = session();
    msgTitle = s.msgTitle;
    gLoginUserName = s.gLoginUserName;
    gAppPath = s.gAppPath;
    gItemAllName = s.gItemAllName;
    gCurrentYear = s.gCurrentYear;
    gCurrentPeriod = s.gCurrentPeriod;
    intZeroNumber = s.intZeroNumber;
    intPriceNumber = s.intPriceNumber;
}

ReportModule& reportModule()
{
    static ReportModule module;
    return module;
}

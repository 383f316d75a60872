/*
 * Opens the report module for a caller that passes the expected code.
 */
#include "modules/selfreport/clsSelfReport.h"

#include "common/interfaces/CallerCode.h"
#include "modules/selfreport/SelfReportModule.h"
#include "modules/selfreport/frmSelfReportMain.h"

bool clsSelfReport::selfReport(const db::ConnectionString& strDBConnStr, const QString& strMsgTitle,
                               const QString& strSerialNo, const QString& strAppPath)
{
    if (!callercode::matches(strSerialNo, SelfReportCode))
        return false;
    // Filled before the list is created, since the module's windows read the account set and title
    // from this shared state.
    selfreport::State& s = selfreport::state();
    s.connection = strDBConnStr;
    s.msgTitle = strMsgTitle;
    s.appPath = strAppPath;
    frmSelfReportMain list;
    ui::prompts().exec(list);
    return false;
}

/*
 * Shows the class customisation window modally once the caller code matches and the database
 * opens; the window works on that connection until it closes.
 */
#include "basedata/clsBaseSetup.h"

#include "basedata/AccountSetConnection.h"
#include "basedata/frmBaseSetup.h"
#include "platform/ui/prompts/PromptService.h"

bool clsBaseSetup::ShowSetup(const QString& callerCode)
{
    if (callerCode != QLatin1String(CallerCode))
        return false;
    const db::ConnectionPtr db = basedata::AccountSetConnection::open(ConnectionString);
    if (!db)
        return false;
    basedata::frmBaseSetup window(*db);
    ui::prompts().exec(window);
    return true;
}

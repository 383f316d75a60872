/*
 * Opens the customisation windows for a caller that passes the right code. Each entry point goes
 * through admitted first, then builds its window on the stack and runs it. The result is false on
 * every path, whether or not a window was shown.
 */
#include "modules/setup/clsTAVOSetup.h"

#include "common/Session.h"
#include "common/interfaces/CallerCode.h"
#include "modules/setup/frmBillResult.h"
#include "modules/setup/frmInOutport.h"
#include "modules/setup/frmMainBillSelf.h"
#include "platform/ui/prompts/PromptService.h"

// The caller code is checked first and a wrong one is refused without a message; only a caller
// with the right code learns that administrator rights are needed.
bool clsTAVOSetup::admitted(const QString& strSerialNo, const char* code)
{
    if (!callercode::matches(strSerialNo, code))
        return false;
    // Customisation changes the account set's tables and views: administrators only.
    if (session().isAdmin())
        return true;
    ui::prompts().message(QStringLiteral("您无此权限！请与系统管理员联系"), session().msgTitle, ui::Icon::Warning);
    return false;
}

void clsTAVOSetup::showLists(SetupListSource source)
{
    frmBillResult lists(source);
    ui::prompts().exec(lists);
}

bool clsTAVOSetup::selfBill(int intTypeId, const QString& strBillName, const QString& strViewName,
                            const QString& strPre, const QString& strSerialNo)
{
    if (!admitted(strSerialNo, SelfBillCode))
        return false;
    frmMainBillSelf designer({intTypeId, strBillName, strViewName, strPre});
    ui::prompts().exec(designer);
    return false;
}

bool clsTAVOSetup::selfResult(const QString& strSerialNo)
{
    if (admitted(strSerialNo, SelfResultCode))
        showLists(SetupListSource::BillKinds);
    return false;
}

// Shares its caller code with selfResult; the two differ just in the source of the lists.
bool clsTAVOSetup::selfResult1(const QString& strSerialNo)
{
    if (admitted(strSerialNo, SelfResultCode))
        showLists(SetupListSource::ItemClasses);
    return false;
}

bool clsTAVOSetup::imExportData(const QString& strSerialNo)
{
    if (!admitted(strSerialNo, ImExportDataCode))
        return false;
    frmInOutport wizard;
    ui::prompts().exec(wizard);
    return false;
}

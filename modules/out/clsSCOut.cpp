#include "modules/out/clsSCOut.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/journal/BillQuery.h"
#include "common/interfaces/CallerCode.h"
#include "modules/out/OutModule.h"
#include "platform/ui/prompts/PromptService.h"

// The components this module calls get the stock-count rights text until the rights check
// of a non-administrator replaces it with the operator's own list.
clsSCOut::clsSCOut()
{
    BillModuleState& s = outmodule::state();
    s.start();
    s.gUserRight = QStringLiteral(",C01,C02,C03,");
}

bool clsSCOut::newInfo(const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, NewInfoCode))
        return false;
    outmodule::state().gSelecting = 0;
    outmodule::state().SelectionMode = 0;
    frmMainBill editor(outmodule::state());
    ui::prompts().exec(editor);
    return false;
}

bool clsSCOut::findInfo(const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, FindInfoCode))
        return false;
    openBillQuery(outmodule::state(), 0);
    return false;
}

// The module's queries take no outside condition: strSql is accepted and not applied.
bool clsSCOut::findInfo1(const QString& strSerialNo, const QString&)
{
    if (!callercode::matches(strSerialNo, FindInfo1Code))
        return false;
    const BillSelection chosen = openBillQuery(outmodule::state(), 2);
    m_returnString = chosen.returnString();
    m_returnString1 = chosen.returnString1();
    return false;
}

/*
 * Hands calls from outside to the bill editor or the bill query, working on the one module state.
 * The caller sets the user right first, since an entry member copies it into that state just
 * before opening its window. The return value is false on every path and so tells nothing about
 * the outcome.
 */
#include "modules/pd/clsPD.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/journal/BillQuery.h"
#include "common/interfaces/CallerCode.h"
#include "modules/pd/PdModule.h"
#include "platform/ui/prompts/PromptService.h"

clsPD::clsPD()
{
    pdmodule::state().start();
}

bool clsPD::newInfo(const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, NewInfoCode))
        return false;
    BillModuleState& s = pdmodule::state();
    s.gUserRight = m_userRight;
    s.gSelecting = 0;
    frmMainBill editor(s);
    ui::prompts().exec(editor);
    return false;
}

bool clsPD::findInfo(const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, FindInfoCode))
        return false;
    pdmodule::state().gUserRight = m_userRight;
    openBillQuery(pdmodule::state(), 0);
    return false;
}

bool clsPD::findInfo1(const QString& strSerialNo, const QString& strSql)
{
    if (!callercode::matches(strSerialNo, FindInfoCode))
        return false;
    pdmodule::state().gUserRight = m_userRight;
    const BillSelection chosen = openBillQuery(pdmodule::state(), 1, strSql);
    // Both strings are replaced after every query; a wrong caller code leaves the earlier ones in
    // place.
    m_returnString = chosen.returnString();
    m_returnString1 = chosen.returnString1();
    return false;
}

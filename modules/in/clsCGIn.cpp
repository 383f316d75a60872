/*
 * Opens the inbound bill editor or the bill query on the module's one shared state. Each entry
 * that goes ahead first copies this object's user rights into that state, since another object may
 * have left its own there. The bool results are false on every path; what a selecting query chose
 * is read afterwards from ReturnString and ReturnString1.
 */
#include "modules/in/clsCGIn.h"

#include "billframe/BillModuleState.h"
#include "billframe/journal/BillQuery.h"
#include "billframe/editor/frmMainBill.h"
#include "common/interfaces/CallerCode.h"
#include "modules/in/InModule.h"
#include "platform/ui/prompts/PromptService.h"

clsCGIn::clsCGIn()
{
    inmodule::state().start();
}

void clsCGIn::prepareEditor()
{
    BillModuleState& s = inmodule::state();
    s.gUserRight = m_userRight;
    s.gSelecting = 0;
}

bool clsCGIn::newInfo(const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, NewInfoCode))
        return false;
    prepareEditor();
    frmMainBill editor(inmodule::state());
    ui::prompts().exec(editor);
    return false;
}

bool clsCGIn::downFromOrder(const QString&)
{
    prepareEditor();
    // show() returns at once, so the editor lives on the heap and deletes itself when closed; a
    // local one would be destroyed on return.
    auto* editor = new frmMainBill(inmodule::state());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    return false;
}

bool clsCGIn::findInfo(const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, FindInfoCode))
        return false;
    inmodule::state().gUserRight = m_userRight;
    openBillQuery(inmodule::state(), 0);
    return false;
}

// Each call overwrites both return strings, so a caller must read them before the next selection.
void clsCGIn::select(int selectionMode, const QString& strSql)
{
    inmodule::state().gUserRight = m_userRight;
    const BillSelection chosen = openBillQuery(inmodule::state(), selectionMode, strSql);
    m_returnString = chosen.returnString();
    m_returnString1 = chosen.returnString1();
}

bool clsCGIn::findInfo1(const QString& strSerialNo, const QString& strSql)
{
    if (!callercode::matches(strSerialNo, FindInfoCode))
        return false;
    select(1, strSql);
    return false;
}

QString clsCGIn::findInfo2(const QString& strSql)
{
    select(2, strSql);
    return QString();
}

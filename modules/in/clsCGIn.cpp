#include "modules/in/clsCGIn.h"

#include "billframe/BillModuleState.h"
#include "billframe/frmMainBill.h"
#include "common/interfaces/CallerCode.h"
#include "modules/in/InModule.h"
#include "platform/ui/PromptService.h"

clsCGIn::clsCGIn()
{
    inmodule::state().start();
}

void clsCGIn::prepareEditor()
{
    BillModuleState& s = inmodule::state();
    s.gUserRight = m_userRight;
    s.BillMode = 0;
    s.gFromJournal = 0;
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
    auto* editor = new frmMainBill(inmodule::state());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    return false;
}

bool clsCGIn::findInfo(const QString& strSerialNo)
{
    if (!callercode::matches(strSerialNo, FindInfoCode))
        return false;
    BillModuleState& s = inmodule::state();
    s.SelectionMode = 0;
    s.gExtraWhere.clear();
    s.gUserRight = m_userRight;
    return false;
}

void clsCGIn::select(int selectionMode, const QString& strSql)
{
    BillModuleState& s = inmodule::state();
    s.gSelectedIds.clear();
    s.gSelectedEntryIds.clear();
    s.gSelecting = 1;
    s.SelectionMode = selectionMode;
    s.gExtraWhere = strSql;
    s.gUserRight = m_userRight;
    m_returnString = s.gSelectedIds;
    m_returnString1 = s.gSelectedEntryIds;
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

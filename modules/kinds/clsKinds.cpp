/*
 * Opens the bill editor or the bill query for the kind set with setKind(). Creating the object
 * starts the states of all kinds, and each entry member then asks stateFor() for the one to work
 * on. The entry members return false on every path, so the result tells a caller nothing about
 * success.
 */
#include "modules/kinds/clsKinds.h"

#include "billframe/BillModuleState.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/journal/BillQuery.h"
#include "common/interfaces/CallerCode.h"
#include "modules/kinds/KindsModule.h"
#include "platform/ui/prompts/PromptService.h"

clsKinds::clsKinds()
{
    for (int kind : kindsmodule::kinds())
        kindsmodule::state(kind).start();
}

BillModuleState* clsKinds::stateFor(const QString& strSerialNo, const char* code) const
{
    // The kind is tested here because state() throws for an unknown one. Until setKind() is called
    // m_kind is 0, which is not in the list, so the entry members do nothing.
    if (!callercode::matches(strSerialNo, code) || !kindsmodule::kinds().contains(m_kind))
        return nullptr;
    return &kindsmodule::state(m_kind);
}

bool clsKinds::newInfo(const QString& strSerialNo)
{
    BillModuleState* s = stateFor(strSerialNo, NewInfoCode);
    if (!s)
        return false;
    s->gSelecting = 0;
    frmMainBill editor(*s);
    ui::prompts().exec(editor);
    return false;
}

bool clsKinds::findInfo(const QString& strSerialNo)
{
    if (BillModuleState* s = stateFor(strSerialNo, FindInfoCode))
        openBillQuery(*s, 0);
    return false;
}

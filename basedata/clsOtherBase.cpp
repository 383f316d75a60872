/*
 * Runs one lookup window in two ways, each behind its own caller code: to manage the entries, or
 * to pick one from a given class. Both calls clear the old pick and open the database before the
 * window is built.
 */
#include "basedata/clsOtherBase.h"

#include "basedata/AccountSetConnection.h"
#include "basedata/frmOtherBase.h"
#include "platform/ui/prompts/PromptService.h"

using basedata::frmOtherBase;

bool clsOtherBase::ManageItems(const db::ConnectionString& connection, const QString& callerCode)
{
    if (callerCode != QLatin1String(ManageCallerCode))
        return false;
    clearPick();
    const db::ConnectionPtr db = basedata::AccountSetConnection::open(connection);
    if (!db)
        return false;
    frmOtherBase window(*db, frmOtherBase::Use::Manage);
    ui::prompts().exec(window);
    return true;
}

bool clsOtherBase::PickItem(int, int classId, const db::ConnectionString& connection, const QString& callerCode)
{
    if (callerCode != QLatin1String(PickCallerCode))
        return false;
    clearPick();
    const db::ConnectionPtr db = basedata::AccountSetConnection::open(connection);
    if (!db)
        return false;
    frmOtherBase window(*db, frmOtherBase::Use::Pick, classId);
    // Closing without a choice still counts as shown: the call returns true and the pick fields
    // stay cleared.
    if (ui::prompts().exec(window) != QDialog::Accepted || !window.picked())
        return true;
    ItemId = QString::number(window.picked()->id);
    ItemNumber = window.picked()->number;
    ItemName = window.picked()->name;
    return true;
}

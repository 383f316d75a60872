/*
 * Clears the previous answer in the module state, runs the query dialog and, once that is
 * accepted, the journal, then leaves the choice in the state and returns it.
 */
#include "billframe/journal/BillQuery.h"

#include "billframe/BillModuleState.h"
#include "billframe/journal/frmMainBillFind.h"
#include "billframe/journal/frmMainBillResult.h"
#include "platform/ui/prompts/PromptService.h"

BillSelection openBillQuery(BillModuleState& state, int selectionMode, const QString& extraWhere)
{
    state.SelectionMode = selectionMode;
    state.gSelecting = selectionMode == 0 ? 0 : 1;
    state.gExtraWhere = extraWhere;
    state.gSelectedIds.clear();
    state.gSelectedEntryIds.clear();
    BillSelection selection;
    {
        // The journal refers to the dialog, so it is declared second and destroyed first.
        frmMainBillFind find(state, state.profile.journal);
        frmMainBillResult journal(state, state.profile.journal, find);
        find.setJournal(&journal);
        if (ui::prompts().exec(find) == QDialog::Accepted)
            ui::prompts().exec(journal);
        // Reached after a cancelled dialog too.
        find.saveChoices();
        selection = journal.selection();
    }
    state.gSelectedIds = selection.returnString();
    state.gSelectedEntryIds = selection.returnString1();
    return selection;
}

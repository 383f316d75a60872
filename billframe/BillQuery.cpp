/*
 * Runs the query dialog and, if it is accepted, the journal, and hands the choice back both as the
 * return value and in the module state. The selections of an earlier run are cleared before the
 * windows open.
 */
#include "billframe/BillQuery.h"

#include "billframe/BillModuleState.h"
#include "billframe/frmMainBillFind.h"
#include "billframe/frmMainBillResult.h"
#include "platform/ui/PromptService.h"

BillSelection openBillQuery(BillModuleState& state, const JournalProfile& profile, int selectionMode,
                            const QString& extraWhere)
{
    state.SelectionMode = selectionMode;
    state.gSelecting = selectionMode == 0 ? 0 : 1;
    state.gExtraWhere = extraWhere;
    state.gSelectedIds.clear();
    state.gSelectedEntryIds.clear();
    BillSelection selection;
    {
        frmMainBillFind find(state, profile);
        // Built after the dialog it refers to, so it is destroyed first.
        frmMainBillResult journal(state, profile, find);
        find.setJournal(&journal);
        if (ui::prompts().exec(find) == QDialog::Accepted)
            ui::prompts().exec(journal);
        find.saveChoices();
        // Copied out before the block ends and destroys the journal.
        selection = journal.selection();
    }
    state.gSelectedIds = selection.returnString();
    state.gSelectedEntryIds = selection.returnString1();
    return selection;
}

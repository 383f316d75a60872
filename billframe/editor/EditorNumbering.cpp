/*
 * Runs the store's numbering functions for the editor, which has no connection at hand. Both
 * public functions pass a lambda to numberOnSet(), which opens the set, makes the call and turns
 * an exception into a message and an empty number. Callers therefore have to treat an empty result
 * as no number.
 */
#include "billframe/editor/EditorNumbering.h"

#include "billframe/BillModuleState.h"
#include "billframe/store/BillNumbering.h"
#include "common/mdlMain.h"
#include "platform/ui/prompts/PromptService.h"

#include <functional>

namespace billnumbering {

namespace {

// Both conditions must hold: with gIsUpdateBillNo at 1, freed numbers are not reused whatever
// gIsAddDelNumber says.
bool reusesFreed(const BillModuleState& state)
{
    return state.gIsAddDelNumber == 1 && state.gIsUpdateBillNo != 1;
}

// `number` on the session's set, read as a clerk waits for it; "" after showing what failed.
QString numberOnSet(const BillModuleState& state, const std::function<QString(db::Connection&)>& number)
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return QString();
    try {
        // Lives until the try block is left, so it covers the whole call below.
        const db::ShortWait moment(*scope);
        return number(*scope);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), state.msgTitle, ui::Icon::Critical);
        return QString();
    }
}

} // namespace

QString getBillNo(BillModuleState& state, int kind, const QDate& date, int keepSerial, QString& serial)
{
    return numberOnSet(state, [&](db::Connection& c) {
        return getBillNo(c, kind, date, keepSerial, reusesFreed(state), serial);
    });
}

QString newBillNo(BillModuleState& state, const NumberingReads& reads, const QDate& date, QString& serial)
{
    return numberOnSet(state, [&](db::Connection& c) {
        return newBillNo(c, state.gBillKind, date, reads, reusesFreed(state), serial);
    });
}

} // namespace billnumbering

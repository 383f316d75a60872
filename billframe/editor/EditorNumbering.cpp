#include "billframe/editor/EditorNumbering.h"

#include "billframe/BillModuleState.h"
#include "billframe/store/BillNumbering.h"
#include "common/mdlMain.h"
#include "platform/ui/PromptService.h"

namespace billnumbering {

QString getBillNo(BillModuleState& state, int kind, const QDate& date, int keepSerial, QString& serial)
{
    mdlMain::DbScope scope(false);
    if (!scope)
        return QString();
    try {
        const bool reuseFreed = state.gIsAddDelNumber == 1 && state.gIsUpdateBillNo != 1;
        const db::ShortWait moment(*scope);
        return getBillNo(*scope, kind, date, keepSerial, reuseFreed, serial);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), state.msgTitle, ui::Icon::Critical);
        return QString();
    }
}

} // namespace billnumbering

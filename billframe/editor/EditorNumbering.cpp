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
        return getBillNo(*scope, kind, date, keepSerial, state.gIsAddDelNumber == 1, serial);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), state.msgTitle, ui::Icon::Critical);
        return QString();
    }
}

} // namespace billnumbering

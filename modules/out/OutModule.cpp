/*
 * Describes the outbound module through its profile and its one state, and adds an editor command
 * that brings in lines from inbound bills. The command runs the inbound component's query, takes
 * the chosen ids from its return strings, has inboundlines pair and read them, and appends the
 * result to the open editor. The state is built from the profile, while the profile's callbacks
 * reach back to the state only when they run.
 */
#include "modules/out/OutModule.h"

#include "billframe/BillModuleState.h"
#include "billframe/BillProfile.h"
#include "billframe/editor/frmMainBill.h"
#include "billframe/editor/frmTip.h"
#include "common/interfaces/IclsCGIn.h"
#include "common/mdlMain.h"
#include "modules/out/InboundLines.h"
#include "platform/component/ComponentFactory.h"
#include "platform/ui/prompts/PromptService.h"

#include <QCoreApplication>

namespace outmodule {

namespace {

JournalProfile journal()
{
    // In each box the third value is true where the column holds a name and false for a number or
    // plain text. Picker class 0 goes with the plain text columns.
    JournalProfile j;
    j.periodKey = QStringLiteral("A3");
    j.lockColumnsKey = QStringLiteral("A2");
    j.widthSuffix = QStringLiteral("CC");
    j.boxes = {
        {QStringLiteral("领料部门："), 5, true, QStringLiteral("fdeptidname")},
        {QStringLiteral("领料人："), 9, true, QStringLiteral("femperidname")},
        {QStringLiteral("货品代码："), 3, false, QStringLiteral("fitemidnumber")},
        {QStringLiteral("货品名称："), 3, true, QStringLiteral("fitemidname")},
        {QStringLiteral("规格型号："), 0, false, QStringLiteral("fmodel")},
        {QStringLiteral("备注："), 0, false, QStringLiteral("fmemory")},
    };
    j.selectionPresets = false;
    j.offersAppend = false;
    return j;
}

// 从采购入库单下推: the operator picks inbound bill lines in the inbound module's own query
// and journal; they become new lines of the bill on screen. Saving stays the operator's step.
void pushDownFromInbound(frmMainBill& editor)
{
    const QString title = state().msgTitle;
    QString error;
    std::unique_ptr<IclsCGIn> inbound =
        component::createAs<IclsCGIn>(QLatin1String(IclsCGIn::ClassId), QCoreApplication::applicationDirPath(), &error);
    if (!inbound) {
        ui::prompts().message(QStringLiteral("无法打开采购入库单模块：") + error, title, ui::Icon::Warning);
        return;
    }
    inbound->findInfo2(QString());
    // Both strings are copied out before reset() destroys the component that holds them.
    const QString bills = inbound->ReturnString();
    const QString entries = inbound->ReturnString1();
    inbound.reset();
    // An empty bill list means nothing was chosen, so the command ends without a message.
    if (bills.isEmpty())
        return;
    mdlMain::DbScope scope(false);
    if (!scope)
        return;
    try {
        // The lines are read afresh because their bills may have changed since they were picked.
        // Lists that do not pair up throw here, before the editor is touched.
        const inboundlines::Pushed pushed = inboundlines::read(*scope, editor.layout(), inboundlines::pair(bills, entries));
        // With no usable line left the editor is not called, so its head fields stay as they are;
        // the notice below still tells why.
        if (!pushed.data.lines.isEmpty())
            editor.appendLines(pushed.data);
        if (const QString notice = pushed.notice(); !notice.isEmpty())
            ui::prompts().message(notice, title, ui::Icon::Warning);
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), title, ui::Icon::Warning);
    }
}

} // namespace

const BillProfile& profile()
{
    static const BillProfile p{.kind = 3,
                               .linePrice = BillProfile::LinePrice::StockCostWhenEmpty,
                               .saveCheck = [](db::Connection& c, qint64 billId, const QList<StockShortage>& inWarehouses) {
                                   // state() is called when a bill is saved, not while this
                                   // profile is being built. Calling it during the initialization
                                   // would come back into profile() before the static is ready.
                                   return frmTip::check(state(), c, billId, inWarehouses);
                               },
                               .editCommands = {{QStringLiteral("MenuCGIn"), QStringLiteral("从采购入库单下推"), pushDownFromInbound}},
                               .journal = journal()};
    return p;
}

BillModuleState& state()
{
    // The first call builds the profile and then the state from it; later calls return the same
    // object.
    static BillModuleState s(profile());
    return s;
}

} // namespace outmodule

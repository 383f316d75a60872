// The bill editor's printing: preview, print and the template designer.
#include "billframe/editor/frmMainBill.h"

#include "billframe/BillModuleState.h"
#include "billframe/store/BillPrinting.h"
#include "billframe/store/ShopPrint.h"
#include "common/BillKinds.h"
#include "common/windows/frmUserDesign.h"
#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/db/Connection.h"
#include "platform/report/Report.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QAction>

// Preview and print both pass through here. The right is tested first, and without it the method
// ends with no message of its own. A bill still in New mode is turned down because the report
// reads the stored bill by m_billId.
bool frmMainBill::printable()
{
    if (!mdlMain::isHaveRight(m_state.profile.right("03")))
        return false;
    if (m_mode != EditorOpening::New)
        return true;
    ui::prompts().message(QStringLiteral("请选保存单据!"), m_state.msgTitle, ui::Icon::Warning);
    return false;
}

void frmMainBill::MenuPreview_Click()
{
    if (!printable())
        return;
    // A null report means initReport has already told the user the reason, so nothing more is
    // shown here.
    if (const std::unique_ptr<rk::Report> report = initReport())
        report->printPreview(this);
}

void frmMainBill::MenuPrint_Click()
{
    if (!printable())
        return;
    if (const std::unique_ptr<rk::Report> report = initReport())
        report->print(this, true);
}

// The template's own view feeds the report; the module keeps its view for loading and the
// journal.
std::unique_ptr<rk::Report> frmMainBill::initReport()
{
    mdlMain::DbScope scope(false);
    if (!scope) {
        ui::prompts().message(QStringLiteral("数据库连接失败!"), m_state.msgTitle, ui::Icon::Warning);
        return nullptr;
    }
    auto report = std::make_unique<rk::Report>();
    try {
        bool usedDefault = false;
        // Fills the report from the template and returns the view its rows must be read from,
        // which billRows needs below.
        const QString view = billprinting::loadTemplate(*scope, m_state.gBillKind, m_state.gBillView, *report, &usedDefault);
        if (usedDefault)
            stb1->setPanelText(1, QStringLiteral("未找到单据打印模板，已使用默认模板。"));
        report->setTitle(m_state.gBillName);
        // Whoever may not see costs gets a print with their cells blank.
        const bool withCost = session().seesCost() || !billkinds::of(m_state.gBillKind).costWorkedOut();
        // withCost is false only when the user does not see costs and the kind's cost is worked
        // out. billRows gets the same flag, so template and rows agree.
        if (!withCost)
            billprinting::blankCost(*report);
        const db::Recordset rows = billprinting::billRows(*scope, view, m_billId, withCost);
        if (session().allKinds())
            ShopPrint::read(*scope).applyTo(*report, *scope, m_billId, rows);
        // The handler holds a plain pointer with the report itself as context, so the connection
        // ends with the report. The rows are captured by value because they are needed after this
        // method returns.
        rk::Report* target = report.get();
        connect(target, &rk::Report::fetchRecord, target, [target, rows] { mdlMain::GRFetchRecordFromRecordset(*target, rows); });
    } catch (const std::exception& e) {
        ui::prompts().message(QString::fromUtf8(e.what()), m_state.msgTitle, ui::Icon::Critical);
        return nullptr;
    }
    return report;
}

void frmMainBill::MenuDesignModle_Click()
{
    frmUserDesign::design(frmUserDesign::Edition::Bill, m_state.gBillKind, this);
}

void frmMainBill::MenuDefaultPrint_Click()
{
    // Stored per bill kind: kind 5 writes the key Print5, with 1 for a checked entry and 0 for an
    // unchecked one.
    mdlMain::SetIniS(QStringLiteral("Print"), QStringLiteral("Print%1").arg(m_state.gBillKind),
                     menu(QStringLiteral("MenuDefaultPrint"))->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

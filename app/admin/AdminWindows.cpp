#include "app/admin/AdminWindows.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/stockbooks/AccountSetWork.h"
#include "app/accountset/CarryForward.h"
#include "app/login/Startup.h"
#include "app/accountset/frmBackupRestore.h"
#include "app/accountset/frmBackupRestore1.h"
#include "app/admin/frmBillNoManage.h"
#include "app/admin/frmBillPrint.h"
#include "app/users/frmChangePassword.h"
#include "app/admin/frmLossBillNo.h"
#include "app/mainwindow/frmMain.h"
#include "app/admin/frmStockInfo.h"
#include "app/users/frmUser.h"
#include "common/Session.h"
#include "platform/db/AccountSetLock.h"
#include "platform/ui/PromptService.h"
#include "platform/ui/StatusPanels.h"

#include <QFileInfo>

namespace adminwindows {

namespace {

template <typename Window>
void open(frmMain& main)
{
    Window window(&main);
    ui::prompts().exec(window);
}

} // namespace

void changePassword(frmMain& main) { open<frmChangePassword>(main); }
void users(frmMain& main) { open<frmUser>(main); }
void stockInfo(frmMain& main) { open<frmStockInfo>(main); }
void billNumbering(frmMain& main) { open<frmBillNoManage>(main); }
void lostNumbers(frmMain& main) { open<frmLossBillNo>(main); }
void billPrint(frmMain& main) { open<frmBillPrint>(main); }
void backup(frmMain& main) { open<frmBackupRestore>(main); }

void restore(frmMain& main)
{
    frmBackupRestore1 dialog(&main);
    ui::prompts().exec(dialog);
    if (dialog.restoredFile().isEmpty())
        return;
    mdlMain::proposeAccountSet(dialog.restoredFile());
    mdlMain::changeOperator(true);
}

void carryForward(frmMain&)
{
    const Session& s = session();
    if (ui::prompts().message(QStringLiteral("确定要结转当前账套吗？\r\n建议：在每年年底进行账套结转！"), s.msgTitle,
                              ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // Bills saved meanwhile by another program would be missing from the copy kept before.
    QString refused;
    const std::unique_ptr<db::AccountSetLock> alone =
        db::AccountSetLock::take(s.stockFile(), db::AccountSetLock::Kind::Exclusive, &refused);
    if (!alone) {
        ui::prompts().message(QStringLiteral("账套结转未进行，账套未作更改。\n") + refused, s.msgTitle, ui::Icon::Warning);
        return;
    }
    const CarryForward::Periods periods{s.gStartYear, s.gStartPeriod, s.gCurrentYear, s.gCurrentPeriod};
    if (!onAccountSet(QStringLiteral("账套结转失败，账套未作更改。"),
                      [&](db::Connection& c) { refused = CarryForward::refusal(c, periods); }))
        return;
    if (!refused.isEmpty()) {
        ui::prompts().message(refused, s.msgTitle, ui::Icon::Warning);
        return;
    }
    ui::FileRequest request;
    request.title = QStringLiteral("账套结转");
    request.filter = QStringLiteral("(账套结转)*.qvb|*.qvb");
    request.suggestedName = QString::number(s.gCurrentYear) + QStringLiteral("backup.qvb");
    request.confirmOverwrite = false;
    const QString copy = ui::prompts().saveExport(request);
    if (copy.isEmpty())
        return;
    AccountSetFiles::Existing existing = AccountSetFiles::Existing::Keep;
    if (QFileInfo::exists(copy) && !AccountSetFiles::sameFile(copy, s.stockFile())) {
        if (ui::prompts().message(QStringLiteral("文件已存在,确认替换它！"), s.msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
            return;
        existing = AccountSetFiles::Existing::Replace;
    }
    AccountSetFiles::Result copied;
    {
        ui::BusyCursor busy;
        copied = AccountSetFiles::backup(s.stockFile(), copy, existing);
    }
    if (!copied.ok) {
        ui::prompts().message(copied.message, s.msgTitle, copied.icon);
        return;
    }
    ui::BusyCursor busy;
    if (!onAccountSet(QStringLiteral("账套结转失败，账套未作更改；结转前的备份已保存。"),
                      [&](db::Connection& c) { refused = CarryForward::trim(c, periods); }))
        return;
    if (!refused.isEmpty())
        ui::prompts().message(refused, s.msgTitle, ui::Icon::Warning);
    else
        ui::prompts().message(QStringLiteral("账套结转成功！"), s.msgTitle, ui::Icon::Information);
}

void compact(frmMain& main)
{
    ui::StatusPanels* status = main.stb1();
    const QString before = status->panelText(1);
    status->setPanelText(1, QStringLiteral("正在进行账套整理压缩..."));
    AccountSetFiles::Result result;
    {
        ui::BusyCursor busy;
        result = AccountSetFiles::compact(session().stockFile());
    }
    ui::prompts().message(result.message, session().msgTitle, result.icon);
    status->setPanelText(1, before);
}

} // namespace adminwindows

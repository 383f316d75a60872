/*
 * Runs the administration commands of the main window, most of them by building one dialog on the
 * stack and executing it modally. Restore goes on to a new login with the restored file.
 * Carry-forward and compaction work on the account set itself after a yes/no question.
 * Carry-forward is a strict sequence: exclusive lock, check for a refusal, full copy, then the
 * trim in one transaction, and each step that fails or is declined ends the command before the
 * next one starts.
 */
#include "app/admin/AdminWindows.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/stockbooks/AccountSetWork.h"
#include "app/accountset/CarryForward.h"
#include "app/accountset/CarryForwardCopy.h"
#include "app/session/SessionSwitch.h"
#include "app/accountset/frmBackupRestore.h"
#include "app/accountset/frmBackupRestore1.h"
#include "app/admin/frmBillNoManage.h"
#include "app/admin/frmBillPrint.h"
#include "app/users/frmChangePassword.h"
#include "app/admin/frmLossBillNo.h"
#include "app/admin/frmStockInfo.h"
#include "app/users/frmUser.h"
#include "app/widgets/CommandHost.h"
#include "common/Session.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/SetName.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

namespace adminwindows {

namespace {

// The window lives for this call alone and its result is dropped, so a command that needs the
// outcome, as restore does, builds its dialog itself.
template <typename Window>
void open(CommandHost& main)
{
    Window window(main.commandParent());
    ui::prompts().exec(window);
}

} // namespace

void changePassword(CommandHost& main) { open<frmChangePassword>(main); }
void users(CommandHost& main) { open<frmUser>(main); }
void stockInfo(CommandHost& main)
{
    open<frmStockInfo>(main);
    // Runs after the window closes, whatever its outcome, since the result of exec is not looked
    // at.
    main.showKindsOfSession();
}
void billNumbering(CommandHost& main) { open<frmBillNoManage>(main); }
void lostNumbers(CommandHost& main) { open<frmLossBillNo>(main); }
void billPrint(CommandHost& main) { open<frmBillPrint>(main); }
void backup(CommandHost& main) { open<frmBackupRestore>(main); }

void restore(CommandHost& main)
{
    frmBackupRestore1 dialog(main.commandParent());
    ui::prompts().exec(dialog);
    // An empty path means nothing was restored, and the current login then stays as it is.
    if (dialog.restoredFile().isEmpty())
        return;
    mdlMain::proposeAccountSet(dialog.restoredFile());
    mdlMain::changeOperator(true);
}

void carryForward(CommandHost& main)
{
    const Session& s = session();
    if (ui::prompts().message(QStringLiteral("确定要结转当前账套吗？\r\n建议：在每年年底进行账套结转！"), s.msgTitle,
                              ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    // Bills saved meanwhile by another program would be missing from the copy kept before.
    QString refused;
    // The lock is held by this local until the function returns, so it spans the check, the copy
    // and the trim. On failure `refused` carries the reason into the message.
    const std::unique_ptr<db::AccountSetLock> alone =
        db::AccountSetLock::take(s.stockFile(), db::AccountSetLock::Kind::Exclusive, &refused);
    if (!alone) {
        ui::prompts().message(QStringLiteral("账套结转未进行，账套未作更改。\n") + refused, s.msgTitle, ui::Icon::Warning);
        return;
    }
    // Taken once, so that the check before the copy and the trim after it judge by the same
    // periods.
    const CarryForward::Periods periods{s.gStartYear, s.gStartPeriod, s.gCurrentYear, s.gCurrentPeriod};
    if (!onAccountSet(QStringLiteral("账套结转失败，账套未作更改。"),
                      [&](db::Connection& c) { refused = CarryForward::refusal(c, periods); }))
        return;
    if (!refused.isEmpty()) {
        ui::prompts().message(refused, s.msgTitle, ui::Icon::Warning);
        return;
    }
    // An empty text means no copy was made, and without a copy nothing may be trimmed. Otherwise
    // the text is kept and shown at the very end, once the trim is committed.
    const QString done = CarryForwardCopy::made(main.commandParent(), s);
    if (done.isEmpty())
        return;
    ui::BusyCursor busy;
    if (!onAccountSet(QStringLiteral("账套结转失败，账套未作更改；结转前的备份已保存。"),
                      [&](db::Connection& c) {
                          // The commit is reached only when trim gives no reason against it; a
                          // refusal leaves the block uncommitted and is shown below in place of
                          // the success text.
                          db::Transaction tx(c);
                          refused = CarryForward::trim(c, periods);
                          if (refused.isEmpty()) {
                              alone->markRewritten(c);
                              tx.commit();
                          }
                      }))
        return;
    if (!refused.isEmpty())
        ui::prompts().message(refused, s.msgTitle, ui::Icon::Warning);
    else
        ui::prompts().message(done, s.msgTitle, ui::Icon::Information);
}

// Compaction needs the set to itself and rewrites it in place: it asks first, naming the set.
void compact(CommandHost& main)
{
    const Session& s = session();
    const QString where = db::SetName::withoutPassword(s.stockFile());
    const QString named = s.gAccountSetName.isEmpty() ? where : QStringLiteral("“%1”（%2）").arg(s.gAccountSetName, where);
    if (ui::prompts().message(QStringLiteral("确定要整理压缩账套%1吗？\n整理压缩期间其他人不能使用这个账套。").arg(named), s.msgTitle,
                              ui::Icon::Question, ui::Buttons::YesNo)
        != ui::Answer::Yes)
        return;
    ui::StatusPanels* status = main.stb1();
    // The panel's text is kept so that it can be put back once the result message is closed.
    const QString before = status->panelText(1);
    status->setPanelText(1, QStringLiteral("正在进行账套整理压缩..."));
    AccountSetFiles::Result result;
    {
        // The inner block ends the busy cursor before the result message waits for the operator.
        ui::BusyCursor busy;
        result = AccountSetFiles::compact(session().stockFile());
    }
    ui::prompts().message(result.message, session().msgTitle, result.icon);
    status->setPanelText(1, before);
}

} // namespace adminwindows

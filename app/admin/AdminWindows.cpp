#include "app/admin/AdminWindows.h"

#include "app/accountset/AccountSetFiles.h"
#include "app/stockbooks/AccountSetWork.h"
#include "app/accountset/CarryForward.h"
#include "app/accountset/DatabaseCopy.h"
#include "app/accountset/frmCarryForwardPlace.h"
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
#include "platform/db/server/ServerDatabase.h"
#include "platform/db/SetName.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QFileInfo>

namespace adminwindows {

namespace {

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
    if (dialog.restoredFile().isEmpty())
        return;
    mdlMain::proposeAccountSet(dialog.restoredFile());
    mdlMain::changeOperator(true);
}

namespace {

const QString kCarried = QStringLiteral("账套结转成功！");

// The full copy taken before the trim, written to the file `copy`; false (the operator told
// or drawing back) when it was not made.
bool copiedToFile(const QString& copy, const Session& s)
{
    if (copy.isEmpty())
        return false;
    AccountSetFiles::Existing existing = AccountSetFiles::Existing::Keep;
    if (QFileInfo::exists(copy) && !AccountSetFiles::sameFile(copy, s.stockFile())) {
        if (ui::prompts().message(QStringLiteral("文件已存在,确认替换它！"), s.msgTitle, ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
            return false;
        existing = AccountSetFiles::Existing::Replace;
    }
    AccountSetFiles::Result copied;
    {
        ui::BusyCursor busy;
        copied = AccountSetFiles::backup(s.stockFile(), copy, existing);
    }
    if (!copied.ok)
        ui::prompts().message(copied.message, s.msgTitle, copied.icon);
    return copied.ok;
}

// A server set's copy goes into a new database beside it when the role may make one, else
// into a file. Returns what to say once the set is trimmed; empty when no copy was made.
QString copiedOnServer(CommandHost& main, const Session& s)
{
    QString databaseRefusal;
    QString proposed;
    if (!onAccountSet(QStringLiteral("账套结转失败，账套未作更改。"), [&](db::Connection& c) {
            databaseRefusal = db::ServerDatabase::createRefusal(c);
            proposed = DatabaseCopy::proposedName(c, s.gCurrentYear);
        }))
        return {};
    frmCarryForwardPlace place(proposed, databaseRefusal, s.gCurrentYear, main.commandParent());
    if (ui::prompts().exec(place) != QDialog::Accepted)
        return {};
    if (!place.toDatabase())
        return copiedToFile(place.file(), s) ? kCarried : QString();
    AccountSetFiles::Result copied;
    {
        ui::BusyCursor busy;
        copied = DatabaseCopy::make(s.stockFile(), place.database());
    }
    if (!copied.ok) {
        ui::prompts().message(copied.message, s.msgTitle, copied.icon);
        return {};
    }
    return kCarried + QLatin1Char('\n') + copied.message;
}

} // namespace

void carryForward(CommandHost& main)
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
    QString done;
    if (db::SetName::isServer(s.stockFile()))
        done = copiedOnServer(main, s);
    else if (copiedToFile(ui::prompts().saveExport(frmCarryForwardPlace::fileRequest(s.gCurrentYear)), s))
        done = kCarried;
    if (done.isEmpty())
        return;
    ui::BusyCursor busy;
    if (!onAccountSet(QStringLiteral("账套结转失败，账套未作更改；结转前的备份已保存。"),
                      [&](db::Connection& c) {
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

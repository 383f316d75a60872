/*
 * Carries out the stock-book commands of the main window, each on a DbScope of its own and each
 * reporting to the operator through tell and ask. Closing and reopening a month share movePeriod,
 * which changes the session only once the account set has been changed. A write whose connection
 * broke is first looked up through WriteOutcome, so that work found stored goes on as a success.
 * Cautions about a commit are taken while the connection is open and shown after the result.
 */
#include "app/stockbooks/StockBookCommands.h"

#include "app/stockbooks/UncheckedBills.h"
#include "app/widgets/CommandHost.h"
#include "app/stockbooks/frmUnCheckBill.h"
#include "billframe/store/BillActions.h"
#include "common/stockbooks/PeriodClose.h"
#include "common/Session.h"
#include "common/stockbooks/StockRebuild.h"
#include "common/mdlMain.h"
#include "common/windows/WriteOutcome.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/widgets/StatusPanels.h"

#include <QPointer>
#include <QProgressDialog>

#include <optional>

namespace StockBookCommands {

namespace {

void tell(const QString& text, ui::Icon icon)
{
    ui::prompts().message(text, session().msgTitle, icon);
}

bool ask(const QString& text)
{
    return ui::prompts().message(text, session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
}

// Year 2024 and month 3 give 2024年3月.
QString monthName(PeriodClose::Period p)
{
    return QStringLiteral("%1年%2月").arg(p.year).arg(p.month);
}

// Runs a close or reopen; on commit moves the session's period and the status bar with it. The
// question and the message name the current month (%1) and the month that becomes current (%2).
void movePeriod(CommandHost& main, const QString& question, const QString& done, const QString& failure,
                const std::function<QString(db::Connection&, PeriodClose::Period)>& step, bool forward)
{
    const Session& s = session();
    // A copy, not a reference: the closing message still names the old month after publishSession
    // has moved the session on.
    const PeriodClose::Period current{s.gCurrentYear, s.gCurrentPeriod};
    const PeriodClose::Period moved = forward ? current.next() : current.previous();
    if (!ask(question.arg(monthName(current), monthName(moved))))
        return;
    // Stays empty when the step went through; a text is the reason why the step declined, and then
    // the session keeps its month.
    QString refusal;
    QString caution;   // the server kept the work but could not confirm in time that it is safe
    {
        mdlMain::DbScope db;
        if (!db)
            return;
        try {
            ui::BusyCursor busy;
            refusal = step(*db, current);
        } catch (const db::DbError& e) {
            const QString what = forward ? QStringLiteral("结账") : QStringLiteral("反结账");
            // An empty text means that the step was found in the account set after all. The code
            // then runs on as after a normal commit, with refusal still empty.
            if (const QString text = WriteOutcome::afterFailure(main.commandParent(), *db, e, what, failure); !text.isEmpty()) {
                tell(text, ui::Icon::Warning);
                return;
            }
        }
        // Must be taken before the scope closes the connection; it is shown at the very end, after
        // the success message.
        caution = db->takeCommitCaution();
    }
    if (!refusal.isEmpty()) {
        tell(refusal, ui::Icon::Warning);
        return;
    }
    // The session is replaced as a whole: a copy gets the new month and is then published, so no
    // reader meets the new year beside the old month.
    Session next = session();
    next.gCurrentYear = moved.year;
    next.gCurrentPeriod = moved.month;
    publishSession(next);
    main.stb1()->setPanelText(3, next.operatorAndPeriod());
    tell(done.arg(monthName(current), monthName(moved)), ui::Icon::Information);
    if (!caution.isEmpty())
        tell(caution, ui::Icon::Warning);
}

} // namespace

bool updateStock(QWidget* parent)
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    QProgressDialog progress(QStringLiteral("正在调整即时库存，请稍候……"), QString(), 0, 2, parent);
    progress.setWindowTitle(session().msgTitle);
    progress.setWindowModality(Qt::WindowModal);
    // The progress window appears only if the rebuild looks like taking longer than 300 ms.
    progress.setMinimumDuration(300);
    ui::BusyCursor busy;
    try {
        StockRebuild::rebuild(*db, [&](int step) {
            progress.setValue(step);
            ui::prompts().progress(QStringLiteral("frmMain"), step, 2);
            ui::prompts().pumpEvents();
        });
    } catch (const db::DbError& e) {
        // Takes the progress window away before a message about the failure can come up.
        progress.reset();
        const QString text = WriteOutcome::afterFailure(parent, *db, e, QStringLiteral("调整即时库存"),
                                                        QStringLiteral("调整即时库存失败，即时库存保持原样。"));
        // No text means that the rebuild was stored although its answer was lost, so this ends
        // like a success.
        if (!text.isEmpty()) {
            tell(text, ui::Icon::Critical);
            return false;
        }
    }
    // Reaching the maximum makes the progress dialog reset and hide itself, so it is gone before a
    // caution is shown.
    progress.setValue(2);
    if (const QString caution = db->takeCommitCaution(); !caution.isEmpty())
        tell(caution, ui::Icon::Warning);
    return true;
}

void adjustTimeStock(CommandHost& main)
{
    // The order of the operands matters: nothing is rebuilt without a yes, and success is told
    // only when updateStock returned true. After a false no second message is needed here.
    if (ask(QStringLiteral("确定要调整即时库存吗？")) && updateStock(main.commandParent()))
        tell(QStringLiteral("调整成功！"), ui::Icon::Information);
}

// The closing true makes movePeriod work out the following month; it has to agree with the
// direction in which the step moves the account set.
void closeStock(CommandHost& main)
{
    movePeriod(main, QStringLiteral("确定要结账吗？\n将结账的月份：%1，结账后的当前月份：%2。"),
               QStringLiteral("结账成功！\n已结账的月份：%1，当前月份：%2。"), QStringLiteral("结账失败，账套未作任何改动。"),
               [](db::Connection& c, PeriodClose::Period p) { return PeriodClose::close(c, p); }, true);
}

// Runs movePeriod backwards, with false for the preceding month. The step also gets the session's
// start period, read at the moment it runs.
void unCloseStock(CommandHost& main)
{
    movePeriod(main, QStringLiteral("确定要反结账吗？\n当前月份将从%1回到%2。"),
               QStringLiteral("反结账成功！\n当前月份已从%1回到%2。"), QStringLiteral("反结账失败，账套未作任何改动。"),
               [](db::Connection& c, PeriodClose::Period p) {
                   return PeriodClose::reopen(c, p, {session().gStartYear, session().gStartPeriod});
               },
               false);
}

} // namespace StockBookCommands

namespace StockBookCommands {

namespace {

// The session period's unchecked bills, or nothing after telling why they could not be read.
std::optional<QList<PeriodClose::OpenBill>> readUncheckedBills()
{
    mdlMain::DbScope db;
    if (!db)
        return std::nullopt;
    try {
        return PeriodClose::openBills(*db, {session().gCurrentYear, session().gCurrentPeriod});
    } catch (const db::DbError& e) {
        tell(QStringLiteral("读取未审核的单据失败。\n") + e.message(), ui::Icon::Warning);
        return std::nullopt;
    }
}

// One kind to a line below the sentence; used both as a warning of its own and as part of the
// question in checkListed.
QString leftText(const QStringList& kinds)
{
    return QStringLiteral("您没有审核以下单据的权限，它们留待有权限的操作员审核：\n%1").arg(kinds.join(QLatin1Char('\n')));
}

// Checks every bill the window lists that the operator may check, in one go, and lists what is
// left unchecked.
void checkListed(frmUnCheckBill& window)
{
    const Session& s = session();
    const UncheckedBills::Checkable checkable = UncheckedBills::checkable(window.bills(), s.rights, s.isAdmin());
    // Nothing can be checked: the operator hears of it only if kinds were left for want of a
    // right. An empty list ends silently.
    if (checkable.bills.isEmpty()) {
        if (!checkable.leftKinds.isEmpty())
            tell(leftText(checkable.leftKinds) + QStringLiteral("\n请与系统管理员联系。"), ui::Icon::Warning);
        return;
    }
    QString question = QStringLiteral("确定要审核列出的%1张单据吗？").arg(checkable.bills.size());
    if (!checkable.leftKinds.isEmpty())
        question += QStringLiteral("\n\n") + leftText(checkable.leftKinds);
    if (!ask(question))
        return;
    ActionResult result;
    QString caution;
    {
        mdlMain::DbScope db;
        if (!db)
            return;
        ui::BusyCursor busy;
        // All the bills go in one call, and the messages below treat them as one: either all of
        // them are checked or none.
        result = BillActions::checkBills(*db, s.loginUserId(), checkable.bills);
        // A key here means that the call ended without knowing whether its write was stored, so
        // the account set is asked before anything is told.
        if (!result.unsettledKey.isEmpty()) {
            switch (WriteOutcome::learn(&window, *db, result.unsettledKey, QStringLiteral("审核"))) {
            // Replacing the whole result also sets done, which picks the success message below.
            case WriteOutcome::Found::Stored: result = ActionResult::success(); break;
            case WriteOutcome::Found::NotStored: result.message = db::DbError::advice(db::DbError::Kind::Disconnected); break;
            case WriteOutcome::Found::Unknown: result.message = WriteOutcome::unknownText(QStringLiteral("审核"), *db); break;
            }
        }
        caution = db->takeCommitCaution();
    }
    if (result.done)
        tell(QStringLiteral("审核成功！已审核%1张单据。").arg(checkable.bills.size()), ui::Icon::Information);
    else
        tell(QStringLiteral("审核失败，单据都未审核。\n") + result.message, ui::Icon::Warning);
    if (!caution.isEmpty())
        tell(caution, ui::Icon::Warning);
    // The list is read again after a failure too, as others may have checked bills meanwhile. If
    // reading fails, the window keeps the rows it had.
    if (const std::optional<QList<PeriodClose::OpenBill>> bills = readUncheckedBills())
        window.fill(*bills);
}

} // namespace

void showUncheckedBills(CommandHost& main)
{
    // Becomes null by itself when the window is closed and deleted, so the next run makes a new
    // one instead of using a dangling pointer.
    static QPointer<frmUnCheckBill> window;
    // Read before the window is made or touched: a failed read opens no empty window and leaves an
    // open one as it was.
    const std::optional<QList<PeriodClose::OpenBill>> bills = readUncheckedBills();
    if (!bills)
        return;
    if (!window) {
        window = new frmUnCheckBill(main.commandParent());
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Connected once for each window made, not on every run, or one click would check the
        // bills several times. The window is also the receiver, so the raw pointer is not used
        // after its end.
        QObject::connect(window, &frmUnCheckBill::checkRequested, window, [w = window.data()] { checkListed(*w); });
    }
    window->fill(*bills);
    window->showMaximized();
    window->raise();
}

} // namespace StockBookCommands

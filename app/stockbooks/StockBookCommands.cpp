#include "app/stockbooks/StockBookCommands.h"

#include "app/widgets/CommandHost.h"
#include "app/stockbooks/frmUnCheckBill.h"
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
    const PeriodClose::Period current{s.gCurrentYear, s.gCurrentPeriod};
    const PeriodClose::Period moved = forward ? current.next() : current.previous();
    if (!ask(question.arg(monthName(current), monthName(moved))))
        return;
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
            if (const QString text = WriteOutcome::afterFailure(main.commandParent(), *db, e, what, failure); !text.isEmpty()) {
                tell(text, ui::Icon::Warning);
                return;
            }
        }
        caution = db->takeCommitCaution();
    }
    if (!refusal.isEmpty()) {
        tell(refusal, ui::Icon::Warning);
        return;
    }
    Session next = session();
    next.gCurrentYear = moved.year;
    next.gCurrentPeriod = moved.month;
    publishSession(next);
    main.stb1()->setPanelText(3, QStringLiteral("%1年第%2期").arg(moved.year).arg(moved.month));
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
    progress.setMinimumDuration(300);
    ui::BusyCursor busy;
    try {
        StockRebuild::rebuild(*db, [&](int step) {
            progress.setValue(step);
            ui::prompts().progress(QStringLiteral("frmMain"), step, 2);
            ui::prompts().pumpEvents();
        });
    } catch (const db::DbError& e) {
        progress.reset();
        const QString text = WriteOutcome::afterFailure(parent, *db, e, QStringLiteral("调整即时库存"),
                                                        QStringLiteral("调整即时库存失败，即时库存保持原样。"));
        if (!text.isEmpty()) {
            tell(text, ui::Icon::Critical);
            return false;
        }
    }
    progress.setValue(2);
    if (const QString caution = db->takeCommitCaution(); !caution.isEmpty())
        tell(caution, ui::Icon::Warning);
    return true;
}

void adjustTimeStock(CommandHost& main)
{
    if (ask(QStringLiteral("确定要调整即时库存吗？")) && updateStock(main.commandParent()))
        tell(QStringLiteral("调整成功！"), ui::Icon::Information);
}

void closeStock(CommandHost& main)
{
    movePeriod(main, QStringLiteral("确定要结账吗？\n将结账的月份：%1，结账后的当前月份：%2。"),
               QStringLiteral("结账成功！\n已结账的月份：%1，当前月份：%2。"), QStringLiteral("结账失败，账套未作任何改动。"),
               [](db::Connection& c, PeriodClose::Period p) { return PeriodClose::close(c, p); }, true);
}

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

void showUncheckedBills(CommandHost& main)
{
    static QPointer<frmUnCheckBill> window;
    QList<PeriodClose::OpenBill> bills;
    {
        mdlMain::DbScope db;
        if (!db)
            return;
        try {
            bills = PeriodClose::openBills(*db, {session().gCurrentYear, session().gCurrentPeriod});
        } catch (const db::DbError& e) {
            tell(QStringLiteral("读取未审核的单据失败。\n") + e.message(), ui::Icon::Warning);
            return;
        }
    }
    if (!window) {
        window = new frmUnCheckBill(main.commandParent());
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->fill(bills);
    window->showMaximized();
    window->raise();
}

} // namespace StockBookCommands

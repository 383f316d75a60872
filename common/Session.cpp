/*
 * Keeps the process's one session and replaces it whole. Publishing also passes on what depends on
 * it: the prompts' title and, for a set with a file path, whether its reads are alike for every
 * operator.
 */
#include "common/Session.h"

#include "platform/db/server/OperatorProof.h"
#include "platform/ui/prompts/PromptService.h"

namespace {

Session& current()
{
    static Session s;
    return s;
}

} // namespace

const Session& session()
{
    return current();
}

void publishSession(const Session& next)
{
    current() = next;
    ui::prompts().setDefaultTitle(next.msgTitle);
    // What goods cost is the one thing a server set shows by the operator a session proved.
    if (!next.stockFile().isEmpty())
        db::OperatorProof::setReadsAlike(next.stockFile(), !(next.allKinds() && next.seesCost()));
}

bool Session::seesCost() const
{
    // The commas around the number make it match whole entries only: ",E041," does not grant E04.
    return !allKinds() || isAdmin() || rights.contains(QLatin1Char(',') + QLatin1String(kCostRight) + QLatin1Char(','), Qt::CaseInsensitive);
}

QString Session::operatorAndPeriod() const
{
    const QString who = QStringLiteral("操作员：") + gLoginUserName;
    if (gCurrentYear <= 0 || gCurrentPeriod <= 0)
        return who;
    return who + QStringLiteral("　%1年第%2期").arg(gCurrentYear).arg(gCurrentPeriod);
}

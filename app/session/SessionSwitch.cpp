/*
 * Keeps the state of the running session: its claim on the account set, the callback that logs in
 * again, and the file proposed to the next log-in window. The start-up hands in the first two
 * through holdClaim and setLogInAgain. sessionStands renews the claim and, when it is lost, goes
 * through changeOperator to the callback.
 */
#include "app/session/SessionSwitch.h"

#include "common/Session.h"
#include "platform/db/AccountSetLock.h"
#include "platform/db/server/ServerPasswords.h"
#include "platform/ui/prompts/PromptService.h"

#include <utility>

namespace mdlMain {

namespace {

// The session's claim on its account set, from log-in until the next log-in or the end.
std::unique_ptr<db::AccountSetLock> g_claim;

// Given while the program's libraries load, in whatever order they do.
std::function<void(bool)>& logInAgain()
{
    // Built on first use, so a callback set while another library is still loading finds it ready.
    static std::function<void(bool)> logIn;
    return logIn;
}

QString g_proposedSet;

} // namespace

bool sessionStands(bool beforeCommand)
{
    // With no claim held there is nothing to renew, and the session stands.
    if (!g_claim)
        return true;
    QString why;
    switch (beforeCommand ? g_claim->renewBeforeWork(&why) : g_claim->renew(&why)) {
    case db::AccountSetLock::Standing::Held:
        return true;
    case db::AccountSetLock::Standing::Unreachable:
        ui::prompts().message(why, session().msgTitle, ui::Icon::Critical);
        return false;
    case db::AccountSetLock::Standing::Lost:
        if (ui::prompts().message(why + QStringLiteral("\n现在重新登录吗？"), session().msgTitle, ui::Icon::Critical,
                                  ui::Buttons::YesNo) == ui::Answer::Yes)
            changeOperator(false);
        // False even after a new log-in: the caller's work belonged to the session that lost its
        // claim.
        return false;
    }
    return false;
}

void changeOperator(bool offerNewAccountSet)
{
    if (logInAgain())
        logInAgain()(offerNewAccountSet);
}

void proposeAccountSet(const QString& path)
{
    g_proposedSet = db::ServerPasswords::keptFrom(path);
}

db::AccountSetLock* holdClaim(std::unique_ptr<db::AccountSetLock> claim)
{
    // The claim held before is released by this assignment; a null claim leaves none.
    g_claim = std::move(claim);
    return g_claim.get();
}

void endSession()
{
    g_claim.reset();
}

void setLogInAgain(std::function<void(bool)> logIn)
{
    logInAgain() = std::move(logIn);
}

QString takeProposedAccountSet()
{
    return std::exchange(g_proposedSet, QString());
}

} // namespace mdlMain

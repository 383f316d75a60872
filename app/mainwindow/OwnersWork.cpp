/*
 * Asks the account set for a refusal, where an empty one means yes. A failed onAccountSet returns
 * first, as the refusal would then prove nothing.
 */
#include "app/mainwindow/OwnersWork.h"

#include "app/stockbooks/AccountSetWork.h"
#include "platform/db/server/ServerRoles.h"

namespace OwnersWork {

bool mayRun(const QString& command)
{
    QString refusal;
    if (!onAccountSet(QStringLiteral("“%1”没有进行。").arg(command),
                      [&](db::Connection& c) { refusal = db::ServerRoles::ownersWorkRefusal(c, command); }))
        return false;
    if (refusal.isEmpty())
        return true;
    ui::prompts().message(refusal, session().msgTitle, ui::Icon::Warning);
    return false;
}

} // namespace OwnersWork

#include "common/Session.h"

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
}

bool Session::seesCost() const
{
    return !allKinds() || isAdmin() || rights.contains(QStringLiteral(",E04,"), Qt::CaseInsensitive);
}

/*
 * Shows the basic-data messages through the shared prompt service and turns exceptions into
 * messages. Code run by attempt() reports trouble by throwing Refusal or db::DbError, and its
 * caller sees just true or false.
 */
#include "basedata/BaseDataPrompts.h"

#include "basedata/Refusal.h"
#include "common/Session.h"
#include "platform/db/DbError.h"
#include "platform/ui/prompts/PromptService.h"
#include "platform/ui/prompts/SaveQuestion.h"

namespace basedata {

void BaseDataPrompts::warn(const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Warning);
}

void BaseDataPrompts::error(const QString& text)
{
    ui::prompts().message(text, session().msgTitle, ui::Icon::Critical);
}

bool BaseDataPrompts::confirm(const QString& text)
{
    // Anything but a clear yes, such as closing the question, counts as no.
    return ui::prompts().message(text, session().msgTitle, ui::Icon::Question, ui::Buttons::YesNo) == ui::Answer::Yes;
}

bool BaseDataPrompts::mayLeave(const QString& what, const std::function<bool()>& save)
{
    return ui::maySetChangesAside(what + QStringLiteral("已经改变，是否保存？"), session().msgTitle, save);
}

bool BaseDataPrompts::attempt(const std::function<void()>& write, const std::function<void(const Refusal&)>& refused)
{
    // Exceptions of other types pass through to the caller, and `refused` does not run after a
    // database error.
    try {
        write();
        return true;
    } catch (const Refusal& refusal) {
        warn(refusal.message());
        if (refused)
            refused(refusal);
    } catch (const db::DbError& failed) {
        error(failed.message());
    }
    return false;
}

} // namespace basedata

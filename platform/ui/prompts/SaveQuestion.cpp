/*
 * Turns a three-way answer into go or stay; after Yes, save's own result decides, so a failed save
 * means stay.
 */
#include "platform/ui/prompts/SaveQuestion.h"

#include "platform/ui/prompts/PromptService.h"

namespace ui {

bool maySetChangesAside(const QString& question, const QString& title, const std::function<bool()>& save)
{
    switch (prompts().message(question, title, Icon::Question, Buttons::YesNoCancel)) {
    case Answer::Yes: return save();
    case Answer::No: return true;
    default: return false;
    }
}

} // namespace ui

#pragma once

#include "billframe/store/MessageKind.h"
#include "platform/ui/prompts/PromptService.h"

// The message-box icon of a message from the data work.
inline ui::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return ui::Icon::Information;
    case MessageKind::Warning: return ui::Icon::Warning;
    case MessageKind::Critical: return ui::Icon::Critical;
    case MessageKind::None: break;
    }
    return ui::Icon::None;
}

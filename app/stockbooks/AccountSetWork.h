#pragma once

#include "common/Session.h"
#include "common/mdlMain.h"
#include "platform/ui/prompts/PromptService.h"

#include <exception>

// Runs `work` on the session's account set. A failure tells the operator `failure` and the
// engine's text, and returns false; the set is as it was (every writer is one transaction).
template <typename Work>
bool onAccountSet(const QString& failure, Work&& work, ui::Icon icon = ui::Icon::Critical)
{
    mdlMain::DbScope db;
    if (!db)
        return false;
    try {
        work(*db);
        return true;
    } catch (const std::exception& e) {
        ui::prompts().message(failure + QLatin1Char('\n') + QString::fromUtf8(e.what()), session().msgTitle, icon);
        return false;
    }
}

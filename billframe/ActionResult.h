#pragma once

#include "platform/ui/PromptService.h"

#include <QString>

// How a journal action ended: done, or refused or failed with the message to show.
struct ActionResult {
    bool done = false;
    QString message;
    ui::Icon icon = ui::Icon::None;

    static ActionResult success() { return {true, QString(), ui::Icon::None}; }
    static ActionResult failure(const QString& text, ui::Icon icon) { return {false, text, icon}; }
};

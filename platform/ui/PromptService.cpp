/*
 * Hands out the installed prompt service, or else a Qt one built on first use, whose default title
 * passes to a service installed when none was.
 */
#include "platform/ui/PromptService.h"

#include "platform/ui/QtPrompts.h"

namespace ui {

namespace {

PromptService* g_installed = nullptr;

PromptService& realPrompts()
{
    static QtPrompts instance;
    return instance;
}

} // namespace

PromptService& prompts()
{
    return g_installed ? *g_installed : realPrompts();
}

void installPrompts(PromptService* service)
{
    if (service && g_installed == nullptr)
        service->setDefaultTitle(realPrompts().defaultTitle());
    g_installed = service;
}

} // namespace ui

/*
 * Compares the two dates and warns through prompts() only on a reversed pair; equal dates pass
 * silently.
 */
#include "platform/ui/prompts/DateRangeRefusal.h"

#include "platform/ui/prompts/PromptService.h"

namespace ui {

bool refusesReversedRange(const QDate& begin, const QDate& end, const QString& title)
{
    if (begin <= end)
        return false;
    prompts().message(QStringLiteral("起始日期应小于或等于截止日期!"), title, Icon::Warning);
    return true;
}

} // namespace ui

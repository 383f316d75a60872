/*
 * Parses a frozen-column count from text; the prompt runs both its suggestion and the typed answer
 * through the same parser, so one rule covers both.
 */
#include "common/listwindow/FrozenColumns.h"

#include "platform/ui/prompts/PromptService.h"

#include <cmath>

namespace frozencolumns {

std::optional<int> count(const QString& text)
{
    bool numeric = false;
    const double value = text.trimmed().toDouble(&numeric);
    if (!numeric || !std::isfinite(value) || std::abs(value) > 32767)
        return std::nullopt;
    // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    return int(std::nearbyint(value));
}

std::optional<int> ask(const QString& stored, const QString& title)
{
    const std::optional<int> current = count(stored);
    const QString answer =
        ui::prompts().input(QStringLiteral("请输入锁定列数(整型)"), title, current ? QString::number(*current) : QString());
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    return count(answer);
}

} // namespace frozencolumns

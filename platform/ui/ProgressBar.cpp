/*
 * Keeps the bar's value between 0 and its maximum and reports each value set through
 * setCurrentValue() under its window's object name.
 */
#include "platform/ui/ProgressBar.h"

#include "platform/ui/PromptService.h"

namespace ui {

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
}

void ProgressBar::setMaximumValue(int maximum)
{
    m_maximum = std::max(0, maximum);
    setRange(0, m_maximum);
}

void ProgressBar::setCurrentValue(int v)
{
    setValue(std::clamp(v, 0, m_maximum));
    prompts().progress(window()->objectName(), value(), m_maximum);
}

void ProgressBar::advance(int step)
{
    setCurrentValue(value() + step);
}

void ProgressBar::setBusy(bool busy)
{
    // Qt shows a 0 to 0 range as busy; m_maximum keeps the real length.
    setRange(0, busy ? 0 : m_maximum);
}

} // namespace ui

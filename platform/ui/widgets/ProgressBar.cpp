/*
 * Shows and reports progress within a known length, or pulses while busy. The timer's running
 * state doubles as the busy flag that paintEvent() reads. The real length stays in m_maximum,
 * because the base class's range is 0..0 while busy.
 */
#include "platform/ui/widgets/ProgressBar.h"

#include "platform/ui/prompts/PromptService.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QTimer>

namespace ui {

namespace {

constexpr int kPulseMs = 250;
constexpr int kPulseSteps = 12;

} // namespace

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent), m_pulseTimer(new QTimer(this))
{
    setRange(0, 100);
    setValue(0);
    m_pulseTimer->setInterval(kPulseMs);
    connect(m_pulseTimer, &QTimer::timeout, this, [this] {
        // Runs from 0 to 12 and wraps, so a sweep has 13 steps of 250 ms, about 3.25 s.
        m_pulse = (m_pulse + 1) % (kPulseSteps + 1);
        update();
    });
}

void ProgressBar::setMaximumValue(int maximum)
{
    m_maximum = std::max(0, maximum);
    setRange(0, m_maximum);
}

void ProgressBar::setCurrentValue(int v)
{
    // clamp() needs an upper bound not below 0, which setMaximumValue() ensures.
    setValue(std::clamp(v, 0, m_maximum));
    prompts().progress(window()->objectName(), value(), m_maximum);
}

void ProgressBar::advance(int step)
{
    setCurrentValue(value() + step);
}

void ProgressBar::setBusy(bool busy)
{
    setRange(0, busy ? 0 : m_maximum);
    m_pulse = 0;
    if (busy)
        m_pulseTimer->start();
    else
        m_pulseTimer->stop();
}

void ProgressBar::paintEvent(QPaintEvent* event)
{
    if (!m_pulseTimer->isActive()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // A range of 0..12 makes the style draw an ordinary bar at the pulse's position; 0..0 would
    // ask for its own busy look.
    option.minimum = 0;
    option.maximum = kPulseSteps;
    option.progress = m_pulse;
    option.textVisible = false;
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

} // namespace ui

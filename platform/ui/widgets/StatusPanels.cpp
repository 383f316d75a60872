/*
 * Keeps the bar's labels in a list and turns panel numbers into its indexes. Writes to a number
 * outside the list are ignored and reads give an empty text, so setPanelCount() has to come before
 * texts and widths.
 */
#include "platform/ui/widgets/StatusPanels.h"

#include "platform/ui/prompts/PromptService.h"

#include <QLabel>

namespace ui {

StatusPanels::StatusPanels(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
}

void StatusPanels::setPanelCount(int count)
{
    // Shrinking removes panels from the end, so the remaining ones keep their numbers and texts.
    while (m_panels.size() > count)
        delete m_panels.takeLast();
    while (m_panels.size() < count) {
        auto* label = new QLabel(this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // The first panel alone stretches to take spare width.
        addWidget(label, m_panels.isEmpty() ? 1 : 0);
        m_panels << label;
    }
}

void StatusPanels::setPanelText(int panel, const QString& text)
{
    if (panel < 1 || panel > m_panels.size())
        return;
    m_panels[panel - 1]->setText(text);
    prompts().status(window()->objectName(), panel, text);
}

QString StatusPanels::panelText(int panel) const
{
    return panel >= 1 && panel <= m_panels.size() ? m_panels[panel - 1]->text() : QString();
}

void StatusPanels::setPanelWidth(int panel, int pixels)
{
    if (panel < 1 || panel > m_panels.size())
        return;
    QLabel* label = m_panels[panel - 1];
    // A width of 80 fixes the label at 80..80; 0 or less frees it to 0..QWIDGETSIZE_MAX.
    label->setMinimumWidth(std::max(0, pixels));
    label->setMaximumWidth(pixels > 0 ? pixels : QWIDGETSIZE_MAX);
}

} // namespace ui

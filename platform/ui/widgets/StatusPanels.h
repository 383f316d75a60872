#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

namespace ui {

// A status bar of numbered panels (from 1). Texts are also reported to the prompt service,
// so tests can follow the sequence a long run shows.
class StatusPanels : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusPanels(QWidget* parent = nullptr);

    void setPanelCount(int count);
    int panelCount() const { return int(m_panels.size()); }
    void setPanelText(int panel, const QString& text);
    QString panelText(int panel) const;
    void setPanelWidth(int panel, int pixels);    // 0 lets the panel stretch

private:
    QList<QLabel*> m_panels;
};

} // namespace ui

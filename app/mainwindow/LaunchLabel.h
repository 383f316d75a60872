#pragma once

#include <QLabel>

// A home-page label or picture that runs a main-window command when clicked; it turns bold
// while the pointer rests on it.
class LaunchLabel : public QLabel {
    Q_OBJECT
public:
    LaunchLabel(const QString& objectName, const QString& command, QWidget* parent = nullptr);

    QString command() const { return m_command; }
    void setCommand(const QString& command) { m_command = command; }
    void click();

Q_SIGNALS:
    void launched(const QString& command);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHighlighted(bool on);

    QString m_command;
};

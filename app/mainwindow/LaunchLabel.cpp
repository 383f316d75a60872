/*
 * Turns a QLabel into a clickable launcher: a left release inside it emits its command, and the
 * pointer entering or leaving switches the highlight.
 */
#include "app/mainwindow/LaunchLabel.h"

#include <QMouseEvent>

LaunchLabel::LaunchLabel(const QString& objectName, const QString& command, QWidget* parent)
    : QLabel(parent), m_command(command)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
}

void LaunchLabel::click()
{
    Q_EMIT launched(m_command);
}

void LaunchLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the label and released outside launches nothing, because the release
    // position is tested against rect().
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
    QLabel::mouseReleaseEvent(event);
}

void LaunchLabel::enterEvent(QEnterEvent* event)
{
    setHighlighted(true);
    QLabel::enterEvent(event);
}

void LaunchLabel::leaveEvent(QEvent* event)
{
    setHighlighted(false);
    QLabel::leaveEvent(event);
}

void LaunchLabel::setHighlighted(bool on)
{
    QFont f = font();
    f.setBold(on);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, on ? palette().color(QPalette::ButtonText) : QColor(Qt::black));
    setPalette(p);
}

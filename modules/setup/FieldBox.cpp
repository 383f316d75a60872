/*
 * Makes a line edit that can be dragged and widened with the mouse. A left press records the
 * pointer and geometry and chooses between resizing, at the right border, and a pending move; the
 * pending move becomes real once the pointer has gone the platform's drag distance. The release
 * ends the drag and reports the field number.
 */
#include "modules/setup/FieldBox.h"

#include <QApplication>
#include <QMouseEvent>

namespace {
constexpr int kBorder = 5;
constexpr int kMinWidth = 30;
}

FieldBox::FieldBox(int field, QWidget* canvas) : QLineEdit(canvas), m_field(field)
{
    // Without tracking, moves arrive only while a button is held, and the border cursor would not
    // show on hovering.
    setMouseTracking(true);
}

bool FieldBox::onBorder(const QPoint& pos) const
{
    return pos.x() >= width() - kBorder;
}

void FieldBox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Kept in global coordinates because the box itself moves during the drag, which would shift
    // local ones.
    m_pressGlobal = event->globalPosition().toPoint();
    m_startPos = pos();
    m_startWidth = width();
    m_drag = onBorder(event->position().toPoint()) ? Drag::Resize : Drag::Pending;
}

void FieldBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_drag == Drag::Pending && delta.manhattanLength() >= QApplication::startDragDistance())
        m_drag = Drag::Move;
    switch (m_drag) {
    case Drag::Move:
        // Stops at the canvas's left and top edges: from x 20, a delta of -50 gives 0. Right and
        // bottom are not limited.
        move(QPoint(qMax(0, m_startPos.x() + delta.x()), qMax(0, m_startPos.y() + delta.y())));
        return;
    case Drag::Resize:
        resize(qMax(kMinWidth, m_startWidth + delta.x()), height());
        return;
    case Drag::Pending:
        QLineEdit::mouseMoveEvent(event);
        return;
    case Drag::None:
        setCursor(onBorder(event->position().toPoint()) ? Qt::SizeHorCursor : Qt::IBeamCursor);
        QLineEdit::mouseMoveEvent(event);
        return;
    }
}

void FieldBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the state is reset. A click that stays pending reports nothing, while a press on
    // the border reports even if the width stayed the same.
    const bool edited = m_drag == Drag::Move || m_drag == Drag::Resize;
    m_drag = Drag::None;
    QLineEdit::mouseReleaseEvent(event);
    if (edited)
        Q_EMIT geometryEdited(m_field);
}

void FieldBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked(m_field);
}

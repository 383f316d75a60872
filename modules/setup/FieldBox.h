#pragma once

#include <QLineEdit>

// A head field's box on the designer canvas: typing changes the caption, a drag with the left
// button moves the box and a drag on its right border changes its width.
class FieldBox : public QLineEdit {
    Q_OBJECT
public:
    explicit FieldBox(int field, QWidget* canvas);

    int field() const { return m_field; }

Q_SIGNALS:
    void doubleClicked(int field);
    void geometryEdited(int field);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Drag { None, Pending, Move, Resize };
    bool onBorder(const QPoint& pos) const;

    int m_field;
    Drag m_drag = Drag::None;
    QPoint m_pressGlobal;
    QPoint m_startPos;
    int m_startWidth = 0;
};

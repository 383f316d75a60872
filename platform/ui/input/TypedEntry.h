#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace ui {

// A box that takes what was typed only when the entry ends (a date, a grid cell, a code to look
// up) ends it when the focus leaves. A shortcut (a button's Alt key, a menu key) and a click on
// a control that takes no focus run a command while the focus stays in the box; TypedEntry has
// the box end the entry first, so the command reads what the box shows, and drops the key or
// the click when the box refuses what was typed.
class TypedEntry : public QObject {
    Q_OBJECT
public:
    // `end` ends the entry as leaving the box would; false when it refused what was typed.
    TypedEntry(QWidget* box, std::function<bool()> end);
    ~TypedEntry() override;

    // A widget outside the box that is still part of it (a list it moves into its window).
    void addPart(QWidget* part);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusMoved(QWidget* now);
    bool isPart(const QObject* object) const;

    QWidget* m_box;
    std::function<bool()> m_end;
    QList<QPointer<QWidget>> m_parts;
    QMetaObject::Connection m_focusWatch;
    bool m_watching = false;
};

} // namespace ui

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <algorithm>

// Presses Alt+`key` where the focus is, as an operator presses a button's Alt key: the focus
// stays where it was, and the button, held down for a moment, clicks when it comes up.
inline void pressAltKey(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    const QPointer<QWidget> window = focus->window();
    QTest::keyClick(focus, key, Qt::AltModifier);
    (void)QTest::qWaitFor([&] {
        if (!window)
            return true;
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        return std::none_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton* b) { return b->isDown(); });
    });
}

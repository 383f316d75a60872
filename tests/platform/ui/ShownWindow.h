#pragma once

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A top-level window for widget tests, shown and active so that focus and keys behave as
// they do for an operator.
class ShownWindow : public QWidget {
public:
    explicit ShownWindow(QSize size = QSize(640, 320))
    {
        resize(size);
        new QVBoxLayout(this);
    }

    template <typename W>
    W* add(W* widget)
    {
        layout()->addWidget(widget);
        return widget;
    }

    bool showActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }
};

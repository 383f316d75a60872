#pragma once

#include <QObject>

class QWidget;

// Enter in a watched box moves the focus on as Tab does.
class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    // Watches each widget; the filter lives as long as `owner`.
    static void install(QObject* owner, const QList<QWidget*>& widgets);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

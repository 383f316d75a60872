#pragma once

#include <QObject>

class QCoreApplication;
class QWidget;

// F1 in any window opens the 用户使用手册 at that window's page (the start page where the
// manual has none for it). Installed once on the application, it watches every key, so no
// window needs a key of its own for it.
class HelpKey : public QObject {
    Q_OBJECT
public:
    static void install(QCoreApplication& app);
    // The manual at `page`, over `window`; the refusal when the manual is not where it belongs.
    static void openManual(QWidget* window, const QString& page);
    // The menu command running now (its object name), "" when none: F1 in a question it asks
    // opens its page.
    static QString runningCommand();
    static void setRunningCommand(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

#pragma once

#include "app/mainwindow/MainWindowOpening.h"

#include <QMainWindow>
#include <QPointer>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class frmMain;

// The main frame: holds the main window and lends it its menu bar. With the main window
// closed it offers only its own 系统 menu (change operator, exit).
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    // The main window opens with `opening` where the log-in read it.
    explicit mdiMain(const std::optional<MainWindowOpening>& opening = std::nullopt, QWidget* parent = nullptr);
    ~mdiMain() override;

    // Null once the operator has closed the main window.
    frmMain* mainWindow() const { return m_main; }
    QMenu* systemMenu() const { return m_systemMenu; }

private:
    void buildSystemMenu();
    void showMainWindow(const std::optional<MainWindowOpening>& opening);
    void keepCommandKeys(QMdiSubWindow* sub);
    void useMenusOf(frmMain* child);

    QMdiArea* m_area = nullptr;
    QMenu* m_systemMenu = nullptr;
    QPointer<frmMain> m_main;
};
